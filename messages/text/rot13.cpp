/*
 * Rotates ASCII letters in place and leaves every other character as it is. applyRot13 picks the
 * lines, rot13Line the part of each line to rotate.
 */
#include "messages/text/rot13.h"

#include <string_view>

namespace {

char rotate(char c) {
    if ((c >= 'A' && c <= 'M') || (c >= 'a' && c <= 'm')) return char(c + 13);
    if ((c >= 'N' && c <= 'Z') || (c >= 'n' && c <= 'z')) return char(c - 13);
    return c;
}

void rotateRange(std::string& text, size_t from, size_t to) {
    for (size_t i = from; i < to && i < text.size(); ++i) text[i] = rotate(text[i]);
}

}  // namespace

void rot13Line(std::string& line) {
    std::string_view view(line);
    if (view.starts_with("--- ") || view.starts_with("---\n")) return;
    constexpr std::string_view kOrigin = " * Origin:";
    if (view.starts_with(kOrigin)) {
        // Only the last '(' starts the part left alone, so parentheses within the origin text do
        // not end the rotation; an origin line without one is not changed.
        const size_t paren = view.rfind('(');
        if (paren == std::string_view::npos || paren < kOrigin.size()) return;
        rotateRange(line, kOrigin.size(), paren);
        return;
    }
    rotateRange(line, 0, line.size());
}

void applyRot13(TextLines& lines) {
    for (TextLine& line : lines) {
        if (line.kludge || (!line.text.empty() && line.text[0] == '\x01')) continue;
        rot13Line(line.text);
    }
}
