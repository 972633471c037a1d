#pragma once
// Where a line of message text breaks when it is shown, printed or edited in a
// given width. The reader, the editor and printing all wrap with this one rule,
// so a paragraph breaks at the same words everywhere.

#include <cstddef>
#include <string_view>

struct WrapBreak {
    bool needed = false;  // false: the rest fits (or ends within the width)
    size_t next = 0;      // where the next segment starts when needed
};

// The columns the rest of a line takes on the screen: its line end is not
// one of them, so a line exactly as wide as the screen fits on one row.
size_t columnsOf(std::string_view rest);

// The break for the rest of a line (including its '\n') in `width` columns:
// a rest that takes at most width columns needs none; at a blank in the last
// column the next segment starts after the blanks that follow (at most up to
// column width); else after the nearest blank back to half the width; a
// word reaching further back is cut so that the segment keeps width - 1
// characters.
WrapBreak findWrapBreak(std::string_view rest, size_t width);

// One segment of a wrapped line: an offset into the line and the number of
// characters that belong to it (including any trailing blanks).
struct WrapSegment {
    size_t offset = 0;
    size_t length = 0;
};

// Calls emit(segment) for each segment of line: the first in firstWidth
// columns, the later ones in laterWidth (a wrapped quote line continues
// indented by its prefix, so it has that much less room). When the rule finds
// no break but the rest is still wider than the width, the rest is cut hard at
// the width. A width below 2 counts as 2, so every segment makes progress.
template <typename Emit>
void wrapLine(std::string_view line, size_t firstWidth, size_t laterWidth, Emit&& emit) {
    size_t start = 0;
    size_t width = firstWidth;
    for (;;) {
        if (width < 2) width = 2;
        std::string_view rest = line.substr(start);
        WrapBreak b = findWrapBreak(rest, width);
        size_t take;
        if (b.needed) take = b.next;
        else if (columnsOf(rest) > width) take = width;
        else {
            emit(WrapSegment{start, rest.size()});
            return;
        }
        emit(WrapSegment{start, take});
        start += take;
        if (start >= line.size()) return;
        width = laterWidth;
    }
}

template <typename Emit>
void wrapLine(std::string_view line, size_t width, Emit&& emit) {
    wrapLine(line, width, width, emit);
}
