/*
 * Finds where a line too wide for its columns is split, preferring a blank in the right half of
 * the width to a cut inside a word.
 */
#include "messages/text/wrap_rule.h"

namespace {

bool isBlankOrTab(char c) { return c == ' ' || c == '\t'; }

}  // namespace

size_t columnsOf(std::string_view rest) {
    size_t n = rest.size();
    if (n > 0 && rest[n - 1] == '\n') --n;
    if (n > 0 && rest[n - 1] == '\r') --n;
    return n;
}

WrapBreak findWrapBreak(std::string_view rest, size_t width) {
    if (width < 2) width = 2;
    if (columnsOf(rest) <= width) return {};
    const size_t last = width - 1;
    const size_t half = width / 2;
    const char at = rest[last];
    if (at == '\r' || at == '\n') return {};
    if (isBlankOrTab(at)) {
        size_t p = last;
        while (p <= width && p >= half && p < rest.size() && isBlankOrTab(rest[p])) ++p;
        // Only blanks up to the end of the line: nothing is left to carry over.
        if (p >= rest.size() || rest[p] == '\n' || rest[p] == '\r') return {};
        return {true, p};
    }
    // With width 10, "hello world" has 'l' in the last column; the blank at 5 is just within reach
    // of half, so the next segment starts at 6.
    for (size_t p = last; p >= half; --p) {
        if (isBlankOrTab(rest[p])) return {true, p + 1};
        if (p == 0) break;
    }
    return {true, last};
}
