/*
 * Gathers the matching bindings, shows them as a centred menu and passes the chosen menu number
 * back to the bindings, which start the entry's commands.
 */
#include "screens/user_menu.h"

#include <algorithm>
#include <vector>

#include "foundation/text_utils.h"
#include "screens/key_bindings.h"
#include "ui/choice_menu.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/screen.h"
#include "ui/ui_texts.h"

namespace {

constexpr int kMinimumWidth = 10;

}  // namespace

bool showUserMenu(KeyBindings& bindings, int baseKind, char context) {
    // Clamped before the conversion, as a negative int would become a huge size_t. 25 rows allow
    // 21 entries.
    const size_t limit = size_t(std::max(0, screenRows() - 4));
    std::vector<const KeyBinding*> entries;
    for (const KeyBinding& entry : bindings.table()) {
        if (entries.size() >= limit) break;
        if (entry.isMenuEntry() && entry.context == context && (entry.baseKind == MenuAll || entry.baseKind == baseKind))
            entries.push_back(&entry);
    }
    if (entries.empty()) {
        showMessage(uiText(TextNoUserMenuEntries));
        return false;
    }

    int width = kMinimumWidth;
    TChoiceItem* items = nullptr;
    // Each new item receives the list built so far, so walking backwards leaves the first table
    // entry at the head.
    for (auto entry = entries.rbegin(); entry != entries.rend(); ++entry) {
        width = std::max(width, int(visibleLength((*entry)->title.c_str())));
        items = new TChoiceItem((*entry)->title.c_str(), nullptr, (*entry)->menuNumber, 0, items);
    }
    const int count = int(entries.size());
    int32_t chosen;
    {
        // With 80 columns, 25 rows, width 10 and 5 entries the corner is column 32, row 9.
        TChoiceMenu menu((screenColumns() - width - 6) / 2, (screenRows() - count - 2) / 2, nullptr, 0, items);
        chosen = menu.run();
    }  // the menu restores the screen before the entry's commands run
    if (chosen == CommandReject) return false;
    return bindings.startMenuEntry(chosen);
}
