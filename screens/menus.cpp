/*
 * Builds the linked item list of a menu from its table of lines, and finds an item in such a list
 * by its command.
 */
#include "screens/menus.h"

#include "screens/program_context.h"
#include "ui/choice_menu.h"

TChoiceItem* menuItems(const ProgramContext& program, MenuLines lines) {
    TChoiceItem* items = nullptr;
    // An item is given its successor when it is made, so the lines are taken from last to first.
    for (size_t i = lines.size(); i-- > 0;) {
        const MenuLine& line = lines[i];
        if (line.text == 0) {
            items = TChoiceItem::separator(items);
            continue;
        }
        items = new TChoiceItem(program.text(line.text), line.keyText ? program.text(line.keyText) : nullptr,
                                line.command, 0, items);
    }
    return items;
}

TChoiceItem* menuItemOf(TChoiceItem* items, int32_t command) {
    // Separators are passed over, so command 0 cannot match one.
    for (TChoiceItem* item = items; item; item = item->next)
        if (!item->isSeparator() && item->command == command) return item;
    return nullptr;
}
