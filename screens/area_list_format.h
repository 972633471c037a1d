#pragma once
// The column language of AREALISTFORMAT: which column letters, widths,
// alignment and case a row of the area list is built from, the headings of
// the columns, and the text of one area row.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "config/area_def.h"
#include "platform/terminal.h"

class LanguageTexts;

struct AreaColumn {
    char letter = 0;      // upper-case column letter, 0 for a literal character
    char literal = 0;     // the character copied into every row (letter 0)
    int width = 1;
    bool leftAligned = false;
    char caseMode = 0;    // 'l' lower, 'u' upper, 0 as it is
};

constexpr int kMaxColumnWidth = 120;

// The default width of a column letter for a view of viewWidth columns.
int defaultColumnWidth(char letter, int viewWidth);

// Reads the format character by character. A column letter (any case) may be
// followed by options in brackets; any other character is a literal.
std::vector<AreaColumn> parseAreaListFormat(std::string_view format, int viewWidth);

// The format marker of an area: F (Fido), the board number (Hudson), ! (JAM), $ (Squish).
std::string formatMarker(const AreaDef& area);

// The value of one column for an area (before alignment and cutting).
std::string columnValue(const AreaColumn& column, const AreaDef& area, bool boardNumbers);

// value left- or right-aligned in exactly width characters (longer values are cut).
std::string alignValue(std::string_view value, int width, bool left);

// One heading: where it starts in the row and its text.
struct ColumnHeading {
    int position = 0;
    std::string text;
};
// Headings of the columns that have one (A B D E G L N), placed at the column's
// start when left-aligned, else right-aligned to its width; positions past
// cells are left out.
std::vector<ColumnHeading> columnHeadings(const std::vector<AreaColumn>& columns, const LanguageTexts& texts,
                                          int cells);

// Builds the row of an area into cells[0..count): blanks in attr first, then
// each piece left to right; the M marker uses secondAttr. A piece that would
// pass count is cut there and ends the row.
void buildAreaRow(const std::vector<AreaColumn>& columns, const AreaDef& area, bool boardNumbers, Cell* cells,
                  int count, uint8_t attr, uint8_t secondAttr);

// The unread count of the L column: count - last read, 0 when negative or the
// count is 0.
int32_t unreadCount(const AreaDef& area);
