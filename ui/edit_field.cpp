/*
 * Holds the edited line in buffer and shows a window of it: the cursor stands at buffer index
 * scroll + column, and editing keeps that sum between 0 and the text's length. onEvent turns keys
 * and clicks into changes of these three and redraws. A selection lasts until the next key or
 * click the focused field gets, which replaces it by typing or drops it. runHistory runs a modal
 * loop of its own over a saved piece of screen and returns the chosen entry through setText.
 */
#include "ui/edit_field.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/key_codes.h"
#include "ui/ptr_list.h"
#include "ui/screen.h"

namespace {

unsigned char attrOf(int slot) { return (unsigned char)colourOf(slot); }

constexpr int kHistoryRows = 5;  // entries visible in the history pick box

}  // namespace

TEditField::TEditField(const TRect& rect, int32_t maxLength_, TStringList* history_)
    : TView(rect), maxLength(std::max<int32_t>(maxLength_, 0)), history(history_) {
    options |= OptionSelectable;
    eventMask = EventKey | EventMouse;
}

bool TEditField::acceptsChar(unsigned char ch) { return ch >= 32; }

// All four positions go back to 0 together: a scroll or column kept from a longer text could lie
// past the end of the new one, and draw and the editing keys index buffer with them.
void TEditField::setText(std::string_view text) {
    buffer.assign(text.substr(0, size_t(maxLength)));
    scroll = column = selStart = selEnd = 0;
}

void TEditField::readValue(void* dest) {
    auto* out = static_cast<char*>(dest);
    const size_t n = std::min(buffer.size(), size_t(maxLength));
    std::memcpy(out, buffer.data(), n);
    std::memset(out + n, 0, size_t(maxLength) - n);
}

void TEditField::writeValue(const void* src) {
    const auto* in = static_cast<const char*>(src);
    size_t n = 0;
    while (n < size_t(maxLength) && in[n] != 0) ++n;
    setText(std::string_view(in, n));
}

// One cell is kept for the cursor behind the last character. At width 10 a text of 4 gives scroll
// 0 and column 4; a text of 15 gives scroll 6 and column 9, so characters 6 to 14 are visible with
// the cursor after them.
void TEditField::focusGained() {
    selStart = 0;
    selEnd = length();
    scroll = std::max(0, length() + 1 - width);
    column = length() - scroll;
}

void TEditField::draw() {
    const bool hasFocus = focused();
    const unsigned char window = attrOf(SlotDialogWindow);
    const unsigned char block = attrOf(SlotDialogBlock);
    fill(0, width, hasFocus ? 0xB0 : ' ', window);
    if (hasFocus && history && history->count > 0) fill(width - 1, 1, 0x19, block);

    const int32_t visible = std::max(0, width - 1);
    if (scroll < length()) {
        std::string shown = buffer.substr(size_t(scroll), size_t(visible));
        put(0, shown.c_str(), attrOf(hasFocus ? SlotDialogHighlight : SlotDialogWindow));
        if (hasFocus && hasSelection()) {
            const int32_t from = std::max(selStart, scroll);
            const int32_t to = std::min(selEnd, scroll + int32_t(shown.size()));
            if (to > from) {
                std::string selected = buffer.substr(size_t(from), size_t(to - from));
                put(from - scroll, selected.c_str(), block);
            }
        }
    }
    flush(0, 0, width, 1);
    placeCursor(column, 0, overwrite + 1);
}

// The cursor walks to cell width - 2, then stands still while the text scrolls under it. It stops
// at length(), one past the last character, where typing appends.
void TEditField::moveRight() {
    if (column < width - 2 && scroll + column < length()) ++column;
    else if (scroll + column < length()) ++scroll;
}

void TEditField::typeChar(unsigned char ch) {
    if (hasSelection()) {
        // Erasing first makes room, so typing over a full, selected field is accepted. The cursor
        // must move to the gap, index selStart; onEvent clears the range afterwards.
        buffer.erase(size_t(selStart), size_t(selEnd - selStart));
        column = 0;
        scroll = selStart;
    }
    const int32_t at = scroll + column;
    if (at >= maxLength) return;  // the field is full: the character is dropped
    if (overwrite && at < length()) {
        buffer[size_t(at)] = char(ch);
    } else {
        // Overwriting at the end of the text appends too. In a full field the last character falls
        // out: with maxLength 3, X typed at index 1 of abc gives aXbc, then aXb.
        buffer.insert(size_t(at), 1, char(ch));
        if (length() > maxLength) buffer.resize(size_t(maxLength));
    }
    moveRight();
}

void TEditField::clickAt(int32_t x) {
    const int32_t cell = x - ax;
    if (cell == width - 1 && history && history->count > 0) {
        runHistory();
        return;
    }
    // The cursor goes to the character clicked, or just past the text when
    // the click is beyond it; the selection a gained focus made is dropped.
    column = std::clamp(cell, 0, std::max(0, std::min(width - 2, length() - scroll)));
    selStart = selEnd = 0;
    draw();
}

void TEditField::onEvent(UiEvent& event) {
    if (event.isMouse(MouseClick)) {
        if (focused()) clickAt(event.mouseX);
        event.clear();
        return;
    }
    if (!focused() || event.kind != EventKey) return;
    const bool hadSelection = hasSelection();
    bool handled = true;
    switch (event.code) {
    case keys::Backspace:
        if (column >= 1) {
            --column;
            buffer.erase(size_t(scroll + column), 1);
        } else if (scroll >= 1) {
            // At the left edge the character to remove is out of sight: scroll 3 and column 0
            // erase index 2, and the cursor stays in its cell.
            --scroll;
            buffer.erase(size_t(scroll), 1);
        }
        event.clear();
        break;
    case keys::Del:
        if (scroll + column < length()) buffer.erase(size_t(scroll + column), 1);
        event.clear();
        break;
    case keys::Home:
        column = scroll = 0;
        event.clear();
        break;
    case keys::End:
        scroll = std::max(0, length() + 1 - width);
        column = length() - scroll;
        event.clear();
        break;
    case keys::Left:
        if (column >= 1) --column;
        else if (scroll > 0) --scroll;
        event.clear();
        break;
    case keys::Right:
        moveRight();
        event.clear();
        break;
    case keys::Down:
        event.clear();
        if (history && history->count > 0) runHistory();
        break;
    case keys::Ins:
        overwrite = overwrite ? 0 : 1;
        event.clear();
        break;
    case keys::Enter:
        if (!noHistoryAdd && history && !buffer.empty() && history->indexOf(buffer.c_str()) < 0)
            history->addCopy(buffer.c_str());
        // Enter is not cleared: it leaves as a command or as Tab, for whoever gets the event after
        // this field.
        if (enterAccepts) event.setCommand(CommandAccept);
        else event.setKey(keys::Tab);
        break;
    default: {
        // The low byte is the character; a key code with 0 there types nothing and, like a refused
        // character, stays in event for others to handle.
        const unsigned char ch = event.code & 0xFF;
        if (ch != 0 && acceptsChar(ch)) {
            typeChar(ch);
            event.clear();
        } else {
            handled = false;
        }
        break;
    }
    }
    if (hadSelection) selStart = selEnd = 0;
    if (handled || hadSelection) draw();
}

void TEditField::drawHistory(int boxX, int boxY) {
    const unsigned char window = attrOf(SlotDialogWindow);
    const unsigned char block = attrOf(SlotDialogBlock);
    const int32_t count = history->count;
    // Maps the selection to the three rows between the arrows: with 7 entries, index 0 gives row
    // 1, index 4 gives 4 * 3 / 7 + 1 = 2 and index 6 gives 3.
    const int32_t thumb = count > 0 ? historySel * 3 / count + 1 : 1;
    const size_t room = size_t(std::max(0, width - 3));
    for (int row = 0; row < kHistoryRows; ++row) {
        const int32_t index = historyTop + row;
        const bool selected = index == historySel;
        const unsigned char attr = selected ? block : window;
        fillCells(0, width, ' ', attr);
        if (index < count) {
            std::string entry = std::string(history->text(index)).substr(0, room);
            putText(1, entry.c_str(), attr);
        }
        // The scroll column: arrows at both ends, the thumb or the track between.
        if (row == 0) fillCells(width - 1, 1, 0x18, block);
        else if (row == kHistoryRows - 1) fillCells(width - 1, 1, 0x19, block);
        else if (row == thumb) fillCells(width - 1, 1, 0xFE, block);
        else fillCells(width - 1, 1, 0xB0, window);
        flushRows(boxX + 1, boxY + 1 + row, width, 1);
    }
    setCursorPos(boxX + 2, boxY + 1 + (historySel - historyTop));
    setCursorShape(CursorNormal);
}

// Callers make sure that history exists and is not empty. The box's top border lies on the field's
// own row, so the entries start on the row below, in the field's columns.
void TEditField::runHistory() {
    const int boxX = ax - 1, boxY = ay, boxWidth = width + 2, boxHeight = kHistoryRows + 2;
    std::vector<Cell> saved = saveRegion(boxX, boxY, boxWidth, boxHeight);
    drawBox(boxX, boxY, boxWidth, boxHeight, attrOf(SlotDialogWindow), FrameSingle);
    historySel = 0;
    historyTop = 0;
    drawHistory(boxX, boxY);

    for (bool open = true; open;) {
        UiEvent event;
        setDialogReading(true);
        nextUiEvent(event, '*');
        setDialogReading(false);
        if (event.kind != EventKey) continue;
        const int32_t last = history->count - 1;
        int32_t sel = historySel;
        switch (event.code) {
        case keys::Up: --sel; break;
        case keys::Down: ++sel; break;
        case keys::PgUp: sel -= 4; break;
        case keys::PgDn: sel += 4; break;
        case keys::Home:
        case keys::CtrlPgUp: sel = 0; break;
        case keys::End:
        case keys::CtrlPgDn: sel = last; break;
        case keys::Enter:
            // The whole entry comes back: it was at most maxLength long when
            // typed here, and a shared list is cut to this field's limit.
            if (last >= 0) setText(history->text(historySel));
            open = false;
            continue;
        case keys::Esc: open = false; continue;
        default: continue;
        }
        // The keys may step out of range, so the limits are applied here: PgUp from index 1 gives
        // -3, which becomes 0. The list then scrolls just far enough to show the selection; index
        // 6 with historyTop 0 gives historyTop 2.
        historySel = std::clamp(sel, 0, std::max(last, 0));
        if (historySel < historyTop) historyTop = historySel;
        else if (historySel > historyTop + kHistoryRows - 1) historyTop = historySel - (kHistoryRows - 1);
        drawHistory(boxX, boxY);
    }
    restoreRegion(boxX, boxY, boxWidth, boxHeight, saved.data());
    // The restored region holds the field as it looked before the box opened, so an entry taken
    // over shows only after this draw.
    draw();
}
