#pragma once
// Dialog windows that hold views and run the modal loop.

#include "ui/views.h"

class TControlGroup : public TFramedArea {
public:
    TControlGroup(const TRect& rect, int32_t layout);
    TControlGroup(const TRect& rect, unsigned char fillColour, unsigned char frameColour, int32_t style,
                  int32_t layout);
    // Destroys every child, then the area restores the screen.
    ~TControlGroup() override;

    // The frame, then every child in order.
    virtual void draw();
    void drawAfterResize() override { draw(); }
    void moved(int dx, int dy) override;
    // The child after (wrapping to the first) / before (wrapping to the last).
    virtual TView* after(TView* child);
    virtual TView* before(TView* child);
    // Moves the focus to child, or to the first selectable view after it.
    virtual void focus(TView* child);
    // keep 0: the first child gets the focus field and focusGained.
    virtual void focusFirst(int keep);
    // Appends a child given in coordinates relative to the group; the group
    // owns it from now on and it becomes the focused one.
    virtual void insert(TView* child);
    // insert, handing the control back with its own type, so that a dialog
    // keeps its controls and reads them through their typed accessors
    // (TEditField::text, TToggleBox::isChecked, TPickList::selection).
    template <class Control>
    Control* add(Control* child) {
        insert(child);
        return child;
    }
    // The values of the children, concatenated in insertion order.
    virtual void readValue(void* dest);
    virtual void writeValue(const void* src);
    // Gives the event to every child whose eventMask shares a bit with its kind,
    // in order; a child that handles it changes it for the later ones. A click
    // focuses the control under it (or the one its caption labels) and goes to
    // that control alone; the wheel goes to the focused control.
    virtual void deliver(UiEvent& event);
    // The selectable control at a screen cell, null when none.
    TView* controlAt(int32_t x, int32_t y);
    // The modal loop: returns the command that ended it (CommandAccept for F10
    // and Ctrl-Enter, CommandReject for Esc, or a child's command).
    virtual int32_t run();

    int32_t layout = 0;
    TView* first = nullptr;
    TView* focused = nullptr;

private:
    TView* selectableBefore(TView* child);
    void deliverMouse(UiEvent& event);
};

// Every dialog, message box and input box.
class TModalBox : public TControlGroup {
public:
    using TControlGroup::TControlGroup;
    ~TModalBox() override;
};
