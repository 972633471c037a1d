#include "messages/compose_view/save_menus.h"

#include "ui/choice_menu.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace {

struct MenuEntry {
    int text;     // the entry; the text after it is its key
    int32_t result;
};

// The menu with one line per entry; the result of the chosen one, or
// `cancelled` for Esc.
int32_t runSaveMenu(ProgramContext& program, int title, std::initializer_list<MenuEntry> entries,
                    int32_t cancelled) {
    std::vector<MenuEntry> list(entries);
    TChoiceItem* items = nullptr;
    // Entry i answers command i + 1: a result of 0 is a choice too.
    for (size_t i = list.size(); i-- > 0;)
        items = new TChoiceItem(program.text(list[i].text), program.text(list[i].text + 1), int32_t(i) + 1, 0, items);
    int32_t command;
    {
        TChoiceMenu menu(10, 6, program.text(title), 0, items);
        command = menu.run();
    }
    if (command < 1 || command > int32_t(list.size())) return cancelled;
    return list[size_t(command - 1)].result;
}

}  // namespace

int ScreenSaveInteraction::chooseCcMode() {
    return runSaveMenu(program_, TextCcMenuTitle,
                       {{89, CcCancelled}, {91, CcKeepLine}, {93, CcLinePerCopy}, {95, CcOneList}, {97, CcKludgeLines}},
                       CcCancelled);
}

int ScreenSaveInteraction::chooseCrosspostMode() {
    return runSaveMenu(program_, TextCrosspostMenuTitle,
                       {{318, CrossWithNotes}, {320, CrossKeepLine}, {322, CrossNone}}, CrossWithNotes);
}

void ScreenSaveInteraction::busy(bool on) {
    if (on) showWaitBox();
    else closeWaitBox();
}

bool ScreenSaveInteraction::stopRequested() {
    if (!keyReady()) return false;
    readKey();  // the key only stops the writing
    return true;
}
