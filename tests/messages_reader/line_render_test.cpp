// Drawing one display line: colours by kind and quote level, style codes,
// hard returns and the search highlight.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "config/settings.h"
#include "messages/text/line_render.h"

namespace {

// Attributes equal slot numbers here, so a cell tells which colour it got.
LineRenderOptions options(uint8_t styleMode = StyleIgnore) {
    LineRenderOptions o;
    o.rowWidth = 40;
    o.copyLimit = 39;
    o.styleMode = styleMode;
    o.styleCodes = "_/*#";
    o.styleInvalid = "().,;-+<=>[\\\"]{|}";
    o.colour = [](int slot) { return uint8_t(slot); };
    return o;
}

DisplayLine lineOf(const std::string& text, int kind = LineNormal) {
    DisplayLine l;
    l.text = text.c_str();
    l.length = int(text.size());
    l.kind = kind;
    return l;
}

std::string chars(const std::vector<Cell>& cells) {
    std::string s;
    for (Cell c : cells) s.push_back(char(cellChar(c)));
    while (!s.empty() && s.back() == ' ') s.pop_back();
    return s;
}

// One letter per cell for the slot: W window, 1/2 quote colours, K kludge,
// H hidden, L highlight, S style colours (any), '.' otherwise.
std::string colours(const std::vector<Cell>& cells, size_t count) {
    std::string s;
    for (size_t i = 0; i < count && i < cells.size(); ++i) {
        const int a = cellAttr(cells[i]);
        char c = '.';
        if (a == SlotReaderWindow) c = 'W';
        else if (a == SlotReaderQuote1st) c = '1';
        else if (a == SlotReaderQuote2nd) c = '2';
        else if (a == SlotReaderKludge) c = 'K';
        else if (a == SlotReaderHidden) c = 'H';
        else if (a == SlotReaderHighlight) c = 'L';
        else if (a >= SlotStyleFirst && a < SlotStyleFirst + 15) c = char('a' + a - SlotStyleFirst);
        s.push_back(c);
    }
    return s;
}

TEST(LineRender, NestedQuotesAlternateColours) {
    struct Case {
        const char* text;
        const char* colours;
    };
    const Case cases[] = {
        {"plain > later\n", "WWWWWW1111111"},  // a '>' within 8 characters still switches
        {"JD> text\n", "WW111111"},
        {">> two\n", "122222"},
        {"JD>> MB> x\n", "WW12222111"},
        {"AB> CD> EF> x\n", "WW11112222111"},
        {"'quote' > no\n", "WWWWWWWWWWWW"},  // an apostrophe ends the switching
        {"a long sentence > no\n", "WWWWWWWWWWWWWWWWWWWW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        std::string text = c.text;
        DisplayLine l = lineOf(text, LineQuote);
        auto cells = renderDisplayLine(&l, options());
        EXPECT_EQ(chars(cells), text.substr(0, text.size() - 1));
        EXPECT_EQ(colours(cells, std::string(c.colours).size()), c.colours);
    }
}

TEST(LineRender, ContinuationOfAQuoteStartsInItsLevelColourIndented) {
    std::string text = "more text\n";
    DisplayLine l = lineOf(text, LineQuote);
    l.quoteIndent = 4;
    l.quoteLevel = 1;
    auto cells = renderDisplayLine(&l, options());
    EXPECT_EQ(chars(cells), "    more text");
    EXPECT_EQ(colours(cells, 13), "WWWW111111111");
    l.quoteLevel = 2;
    cells = renderDisplayLine(&l, options());
    EXPECT_EQ(colours(cells, 13), "WWWW222222222");
}

TEST(LineRender, KludgeAndHiddenLinesInTheirColours) {
    std::string kludge = "\x01PID: x > y\n";
    DisplayLine l = lineOf(kludge, LineKludge);
    EXPECT_EQ(colours(renderDisplayLine(&l, options()), 11), "KKKKKKKKKKK");
    std::string hidden = "SEEN-BY: 1/2\n";
    l = lineOf(hidden, LineHidden);
    EXPECT_EQ(colours(renderDisplayLine(&l, options()), 12), "HHHHHHHHHHHH");
}

TEST(LineRender, StyleCodesByMode) {
    std::string text = "a *bold* and _under_ x*no*\n";
    DisplayLine l = lineOf(text);
    struct Case {
        uint8_t mode;
        bool hardCr;
        const char* chars;
        const char* colours;
    };
    // a = bold (slot 23), h = underline (slot 30). Under DISPHARDCR the
    // blanks show as marks but still open style runs; a hidden marker under
    // SPACE stays a plain blank.
    const Case cases[] = {
        {StyleIgnore, false, "a *bold* and _under_ x*no*", "WWWWWWWWWWWWWWWWWWWWWWWWWW"},
        {StyleShow, false, "a *bold* and _under_ x*no*", "WWaaaaaaWWWWWhhhhhhhWWWWWW"},
        {StyleHide, false, "a bold and under x*no*", "WWaaaaWWWWWhhhhhWWWWWW"},
        {StyleSpace, false, "a  bold  and  under  x*no*", "WWaaaaaaWWWWWhhhhhhhWWWWWW"},
        {StyleShow, true, "a\xFA*bold*\xFA" "and\xFA_under_\xFAx*no*\x14", "WWaaaaaaWWWWWhhhhhhhWWWWWWW"},
        {StyleSpace, true, "a\xFA bold \xFA" "and\xFA under \xFAx*no*\x14", "WWaaaaaaWWWWWhhhhhhhWWWWWWW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.mode) + (c.hardCr ? " DISPHARDCR" : ""));
        LineRenderOptions o = options(c.mode);
        o.hardCr = c.hardCr;
        auto cells = renderDisplayLine(&l, o);
        EXPECT_EQ(chars(cells), c.chars);
        EXPECT_EQ(colours(cells, std::string(c.colours).size()), c.colours);
    }
    std::string both = "*/both/*\n";
    l = lineOf(both);
    EXPECT_EQ(colours(renderDisplayLine(&l, options(StyleShow)), 8), "cccccccc");  // BI = slot 25
}

TEST(LineRender, HardReturnsAndCutting) {
    std::string text = "a b  \n";
    DisplayLine l = lineOf(text);
    LineRenderOptions o = options();
    o.hardCr = true;
    auto cells = renderDisplayLine(&l, o);
    EXPECT_EQ(chars(cells), "a\xFA" "b\xFA\xFA\x14");
    o.hardCr = false;
    EXPECT_EQ(chars(renderDisplayLine(&l, o)), "a b");

    // Cut to the pane width minus one; the indent moves the text.
    std::string longText(60, 'x');
    l = lineOf(longText);
    o.indent = 2;
    cells = renderDisplayLine(&l, o);
    EXPECT_EQ(cells.size(), 40u);
    EXPECT_EQ(chars(cells), "  " + std::string(38, 'x'));
    // A segment wider than 131 characters (a wide screen) is drawn to the pane's
    // edge, never past the row.
    std::string huge(300, 'y');
    l = lineOf(huge);
    o.rowWidth = 200;
    o.copyLimit = 199;
    o.indent = 0;
    EXPECT_EQ(chars(renderDisplayLine(&l, o)), std::string(199, 'y'));
    EXPECT_EQ(chars(renderDisplayLine(nullptr, o)), "");
}

TEST(LineRender, SearchHighlightReplacesQuoteAndStyleColours) {
    std::string text = "JD> Find *me* and FIND again\n";
    DisplayLine l = lineOf(text, LineQuote);
    LineRenderOptions o = options(StyleHide);
    o.searchText = "find";
    auto cells = renderDisplayLine(&l, o);
    EXPECT_EQ(chars(cells), "JD> Find *me* and FIND again");
    EXPECT_EQ(colours(cells, 28), "WWWWLLLLWWWWWWWWWWLLLLWWWWWW");
    o.searchText = "absent";
    EXPECT_EQ(colours(renderDisplayLine(&l, o), 4), "WW11");
    // A search text with a blank is found under DISPHARDCR too.
    o.hardCr = true;
    o.searchText = "find again";
    cells = renderDisplayLine(&l, o);
    EXPECT_EQ(chars(cells), "JD>\xFA" "Find\xFA*me*\xFA" "and\xFA" "FIND\xFA" "again\x14");
    EXPECT_EQ(colours(cells, 29), "WWWWWWWWWWWWWWWWWWLLLLLLLLLLW");
}

}  // namespace
