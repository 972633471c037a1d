/*
 * Draws and runs a scrolling list with its page bar. Keys and mouse both end in select, which
 * keeps selected within the list and top close enough to show it; draw then paints the rows and
 * passes the selection to the bar. A choice turns the event into CommandItemChosen, which popUp,
 * or an owner that calls onEvent itself, picks up. popUp creates the page bar and deletes it
 * again, while a list without one simply draws none.
 */
#include "ui/pick_list.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/key_codes.h"
#include "ui/list_mouse.h"
#include "ui/ptr_list.h"
#include "ui/screen.h"

namespace {

// Indexed by the Pal constants, so the order must match them; the page bar shares its slot with
// the border.
const uint8_t kPickListPalette[6] = {SlotDialogTitle,    SlotDialogBorder,    SlotDialogWindow,
                                     SlotDialogSelector, SlotDialogBorder, SlotDialogFrameStyle};

}  // namespace

TPageBar::TPageBar(const TRect& rect, unsigned char colour_) : TView(rect), colour(colour_) {}

int32_t TPageBar::thumbRow() const {
    if (maximum <= 0) return 1;
    // Spreads values 0 to maximum over rows 1 to height - 1, rounded to the nearest. At height 11
    // and maximum 20, value 10 gives (90 + 10) / 20 + 1 = 6 and value 20 gives row 10. The product
    // is formed in 64 bits so that long lists do not overflow.
    return int32_t((int64_t(height - 2) * value + maximum / 2) / maximum + 1);
}

void TPageBar::draw() {
    if (height < 1) return;  // no room between the arrows
    const int32_t thumb = thumbRow();
    fill(0, 1, 0x1E, colour);
    flush(0, 0, 1, 1);
    for (int row = 1; row < height; ++row) {
        fill(0, 1, row == thumb ? 0xFE : 0xB2, colour);
        flush(0, row, 1, 1);
    }
    fill(0, 1, 0x1F, colour);
    flush(0, height, 1, 1);
}

void TPageBar::setValue(int32_t value_, int32_t total) {
    value = value_;
    // The last index, not the count; an empty list gives -1, which thumbRow treats like a list of
    // one.
    maximum = total - 1;
    draw();
}

TPickList::TPickList(const TRect& rect, const char* title_, TPtrList* items)
    : TView(rect), itemList(items), title(title_ ? title_ : "") {
    palette = kPickListPalette;
    options |= OptionSelectable;
    eventMask = EventKey | EventMouse;
}

TPickList::~TPickList() { delete pageBar; }

int32_t TPickList::count() const { return itemList ? itemList->count : 0; }

void TPickList::readValue(void* dest) { std::memcpy(dest, &selected, sizeof selected); }

void TPickList::writeValue(const void* src) {
    int32_t value;
    std::memcpy(&value, src, sizeof value);
    select(value);
}

// Takes any index, so callers may pass one outside the list; an empty list gives 0. At height 12
// ten items show, so selecting 15 from top 0 moves top to 6. It does not redraw.
void TPickList::select(int32_t index) {
    selected = std::clamp(index, 0, std::max(count() - 1, 0));
    if (selected < top) top = selected;
    else if (selected > top + height - 3) top = std::max(0, selected - height + 3);
}

void TPickList::drawTitle() {
    if (!title.empty()) {
        const unsigned char attr = (unsigned char)colourOf(palette[PalTitle]);
        print(2, 0, title.c_str(), uint16_t(attr | attr << 8));
    }
}

void TPickList::drawItem(int32_t index, unsigned char attr) {
    put(1, static_cast<const char*>(itemList->at(index)), attr);
}

void TPickList::draw() {
    // The frame and title are painted only while this count is above zero; later draws repaint
    // just the rows.
    if (frameDraws != 0) {
        --frameDraws;
        frame(0, 1, width, height, (unsigned char)colourOf(palette[PalBorder]), colourOf(palette[PalFrameStyle]));
        drawTitle();
    }
    if (pageBar) pageBar->setValue(selected, count());

    const unsigned char item = (unsigned char)colourOf(palette[PalItem]);
    const unsigned char chosen = (unsigned char)colourOf(palette[PalSelected]);
    for (int row = 0; row < height - 2; ++row) {
        const int32_t index = top + row;
        // Without the focus the selected row looks like the others.
        const unsigned char attr = index == selected && focused() ? chosen : item;
        fill(0, width - 2, ' ', attr);
        if (index < count()) drawItem(index, attr);
        flush(1, row + 2, width - 2, 1);
    }
    placeCursor(2, selected - top + 2, CursorNormal);
}

void TPickList::onMouse(UiEvent& event) {
    // Items are on rows 2 to height - 1, inside the frame's columns.
    const TRect rows(ax + 1, ay + 2, bx - 1, ay + height - 1);
    const RowMouse mouse = rowMouse(event, rows, top, count(), selected);
    switch (mouse.kind) {
    case RowMouse::Open: event.setCommand(CommandItemChosen, selected); return;
    case RowMouse::Select: select(mouse.row); break;
    case RowMouse::Move: select(selected + mouse.steps); break;
    case RowMouse::Beside:
        // On the title or the frame (whose lower edge is the row below the
        // rectangle): nothing; beside the list it stays for the owner.
        if (!TRect(ax, ay, bx, by + 1).contains(event.mouseX, event.mouseY)) return;
        // Cleared because popUp takes a click that is still in the event as one beside the list
        // and closes.
        event.clear();
        return;
    case RowMouse::Nothing: event.clear(); return;
    }
    draw();
    event.clear();
}

void TPickList::onEvent(UiEvent& event) {
    if (!focused()) return;
    if (event.kind == EventMouse) {
        onMouse(event);
        return;
    }
    if (event.kind != EventKey) return;
    int32_t target;
    switch (event.code) {
    case keys::Enter: event.setCommand(CommandItemChosen, selected); return;
    case keys::Home:
    case keys::CtrlPgUp: target = 0; break;
    case keys::Up: target = selected - 1; break;
    // A page is the height - 2 visible rows. Targets below 0 or past the end are left to select.
    case keys::PgUp: target = selected - height + 2; break;
    case keys::End:
    case keys::CtrlPgDn: target = count() - 1; break;
    case keys::Down: target = selected + 1; break;
    case keys::PgDn: target = selected + height - 2; break;
    default: return;
    }
    select(target);
    draw();
    event.clear();
}

int32_t TPickList::popUp() {
    CursorState cursor;
    saveCursor(cursor);
    // One row more than the rectangle, as the frame's lower edge lies below it.
    std::vector<Cell> saved = saveRegion(ax, ay, width, height + 1);
    // onEvent ignores everything while the list is not focused.
    state |= StateFocused;
    auto show = [&] {
        delete pageBar;
        pageBar = new TPageBar(TRect(bx, ay + 2, bx, ay + height - 2), (unsigned char)colourOf(palette[PalPageBar]));
        frameDraws = std::max(frameDraws, 1);  // the frame is new on this screen
        draw();
    };
    show();
    // On a resized screen the list moves back inside it, keeping its selection.
    const bool centredX = isCentred(ax, width, screenColumns());
    // Found out before any resize, since the old screen size is needed to tell whether the list
    // was centred.
    const bool centredY = isCentred(ay, height + 1, screenRows());
    TLayoutHook relayout([&] {
        const int32_t x = placeAfterResize(ax, width, screenColumns(), centredX);
        const int32_t y = placeAfterResize(ay, height + 1, screenRows(), centredY);
        setBounds(TRect(x, y, x + width - 1, y + height - 1));
        // Saved again at the new place and before show, or the list itself would end up in the
        // saved cells.
        saved = saveRegion(ax, ay, width, height + 1);
        show();
    });

    int32_t result = -1;
    for (;;) {
        UiEvent event;
        setDialogReading(true);
        nextUiEvent(event, '*');
        setDialogReading(false);
        onEvent(event);
        // A click that the list did not take was beside it: as Esc.
        if (event.isKey(keys::Esc) || event.isMouse(MouseClick)) break;
        if (event.kind == EventCommand && event.code == CommandItemChosen) {
            // Read from the list, where select has already clamped it; leaving by Esc or a click
            // beside keeps the -1.
            result = selected;
            break;
        }
    }
    // Uses the present position, which the relayout hook keeps in step with saved.
    restoreRegion(ax, ay, width, height + 1, saved.data());
    delete pageBar;
    // Cleared so that the destructor does not delete the bar a second time and a later draw skips
    // it.
    pageBar = nullptr;
    restoreCursor(cursor);
    return result;
}
