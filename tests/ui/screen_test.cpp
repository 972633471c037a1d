/*
 * Tests the screen layer against a memory terminal: drawing, colours, boxes, regions, cursor, keys
 * and the moment when output goes out. Text is first put into a line buffer, flushRows() copies
 * the buffer to the screen rows, and the terminal is brought up to date when a key is read or
 * updateScreen() is called. Most tests therefore draw, flush, and then look at the terminal's
 * cells.
 */
#include "ui/screen.h"

#include "ui_fixture.h"

using ScreenTest = UiTest;

TEST_F(ScreenTest, MarkedTextSwitchesBetweenTheTwoAttributes) {
    fillCells(0, 10, '.', 0x07);
    // The marker 0x08 takes no cell and switches between the low byte of the attribute word, used
    // first, and the high byte. The literal is split because B and C are hex digits and would
    // otherwise belong to the escape.
    putMarkedText(0, "A\x08" "B\x08" "C", 0x4E17);
    flushRows(0, 0, 4, 1);
    EXPECT_EQ(terminal.rowText(0, 0, 4), "ABC.");
    EXPECT_EQ(terminal.attrAt(0, 0), 0x17);
    EXPECT_EQ(terminal.attrAt(1, 0), 0x4E);
    EXPECT_EQ(terminal.attrAt(2, 0), 0x17);
    // The text covers three cells, so the fourth keeps what fillCells() put there.
    EXPECT_EQ(terminal.attrAt(3, 0), 0x07);
}

TEST_F(ScreenTest, ColourReferencesNameOneSlotOrAPair) {
    UiColours& colours = screenColours();
    colours.set(16, 0x1F);
    colours.set(20, 0x4E);
    // 5136 is 20 * 256 + 16: slot 20 gives the high byte and slot 16 the low one, the form that
    // putMarkedText() takes.
    EXPECT_EQ(colourOf(5136), 0x4E1F);
    EXPECT_EQ(colourOf(20), 0x004E);
    colours.set(1, 0x5A);
    EXPECT_EQ(colourOf(1 * 256 + 16), 0x5A1F);  // the smallest pair: 272 / 255 = slot 1
    EXPECT_EQ(colourOf(200), 0);  // no slot 200

    // A bound table of the program is read from then on.
    uint8_t table[kColourSlotCount] = {};
    table[16] = 0x70;
    table[20] = 0x74;
    // The table is read through its pointer and not copied, as the change to table[16] below
    // shows; it must live until it is unbound.
    colours.bind(table);
    EXPECT_EQ(colourOf(5136), 0x7470);
    table[16] = 0x30;  // a COLOR line changed it
    EXPECT_EQ(colourOf(16), 0x0030);
    colours.bind(nullptr);
    // Without a table the colours set at the start of the test count again.
    EXPECT_EQ(colourOf(16), 0x001F);
}

TEST_F(ScreenTest, BoxesInTheThreeStyles) {
    fillPattern();
    drawBox(2, 1, 5, 4, 0x1E, FrameNone);
    for (int y = 1; y <= 4; ++y)
        for (int x = 2; x <= 6; ++x) {
            bool border = y == 1 || y == 4 || x == 2 || x == 6;
            if (!border) continue;
            EXPECT_EQ(terminal.charAt(x, y), ' ') << x << "," << y;
            EXPECT_EQ(terminal.attrAt(x, y), 0x1E);
        }
    // Kept to prove that the next box changes only its border cells.
    Cell inside = terminal.cellAt(3, 2);

    drawBox(2, 1, 5, 4, 0x1E, FrameDouble);
    // The characters are those of code page 437: 0xC9, 0xCD and 0xBB are the double corner, line
    // and corner.
    EXPECT_EQ(terminal.rowText(1, 2, 5), "\xC9\xCD\xCD\xCD\xBB");
    EXPECT_EQ(terminal.charAt(2, 2), 0xBA);
    EXPECT_EQ(terminal.charAt(6, 3), 0xBA);
    EXPECT_EQ(terminal.rowText(4, 2, 5), "\xC8\xCD\xCD\xCD\xBC");
    EXPECT_EQ(terminal.cellAt(3, 2), inside);  // the inside is not touched

    drawBox(2, 1, 5, 4, 0x1E, FrameSingle);
    EXPECT_EQ(terminal.rowText(1, 2, 5), "\xDA\xC4\xC4\xC4\xBF");
    EXPECT_EQ(terminal.rowText(4, 2, 5), "\xC0\xC4\xC4\xC4\xD9");
    // Separators are single lines even in a double frame, so the edge parts are the characters
    // that join a single line to a double one.
    EXPECT_EQ(boxChar(PartSepTopEdge, FrameDouble), 0xD1);
    EXPECT_EQ(boxChar(PartSepRightEdge, FrameDouble), 0xB6);
    EXPECT_EQ(boxChar(PartSepHorizontal, FrameDouble), 0xC4);
    EXPECT_EQ(boxChar(PartTopLeft, FrameNone), ' ');
}

TEST_F(ScreenTest, FlushReplicatesTheFirstCellsAndClearScreenBlanksAll) {
    fillPattern();
    fillCells(0, 3, 'x', 0x2F);
    fillCells(3, 5, 'y', 0x2F);  // beyond the count: not flushed
    // Arguments are column, row, width and number of rows: the same three buffer cells go to rows
    // 5 to 8.
    flushRows(10, 5, 3, 4);
    for (int y = 5; y < 9; ++y) EXPECT_EQ(terminal.rowText(y, 10, 3), "xxx") << y;
    EXPECT_NE(terminal.charAt(13, 5), 'y');
    EXPECT_NE(terminal.charAt(10, 9), 'x');

    setCursorPos(30, 10);
    clearScreen();
    for (int y = 0; y < 25; ++y) EXPECT_EQ(terminal.rowText(y), std::string(80, ' '));
    EXPECT_EQ(terminal.attrAt(79, 24), 0x07);
    // Clearing also moves the cursor from 30,10 to the top left corner.
    EXPECT_EQ(terminal.cursorX(), 0);
    EXPECT_EQ(terminal.cursorY(), 0);
}

TEST_F(ScreenTest, ScreenSizeOptionsConfineTheLayout) {
    fillPattern();
    std::vector<Cell> before = allCells();
    limitScreenSize(40, 10);
    EXPECT_EQ(screenColumns(), 40);
    EXPECT_EQ(screenRows(), 10);
    clearScreen();
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 80; ++x) {
            size_t i = size_t(y) * 80 + size_t(x);
            // Cells outside the limited area must keep the pattern, since clearing may touch only
            // the 40 by 10 cells of the layout.
            if (x < 40 && y < 10) EXPECT_EQ(terminal.cellAt(x, y), makeCell(' ', 0x07));
            else ASSERT_EQ(terminal.cellAt(x, y), before[i]) << x << "," << y;
        }
    limitScreenSize(200, 0);  // wider than the terminal: the terminal's width
    EXPECT_EQ(screenColumns(), 80);
    // A limit of 0 leaves the number of rows as it was.
    EXPECT_EQ(screenRows(), 10);
}

TEST_F(ScreenTest, TheLayoutFollowsANewTerminalSizeWithinItsLimits) {
    fillPattern();
    const Cell corner = terminal.cellAt(79, 24);
    // No limit is set for the columns, so they follow the terminal, while the rows stop at 20.
    limitScreenSize(0, 20);
    terminal.setSize(100, 30);
    // What was on the screen stays; the keyboard tells about the change once.
    EXPECT_EQ(terminal.cellAt(79, 24), corner);
    EXPECT_EQ(terminal.cellAt(99, 29), makeCell(' ', 0x07));
    // The new size is checked after the key is read; a second read gives 0, so one change is told
    // once.
    EXPECT_EQ(readKey(), keys::Resized);
    EXPECT_EQ(screenColumns(), 100);
    EXPECT_EQ(screenRows(), 20);
    EXPECT_EQ(readKey(), 0);
    terminal.setSize(50, 12);
    EXPECT_EQ(readKey(), keys::Resized);
    EXPECT_EQ(screenColumns(), 50);
    // The terminal is now smaller than the limit of 20 rows, and the smaller number counts.
    EXPECT_EQ(screenRows(), 12);
    // The line buffer must hold at least one full row of the new width.
    EXPECT_GE(lineBufferSize(), 50);
}

TEST_F(ScreenTest, SavedRegionsAndScrolling) {
    fillPattern();
    std::vector<Cell> original = saveRegion(5, 5, 6, 4);
    std::vector<Cell> row6(6), row7(6), row8(6);
    terminal.readCells(5, 6, row6.data(), 6);
    terminal.readCells(5, 7, row7.data(), 6);
    terminal.readCells(5, 8, row8.data(), 6);

    // Rows 6 to 8 move up to 5 to 7, and nothing is blanked: row 8 is then there twice.
    scrollRegionUp(5, 5, 6, 4);
    std::vector<Cell> got(6);
    terminal.readCells(5, 5, got.data(), 6);
    EXPECT_EQ(got, row6);
    terminal.readCells(5, 7, got.data(), 6);
    EXPECT_EQ(got, row8);
    terminal.readCells(5, 8, got.data(), 6);
    EXPECT_EQ(got, row8);  // the uncovered row keeps its old contents

    restoreRegion(5, 5, 6, 4, original.data());
    EXPECT_EQ(saveRegion(5, 5, 6, 4), original);
    // The opposite move: rows 5 to 7 go to 6 to 8.
    scrollRegionDown(5, 5, 6, 4);
    terminal.readCells(5, 8, got.data(), 6);
    EXPECT_EQ(got, row7);
    terminal.readCells(5, 6, got.data(), 6);
    // A saved region is stored row by row, so its first 6 cells are screen row 5.
    EXPECT_EQ(got, std::vector<Cell>(original.begin(), original.begin() + 6));
}

TEST_F(ScreenTest, CursorShapesAndSavedCursor) {
    setCursorPos(4, 7);
    setCursorShape(CursorBlock);
    EXPECT_EQ(terminal.cursorShape(), CursorBlock);
    CursorState block;
    saveCursor(block);
    setCursorShape(CursorNormal);
    CursorState normal;
    saveCursor(normal);
    // The block begins 6 scan lines above the normal cursor and ends on the same line.
    EXPECT_EQ(block.startLine, normal.startLine - 6);
    EXPECT_EQ(block.endLine, normal.endLine);
    setCursorShape(CursorHidden);
    CursorState hidden;
    saveCursor(hidden);
    EXPECT_EQ(hidden.attribute, -1);
    EXPECT_EQ(terminal.cursorShape(), CursorHidden);

    setCursorPos(0, 0);
    // One saved state brings back both the shape and the position 4,7, although the cursor was
    // hidden and moved since.
    restoreCursor(block);
    EXPECT_EQ(terminal.cursorShape(), CursorBlock);
    EXPECT_EQ(terminal.cursorX(), 4);
    EXPECT_EQ(terminal.cursorY(), 7);
    screenClose();  // shows the normal cursor again
    EXPECT_EQ(terminal.cursorShape(), CursorNormal);
    // Opened again so that the test ends with the screen in use, as it began.
    screenOpen(terminal);
}

TEST_F(ScreenTest, KeyStackIsLastInFirstOut) {
    // An empty stack gives -1, so it can't be confused with the 0 that readKey() returns for no
    // key.
    EXPECT_EQ(popKey(), -1);
    pushKey(1);
    pushKey(2);
    pushKey(3);
    EXPECT_EQ(popKey(), 3);
    EXPECT_EQ(popKey(), 2);
    EXPECT_EQ(popKey(), 1);
    EXPECT_EQ(popKey(), -1);
}

TEST_F(ScreenTest, RawKeysFollowTheE0Rules) {
    // The first argument is the character, the second the scan code. A decoded key has the scan
    // code in its high byte, so 'a' with 0x1E becomes 0x1E61, and both Up keys become 0x4800. The
    // seven raw entries give five keys, since a lone prefix yields none of its own.
    terminal.typeRaw(0xE0, 0x48);  // grey Up
    terminal.typeRaw(0x00, 0x48);  // keypad Up
    terminal.typeRaw(0xE0, 0x00);  // a lone prefix ...
    terminal.typeRaw(0x47, 0x00);  // ... then a key with scan code 0: its character is the scan code
    terminal.typeRaw(0x00, 0xE0);  // prefix in the scan code ...
    terminal.typeRaw(0x00, 0x4B);  // ... the next scan code
    terminal.typeRaw('a', 0x1E);
    terminal.typeKey(0x2C19);      // decoded keys pass unchanged
    EXPECT_EQ(readKey(), 0x4800);
    EXPECT_EQ(readKey(), 0x4800);
    EXPECT_EQ(readKey(), 0x4700);
    EXPECT_EQ(readKey(), 0x4B00);
    EXPECT_EQ(readKey(), 0x1E61);
    EXPECT_EQ(readKey(), 0x2C19);
    EXPECT_EQ(readKey(), 0);  // nothing typed: 0, not a wait
}

TEST_F(ScreenTest, PollTakesStackedKeysFirstAndTicksOnlyAfterTheKeyboard) {
    int ticks = 0;
    setIdleHook([&] { ++ticks; });
    terminal.typeKey(keys::F1);
    // Pushed after F1 was typed and still delivered first. This poll never gets to the keyboard,
    // so the idle hook isn't called.
    pushKey(keys::Enter);
    UiEvent event;
    event.poll();
    EXPECT_TRUE(event.isKey(keys::Enter));
    EXPECT_EQ(ticks, 0);
    event.poll();
    EXPECT_TRUE(event.isKey(keys::F1));
    EXPECT_EQ(ticks, 1);
    // With no key left the event is empty, but the hook still runs.
    event.poll();
    EXPECT_EQ(event.kind, EventNothing);
    EXPECT_EQ(ticks, 2);
}

TEST_F(ScreenTest, DrawingReachesTheTerminalBeforeWaitingForAKey) {
    long presents = terminal.presentCount();
    fillCells(0, 5, 'z', 0x1F);
    flushRows(0, 3, 5, 1);
    // Either is allowed at this point, output still pending or already sent; only after readKey()
    // must nothing be pending.
    EXPECT_TRUE(terminal.needsPresent() || terminal.presentCount() > presents);
    readKey();
    EXPECT_FALSE(terminal.needsPresent());
    EXPECT_GT(terminal.presentCount(), presents);
}

// A whole screen drawn row by row goes out once, when the next key is read,
// and a screen that a key already typed replaces is not sent at all.
TEST_F(ScreenTest, OneScreenUpdatePerKeyAndNoneForKeysTypedAhead) {
    // Sends whatever the fixture left pending, so that the count below covers only this test's
    // drawing.
    updateScreen();
    const long presents = terminal.presentCount();
    for (int row = 0; row < 24; ++row) {
        fillCells(0, 80, 'a' + row % 26, 0x1F);
        flushRows(0, row, 80, 1);
    }
    EXPECT_EQ(readKey(), 0);
    EXPECT_EQ(terminal.presentCount(), presents + 1);
    EXPECT_FALSE(terminal.needsPresent());

    terminal.typeKey(keys::PgDn);
    terminal.typeKey(keys::PgDn);
    fillCells(0, 80, 'x', 0x1F);
    flushRows(0, 0, 80, 1);
    // Another key is waiting or was just found, so the row of x stays pending and the count
    // doesn't move.
    EXPECT_EQ(readKey(), keys::PgDn);
    EXPECT_EQ(readKey(), keys::PgDn);
    EXPECT_EQ(terminal.presentCount(), presents + 1);
    EXPECT_TRUE(terminal.needsPresent());
    // The keyboard is empty now, and the pending row goes out before the read returns.
    EXPECT_EQ(readKey(), 0);
    EXPECT_EQ(terminal.presentCount(), presents + 2);
}

TEST_F(ScreenTest, ResumingAfterAChildProgramDrawsEverythingAgain) {
    // Nothing is pending after this, so the 25 rows counted below come from resuming alone, though
    // no cell has changed.
    updateScreen();
    long rows = terminal.rowsPresented();
    suspendScreen();
    EXPECT_EQ(terminal.suspendCount(), 1);
    resumeScreen();
    EXPECT_EQ(terminal.rowsPresented(), rows + 25);
}
