// A screen laid out again at a new terminal size looks as it would have
// looked had it been opened at that size.

#include <gtest/gtest.h>

#include "screens/area_list.h"
#include "screens/browse_commands.h"
#include "screens/message_list.h"
#include "screens_fixture.h"
#include "ui/screen_layers.h"

namespace {

const KeyCode kQuit = ctrlCodeOf('Q');

struct Size {
    int columns, rows;
};
// Out to a large screen and back.
constexpr Size kSizes[] = {{80, 25}, {132, 50}, {80, 25}};

class ResizeTest : public ScreensTest {
protected:
    std::string screen() const { return rows(0, terminal.rows()); }

    // Scripts a resize through every size, capturing each screen once the
    // windows have laid themselves out again.
    void resizeThroughSizes(std::vector<std::string>& shots) {
        then([&] { shots.push_back(screen()); });
        for (size_t i = 1; i < std::size(kSizes); ++i) {
            then([this, i] { terminal.setSize(kSizes[i].columns, kSizes[i].rows); });
            awaitPoll();
            then([&] { shots.push_back(screen()); });
        }
    }
    void fillAreas(int n) {
        addSeparator('A', "Fidonet");
        for (int i = 1; i <= n; ++i) addArea("AREA" + std::to_string(i), FormatJam, 'A');
    }
};

TEST_F(ResizeTest, TheAreaListIsDrawnAsAFreshOneAtEachSize) {
    config->settings.areaListPageBar = true;
    fillAreas(40);
    std::vector<std::string> resized;
    {
        TAreaList list(*program, TRect(0, 0, 79, 23), true);
        list.selectArea(30);  // below the first page at 25 rows, on it at 50
        resizeThroughSizes(resized);
        press({kQuit});
        EXPECT_EQ(list.run(), CommandQuit);
    }
    ASSERT_EQ(resized.size(), std::size(kSizes));
    for (size_t i = 0; i < std::size(kSizes); ++i) {
        startAt(kSizes[i].columns, kSizes[i].rows);
        TAreaList list(*program, TRect(0, 0, kSizes[i].columns - 1, kSizes[i].rows - 2), true);
        list.selectArea(30);
        std::string fresh;
        then([&] { fresh = screen(); });
        press({kQuit});
        list.run();
        EXPECT_EQ(resized[i], fresh) << kSizes[i].columns << " x " << kSizes[i].rows;
    }
    // Nothing of the old layout is left beyond the smaller screen's edge, and
    // the bottom row is the status row.
    EXPECT_NE(resized[2].find("AREA30"), std::string::npos);
    EXPECT_EQ(row(24).substr(0, 10), " Lectern/2");
}

TEST_F(ResizeTest, TheMessageListIsDrawnAsAFreshOneAtEachSize) {
    const size_t area = addArea("FIDO.TEST", FormatJam, 'A', "A test area");
    std::vector<TestMessage> messages(60);
    for (size_t i = 0; i < messages.size(); ++i) messages[i].subject = "Subject " + std::to_string(i + 1);
    fillArea(area, messages, 40);
    std::vector<std::string> resized;
    resizeThroughSizes(resized);
    press({keys::Esc});
    visitArea(*program, area, VisitList, ReaderRunner{});
    ASSERT_EQ(resized.size(), std::size(kSizes));
    for (size_t i = 0; i < std::size(kSizes); ++i) {
        startAt(kSizes[i].columns, kSizes[i].rows);
        std::string fresh;
        then([&] { fresh = screen(); });
        press({keys::Esc});
        visitArea(*program, area, VisitList, ReaderRunner{});
        EXPECT_EQ(resized[i], fresh) << kSizes[i].columns << " x " << kSizes[i].rows;
    }
    EXPECT_NE(resized[1].find("Subject 40"), std::string::npos);
}

TEST_F(ResizeTest, BelowTheSmallestSizeOnlyTheNoticeShowsAndTypedKeysWaitForIt) {
    fillAreas(5);
    TAreaList list(*program, TRect(0, 0, 79, 23), true);
    list.selectArea(1);
    std::string small, restored;
    int selectedWhileSmall = -1;
    then([&] { terminal.setSize(60, 18); });
    awaitPoll();
    // While the notice is up the keys are only kept: Down twice moves the
    // selection once the terminal has grown again.
    then([&] {
        small = screen();
        selectedWhileSmall = list.selected;
    });
    press({keys::Down, keys::Down});
    then([&] { terminal.setSize(80, 25); });
    awaitPoll();
    then([&] { restored = screen(); });
    press({kQuit});
    EXPECT_EQ(list.run(), CommandQuit);
    EXPECT_EQ(small.substr(0, small.find('\n')), "terminal too small: need 80 x 24" + std::string(28, ' '));
    EXPECT_EQ(small.find("AREA"), std::string::npos);
    EXPECT_EQ(small.find("Lectern"), std::string::npos);
    EXPECT_EQ(list.selectedArea(), 3);
    EXPECT_EQ(selectedWhileSmall, 1);
    EXPECT_NE(restored.find("AREA1"), std::string::npos);
    EXPECT_EQ(restored.find("too small"), std::string::npos);
}

TEST_F(ResizeTest, CtrlQEndsTheWaitBelowTheSmallestSize) {
    fillAreas(3);
    TAreaList list(*program, TRect(0, 0, 79, 23), true);
    then([&] { terminal.setSize(40, 10); });
    awaitPoll();
    press({kQuit});
    EXPECT_EQ(list.run(), CommandQuit);
}

}  // namespace
