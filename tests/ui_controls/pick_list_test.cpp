// The pop-up pick list with its page bar, and the page bar on its own.

#include "ui/pick_list.h"

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "ui/control_group.h"
#include "ui/ptr_list.h"

namespace {

// Texts "item 1" ... "item n" in a plain pointer list.
class Items {
public:
    explicit Items(int n) {
        for (int i = 1; i <= n; ++i) texts_.push_back("item " + std::to_string(i));
        for (std::string& t : texts_) list.add(t.data());
    }
    TPtrList list;

private:
    std::vector<std::string> texts_;
};

}  // namespace

using PickListTest = ControlsTest;

TEST_F(PickListTest, PopUpWithItsPageBar) {
    Items items(8);
    fillPattern();
    setCursorPos(3, 4);
    const std::vector<Cell> before = allCells();
    // Rows 3 to 9; the frame from row 4 reaches row 10; five items show.
    TPickList list(TRect(10, 3, 29, 9), "Areas", &items.list);
    then([this] {
        EXPECT_EQ(cells(12, 3, 5, 1), "Areas\n");
        EXPECT_EQ(colours(12, 3, 5, 1), "TTTTT\n");
        EXPECT_EQ(cells(10, 4, 20, 7),
                  "┌──────────────────┐\n"
                  "│ item 1           ▲\n"
                  "│ item 2           ■\n"
                  "│ item 3           ▓\n"
                  "│ item 4           ▓\n"
                  "│ item 5           ▼\n"
                  "└──────────────────┘\n");
        EXPECT_EQ(colours(10, 4, 20, 7),
                  "RRRRRRRRRRRRRRRRRRRR\n"
                  "RSSSSSSSSSSSSSSSSSSR\n"
                  "RWWWWWWWWWWWWWWWWWWR\n"
                  "RWWWWWWWWWWWWWWWWWWR\n"
                  "RWWWWWWWWWWWWWWWWWWR\n"
                  "RWWWWWWWWWWWWWWWWWWR\n"
                  "RRRRRRRRRRRRRRRRRRRR\n");
        EXPECT_EQ(terminal.cursorX(), 12);
        EXPECT_EQ(terminal.cursorY(), 5);
    });
    press({keys::End});
    then([this] {
        // The last five; the thumb at ((4 - 2) x 7 + 3) / 7 + 1 = 3.
        EXPECT_EQ(cells(10, 5, 20, 5),
                  "│ item 4           ▲\n"
                  "│ item 5           ▓\n"
                  "│ item 6           ▓\n"
                  "│ item 7           ■\n"
                  "│ item 8           ▼\n");
        EXPECT_EQ(colours(11, 9, 18, 1), "SSSSSSSSSSSSSSSSSS\n");
        EXPECT_EQ(terminal.cursorY(), 9);
    });
    press({keys::Up, keys::Enter});
    EXPECT_EQ(list.popUp(), 6);
    EXPECT_EQ(allCells(), before);  // screen, title row and frame row below included
    EXPECT_EQ(terminal.cursorX(), 3);
    EXPECT_EQ(terminal.cursorY(), 4);
    EXPECT_EQ(list.pageBar, nullptr);

    press({keys::Down, keys::Esc});
    EXPECT_EQ(list.popUp(), -1);
    EXPECT_EQ(allCells(), before);
}

TEST_F(PickListTest, KeysMoveTheSelectionAndTheTopFollows) {
    const struct {
        std::vector<int> codes;
        int selected, top;
    } cases[] = {
        {{keys::Down}, 1, 0},
        {{keys::Down, keys::Down, keys::Down, keys::Down, keys::Down}, 5, 1},
        {{keys::PgDn}, 5, 1},
        {{keys::PgDn, keys::PgUp}, 0, 0},
        {{keys::PgDn, keys::PgDn, keys::Up}, 9, 6},
        {{keys::End}, 19, 15},
        {{keys::CtrlPgDn, keys::Home}, 0, 0},
        {{keys::End, keys::CtrlPgUp}, 0, 0},
        {{keys::Up}, 0, 0},
        {{keys::End, keys::Down, keys::PgDn}, 19, 15},
    };
    Items items(20);
    for (const auto& c : cases) {
        TPickList list(TRect(10, 3, 29, 9), nullptr, &items.list);
        list.state |= StateFocused;
        for (int code : c.codes) {
            UiEvent event;
            event.setKey(code);
            list.onEvent(event);
            EXPECT_EQ(event.kind, EventNothing);  // consumed
        }
        EXPECT_EQ(list.selected, c.selected);
        EXPECT_EQ(list.top, c.top);
    }
}

TEST_F(PickListTest, EnterChoosesAndOtherKeysPassOn) {
    Items items(3);
    TPickList list(TRect(10, 3, 29, 9), nullptr, &items.list);
    list.state |= StateFocused;
    UiEvent event;
    event.setKey(typedCodeOf('a'));
    list.onEvent(event);
    EXPECT_TRUE(event.isKey(typedCodeOf('a')));
    event.setKey(keys::Down);
    list.onEvent(event);
    event.setKey(keys::Enter);
    list.onEvent(event);
    EXPECT_EQ(event.kind, EventCommand);
    EXPECT_EQ(event.code, CommandItemChosen);
    EXPECT_EQ(event.info, 1);

    // Without the focus it does nothing.
    list.state &= ~StateFocused;
    event.setKey(keys::Down);
    list.onEvent(event);
    EXPECT_EQ(list.selected, 1);

    // An empty list keeps 0 and returns it on Enter.
    TPtrList none;
    TPickList empty(TRect(10, 3, 29, 9), nullptr, &none);
    press({keys::End, keys::Down, keys::Enter});
    EXPECT_EQ(empty.popUp(), 0);
}

TEST_F(PickListTest, PageBarThumbRule) {
    // Rows 5 to 8 (height 4): the arrow on 5, the track on 6 to 8, the down arrow on 9.
    const struct {
        int value, total;
        int thumbRow;  // relative to the bar; 0 for none
    } cases[] = {
        {0, 1, 1},   // one item: the first track row
        {0, 0, 1},   // no items at all
        {0, 10, 1},
        {9, 10, 3},
        {5, 10, 2},
        {10, 10, 3},  // one past the end of a long list still lands on the track
        {2, 2, 0},    // one past the end of a short list: outside the track, no thumb
        {-30, 10, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.value) + " of " + std::to_string(c.total));
        fillPattern();
        const std::vector<Cell> before = allCells();
        TPageBar bar(TRect(40, 5, 40, 8), 0x1E);
        bar.setValue(c.value, c.total);
        EXPECT_EQ(terminal.charAt(40, 5), 0x1E);
        EXPECT_EQ(terminal.charAt(40, 9), 0x1F);
        for (int row = 1; row <= 3; ++row)
            EXPECT_EQ(terminal.charAt(40, 5 + row), row == c.thumbRow ? 0xFE : 0xB2) << "row " << row;
        // Nothing outside the bar's column and rows 5 to 9.
        for (int y = 0; y < 25; ++y)
            for (int x = 0; x < 80; ++x)
                if (x != 40 || y < 5 || y > 9) {
                    ASSERT_EQ(terminal.cellAt(x, y), before[size_t(y * 80 + x)]) << x << "," << y;
                }
    }
}

TEST_F(PickListTest, InsideADialogEnterEndsItWithTheChosenItem) {
    Items items(4);
    auto* box = new TModalBox(TRect(5, 2, 40, 12), 0x17, 0x1E, FrameSingle, 0);
    auto* list = new TPickList(TRect(2, 1, 20, 7), "Pick", &items.list);
    box->insert(list);
    box->draw();
    press({keys::Down, keys::Down, keys::Enter});
    EXPECT_EQ(box->run(), CommandItemChosen);
    int32_t value = -1;
    list->readValue(&value);
    EXPECT_EQ(value, 2);
    value = 99;
    list->writeValue(&value);  // clamped to the list
    EXPECT_EQ(list->selected, 3);
    delete box;
}
