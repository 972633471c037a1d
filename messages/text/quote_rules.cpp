/*
 * Decides whether a line is quoted and measures the markers in front of its text, looking only
 * near the start of the line. isQuoteLine searches forwards for the first '>', quotePrefixLength
 * backwards for the last one, so nested markers count as one prefix.
 */
#include "messages/text/quote_rules.h"

namespace {

constexpr size_t kQuoteWindow = 6;

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

}  // namespace

bool isQuoteLine(std::string_view line) {
    line = withoutLineEnd(line);
    for (size_t i = 0; i < line.size() && i < kQuoteWindow; ++i) {
        const char c = line[i];
        if (c == '"' || c == '\'' || c == '<') return false;
        if (c == '>') return true;
    }
    return false;
}

size_t quotePrefixLength(std::string_view line) {
    line = withoutLineEnd(line);
    if (line.empty()) return 0;
    size_t start = line.size() <= kQuoteWindow ? line.size() - 1 : kQuoteWindow;
    // A '<' before the start ("<grin> > text") ends the search just before it.
    const size_t angle = line.substr(0, start).find('<');
    // In "x> <b> hi" the '<' at 3 moves the start to 2, so the '>' at 1 is found and the result is
    // 3; otherwise the '>' of "<b>" would be taken.
    if (angle != std::string_view::npos) {
        if (angle == 0) return 0;
        start = angle - 1;
    }
    size_t p = start;
    while (p > 0 && line[p] != '>') --p;
    if (p == 0) return line[0] == '>' ? 1 : 0;
    if (p == line.size() - 1) return p;
    size_t end = p + 1;
    if (line[end] == ' ' && end + 1 < line.size()) ++end;
    return end;
}

int quoteLevel(std::string_view line, size_t prefixLength) {
    int level = 0;
    for (size_t i = 0; i < prefixLength && i < line.size(); ++i)
        if (line[i] == '>') ++level;
    return level;
}
