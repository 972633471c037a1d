/*
 * Translates a mouse event into a row action and leaves carrying it out to the caller; the wheel
 * counts wherever the pointer is.
 */
#include "ui/list_mouse.h"

RowMouse rowMouse(const UiEvent& event, const TRect& rows, int32_t top, int32_t count, int32_t selected) {
    RowMouse result;
    if (const int32_t steps = event.wheelSteps()) {
        result.kind = RowMouse::Move;
        result.steps = steps;
        return result;
    }
    if (!event.isMouse(MouseClick)) return result;
    if (!rows.contains(event.mouseX, event.mouseY)) {
        result.kind = RowMouse::Beside;
        return result;
    }
    // With top 10 and rows starting at screen row 5, a click on row 7 means entry 12.
    const int32_t row = top + event.mouseY - rows.ay;
    if (row < 0 || row >= count) return result;
    result.row = row;
    // A click that only brought the focus to the list selects, whatever row.
    result.kind = row == selected && event.info == 0 ? RowMouse::Open : RowMouse::Select;
    return result;
}
