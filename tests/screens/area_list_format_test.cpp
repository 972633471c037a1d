#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/language.h"
#include "config/settings.h"
#include "screens/area_list_format.h"

namespace {

struct ParsedColumn {
    char letter;
    int width;
    bool left;
    char caseMode;
};

std::vector<ParsedColumn> parsed(const std::string& format, int viewWidth = 80) {
    std::vector<ParsedColumn> out;
    for (const AreaColumn& c : parseAreaListFormat(format, viewWidth))
        out.push_back({c.letter ? c.letter : c.literal, c.width, c.leftAligned, c.caseMode});
    return out;
}

AreaDef sampleArea() {
    AreaDef a;
    a.number = 12;
    a.tag = "Fido.Test";
    a.description = "A test area";
    a.setType(FormatHudson, KindEcho);
    a.board = 42;
    a.group = 'B';
    return a;
}

std::string rowOf(const std::string& format, const AreaDef& a, int cells, bool boardNumbers = false) {
    std::vector<Cell> buffer(static_cast<size_t>(cells));
    buildAreaRow(parseAreaListFormat(format, 80), a, boardNumbers, buffer.data(), cells, 0x07, 0x0F);
    std::string out;
    for (Cell c : buffer) out += char(cellChar(c));
    return out;
}

}  // namespace

TEST(AreaListFormat, WidthsFromSpecificationsInBrackets) {
    const struct {
        const char* format;
        int width;
        bool left;
        char caseMode;
    } cases[] = {
        {"D", 34, false, 0},        // default width
        {"D[*]", 34, false, 0},     // one star: the default
        {"D[**]", 68, false, 0},    // twice the default
        {"D[5*]", 39, false, 0},    // 5 plus the default
        {"D[*5]", 5, false, 0},     // a number after the star sets the width
        {"D[0]", 34, false, 0},     // 0 means the default
        {"D[500]", 120, false, 0},  // at most 120
        {"d[-12u]", 12, true, 'u'}, // letters in any case, flags in any order
        {"E[l-]", 18, true, 'l'},
        {"T[40]", 1, false, 0},     // markers are one wide, the bracket is read and ignored
    };
    for (const auto& c : cases) {
        std::vector<ParsedColumn> columns = parsed(c.format);
        ASSERT_EQ(columns.size(), 1u) << c.format;
        EXPECT_EQ(columns[0].width, c.width) << c.format;
        EXPECT_EQ(columns[0].left, c.left) << c.format;
        EXPECT_EQ(columns[0].caseMode, c.caseMode) << c.format;
    }
    // Description and tag grow by half of the extra screen width.
    EXPECT_EQ(parsed("D", 132)[0].width, 60);
    EXPECT_EQ(parsed("E", 132)[0].width, 44);
}

TEST(AreaListFormat, OtherCharactersAreLiteralsWithoutSpecification) {
    std::vector<ParsedColumn> columns = parsed("A|[3]X");
    ASSERT_EQ(columns.size(), 6u);
    EXPECT_EQ(columns[0].letter, 'A');
    EXPECT_EQ(columns[1].letter, '|');
    EXPECT_EQ(columns[2].letter, '[');  // a literal takes no options
    EXPECT_EQ(columns[3].letter, '3');
    EXPECT_EQ(columns[5].letter, 'X');  // not a column letter
    AreaDef a = sampleArea();
    EXPECT_EQ(rowOf("A|[3]X", a, 12), "  12|[3]X   ");
}

TEST(AreaListFormat, ColumnValues) {
    AreaDef a = sampleArea();
    // Never scanned: both counts show "-".
    EXPECT_EQ(rowOf("L[3] N[3]", a, 8), "  -   - ");
    a.state |= StateScanned;
    a.messageCount = 10;
    a.lastRead = 4;
    EXPECT_EQ(rowOf("L[3] N[3]", a, 8), "  6  10 ");
    a.lastRead = 15;  // beyond the count
    EXPECT_EQ(rowOf("L[3]", a, 3), "  0");
    // Board numbers swap A and B; the marker of a Hudson area is its board.
    EXPECT_EQ(rowOf("A B", a, 9), "  12   42");
    EXPECT_EQ(rowOf("A B", a, 9, true), "  42   12");
    for (auto [format, marker] : {std::pair{FormatFido, "F"}, {FormatJam, "!"}, {FormatSquish, "$"}}) {
        a.setType(format, KindEcho);
        EXPECT_EQ(formatMarker(a), marker);
    }
    // Case and alignment.
    EXPECT_EQ(rowOf("E[-12u]|", a, 13), "FIDO.TEST   |");
    EXPECT_EQ(rowOf("E[12l]|", a, 13), "   fido.test|");
    // Longer values are cut to the width.
    EXPECT_EQ(rowOf("D[-6]|", a, 7), "A test|");
    // Groups: a character as " %c", a number as "%3.1u".
    EXPECT_EQ(rowOf("G", a, 3), "  B");
    a.state |= StateNumericGroup;
    a.group = 7;
    EXPECT_EQ(rowOf("G", a, 3), "  7");
    // Markers.
    a.state |= StateTagged | StateNewMail;
    a.personalCount = 2;
    EXPECT_EQ(rowOf("TMP", a, 3), "\xFE\x10*");
    a.state &= uint8_t(~(StateTagged | StateNewMail));
    a.personalCount = 0;
    EXPECT_EQ(rowOf("TMP", a, 3), "   ");
    // A base that does not exist: no counts, the mark "?" where new mail shows.
    a.state |= StateScanned | StateMissing;
    a.messageCount = 0;
    a.lastRead = 0;
    EXPECT_EQ(rowOf("ML[3]N[3]", a, 7), "?  -  -");
}

TEST(AreaListFormat, APieceThatPassesTheWidthIsCutAndEndsTheRow) {
    AreaDef a = sampleArea();
    EXPECT_EQ(rowOf("D[-20]E[-20]", a, 24), "A test area         Fido");
    EXPECT_EQ(rowOf("D[-30]E", a, 24), "A test area             ");
}

TEST(AreaListFormat, TheMarkerUsesTheSecondColour) {
    AreaDef a = sampleArea();
    a.state |= StateNewMail;
    std::vector<Cell> buffer(3);
    buildAreaRow(parseAreaListFormat("AM", 80), a, false, buffer.data(), 3, 0x17, 0x1E);
    EXPECT_EQ(cellAttr(buffer[0]), 0x17);
    // "  12" is cut at 3 cells: the marker never fits; try a narrow number.
    buildAreaRow(parseAreaListFormat("A[2]M", 80), a, false, buffer.data(), 3, 0x17, 0x1E);
    EXPECT_EQ(cellChar(buffer[2]), 0x10);
    EXPECT_EQ(cellAttr(buffer[2]), 0x1E);
    EXPECT_EQ(cellAttr(buffer[1]), 0x17);
}

TEST(AreaListFormat, HeadingsStartLeftAlignedOrEndRightAligned) {
    LanguageTexts texts;
    for (int n = 0; n <= 60; ++n) {
        const char* byNumber[] = {"Area", "Description", "Unread", "Msgs", "Tag", "Grp"};
        texts.append(n >= 55 ? byNumber[n - 55] : "");
    }
    // T A[4] M blank D[-10] L[5] : markers and literals have no heading but take their columns.
    std::vector<ColumnHeading> h = columnHeadings(parseAreaListFormat("TA[4]M D[-10]L[5]", 80), texts, 78);
    ASSERT_EQ(h.size(), 3u);
    EXPECT_EQ(h[0].position, 1);
    EXPECT_EQ(h[0].text, "Area");
    EXPECT_EQ(h[1].position, 7);
    EXPECT_EQ(h[1].text, "Descriptio");  // cut to the column
    EXPECT_EQ(h[2].position, 17);
    EXPECT_EQ(h[2].text, "Unrea");
}

TEST(AreaListFormat, TheDefaultHeadingsOfTheLanguageFileFitTheirColumns) {
    LanguageTexts texts;
    ColourTable colours;
    ASSERT_EQ(readLanguageFile(std::string(LECTERN_BIN_DIR) + "/lectrn.lng", texts, colours), LanguageStatus::Ok);
    const std::vector<AreaColumn> columns = parseAreaListFormat(kDefaultAreaListFormat, 80);
    for (const ColumnHeading& heading : columnHeadings(columns, texts, 78)) {
        bool whole = false;
        for (int n : {55, 56, 57, 58, 59, 60})
            if (heading.text == texts.text(n)) whole = true;
        EXPECT_TRUE(whole) << "heading cut to \"" << heading.text << "\"";
    }
}
