// The painter against a terminal whose control strings are readable marks, so
// that what an update sends can be read off: which moves, which colours,
// which cells.

#include "platform/screen_painter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "foundation/code_pages.h"

namespace {

PaintStrings markStrings(int colours) {
    PaintStrings s;
    s.clearScreen = "<C>";
    s.normal = "<N>";
    s.bold = "<B>";
    s.reverse = "<R>";
    s.colours = colours;
    for (int c = 0; c < colours; ++c) {
        s.foreground.push_back("<f" + std::to_string(c) + ">");
        s.background.push_back("<b" + std::to_string(c) + ">");
    }
    s.cursorHidden = "<h>";
    s.cursorNormal = "<n>";
    s.cursorBlock = "<v>";
    s.moveTo = [](int row, int column) { return "<" + std::to_string(row) + "," + std::to_string(column) + ">"; };
    return s;
}

// A screen of 10 x 3 as the virtual screen keeps it: cells and their changes.
struct Screen {
    static constexpr int kColumns = 10, kRows = 3;
    explicit Screen(PaintStrings strings = markStrings(16)) {
        painter.prepare(std::move(strings));
        painter.setSize(kColumns, kRows);
        painter.setGlyphs(codePageToUnicode(437));
        cells.assign(kColumns * kRows, makeCell(' ', 0x07));
        changes.assign(kColumns * kRows, 1);
    }
    void put(int x, int y, const std::string& text, unsigned char attr) {
        for (size_t i = 0; i < text.size(); ++i) {
            const size_t at = size_t(y * kColumns + x) + i;
            cells[at] = makeCell(uint8_t(text[i]), attr);
            changes[at] = 1;
        }
    }
    // One update: the changed rows, then the cursor.
    std::string update(int cursorX = 0, int cursorY = 0, int shape = CursorNormal) {
        std::string out;
        for (int y = 0; y < kRows; ++y) painter.paintRow(out, y, &cells[size_t(y * kColumns)], &changes[size_t(y * kColumns)]);
        painter.placeCursor(out, cursorX, cursorY, shape);
        std::fill(changes.begin(), changes.end(), 0);
        return out;
    }
    ScreenPainter painter;
    std::vector<Cell> cells;
    std::vector<uint8_t> changes;
};

}  // namespace

TEST(ScreenPainter, TheFirstUpdateClearsAndDrawsEveryCellThenOnlyChangesGo) {
    Screen screen;
    const std::string first = screen.update();
    EXPECT_EQ(first.rfind("<N><C>", 0), 0u) << first;
    // Light grey on black once, then the blank rows; a move to each row after
    // the one before ended in the last column.
    EXPECT_EQ(first, "<N><C><f7><b0>          <1,0>          <2,0>          <n><0,0>");

    screen.put(3, 1, "ab", 0x1E);
    EXPECT_EQ(screen.update(), "<1,3><f14><b1>ab<0,0>");
    // Nothing changed: no bytes at all, the cursor being where it was.
    EXPECT_EQ(screen.update(), "");
    // A move of the cursor alone.
    EXPECT_EQ(screen.update(5, 2), "<2,5>");

    // After forget() (a child program wrote on the terminal) all is sent anew.
    screen.painter.forget();
    std::fill(screen.changes.begin(), screen.changes.end(), 1);
    const std::string again = screen.update();
    EXPECT_EQ(again.rfind("<N><C>", 0), 0u) << again;
    EXPECT_NE(again.find("ab"), std::string::npos);
}

TEST(ScreenPainter, RunsCloseTogetherGoAsOneAndColoursOnlyWhereTheyChange) {
    struct Case {
        const char* what;
        int secondColumn;
        unsigned char secondAttr;
        const char* expected;
    };
    const Case cases[] = {
        // The cursor is at the top left already: no move to start with.
        {"next to each other, same colours", 2, 0x1E, "<f14><b1>abcd<0,0>"},
        {"a gap of three: the cells between go again", 5, 0x1E, "<f14><b1>ab<f7><b0>   <f14><b1>cd<0,0>"},
        {"a gap wider than a move: a move", 8, 0x1E, "<f14><b1>ab<0,8>cd<0,0>"},
        {"only the foreground differs", 2, 0x1A, "<f14><b1>ab<f10>cd<0,0>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Screen screen(markStrings(16));
        screen.update(0, 0);
        screen.put(0, 0, "ab", 0x1E);
        screen.put(c.secondColumn, 0, "cd", 0x1E);
        screen.cells[size_t(c.secondColumn)] = makeCell('c', c.secondAttr);
        screen.cells[size_t(c.secondColumn) + 1] = makeCell('d', c.secondAttr);
        std::string out = screen.update(0, 0);
        EXPECT_EQ(out, c.expected);
    }
}

TEST(ScreenPainter, BoldAndReverseAreSwitchedOffByResettingAll) {
    // Eight colours: bright text is bold on the dark colour.
    Screen eight(markStrings(8));
    eight.update();
    eight.put(0, 0, "Y", 0x4E);
    eight.put(1, 0, "w", 0x47);
    EXPECT_EQ(eight.update(0, 1), "<B><f6><b4>Y<N><f7><b4>w<1,0>");

    // No colours: reverse for the selection, bold for bright text.
    Screen mono(markStrings(0));
    mono.update();
    mono.put(0, 0, "w", 0x17);
    mono.put(1, 0, "S", 0x70);
    mono.put(2, 0, "H", 0x1E);
    EXPECT_EQ(mono.update(0, 1), "w<R>S<N><B>H<1,0>");
}

TEST(ScreenPainter, TheCursorIsShapedOnlyWhenItsShapeChanges) {
    Screen screen;
    screen.update(1, 1, CursorNormal);
    EXPECT_EQ(screen.update(1, 1, CursorHidden), "<h>");
    EXPECT_EQ(screen.update(4, 2, CursorHidden), "");  // a hidden cursor is not moved
    EXPECT_EQ(screen.update(4, 2, CursorBlock), "<v><2,4>");
    EXPECT_EQ(screen.update(-1, 0, CursorBlock), "<h>");  // off the screen: hidden
    EXPECT_EQ(screen.update(3, 0, CursorNormal), "<n><0,3>");
}

TEST(ScreenPainter, TheBottomRightCellNeverScrollsTheScreen) {
    // A terminal with automatic margins and no delayed wrap scrolls when the
    // last cell is written: the margins go off around it where they can.
    PaintStrings strings = markStrings(16);
    strings.lastCellScrolls = true;
    strings.marginsOff = "<m->";
    strings.marginsOn = "<m+>";
    Screen withMargins(strings);
    withMargins.update();
    withMargins.put(8, 2, "xy", 0x07);
    EXPECT_EQ(withMargins.update(0, 0), "<2,8>x<m->y<m+><0,0>");

    strings.marginsOff.clear();
    strings.marginsOn.clear();
    Screen without(strings);
    without.update();
    without.put(8, 2, "xy", 0x07);
    EXPECT_EQ(without.update(0, 0), "<2,8>x<0,0>");

    // Where the wrap waits (xterm and its kind) the cell is just written.
    Screen delayed;
    delayed.update();
    delayed.put(8, 2, "xy", 0x07);
    EXPECT_EQ(delayed.update(0, 0), "<2,8>xy<0,0>");
}

TEST(ScreenPainter, LeavingShowsTheCursorOnTheBottomRowAndForgetsTheScreen) {
    Screen screen;
    screen.update(3, 1, CursorHidden);
    screen.put(0, 0, "B", 0x1F);
    screen.update(3, 1, CursorHidden);
    std::string out;
    screen.painter.leave(out);
    EXPECT_EQ(out, "<N><n><2,0>");
    EXPECT_TRUE(screen.painter.forgotten());
}
