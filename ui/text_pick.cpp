#include "ui/text_pick.h"

#include <algorithm>

#include "config/colour_slots.h"
#include "ui/pick_list.h"
#include "ui/ptr_list.h"
#include "ui/screen.h"

namespace {

const uint8_t kInfoPalette[6] = {SlotInfoTitle, SlotInfoBorder, SlotInfoWindow,
                                 SlotInfoSelector, SlotInfoBorder, SlotInfoFrameStyle};

// The texts as the pick list's items; the list points into the strings.
class TextItems : public TPtrList {
public:
    explicit TextItems(const std::vector<std::string>& texts) : storage_(texts) {
        for (std::string& s : storage_) add(s.data());
    }

private:
    std::vector<std::string> storage_;
};

}  // namespace

int pickFromTexts(const std::vector<std::string>& texts, int x, int y, int columns, int maxRows, int preselect,
                  const char* title) {
    if (texts.empty()) return -1;
    const int shown = std::max(1, std::min(maxRows, int(texts.size())));
    TextItems items(texts);
    const int right = std::min(x + columns - 1, screenColumns() - 1);
    const int bottom = std::min(y + shown + 1, screenRows() - 2);
    TPickList pick(TRect(x, y, right, bottom), title, &items);
    pick.palette = kInfoPalette;
    pick.select(std::max(preselect, 0));
    return pick.popUp();
}
