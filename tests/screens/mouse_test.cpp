// Clicks and the wheel in the area list and the message list, through the
// whole way a terminal's mouse report takes: the memory terminal, the
// keyboard layer (which drops releases and the other buttons), the key
// bindings (which pass the mouse by) and the list.

#include <gtest/gtest.h>

#include "screens/area_list.h"
#include "screens/area_visit.h"
#include "screens_fixture.h"

namespace {

using MouseScreensTest = ScreensTest;

}  // namespace

// The full-screen list shows row r of the table on screen row r + 2:
// 0 "Fidonet", 1 FIDO.SYSOP, 2 FIDO.NEWS, 3 "Linux", 4 LINUX.HELP, 5 LINUX.KERNEL.
TEST_F(MouseScreensTest, AreaListClickSelectsASecondClickOpensTheWheelMoves) {
    addSeparator('A', "Fidonet");
    addArea("FIDO.SYSOP");
    const size_t news = addArea("FIDO.NEWS");
    addSeparator('B', "Linux");
    addArea("LINUX.HELP", FormatJam, 'B');
    addArea("LINUX.KERNEL", FormatJam, 'B');
    TAreaList list(*program, TRect(0, 0, 79, 23), true);
    auto selectedTag = [&] {
        AreaDef* a = list.areaAt(list.selected);
        return a ? a->tag : std::string("(none)");
    };
    then([&] { EXPECT_EQ(selectedTag(), "FIDO.SYSOP"); });
    click(30, 6);
    then([&] {
        EXPECT_EQ(selectedTag(), "LINUX.HELP");
        EXPECT_EQ(attrAt(30, 6), slot(71));  // drawn in the selector colour
        EXPECT_EQ(attrAt(30, 3), slot(73));
    });
    click(30, 5);   // a separator
    click(30, 15);  // below the last area
    click(30, 3, 2);  // the right button
    then([&] { EXPECT_EQ(selectedTag(), "LINUX.HELP"); });
    wheel(3);  // stops at the last area: the wheel does not wrap round
    then([&] { EXPECT_EQ(selectedTag(), "LINUX.KERNEL"); });
    wheel(-2);  // over the separator
    then([&] { EXPECT_EQ(selectedTag(), "FIDO.NEWS"); });
    click(30, 4);  // the selected row: Enter, which opens the message list here
    EXPECT_EQ(list.run(), CommandOpenList);
    EXPECT_EQ(program->currentArea, news);
}

TEST_F(MouseScreensTest, AnAreaPickerTakesTheSecondClickAsItsChoice) {
    addArea("ONE");
    addArea("TWO");
    const size_t three = addArea("THREE");
    click(20, 6);
    click(20, 6);
    EXPECT_EQ(pickArea(*program, 0, TRect(5, 2, 60, 20)), int(three));
}

// Message n of the list is on screen row n + 1 while the list starts at message 1.
TEST_F(MouseScreensTest, MessageListClickSelectsASecondClickReadsTheWheelMoves) {
    const size_t area = addArea("FIDO.TEST");
    std::vector<TestMessage> messages(12);
    for (int i = 0; i < 12; ++i) messages[size_t(i)].subject = "Subject " + std::to_string(i + 1);
    fillArea(area, messages, 1);
    int opened = 0;
    ReaderRunner reader = [&](AreaVisit& visit, ReaderMode) {
        opened = visit.area().lastRead;
        return int(VisitQuit);
    };
    then([&] {
        EXPECT_NE(row(2).find("Subject 1 "), std::string::npos) << rows(0, 6);
    });
    click(30, 6);
    then([&] {
        EXPECT_EQ(attrAt(30, 6), slot(79));
        EXPECT_EQ(attrAt(30, 2), slot(76));
    });
    wheel(-10);  // stops at the first message: no wrapping round
    click(30, 3);
    wheel(1);
    then([&] { EXPECT_EQ(attrAt(30, 4), slot(79)); });
    click(30, 4);  // message 3, selected: Enter reads it
    EXPECT_EQ(visitArea(*program, area, VisitList, reader), VisitQuit);
    EXPECT_EQ(opened, 3);
}
