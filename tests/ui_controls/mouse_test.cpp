// Clicks and the wheel in the shared controls: pick lists, menus and the
// controls of dialogs. Every list follows one rule: a click selects a row, a
// click on the selected row opens it, the wheel moves the selection a row.

#include <string>
#include <vector>

#include "controls_fixture.h"
#include "ui/choice_menu.h"
#include "ui/control_group.h"
#include "ui/controls.h"
#include "ui/edit_field.h"
#include "ui/pick_list.h"
#include "ui/ptr_list.h"

namespace {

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

class CountingButton : public TPressable {
public:
    CountingButton(const TRect& rect, int& presses) : TPressable(rect), presses_(presses) {}
    void press() override { ++presses_; }

private:
    int& presses_;
};

}  // namespace

using MouseControlsTest = ControlsTest;

// The list spans rows 3 to 9 at columns 10 to 29: title row 3, frame from row
// 4, items "item 1".. on rows 5 to 9 (five of eight), columns 11 to 28.
TEST_F(MouseControlsTest, PickListClicksAndWheel) {
    struct Step {
        enum { Click, Wheel, Key } what;
        int a = 0, b = 0;  // click x, y; wheel notches; key code
    };
    struct Case {
        const char* what;
        std::vector<Step> steps;
        int32_t result;
    };
    const Case cases[] = {
        {"a click selects, a second click on it chooses",
         {{Step::Click, 15, 7}, {Step::Click, 15, 7}}, 2},
        {"the first click on the selected row chooses at once", {{Step::Click, 20, 5}}, 0},
        {"a click on another row moves the choice",
         {{Step::Click, 15, 8}, {Step::Click, 15, 6}, {Step::Key, keys::Enter}}, 1},
        {"the wheel moves the selection and scrolls the list",
         {{Step::Wheel, 6}, {Step::Wheel, -1}, {Step::Key, keys::Enter}}, 5},
        {"the wheel stops at the ends", {{Step::Wheel, -3}, {Step::Wheel, 20}, {Step::Key, keys::Enter}}, 7},
        {"after scrolling, a row's click picks what it shows",
         {{Step::Wheel, 7}, {Step::Click, 12, 5}, {Step::Click, 12, 5}}, 3},
        {"a click on the frame or the title does nothing",
         {{Step::Click, 10, 6}, {Step::Click, 12, 3}, {Step::Click, 29, 7}, {Step::Click, 15, 10},
          {Step::Key, keys::Enter}}, 0},
        {"a click beside the list is Esc", {{Step::Click, 15, 7}, {Step::Click, 50, 7}}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Items items(8);
        TPickList list(TRect(10, 3, 29, 9), "Areas", &items.list);
        for (const Step& step : c.steps) {
            if (step.what == Step::Click) click(step.a, step.b);
            else if (step.what == Step::Wheel) wheel(step.a);
            else press({step.a});
        }
        EXPECT_EQ(list.popUp(), c.result);
        EXPECT_TRUE(script.empty());
        script.clear();
    }
}

TEST_F(MouseControlsTest, PickListShowsTheClickedRowSelected) {
    Items items(8);
    TPickList list(TRect(10, 3, 29, 9), "Areas", &items.list);
    click(15, 8);
    then([this] {
        EXPECT_EQ(colours(11, 5, 18, 5), "WWWWWWWWWWWWWWWWWW\n"
                                         "WWWWWWWWWWWWWWWWWW\n"
                                         "WWWWWWWWWWWWWWWWWW\n"
                                         "SSSSSSSSSSSSSSSSSS\n"
                                         "WWWWWWWWWWWWWWWWWW\n");
        EXPECT_EQ(terminal.cursorY(), 8);
    });
    press({keys::Esc});
    EXPECT_EQ(list.popUp(), -1);
}

// The menu at (4, 7): items on rows 8 to 12 (the separator on row 9), columns 6 to 19.
TEST_F(MouseControlsTest, MenuClicksAndWheel) {
    constexpr int kFirst = 101, kLast = 102;
    auto items = [] {
        return new TChoiceItem("\x08" "F\x08irst", nullptr, kFirst, 0,
               TChoiceItem::separator(
               new TChoiceItem("Show \x08k\x08ludges", nullptr, 1, 0, 0,
               new TChoiceItem("\x08L\x08" "ast", nullptr, kLast, 0, nullptr))));
    };
    {
        SCOPED_TRACE("a click moves to an item, a second click chooses it");
        TChoiceMenu menu(4, 7, nullptr, 0, items());
        click(8, 11);
        then([this] { EXPECT_EQ(colours(6, 11, 3, 1), "xyx\n"); });
        click(8, 11);
        EXPECT_EQ(menu.run(), kLast);
    }
    {
        SCOPED_TRACE("a click on a toggle item's second click toggles it and the menu stays");
        TChoiceMenu menu(4, 7, nullptr, 0, items());
        click(6, 10);
        click(18, 10);
        then([this] { EXPECT_EQ(terminal.charAt(6, 10), 0xFB); });
        click(6, 9);  // the separator: nothing
        click(6, 8);
        click(6, 8);
        EXPECT_EQ(menu.run(), kFirst);
        int32_t toggles = 0;
        menu.readValue(&toggles);
        EXPECT_EQ(toggles, 1);
    }
    {
        SCOPED_TRACE("the wheel moves past the separator and wraps as the arrow keys do");
        TChoiceMenu menu(4, 7, nullptr, 0, items());
        wheel(1);
        then([this] { EXPECT_EQ(colours(6, 10, 3, 1), "xxx\n"); });
        wheel(2);
        press({keys::Enter});
        EXPECT_EQ(menu.run(), kFirst);
    }
    {
        SCOPED_TRACE("a click beside the menu closes it as Esc");
        TChoiceMenu menu(4, 7, nullptr, 0, items());
        click(2, 11);
        EXPECT_EQ(menu.run(), CommandReject);
    }
}

// The dialog spans (10, 5) to (49, 12); its controls are placed relative to it.
TEST_F(MouseControlsTest, DialogControlsFollowTheClick) {
    auto* box = new TModalBox(TRect(10, 5, 49, 12), 0x17, 0x1E, FrameSingle, 0);
    auto* field = box->add(new TEditField(TRect(8, 1, 27, 1), 20));         // (18..37, 6)
    box->add(new TCaption(TRect(2, 1, 6, 1), "\x08N\x08" "ame", field));   // (12..16, 6)
    auto* priv = box->add(new TToggleBox(TRect(2, 3, 20, 3), "Private"));  // (12..30, 8)
    int presses = 0;
    auto* button = box->add(new CountingButton(TRect(24, 3, 31, 3), presses));  // (34..41, 8)
    Items items(4);
    auto* list = box->add(new TPickList(TRect(2, 4, 20, 7), nullptr, &items.list));  // items on rows 11, 12
    box->draw();
    box->focus(field);

    click(20, 8);
    then([&] {  // the check box takes the focus and toggles
        EXPECT_TRUE(priv->focused());
        EXPECT_EQ(priv->checked, 1);
        EXPECT_EQ(terminal.rowText(8, 13, 3), "[*]");
    });
    click(20, 8);
    then([&] { EXPECT_EQ(priv->checked, 0); });
    click(14, 6);
    then([&] { EXPECT_TRUE(field->focused()); });  // a caption stands for its field
    type("Joe");
    click(36, 8);
    then([&] {
        EXPECT_TRUE(button->focused());
        EXPECT_EQ(presses, 1);
    });
    click(45, 10);  // on no control: the focus stays
    then([&] { EXPECT_TRUE(button->focused()); });
    click(14, 11);  // the list's selected row: the first click only brings the focus
    then([&] {
        EXPECT_TRUE(list->focused());
        EXPECT_EQ(list->selection(), 0);
    });
    wheel(1);  // the wheel turns the focused list
    then([&] { EXPECT_EQ(list->selection(), 1); });
    click(14, 11);
    then([&] { EXPECT_EQ(list->selection(), 0); });
    click(14, 11);  // now the selected row chooses, as Enter
    EXPECT_EQ(box->run(), CommandItemChosen);
    EXPECT_EQ(field->text(), "Joe");
    delete box;
}

// A field at (18..37, 6) holding "hello world"; the second field takes the
// focus first, so that each click brings it back with its text selected.
TEST_F(MouseControlsTest, AClickInAnEditFieldPutsTheCursorThere) {
    const struct {
        const char* what;
        int clickX;
        const char* typed;
        const char* result;
    } cases[] = {
        {"on a character: typing goes in before it, nothing replaced", 21, "X", "helXlo world"},
        {"on the first character", 18, "X", "Xhello world"},
        {"beyond the text: at its end", 33, "!", "hello world!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TStringList history;
        auto* box = new TModalBox(TRect(10, 5, 49, 12), 0x17, 0x1E, FrameSingle, 0);
        auto* field = box->add(new TEditField(TRect(8, 1, 27, 1), 40, &history));
        auto* other = box->add(new TEditField(TRect(8, 3, 27, 3), 40));
        field->setText("hello world");
        box->draw();
        box->focus(other);
        click(c.clickX, 6);
        type(c.typed);
        press({keys::Esc});
        box->run();
        EXPECT_EQ(field->text(), c.result);
        delete box;
    }
}

TEST_F(MouseControlsTest, AClickOnTheHistoryMarkOpensTheHistory) {
    TStringList history;
    history.addCopy("earlier input");
    auto* box = new TModalBox(TRect(10, 5, 49, 12), 0x17, 0x1E, FrameSingle, 0);
    auto* field = box->add(new TEditField(TRect(8, 1, 27, 1), 40, &history));
    box->draw();
    box->focus(field);
    click(37, 6);  // the field's last column
    then([&] { EXPECT_EQ(terminal.rowText(7, 19, 13), "earlier input"); });
    press({keys::Enter, keys::Esc});
    box->run();
    EXPECT_EQ(field->text(), "earlier input");
    delete box;
}
