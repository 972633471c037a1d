// Text boxes, key triggers, check boxes, captions, pressables and dividers in
// a dialog.

#include "ui/controls.h"

#include <cstring>

#include "controls_fixture.h"
#include "ui/control_group.h"
#include "ui/edit_field.h"

using ControlsDialogTest = ControlsTest;

namespace {

TModalBox* dialogBox() {
    // 40 x 8 at (10, 5), single frame.
    return new TModalBox(TRect(10, 5, 49, 12), 0x17, 0x1E, FrameSingle, 0);
}

class CountingButton : public TPressable {
public:
    explicit CountingButton(int& presses) : TPressable(TRect(2, 2, 9, 2)), presses_(presses) {}
    void press() override { ++presses_; }

private:
    int& presses_;
};

}  // namespace

TEST_F(ControlsDialogTest, TextBoxDrawsItsLinesAndCentresThoseMarkedWith03) {
    TTextBox box(TRect(10, 5, 29, 6), "left\n\x03mid\nnot shown", SlotInfoTitle);
    box.draw();
    EXPECT_EQ(cells(10, 5, 20, 3), "left                \n"
                                   "        mid         \n"
                                   "                    \n");
    EXPECT_EQ(colours(10, 5, 20, 3), "iiiiiiiiiiiiiiiiiiii\n"
                                     "iiiiiiiiiiiiiiiiiiii\n"
                                     "....................\n");
    EXPECT_FALSE(box.selectable());
}

TEST_F(ControlsDialogTest, KeyTriggerTurnsItsKeyIntoItsCommand) {
    TModalBox* box = dialogBox();
    auto* trigger = new TKeyTrigger(keys::F1 + 0x100, 500);  // F2
    box->insert(trigger);
    auto* anchor = new TKeyTrigger(0, 0);
    box->insert(anchor);
    EXPECT_FALSE(trigger->selectable());
    EXPECT_TRUE(anchor->selectable());
    box->draw();
    press({keys::F1, int(typedCodeOf('a')), keys::Tab, keys::F1 + 0x100});
    EXPECT_EQ(box->run(), 500);
    delete box;
}

TEST_F(ControlsDialogTest, CheckBoxesAndCaptions) {
    TModalBox* box = dialogBox();
    auto* field = new TEditField(TRect(8, 1, 27, 1), 20);
    auto* caption = new TCaption(TRect(2, 1, 6, 1), "\x08N\x08" "ame", field);
    auto* priv = new TToggleBox(TRect(2, 3, 20, 3), "\x08P\x08rivate");
    auto* crash = new TToggleBox(TRect(2, 4, 20, 4), "\x08" "C\x08rash", true);
    box->insert(caption);
    box->insert(field);
    box->insert(priv);
    box->insert(crash);
    EXPECT_EQ(field->label, caption);
    box->draw();
    box->focus(priv);

    // The focused box in HIGHLIGHT; the other with its hot letter in HIGHLIGHT.
    EXPECT_EQ(cells(12, 8, 12, 2), " [ ] Private\n"
                                   " [*] Crash  \n");
    EXPECT_EQ(colours(12, 8, 12, 2), "WHHHWHHHHHHH\n"
                                     "WWWWWHWWWWWW\n");
    EXPECT_EQ(terminal.cursorX(), 14);
    EXPECT_EQ(terminal.cursorY(), 8);
    // The caption of an unfocused field: WINDOW with its hot letter in HIGHLIGHT.
    EXPECT_EQ(colours(12, 6, 5, 1), "HWWWW\n");

    press({keys::Space});
    then([&] {  // Space toggled the focused box only
        EXPECT_EQ(priv->checked, 1);
        EXPECT_EQ(crash->checked, 1);
        EXPECT_EQ(terminal.rowText(8, 13, 3), "[*]");
    });
    press({keys::Enter});
    then([&] {  // Enter became Tab: the focus moved on to Crash
        EXPECT_TRUE(crash->focused());
    });
    press({altCodeOf('P')});
    then([&] {  // Alt-P from Crash: Private toggles back and takes the focus
        EXPECT_EQ(priv->checked, 0);
        EXPECT_TRUE(priv->focused());
        EXPECT_EQ(crash->checked, 1);
    });
    press({altCodeOf('N')});
    then([&] {  // Alt-N: the caption sends the focus to its field, and is highlighted
        EXPECT_TRUE(field->focused());
        EXPECT_EQ(colours(12, 6, 5, 1), "HHHHW\n");
    });
    type("Joe");
    press({keys::F10});
    EXPECT_EQ(box->run(), CommandAccept);

    // The flat record: the field's 20 bytes, then 2 bytes per check box.
    char record[24];
    std::memset(record, 'x', sizeof record);
    box->readValue(record);
    EXPECT_EQ(std::string(record, 20), std::string("Joe") + std::string(17, '\0'));
    uint16_t values[2];
    std::memcpy(values, record + 20, sizeof values);
    EXPECT_EQ(values[0], 0);
    EXPECT_EQ(values[1], 1);

    const uint16_t flipped[2] = {1, 0};
    std::memcpy(record + 20, flipped, sizeof flipped);
    box->writeValue(record);
    EXPECT_EQ(priv->checked, 1);
    EXPECT_EQ(crash->checked, 0);
    EXPECT_EQ(field->text(), "Joe");
    delete box;
}

// A dialog that keeps its controls fills and reads them through their own
// types; the flat record of the group still sees the same values.
TEST_F(ControlsDialogTest, TypedAccessorsAndTheFlatRecordAgree) {
    TModalBox* box = dialogBox();
    auto* subject = box->add(new TEditField(TRect(2, 1, 21, 1), 8));
    auto* crash = box->add(new TToggleBox(TRect(2, 3, 20, 3), "Crash"));
    subject->setText("Hello, world");
    crash->setChecked(true);
    char record[10];
    box->readValue(record);
    EXPECT_EQ(std::string(record, 8), "Hello, w");
    uint16_t value = 0;
    std::memcpy(&value, record + 8, sizeof value);
    EXPECT_EQ(value, 1);

    const uint16_t off = 0;
    std::memcpy(record + 8, &off, sizeof off);
    std::memcpy(record, "Re\0", 3);
    box->writeValue(record);
    EXPECT_EQ(subject->text(), "Re");
    EXPECT_FALSE(crash->isChecked());
    delete box;
}

TEST_F(ControlsDialogTest, PressableReactsToEnterAndSpaceOnlyWithTheFocus) {
    int presses = 0;
    TModalBox* box = dialogBox();
    auto* button = new CountingButton(presses);
    box->insert(button);
    auto* other = new TToggleBox(TRect(2, 4, 20, 4), "Other");
    box->insert(other);
    box->draw();
    box->focus(button);
    press({keys::Enter, keys::Space, keys::Tab, keys::Enter, keys::Esc});
    EXPECT_EQ(box->run(), CommandReject);
    // Two presses; the Enter on the check box became a Tab, not a press.
    EXPECT_EQ(presses, 2);
    EXPECT_TRUE(button->focused());
    delete box;
}

TEST_F(ControlsDialogTest, DividerMeetsTheFrame) {
    TModalBox* box = dialogBox();
    box->insert(new TDivider(TRect(0, 3, 39, 3)));
    box->insert(new TDivider(TRect(20, 4, 20, 7)));
    box->insert(new TKeyTrigger(0, 0));
    box->draw();
    EXPECT_EQ(cells(10, 8, 40, 1), "├──────────────────────────────────────┤\n");
    // The vertical one starts inside and ends on the bottom edge.
    EXPECT_EQ(terminal.charAt(30, 9), 0xC2);
    EXPECT_EQ(terminal.charAt(30, 10), 0xB3);
    EXPECT_EQ(terminal.charAt(30, 12), 0xC1);
    delete box;
}
