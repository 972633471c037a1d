// The status row: logo, text, the clock and its idle-time refresh.

#include "ui/status_row.h"

#include "controls_fixture.h"
#include "ui/dialogs.h"

namespace {

// The source captures this, so a FakeClock has to outlive the row that uses it; a test changes now
// and the next call returns the new time. The asked field counts those calls.
struct FakeClock {
    ClockTime now{12, 34, 56};
    int asked = 0;
    ClockSource source() {
        return [this] {
            ++asked;
            return now;
        };
    }
};

}  // namespace

using StatusRowTest = ControlsTest;

TEST_F(StatusRowTest, LogoTextAndClock) {
    FakeClock clock;
    TStatusRow* row = createStatusRow();
    row->clock = clock.source();
    setStatusText("Reading configuration...");
    refreshStatus();
    // Logo and separator fill columns 0 to 22, so the text starts at 23. Its 24 characters and 22
    // blanks reach column 68, and the clock takes the last 11: 23 + 24 + 22 + 11 = 80.
    EXPECT_EQ(cells(0, 24, 80, 1),
              " Lectern/2 1.50.beta6 │Reading configuration..." + std::string(22, ' ') + "│ 12:34:56 \n");
    EXPECT_EQ(colours(0, 24, 80, 1), std::string(69, 's') + std::string(11, 'c') + "\n");
    destroyStatusRow();
}

TEST_F(StatusRowTest, LongTextIsCutAndTheClockKeepsItsColumns) {
    FakeClock clock;
    TStatusRow* row = createStatusRow();
    row->clock = clock.source();
    refreshStatus();
    const std::string longText(300, 'x');
    setStatusText(longText.c_str());
    EXPECT_EQ(row->text.size(), 79u);  // at most the screen width - 1
    // The 46 columns from 23 end at 68, just before the clock's separator at 69, so the text held
    // is longer than the part drawn.
    EXPECT_EQ(terminal.rowText(24, 23, 46), std::string(46, 'x'));
    EXPECT_EQ(cells(69, 24, 11, 1), "│ 12:34:56 \n");

    // Without logo and clock the text starts at column 1 and ends before the last column.
    row->resetStatus(false, false);
    setStatusText(longText.c_str());
    EXPECT_EQ(terminal.rowText(24), " " + std::string(78, 'x') + " ");
    destroyStatusRow();
}

TEST_F(StatusRowTest, ClockIsRedrawnOnlyWhenTheSecondChanges) {
    FakeClock clock;
    TStatusRow* row = createStatusRow();
    row->clock = clock.source();
    refreshStatus();
    ASSERT_EQ(terminal.rowText(24, 71, 8), "12:34:56");
    // A mark over the clock's first digit shows whether the clock was drawn: it survives a refresh
    // within the same second and goes with the next redraw.
    const Cell marker = makeCell('#', 0x07);
    terminal.writeCells(71, 24, &marker, 1);
    refreshStatus();
    EXPECT_EQ(terminal.charAt(71, 24), '#');  // the same second: not drawn again
    clock.now.second = 57;
    refreshStatus();
    EXPECT_EQ(terminal.rowText(24, 71, 8), "12:34:57");
    clock.now = {9, 5, 7};
    refreshStatus();
    EXPECT_EQ(terminal.rowText(24, 71, 8), "09:05:07");

    // A clock switched off is not drawn; switched on again it shows at once.
    setStatusRowSettings(false, true);
    resetStatus();
    terminal.writeCells(71, 24, &marker, 1);
    // The second changes while the clock is off, so the mark can only survive because of the
    // setting, not because the time stood still.
    clock.now.second = 8;
    refreshStatus();
    EXPECT_EQ(terminal.charAt(71, 24), '#');
    setStatusRowSettings(true, true);
    // No refreshStatus() follows here: resetStatus() itself has to draw the clock.
    resetStatus();
    EXPECT_EQ(terminal.rowText(24, 71, 8), "09:05:08");
    destroyStatusRow();
}

TEST_F(StatusRowTest, ResetStatusTakesTheSettingsAndEmptiesTheText) {
    FakeClock clock;
    TStatusRow* row = createStatusRow();
    row->clock = clock.source();
    setStatusText("something");
    setStatusRowSettings(true, false);
    resetStatus();
    EXPECT_TRUE(row->text.empty());
    EXPECT_FALSE(row->showLogo);
    EXPECT_TRUE(row->showClock);
    EXPECT_EQ(terminal.rowText(24, 0, 69), std::string(69, ' '));
    setStatusText("now");
    EXPECT_EQ(terminal.rowText(24, 0, 5), " now ");
    setStatusRowSettings(true, true);
    destroyStatusRow();
}

TEST_F(StatusRowTest, DestroyingItPutsTheRowBack) {
    fillPattern();
    // The screen is saved before the row is created, so the comparison covers what the row had
    // overwritten.
    const std::vector<Cell> before = allCells();
    FakeClock clock;
    createStatusRow()->clock = clock.source();
    setStatusText("x");
    destroyStatusRow();
    EXPECT_EQ(allCells(), before);
    // Without a status row the calls do nothing.
    setStatusText("ignored");
    refreshStatus();
    resetStatus();
    EXPECT_EQ(allCells(), before);
}

TEST_F(StatusRowTest, TheIdleTickAndEscPressedRefreshTheClock) {
    FakeClock clock;
    createStatusRow()->clock = clock.source();
    setIdleHook([] { refreshStatus(); });
    setEventSource(nullptr);  // real polling of the memory terminal
    // The key is queued before showMessage() starts, because its loop has to find an Esc to end.
    terminal.typeKey(keys::Esc);
    showMessage("Waiting");  // its loop polls the keyboard; every poll ticks
    // The number of polls in the message loop is not fixed, so only a minimum is checked. The
    // single escPressed() below must ask exactly once more.
    EXPECT_GE(clock.asked, 1);
    EXPECT_EQ(terminal.rowText(24, 71, 8), "12:34:56");

    clock.now.second = 59;
    const int asked = clock.asked;
    EXPECT_FALSE(escPressed());
    EXPECT_EQ(clock.asked, asked + 1);
    EXPECT_EQ(terminal.rowText(24, 71, 8), "12:34:59");
    setIdleHook(nullptr);
    destroyStatusRow();
}
