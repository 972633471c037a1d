/*
 * Draws the small dialog controls and turns keys and clicks into changed values, focus moves or
 * commands. A control answers by rewriting the event: clearing it ends the matter, while setting
 * another key or command hands that to later views and finally to the group's loop. Hot letters
 * and key triggers work without the focus; the other keys need it.
 */
#include "ui/controls.h"

#include <algorithm>
#include <cstring>

#include "foundation/text_utils.h"
#include "ui/control_group.h"
#include "ui/screen.h"

namespace {

unsigned char attrOf(int slot) { return (unsigned char)colourOf(slot); }

// The colour pair of a reference: a single slot colours both halves, so a hot
// letter in a one-colour text stays readable.
uint16_t pairOf(int reference) {
    uint16_t pair = colourOf(reference);
    // A single slot has its attribute copied to the upper half, so 0x1E becomes 0x1E1E.
    if (reference < 255) pair = uint16_t(pair | (pair & 0xFF) << 8);
    return pair;
}

// The low half colours ordinary text and the high half the hot letter: attributes 0x1F and 0x1E
// give 0x1E1F.
uint16_t makePair(int lowSlot, int highSlot) { return uint16_t(attrOf(lowSlot) | attrOf(highSlot) << 8); }

// Caption colours: fill, focused text, focused hot letter, hot letter, text.
const uint8_t kCaptionPalette[5] = {SlotDialogWindow, SlotDialogHighlight, SlotDialogHighlight,
                                    SlotDialogHighlight, SlotDialogWindow};

}  // namespace

bool isHotLetterKey(int32_t code, const char* markedText) {
    char hot = hotKeyOf(markedText);
    // The test for 0 comes first so that a text without a hot letter cannot match a key for which
    // altLetterOf finds no letter.
    return hot != 0 && (code & 0xFF) == 0 && altLetterOf(KeyCode(code)) == hot;
}

TTextBox::TTextBox(const TRect& rect, const char* text_, int slot)
    : TView(rect), text(text_ ? text_ : ""), colourSlot(slot) {}

void TTextBox::draw() {
    const uint16_t pair = pairOf(colourSlot);
    if (width > 0 && height > 0) {
        fill(0, width, ' ', pair & 0xFF);
        flush(0, 0, width, height);
    }
    size_t start = 0;
    // After the last line start is one past the text's size, which ends the loop; the <= still
    // admits an empty line after a final line feed. Lines beyond the height are not drawn.
    for (int row = 0; row < height && start <= text.size(); ++row) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        int column = 0;
        if (!line.empty() && line[0] == '\x03') {
            line.erase(0, 1);
            // In a box 20 wide, 8 visible characters start at column 6; a line wider than the box
            // starts at 0.
            column = std::max(0, (width - int(visibleLength(line.c_str()))) / 2);
        }
        if (!line.empty()) print(column, row, line.c_str(), pair);
        start = end + 1;
    }
}

TPromptLine::TPromptLine(const TRect& rect, const char* text_) : TView(rect), text(text_ ? text_ : "") {
    options |= OptionSelectable;
    eventMask = EventKey;
}

void TPromptLine::draw() {
    const unsigned char attr = attrOf(SlotInfoTitle);
    fill(0, width, ' ', attr);
    put(0, text.c_str(), attr);
    flush(0, 0, width, 1);
    placeCursor(width, 0, CursorNormal);
}

void TPromptLine::onEvent(UiEvent& event) {
    if (!focused() || event.kind != EventKey) return;
    const char ch = char(event.code & 0xFF);
    // strchr also finds the terminating zero, so without the ch != 0 test any key that carries no
    // character would answer yes.
    if (event.code == keys::Enter || (ch != 0 && std::strchr("jJyYzZ", ch)))
        event.setCommand(CommandAccept);
    else if (event.code == keys::Esc || (ch != 0 && std::strchr("nN", ch)))
        event.setCommand(CommandReject);
}

TKeyTrigger::TKeyTrigger(int32_t key_, int32_t command_) : TView(TRect(0, 0, 0, 0)), key(key_), command(command_) {
    eventMask = EventKey;
    // Ordinary triggers stay out of the Tab order; only the anchor can take the focus.
    if (key == 0 && command == 0) options |= OptionSelectable;
}

void TKeyTrigger::onEvent(UiEvent& event) {
    if (key != 0 && event.isKey(key)) event.setCommand(command);
}

TPressable::TPressable(const TRect& rect) : TView(rect) {
    options |= OptionSelectable;
    eventMask = EventKey | EventMouse;
}

void TPressable::onEvent(UiEvent& event) {
    const bool pressed = event.isKey(keys::Enter) || event.isKey(keys::Space) || event.isMouse(MouseClick);
    if (!focused() || !pressed) return;
    // Cleared before press so that Enter or Space does not travel on to later views or the group's
    // loop.
    event.clear();
    press();
}

TToggleBox::TToggleBox(const TRect& rect, const char* text_, bool checked_)
    : TView(rect), checked(checked_ ? 1 : 0), text(text_ ? text_ : "") {
    options |= OptionSelectable;
    eventMask = EventKey | EventMouse;
}

void TToggleBox::draw() {
    const uint16_t pair = focused() ? makePair(SlotDialogHighlight, SlotDialogHighlight)
                                    : makePair(SlotDialogWindow, SlotDialogHighlight);
    fill(0, width, ' ', attrOf(SlotDialogWindow));
    put(1, "[ ]", pair & 0xFF);
    if (checked) put(2, "*", pair & 0xFF);
    putMarked(5, text.c_str(), pair);
    flush(0, 0, width, 1);
    // The cursor goes to the mark whether or not the box is focused, so the focused control has to
    // be the last one drawn.
    placeCursor(2, 0, CursorNormal);
}

void TToggleBox::toggle() {
    checked = checked ? 0 : 1;
    draw();
}

void TToggleBox::onEvent(UiEvent& event) {
    if (event.isMouse(MouseClick) && focused()) {
        event.clear();
        toggle();
        return;
    }
    if (event.kind != EventKey) return;
    // Tested before the focus check, since Alt with the hot letter also works from another
    // control; the box then takes the focus.
    if (isHotLetterKey(event.code, text.c_str())) {
        event.clear();
        toggle();
        takeFocus();
        return;
    }
    if (!focused()) return;
    if (event.code == keys::Enter) {
        // Enter moves on instead of toggling: the group's loop treats the Tab left here as a step
        // to the next control.
        event.setKey(keys::Tab);
    } else if (event.code == keys::Space) {
        event.clear();
        toggle();
    }
}

// Copied bytewise because the place in the record follows the sizes of earlier values and need not
// be aligned for 16 bits.
void TToggleBox::readValue(void* dest) { std::memcpy(dest, &checked, sizeof checked); }

void TToggleBox::writeValue(const void* src) {
    uint16_t value;
    std::memcpy(&value, src, sizeof value);
    // Any nonzero value is stored as 1. Nothing is redrawn here.
    checked = value ? 1 : 0;
}

TCaption::TCaption(const TRect& rect, const char* text_, TView* link_)
    : TView(rect), text(text_ ? text_ : ""), link(link_) {
    palette = kCaptionPalette;
    eventMask = EventKey;
    // The back pointer lets the group redraw this caption when the control gains or loses the
    // focus, and lets a click on the caption reach the control.
    if (link) link->label = this;
}

void TCaption::draw() {
    const bool linkFocused = link && link->focused();
    const uint16_t pair = linkFocused ? makePair(palette[1], palette[2]) : makePair(palette[4], palette[3]);
    fill(0, width, ' ', attrOf(palette[0]));
    putMarked(0, text.c_str(), pair);
    flush(0, 0, width, 1);
}

void TCaption::onEvent(UiEvent& event) {
    if (event.kind != EventKey || !link || !owner || !isHotLetterKey(event.code, text.c_str())) return;
    // Cleared first, so the linked control does not also receive the key that brought it the
    // focus.
    event.clear();
    owner->focus(link);
}

void TDivider::draw() {
    if (owner) owner->drawSeparator(*this);
}
