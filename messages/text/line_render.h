#pragma once
// Drawing one display line of the reader into a row of cells: hard-return
// marks, the search highlight, quote colours that alternate by '>' level, and
// style codes. Nothing here touches the screen; the reader flushes the row.

#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "config/colour_slots.h"
#include "messages/text/message_body.h"
#include "platform/terminal.h"


// Character drawn for a blank and for the end of a hard line under DISPHARDCR.
constexpr unsigned char kHardCrBlank = 250;
constexpr unsigned char kHardCrEnd = 20;
struct LineRenderOptions {
    int rowWidth = 80;        // cells of the row (one less while the page bar shows)
    int copyLimit = 80;       // characters of the segment drawn, at most
    int indent = 0;           // DISPINDENT - 1
    bool hardCr = false;      // DISPHARDCR
    uint8_t styleMode = 0;    // STYLECODEDISP (StyleCodeDisplay)
    std::string_view styleCodes;
    std::string_view styleInvalid;
    std::string_view searchText;  // READfindtext; empty for none
    // The attribute of a colour slot.
    std::function<uint8_t(int slot)> colour;
};

// The row of cells for a display line; null gives a blank row.
std::vector<Cell> renderDisplayLine(const DisplayLine* line, const LineRenderOptions& options);
