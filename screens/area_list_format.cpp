/*
 * Turns a format string into a vector of AreaColumn and lays out the headings and rows of the area
 * list from it. The format is parsed first; columnHeadings and buildAreaRow then walk the same
 * vector from left to right, adding up the same widths, so that headings stand over their values.
 * For a row, columnValue gives the raw text, which is then changed in case, padded or cut by
 * alignValue and copied into the cells. No state is kept between calls.
 */
#include "screens/area_list_format.h"

#include <algorithm>
#include <cstdio>

#include "config/language.h"
#include "foundation/text_utils.h"

namespace {

// Expects an upper-cased letter; a lower-case one would be taken for a literal.
bool isColumnLetter(char upper) { return std::string_view("ABDEGLNMPT").find(upper) != std::string_view::npos; }
bool isMarker(char letter) { return letter == 'M' || letter == 'P' || letter == 'T'; }

// Gives the text number of a column's heading, or -1 for M, P and T, which columnHeadings then
// leaves without one.
int headingText(char letter) {
    switch (letter) {
        case 'A':
        case 'B': return 55;
        case 'D': return 56;
        case 'E': return 59;
        case 'G': return 60;
        case 'L': return 57;
        case 'N': return 58;
        default: return -1;
    }
}

std::string numberText(long value) {
    char buffer[24];
    std::snprintf(buffer, sizeof buffer, "%ld", value);
    return buffer;
}

}  // namespace

int defaultColumnWidth(char letter, int viewWidth) {
    switch (letter) {
        case 'A':
        case 'B': return 4;
        // D and E share the columns beyond 80 in halves: a view of 132 gives D 34 + 26 = 60 and E
        // 18 + 26 = 44. In a view of 40, E would come to -2, so the lower bound makes it 1.
        case 'D': return std::max(1, 34 + (viewWidth - 80) / 2);
        case 'E': return std::max(1, 18 + (viewWidth - 80) / 2);
        case 'G': return 3;
        case 'L':
        case 'N': return 6;
        default: return 1;
    }
}

std::vector<AreaColumn> parseAreaListFormat(std::string_view format, int viewWidth) {
    std::vector<AreaColumn> columns;
    size_t i = 0;
    while (i < format.size()) {
        const char ch = format[i++];
        const char upper = upperAscii(ch);
        AreaColumn column;
        if (!isColumnLetter(upper)) {
            column.literal = ch;
            columns.push_back(column);
            continue;
        }
        column.letter = upper;
        const int fallback = defaultColumnWidth(upper, viewWidth);
        // 0 stands for "no width given", so "[0]" also ends up with the default.
        int width = 0;
        if (i < format.size() && format[i] == '[') {
            const size_t close = format.find(']', i + 1);
            // Without a closing bracket the rest of the format counts as options: "D[30" is a D
            // column 30 wide and ends the parsing.
            const std::string_view options =
                format.substr(i + 1, close == std::string_view::npos ? std::string_view::npos : close - i - 1);
            i = close == std::string_view::npos ? format.size() : close + 1;
            for (size_t k = 0; k < options.size(); ++k) {
                const char s = options[k];
                if (s >= '0' && s <= '9') {
                    int number = 0;
                    while (k < options.size() && options[k] >= '0' && options[k] <= '9') {
                        // The cap inside the loop keeps number * 10 from overflowing on a long run
                        // of digits.
                        number = std::min(number * 10 + (options[k] - '0'), 100000);
                        ++k;
                    }
                    // The digit loop stops behind the last digit and the for loop steps on once
                    // more; without this step back the '-' of "30-" would be skipped.
                    --k;
                    width = number;
                } else if (s == '*') {
                    // A star adds the default width, while a number replaces what came before: for
                    // N, "5*" gives 5 + 6 = 11 and "*5" gives 5.
                    width = std::min(width + fallback, 100000);
                } else if (s == '-') {
                    column.leftAligned = true;
                } else if (s == 'l' || s == 'u') {
                    column.caseMode = s;
                }
            }
        }
        if (width == 0) width = fallback;
        column.width = isMarker(upper) ? 1 : std::min(width, kMaxColumnWidth);
        columns.push_back(column);
    }
    return columns;
}

std::string formatMarker(const AreaDef& area) {
    switch (area.format()) {
        case FormatFido: return "F";
        case FormatHudson: return numberText(uint16_t(area.board));
        case FormatJam: return "!";
        case FormatSquish: return "$";
        default: return "";
    }
}

int32_t unreadCount(const AreaDef& area) {
    if (area.messageCount == 0) return 0;
    // lastRead can lie above the count; 12 messages with lastRead 15 give -3, which is shown as 0.
    const int32_t unread = area.messageCount - area.lastRead;
    return unread < 0 ? 0 : unread;
}

std::string columnValue(const AreaColumn& column, const AreaDef& area, bool boardNumbers) {
    // A base that does not exist has no counts to show, only its mark.
    const bool missing = (area.state & StateMissing) != 0;
    const bool scanned = (area.state & StateScanned) != 0 && !missing;
    switch (column.letter) {
        case 'A':
        case 'B': {
            // boardNumbers swaps the two columns: when it is true, A shows the format marker and B
            // the area number, otherwise the other way round.
            const bool marker = (column.letter == 'A') == boardNumbers;
            return marker ? formatMarker(area) : numberText(uint16_t(area.number));
        }
        case 'D': return area.description;
        case 'E': return area.tag;
        case 'G': {
            char buffer[16];
            if (area.state & StateNumericGroup) std::snprintf(buffer, sizeof buffer, "%3.1u", unsigned(uint16_t(area.group)));
            else std::snprintf(buffer, sizeof buffer, " %c", area.group > ' ' ? char(area.group) : ' ');
            return buffer;
        }
        case 'L': return scanned ? numberText(unreadCount(area)) : "-";
        case 'N': return scanned ? numberText(area.messageCount) : "-";
        case 'M': return std::string(1, missing ? '?' : (area.state & StateNewMail) ? char(0x10) : ' ');
        case 'P': return area.personalCount != 0 ? "*" : " ";
        case 'T': return std::string(1, (area.state & StateTagged) ? char(0xFE) : ' ');
        default: return std::string(1, column.literal);
    }
}

std::string alignValue(std::string_view value, int width, bool left) {
    if (width <= 0) return {};
    std::string out(size_t(width), ' ');
    // A value that is too long keeps its first characters under either alignment: "12345" in width
    // 3 becomes "123". A short one is placed by its length: "42" right-aligned in width 6 starts
    // at 4.
    const size_t n = std::min(value.size(), size_t(width));
    const size_t at = left ? 0 : size_t(width) - n;
    out.replace(at, n, value.substr(0, n));
    return out;
}

std::vector<ColumnHeading> columnHeadings(const std::vector<AreaColumn>& columns, const LanguageTexts& texts,
                                          int cells) {
    std::vector<ColumnHeading> headings;
    int position = 0;
    for (const AreaColumn& column : columns) {
        const int width = column.letter ? column.width : 1;
        const int number = column.letter ? headingText(column.letter) : -1;
        if (number >= 0 && position < cells) {
            const char* text = texts.text(number);
            std::string heading = text ? text : "";
            // Cutting to the column width first keeps a right-aligned heading from starting left
            // of its column.
            if (int(heading.size()) > width) heading.resize(size_t(width));
            const int start = column.leftAligned ? position : position + width - int(heading.size());
            // A heading that starts beyond the edge is cut to nothing and dropped: with cells 40,
            // a 4-character heading right-aligned in width 10 at position 35 starts at 41.
            if (int(heading.size()) > cells - start) heading.resize(size_t(std::max(0, cells - start)));
            if (!heading.empty()) headings.push_back({start, heading});
        }
        // Columns without a heading advance the position too, which keeps the headings in step
        // with the rows.
        position += width;
    }
    return headings;
}

void buildAreaRow(const std::vector<AreaColumn>& columns, const AreaDef& area, bool boardNumbers, Cell* cells,
                  int count, uint8_t attr, uint8_t secondAttr) {
    for (int i = 0; i < count; ++i) cells[i] = makeCell(' ', attr);
    int position = 0;
    for (const AreaColumn& column : columns) {
        if (position >= count) break;
        std::string value = columnValue(column, area, boardNumbers);
        if (column.letter) {
            if (column.caseMode == 'l') for (char& c : value) c = lowerAscii(c);
            else if (column.caseMode == 'u') for (char& c : value) c = upperAscii(c);
            value = alignValue(value, column.width, column.leftAligned);
        }
        const uint8_t a = column.letter == 'M' ? secondAttr : attr;
        // The check at the top of the loop guarantees position < count here, so n is never
        // negative.
        const int n = std::min(int(value.size()), count - position);
        for (int k = 0; k < n; ++k) cells[position + k] = makeCell(uint8_t(value[size_t(k)]), a);
        position += int(value.size());
    }
}
