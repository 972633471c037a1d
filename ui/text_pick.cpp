/*
 * Shows a list of strings as a pop-up and returns the outcome of popUp, after fitting the window
 * to the number of texts and the screen.
 */
#include "ui/text_pick.h"

#include <algorithm>

#include "config/colour_slots.h"
#include "ui/pick_list.h"
#include "ui/screen.h"

namespace {

const uint8_t kInfoPalette[6] = {SlotInfoTitle, SlotInfoBorder, SlotInfoWindow,
                                 SlotInfoSelector, SlotInfoBorder, SlotInfoFrameStyle};

}  // namespace

int pickFromTexts(const std::vector<std::string>& texts, int x, int y, int columns, int maxRows, int preselect,
                  const char* title) {
    if (texts.empty()) return -1;
    const int shown = std::max(1, std::min(maxRows, int(texts.size())));
    TextItems items(texts);
    const int right = std::min(x + columns - 1, screenColumns() - 1);
    // Two rows more than the texts for the border: y 5 with 3 texts ends at row 9. The limit
    // leaves the last screen row uncovered.
    const int bottom = std::min(y + shown + 1, screenRows() - 2);
    TPickList pick(TRect(x, y, right, bottom), title, &items);
    pick.palette = kInfoPalette;
    pick.select(std::max(preselect, 0));
    return pick.popUp();
}
