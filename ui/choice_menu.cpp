/*
 * Shows a pop-up menu over the screen and runs it until a command ends it. The constructor saves
 * the region beneath, run() draws and feeds events to onEvent, and the destructor puts the region
 * back and deletes the items. Keys and mouse either move the current item, flip bits in the
 * toggles word, or turn the event into a command, which is what run() returns. Movement changes
 * current first and redraws afterwards, because drawItem picks its colours by comparing with
 * current.
 */
#include "ui/choice_menu.h"

#include <algorithm>
#include <cstring>

#include "foundation/text_utils.h"
#include "platform/key_codes.h"
#include "ui/list_mouse.h"
#include "ui/screen.h"

namespace {

unsigned char attrOf(int slot) { return (unsigned char)colourOf(slot); }

// Height is one row per item, separators included, plus two for the frame. Width is the widest
// need of title and items: a text of 10 with a key text of 3 takes 10 + 3 + 7 = 20 columns, which
// leaves room for the frame, the toggle mark and a gap before the key text.
int sizeOf(const char* title, const TChoiceItem* items, int& height) {
    int width = title ? int(visibleLength(title)) + 6 : 6;
    height = 2;
    for (const TChoiceItem* item = items; item; item = item->next) {
        ++height;
        int needed = int(visibleLength(item->textOrNull()));
        needed += item->keyText ? int(visibleLength(item->keyTextOrNull())) + 7 : 6;
        width = std::max(width, needed);
    }
    return width;
}

TRect menuRect(int x, int y, const char* title, const TChoiceItem* items) {
    int height = 0;
    const int width = sizeOf(title, items, height);
    // The corners are inclusive, hence the - 1: width 20 at x = 5 ends in column 24.
    return TRect(x, y, x + width - 1, y + height - 1);
}

}  // namespace

TChoiceItem::TChoiceItem(const char* text_, const char* keyText_, int32_t toggleMask_, int32_t command_,
                         int32_t hotKey_, TChoiceItem* next_)
    : command(command_), hotKey(hotKey_), toggleMask(toggleMask_), next(next_) {
    if (text_) text = text_;
    if (keyText_) keyText = keyText_;
}

// Without a toggle mask, enter() sends the item's command instead of flipping bits.
TChoiceItem::TChoiceItem(const char* text_, const char* keyText_, int32_t command_, int32_t hotKey_,
                         TChoiceItem* next_)
    : TChoiceItem(text_, keyText_, 0, command_, hotKey_, next_) {}

TChoiceItem* TChoiceItem::separator(TChoiceItem* next) {
    auto* item = new TChoiceItem();
    // Being disabled makes next(), previous(), the key searches and mouse selection pass over the
    // separator.
    item->disabled = true;
    item->next = next;
    return item;
}

// Takes ownership of the item list: the items must come from new and may not be shared with
// another menu.
TChoiceMenu::TChoiceMenu(int x, int y, const char* title_, int32_t optionBits, TChoiceItem* items_)
    : TView(menuRect(x, y, title_, items_)), items(items_) {
    if (title_) title = title_;
    options |= optionBits;
    eventMask = EventKey | EventMouse;
    // Must happen before the first draw, or the menu itself would be saved as the background.
    saved = saveRegion(ax, ay, width, height);
    current = items;
    if (current && current->disabled) next();
}

TChoiceMenu::~TChoiceMenu() {
    if (!saved.empty()) restoreRegion(ax, ay, width, height, saved.data());
    while (items) {
        // The link is read before the item that holds it is deleted.
        TChoiceItem* following = items->next;
        delete items;
        items = following;
    }
}

// The menu's value is the whole toggles word; both buffers must hold at least sizeof toggles
// bytes.
void TChoiceMenu::readValue(void* dest) { std::memcpy(dest, &toggles, sizeof toggles); }
void TChoiceMenu::writeValue(const void* src) { std::memcpy(&toggles, src, sizeof toggles); }

int TChoiceMenu::rowOf(const TChoiceItem* item) const {
    // Row 0 is the top of the frame, so the first item is on row 1. An item not in the list gives
    // the row after the last one.
    int row = 1;
    for (const TChoiceItem* i = items; i && i != item; i = i->next) ++row;
    return row;
}

void TChoiceMenu::drawItem(TChoiceItem* item) {
    const int cells = width - 4;  // columns 2 to width - 3, inside the frame
    if (cells <= 0) return;
    if (item->isSeparator()) {
        fill(0, cells, 0xC4, attrOf(SlotMenuNoSelect));
    } else {
        uint16_t pair;
        if (item == current && focused()) {
            const unsigned char selector = attrOf(SlotMenuSelector);
            const unsigned char highlight = attrOf(SlotMenuHighlight);
            // The low byte colours normal text, the high byte the marked letter, which takes its
            // foreground from the highlight and its background from the selector. Selector 0x70
            // and highlight 0x1E give 0x7E70.
            pair = uint16_t(selector | ((highlight & 0x0F) | (selector & 0xF0)) << 8);
            setCursorShape(CursorHidden);
        } else if (item->disabled) {
            const unsigned char noSelect = attrOf(SlotMenuNoSelect);
            pair = uint16_t(noSelect | noSelect << 8);
        } else {
            pair = uint16_t(attrOf(SlotMenuWindow) | attrOf(SlotMenuHighlight) << 8);
        }
        fill(0, cells, ' ', pair & 0xFF);
        // The mark appears only when the whole mask is set. Mask 0 is excluded first, because the
        // comparison would hold for it whatever the toggles are.
        if (item->toggleMask != 0 && (toggles & item->toggleMask) == item->toggleMask)
            fill(0, 1, 0xFB, pair & 0xFF);
        putMarked(1, item->textOrNull(), pair);
        if (item->keyText)
            putMarked(width - int(visibleLength(item->keyTextOrNull())) - 5, item->keyTextOrNull(), pair);
    }
    // The row was composed from cell 0 and goes to column 2 of the menu, behind the blank edge and
    // the frame line.
    flush(2, rowOf(item), cells, 1);
}

void TChoiceMenu::draw() {
    const unsigned char border = attrOf(SlotMenuBorder);
    // The outermost columns stay blank; the frame starts one column in and is two narrower than
    // the menu.
    fill(0, 1, ' ', border);
    flush(0, 0, 1, height);
    flush(width - 1, 0, 1, height);
    frame(1, 0, width - 2, height, border, colourOf(SlotMenuFrameStyle));
    if (title) {
        const unsigned char attr = attrOf(SlotMenuTitle);
        print((width - int(visibleLength(title->c_str()))) / 2, 0, title->c_str(), uint16_t(attr | attr << 8));
    }
    for (TChoiceItem* item = items; item; item = item->next) drawItem(item);
}

TChoiceItem* TChoiceMenu::itemByKey(int32_t code) {
    // Code 0 stands for no key; without this test it would match items whose hotKey is 0.
    if (code == 0) return nullptr;
    for (TChoiceItem* item = items; item; item = item->next)
        if (!item->disabled && item->hotKey == code) return item;
    return nullptr;
}

TChoiceItem* TChoiceMenu::itemByLetter(char ch) {
    if (ch == 0) return nullptr;
    for (TChoiceItem* item = items; item; item = item->next)
        if (!item->disabled && item->text && hotKeyOf(item->textOrNull()) == ch) return item;
    return nullptr;
}

TChoiceItem* TChoiceMenu::itemForKey(int32_t code) {
    // An item's own hot key goes before the marked letters, so a letter assigned as hot key wins
    // over another item's text.
    if (TChoiceItem* item = itemByKey(code)) return item;
    const unsigned char ch = code & 0xFF;
    // A low byte of 0 means an extended key, which may be Alt with a letter. Printable characters
    // are compared in upper case, and control codes 1 to 31 match no letter.
    if (ch == 0) return itemByLetter(altLetterOf(KeyCode(code)));
    if (ch >= 32) return itemByLetter(upperAscii(char(ch)));
    return nullptr;
}

void TChoiceMenu::next() {
    if (!items) return;
    TChoiceItem* start = current ? current : items;
    TChoiceItem* item = start;
    // Goes round the list at most once, wrapping at the end. If no item is enabled, the loop stops
    // back at its start and current is unchanged.
    do {
        item = item->next ? item->next : items;
        if (!item->disabled) {
            current = item;
            return;
        }
    } while (item != start);
}

void TChoiceMenu::previous() {
    if (!items) return;
    TChoiceItem* start = current ? current : items;
    TChoiceItem* item = start;
    do {
        // The item before, wrapping to the last one.
        TChoiceItem* before = items;
        // The list is linked forwards only, so the predecessor is found by walking from the head;
        // for the head itself that is the last item.
        if (item == items) {
            while (before->next) before = before->next;
        } else {
            while (before->next != item) before = before->next;
        }
        item = before;
        if (!item->disabled) {
            current = item;
            return;
        }
    } while (item != start);
}

void TChoiceMenu::choose(TChoiceItem* item, UiEvent& event) {
    moveTo(item);
    event.setCommand(item->command);
}

// Counts from 0 with separators included, as indexOf does; an index past the end gives null.
TChoiceItem* TChoiceMenu::itemAt(int32_t index) {
    TChoiceItem* item = items;
    for (int32_t i = 0; item && i < index; ++i) item = item->next;
    return item;
}

int32_t TChoiceMenu::indexOf(const TChoiceItem* item) const { return rowOf(item) - 1; }

void TChoiceMenu::enter(UiEvent& event) {
    if (!current) {
        event.clear();
    } else if (current->toggleMask != 0) {
        // The whole menu is redrawn because other items may share bits of this mask. The cleared
        // event keeps run() going, so several toggles can be changed in one visit.
        toggles ^= current->toggleMask;
        draw();
        event.clear();
    } else {
        event.setCommand(current->command);
    }
}

void TChoiceMenu::showMoveFrom(TChoiceItem* old) {
    // The item left behind loses the selector colours; it is skipped when the selection did not
    // move, to avoid drawing it twice.
    if (old && old != current) drawItem(old);
    if (current) drawItem(current);
}

void TChoiceMenu::moveTo(TChoiceItem* item) {
    TChoiceItem* old = current;
    current = item;
    showMoveFrom(old);
}

void TChoiceMenu::moveBy(int direction) {
    TChoiceItem* old = current;
    if (direction < 0) previous();
    else next();
    showMoveFrom(old);
}

void TChoiceMenu::onMouse(UiEvent& event) {
    // The items are on rows 1 to height - 2, inside the frame.
    int32_t count = 0;
    for (const TChoiceItem* item = items; item; item = item->next) ++count;
    // Screen coordinates of the item area, corners inclusive: the rows from ay + 1 to ay + height
    // - 2 match what rowOf gives.
    const TRect rows(ax + 2, ay + 1, bx - 2, ay + height - 2);
    const RowMouse mouse = rowMouse(event, rows, 0, count, current ? indexOf(current) : -1);
    switch (mouse.kind) {
    case RowMouse::Open: enter(event); return;
    case RowMouse::Select:
        // A click on a disabled item or separator leaves the selection alone, but the event is
        // still used up below.
        if (TChoiceItem* item = itemAt(mouse.row); item && !item->disabled) moveTo(item);
        break;
    case RowMouse::Move: moveBy(mouse.steps); break;
    case RowMouse::Beside:
        // Beside the menu the click stays for the loop, which closes the menu.
        if (!contains(event.mouseX, event.mouseY)) return;
        break;
    case RowMouse::Nothing: break;
    }
    event.clear();
}

void TChoiceMenu::onEvent(UiEvent& event) {
    // Without focus events are left untouched, so run() has to set StateFocused before its loop.
    if (!focused()) return;
    if (event.kind == EventMouse) {
        onMouse(event);
        return;
    }
    if (event.kind != EventKey) return;
    const int32_t code = event.code;
    if (code == keys::Esc) {
        event.setCommand(CommandReject);
    } else if (code == keys::Enter || code == keys::Space) {
        enter(event);
    } else if (code == keys::F10) {
        event.setCommand(CommandAccept);
    } else if (code == keys::Up || code == keys::Down) {
        moveBy(code == keys::Up ? -1 : 1);
        event.clear();
    } else {
        // A key that matches no item leaves the event as it is; run() then simply waits for the
        // next one.
        if (TChoiceItem* item = itemForKey(code)) choose(item, event);
    }
}

int32_t TChoiceMenu::run() {
    // Set before drawing, since drawItem shows the selector only while the menu is focused.
    state |= StateFocused;
    draw();
    // On a resized screen the menu is centred again when it was, else moved
    // back inside; the current item stays.
    const bool centredX = isCentred(ax, width, screenColumns());
    // Measured now, against the old screen size; inside the hook the screen already has its new
    // one.
    const bool centredY = isCentred(ay, height, screenRows());
    TLayoutHook relayout([&] {
        const int32_t x = placeAfterResize(ax, width, screenColumns(), centredX);
        const int32_t y = placeAfterResize(ay, height, screenRows(), centredY);
        setBounds(TRect(x, y, x + width - 1, y + height - 1));
        // The old copy belongs to the former place and screen. The new one is taken after the move
        // and before drawing, so that closing the menu restores what lies beneath it now.
        saved = saveRegion(ax, ay, width, height);
        draw();
    });
    for (;;) {
        UiEvent event;
        // The flag is set only around the wait for input, not while the event is handled.
        setDialogReading(true);
        nextUiEvent(event, '*');
        setDialogReading(false);
        onEvent(event);
        // Accept, reject and item commands all leave here; a cleared event or a plain key goes
        // round again.
        if (event.kind == EventCommand) return event.code;
        // onMouse clears clicks inside the menu, so one that still arrives here was outside and
        // closes it like Esc.
        if (event.isMouse(MouseClick)) return CommandReject;  // beside the menu
    }
}
