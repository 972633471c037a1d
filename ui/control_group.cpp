/*
 * Keeps a dialog's views in a linked list and runs the loop that feeds them events. insert appends
 * a child and notes it as the one to start with; run gives it the focus, then passes each event
 * through deliver and acts on what the children left of it: a remaining key may move the focus or
 * end the loop, and a command ends it. List order decides drawing, key delivery, Tab order and the
 * layout of the value record, so inserting in another order changes all four.
 */
#include "ui/control_group.h"

#include "platform/key_codes.h"
#include "ui/screen.h"

TControlGroup::TControlGroup(const TRect& rect, int32_t layout_)
    : TFramedArea(rect, layout_), layout(layout_) {}

TControlGroup::TControlGroup(const TRect& rect, unsigned char fill, unsigned char frame, int32_t style,
                             int32_t layout_)
    : TFramedArea(rect, fill, frame, style, layout_), layout(layout_) {}

TControlGroup::~TControlGroup() {
    TView* child = first;
    while (child) {
        TView* next = child->next;
        delete child;
        child = next;
    }
    first = focused = nullptr;
}

void TControlGroup::draw() {
    drawFrame();
    for (TView* child = first; child; child = child->next) child->draw();
}

// Children store absolute screen positions, so they have to shift along with the group.
void TControlGroup::moved(int dx, int dy) {
    for (TView* child = first; child; child = child->next) {
        child->ax += dx;
        child->bx += dx;
        child->ay += dy;
        child->by += dy;
    }
}

TView* TControlGroup::after(TView* child) {
    if (!child) return first;
    return child->next ? child->next : first;
}

// Walks the ring to the view whose successor is child. For the first child that is the last one,
// and an only child gets itself.
TView* TControlGroup::before(TView* child) {
    if (!first) return nullptr;
    TView* view = first;
    while (after(view) != child) {
        view = after(view);
        if (view == first) return child;  // not one of ours
    }
    return view;
}

void TControlGroup::focus(TView* child) {
    if (!child) return;
    // A group without any selectable view keeps its focus where it is rather
    // than searching for ever.
    TView* target = child;
    while (!target->selectable()) {
        target = after(target);
        if (target == child) return;
    }
    TView* old = focused;
    // When old and target are the same view, as at the start of run, clearing before setting
    // leaves the bit on.
    if (old) old->state &= ~StateFocused;
    target->state |= StateFocused;
    if (old && old->label) old->label->draw();
    if (target->label) target->label->draw();
    // The old view is drawn before the new one because controls such as TToggleBox place the
    // cursor while drawing, and the last to draw keeps it.
    if (old) old->draw();
    target->focusGained();
    target->draw();
    focused = target;
}

void TControlGroup::focusFirst(int keep) {
    if (keep != 0 || !first) return;
    focused = first;
    first->focusGained();
}

void TControlGroup::insert(TView* child) {
    if (!child) return;
    child->ax += ax;
    child->ay += ay;
    child->bx += ax;
    child->by += ay;
    child->owner = this;
    child->next = nullptr;
    if (!first) {
        first = child;
    } else {
        TView* last = first;
        while (last->next) last = last->next;
        last->next = child;
    }
    // Only the field is set here; the state bit and the drawing follow when run calls
    // focus(focused).
    focused = child;
}

// dest needs room for the sum of the value sizes: two check boxes alone fill bytes 0-1 and 2-3.
void TControlGroup::readValue(void* dest) {
    auto* out = static_cast<char*>(dest);
    for (TView* child = first; child; child = child->next) {
        child->readValue(out);
        out += child->valueSize();
    }
}

void TControlGroup::writeValue(const void* src) {
    auto* in = static_cast<const char*>(src);
    for (TView* child = first; child; child = child->next) {
        child->writeValue(in);
        in += child->valueSize();
    }
}

void TControlGroup::deliver(UiEvent& event) {
    if (event.kind == EventMouse) {
        deliverMouse(event);
        return;
    }
    for (TView* child = first; child; child = child->next)
        if (child->eventMask & event.kind) child->onEvent(event);
}

TView* TControlGroup::controlAt(int32_t x, int32_t y) {
    for (TView* child = first; child; child = child->next) {
        if (!child->contains(x, y)) continue;
        if (child->selectable()) return child;
        // A caption stands for the control it labels.
        for (TView* control = first; control; control = control->next)
            if (control->label == child && control->selectable()) return control;
    }
    return nullptr;
}

void TControlGroup::deliverMouse(UiEvent& event) {
    // The wheel turns what has the focus, a click goes to the control under it.
    TView* target = event.isMouse(MouseClick) ? controlAt(event.mouseX, event.mouseY) : focused;
    if (!target) {
        event.clear();
        return;
    }
    if (event.isMouse(MouseClick)) {
        // info is 1 when this click brought the focus, 0 when the control already had it. The
        // focus moves before onEvent because controls like TPressable ignore a click without it.
        event.info = target != focused || !target->focused() ? 1 : 0;
        if (event.info) focus(target);
    }
    if (target->eventMask & EventMouse) target->onEvent(event);
    if (event.kind == EventMouse) event.clear();
}

// focus searches forwards only, so stepping back has to skip unselectable views here: given the
// caption just before a control, focus would land on that same control again.
TView* TControlGroup::selectableBefore(TView* child) {
    TView* view = before(child);
    while (view && view != child && !view->selectable()) view = before(view);
    return view;
}

int32_t TControlGroup::run() {
    focus(focused);
    for (;;) {
        UiEvent event;
        setDialogReading(true);
        nextUiEvent(event, '*');
        setDialogReading(false);
        deliver(event);
        // Only what the children left is seen here. TToggleBox, for instance, turns Enter into
        // Tab, which then moves the focus on.
        if (event.kind == EventKey) {
            switch (event.code) {
            case keys::F10:
            case keys::CtrlEnter:
                placeCursor(0, 0, CursorHidden);
                return CommandAccept;
            case keys::Esc:
                placeCursor(0, 0, CursorHidden);
                return CommandReject;
            case keys::Left:
            case keys::Up:
            case keys::ShiftTab:
                focus(selectableBefore(focused));
                break;
            case keys::Right:
            case keys::Down:
            case keys::Tab:
                focus(after(focused));
                break;
            default: break;
            }
        } else if (event.kind == EventCommand) {
            placeCursor(0, 0, CursorHidden);
            return event.code;
        }
    }
}

TModalBox::~TModalBox() = default;
