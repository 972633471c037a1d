#pragma once
// The one rule every list of rows follows with the mouse (the area list, the
// message list, pick lists and menus): a click selects the row under it, a
// click on the row already selected opens it as Enter does, and a notch of
// the wheel moves the selection one row. A second click opens without a
// double-click timing, so a slow hand or a slow connection does as well.

#include <cstdint>

#include "ui/events.h"
#include "ui/views.h"

struct RowMouse {
    enum Kind {
        Nothing,  // not for the rows (or a click on a row without an entry)
        Select,   // select `row`
        Open,     // open `row`, the selected one, as Enter
        Move,     // move the selection by `steps` rows (the wheel)
        Beside,   // a click outside the rows
    };
    Kind kind = Nothing;
    int32_t row = 0;
    int32_t steps = 0;
};

// What event means to rows shown in the screen rectangle `rows`, its first
// line showing entry `top` of `count`, with `selected` selected.
RowMouse rowMouse(const UiEvent& event, const TRect& rows, int32_t top, int32_t count, int32_t selected);
