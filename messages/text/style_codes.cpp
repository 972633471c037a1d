/*
 * Recognises one run of styled text by its marker characters. findStyleRun reads the opening
 * markers, scans on until each style they opened has been closed, then widens the closing markers
 * in both directions and checks the characters beside them. A condition that fails gives nullopt.
 */
#include "messages/text/style_codes.h"

namespace {

bool contains(std::string_view set, char c) { return set.find(c) != std::string_view::npos; }

bool isAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

}  // namespace

int styleBitOf(char c) {
    switch (c) {
        case '*': return StyleBold;
        case '/': return StyleItalic;
        case '#': return StyleReverse;
        case '_': return StyleUnderline;
        default: return 0;
    }
}

std::optional<StyleRun> findStyleRun(std::string_view text, size_t at, std::string_view codes,
                                     std::string_view invalid) {
    if (at >= text.size() || styleBitOf(text[at]) == 0) return std::nullopt;
    StyleRun run;
    run.begin = at;
    size_t i = at;
    char lastOpening = 0;
    while (i < text.size() && contains(codes, text[i])) {
        if (contains(invalid, text[i])) return std::nullopt;
        run.styles |= styleBitOf(text[i]);
        lastOpening = text[i];
        ++i;
    }
    if (run.styles == 0 || i >= text.size()) return std::nullopt;
    // A blank right after the markers, as in "* item", means there is no run.
    if (text[i] == ' ' || text[i] == lastOpening) return std::nullopt;
    run.textBegin = i;

    int open = run.styles;
    size_t j = i;
    for (;; ++j) {
        if (j >= text.size()) return std::nullopt;  // the line ended with a style still open
        const char c = text[j];
        if (contains(invalid, c)) return std::nullopt;
        if (contains(codes, c)) {
            open &= ~styleBitOf(c);
            if (open == 0) break;
        }
    }
    // The closing run takes every marker character that follows, as the
    // opening one does ("**bold**").
    run.end = j + 1;
    while (run.end < text.size() && contains(codes, text[run.end])) {
        if (contains(invalid, text[run.end])) return std::nullopt;
        ++run.end;
    }
    size_t closing = j;
    while (closing > run.textBegin && contains(codes, text[closing - 1])) --closing;
    run.textEnd = closing;
    if (run.textEnd <= run.textBegin || text[run.textEnd - 1] == ' ') return std::nullopt;
    if (run.end < text.size() && isAsciiAlnum(text[run.end])) return std::nullopt;
    return run;
}
