#pragma once
// The small controls placed into dialogs: static text, the yes/no answer
// field, key triggers, push-button bases, check boxes, captions and divider
// lines. Positions given to a constructor are relative to the dialog the
// control is inserted into.
//
// Texts with hot letters carry the character 08 before and after the letter;
// Alt with that letter reaches the control even when another one has the focus.

#include <cstdint>
#include <string>

#include "ui/views.h"

// Text of one or more lines. A line that starts with 03 is centred (the 03
// is not drawn). Lines wider than the box are drawn whole.
class TTextBox : public TView {
public:
    // colourSlot is a colour reference (one slot, or a pair for hot letters).
    TTextBox(const TRect& rect, const char* text, int colourSlot);
    void draw() override;

    std::string text;
    int colourSlot;
};

// The answer field of a yes/no box: "jJyYzZ" or Enter answer yes (CommandAccept),
// "nN" or Esc answer no (CommandReject).
class TPromptLine : public TView {
public:
    TPromptLine(const TRect& rect, const char* text);
    void draw() override;
    void onEvent(UiEvent& event) override;

    std::string text;
};

// Turns one key into one command. Made with key 0 and command 0 it turns
// nothing but is selectable: the focus anchor of dialogs without controls.
class TKeyTrigger : public TView {
public:
    TKeyTrigger(int32_t key, int32_t command);
    void onEvent(UiEvent& event) override;

    int32_t key;
    int32_t command;
};

// Base of push-button-like controls: Enter or Space while focused, or a
// click, calls press().
class TPressable : public TView {
public:
    explicit TPressable(const TRect& rect);
    void onEvent(UiEvent& event) override;
    virtual void press() = 0;
};

// A check box "[ ] text" whose value is 16 bits, 0 or 1; Space, Alt with its
// hot letter or a click toggles it.
class TToggleBox : public TView {
public:
    TToggleBox(const TRect& rect, const char* text, bool checked = false);
    void draw() override;
    void onEvent(UiEvent& event) override;
    void readValue(void* dest) override;
    void writeValue(const void* src) override;
    int valueSize() override { return 2; }
    // The value without the flat record (what a dialog that keeps its
    // controls reads and fills).
    bool isChecked() const { return checked != 0; }
    void setChecked(bool on) { checked = on ? 1 : 0; }

    uint16_t checked;
    std::string text;

private:
    void toggle();
};

// The label of another control; highlighted while that control has the focus,
// and Alt with its hot letter moves the focus there.
class TCaption : public TView {
public:
    // Binds itself to link (link->label points back).
    TCaption(const TRect& rect, const char* text, TView* link);
    void draw() override;
    void onEvent(UiEvent& event) override;

    std::string text;
    TView* link;
};

// A separator line over its own rectangle, drawn by the dialog it is in.
class TDivider : public TView {
public:
    explicit TDivider(const TRect& rect) : TView(rect) {}
    void draw() override;
};

// True when code is Alt with the hot letter of a marked text.
bool isHotLetterKey(int32_t code, const char* markedText);
