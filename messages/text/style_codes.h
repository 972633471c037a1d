#pragma once
// Style codes in message text: *bold*, /italic/, #reverse#, _underline_ and
// their combinations (*/both/*), drawn in the colours of the STYLECODE group.

#include <cstddef>
#include <optional>
#include <string_view>

enum StyleBits : int { StyleBold = 1, StyleItalic = 2, StyleReverse = 4, StyleUnderline = 8 };

// One styled run: [begin, textBegin) opening markers, [textBegin, textEnd) the
// styled text, [textEnd, end) closing markers.
struct StyleRun {
    size_t begin = 0;
    size_t textBegin = 0;
    size_t textEnd = 0;
    size_t end = 0;
    int styles = 0;  // StyleBits
};

// The style bit a marker character stands for, 0 for other characters.
int styleBitOf(char c);

// The run that starts at position `at` of text, if one does. The caller asks
// only where a run may start: at the start of the line or after a blank.
// `codes` are the characters that may mark a style (STYLECODES), `invalid`
// those that cancel a run wherever they appear in it (STYLEINVALID).
std::optional<StyleRun> findStyleRun(std::string_view text, size_t at, std::string_view codes,
                                     std::string_view invalid);
