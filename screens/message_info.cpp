/*
 * Shows a window with the details of one message and of the area it lies in, and waits until a key
 * closes it. The contents are first made as a list of texts in which the index is the window row,
 * then the non-empty ones are drawn into the frame. Composing the rows is separate from drawing
 * them, so the texts can be had without a window.
 */
#include "screens/message_info.h"

#include <algorithm>

#include "config/area_settings.h"
#include "foundation/ftn_address.h"
#include "platform/key_codes.h"
#include "screens/header_box.h"
#include "ui/colours.h"
#include "ui/events.h"
#include "ui/screen.h"
#include "ui/views.h"

namespace {

constexpr int kInfoWidth = 70;
// Rows 0 and 18 are the frame, which leaves 1 to 17 for text. A new line in messageInfoRows must
// stay within these.
constexpr int kInfoHeight = 19;

// Formats count from 1, hence the shift by one; a number outside the table gives an empty name.
const char* formatName(int format) {
    static const char* const names[] = {"Opus", "Hudson", "JAM", "Squish", "Wildcat", "PCBoard"};
    return format >= 1 && format <= 6 ? names[format - 1] : "";
}

const char* kindName(int kind) {
    static const char* const names[] = {"Echomail", "Netmail", "Local", "EMail", "News"};
    return kind >= 1 && kind <= 5 ? names[kind - 1] : "";
}

bool isClosingKey(int code) {
    return code == keys::Esc || code == keys::Enter || code == keys::Space || code == keys::Up ||
           code == keys::Down || code == keys::Left || code == keys::Right;
}

}  // namespace

std::vector<std::string> messageInfoRows(const ProgramContext& program, const AreaDef& area, const MsgHeader& h) {
    const Settings& settings = program.settings();
    // An area without settings of its own uses the default settings.
    const AreaSettings& areaSettings = area.settings ? *area.settings : settings.defaultSettings;
    std::vector<std::string> rows(static_cast<size_t>(kInfoHeight));
    rows[1] = program.format(TextInfoTitle);
    rows[4] = program.format(TextInfoWritten, formatHeaderDate(settings, h.written), formatHeaderTime(h.written));
    if (h.arrivedValid) rows[5] = program.format(TextInfoArrived, formatHeaderDate(settings, h.arrived), ", ", formatHeaderTime(h.arrived));
    else rows[5] = program.format(TextInfoArrived, "", "", "");
    rows[6] = program.format(TextInfoSize, h.textSize);
    rows[7] = program.format(TextInfoCost, unsigned(h.cost));
    std::string bits;
    // Highest bit first, always 32 digits: attributes of 5 end in 101 after 29 zeros.
    for (int b = 31; b >= 0; --b) bits.push_back((h.attributes >> b) & 1 ? '1' : '0');
    rows[8] = program.format(TextInfoAttributes, h.attributes, bits);
    rows[9] = program.format(TextInfoNumber, h.number);
    rows[11] = program.format(TextInfoBase, formatName(area.format()), kindName(area.kind()));
    if (area.format() == FormatHudson) rows[12] = program.format(TextInfoBoard, area.board, area.path);
    else rows[12] = program.format(TextInfoPath, area.path);
    rows[13] = program.format(TextInfoArea, area.tag);
    rows[14] = program.format(TextInfoDescription, area.description);
    // The RFC address is dereferenced below, so it has to be tested here; mail and news areas
    // without one show the area's FTN address.
    const bool internet = (area.kind() == KindEmail || area.kind() == KindNews) && areaSettings.rfcAddress;
    rows[16] = program.format(TextInfoAddress, internet ? *areaSettings.rfcAddress : formatAddressDomain(area.address));
    rows[17] = program.format(TextInfoCharset, h.derived.charset.empty() ? std::string("IBMPC") : h.derived.charset, areaSettings.xlatExport);
    return rows;
}

void showMessageInfo(ProgramContext& program, const MsgBase& base, const MsgHeader& header) {
    if (!base.area) return;
    const std::vector<std::string> rows = messageInfoRows(program, *base.area, header);
    // The corners are inclusive, hence the minus one for a window of 70 by 19 cells.
    TFramedArea window(TRect(0, 0, kInfoWidth - 1, kInfoHeight - 1), uint8_t(colourOf(SlotInfoWindow)),
                       uint8_t(colourOf(SlotInfoBorder)), colourOf(SlotInfoFrameStyle) & 0xFF, LayoutCentre);
    if (window.frameStyle == FrameNone) window.frameStyle = FrameSingle;
    window.drawFrame();
    // Two cells are kept free on each side for the border and a blank, so longer texts are cut to
    // 66 characters.
    const int cells = kInfoWidth - 4;
    for (size_t r = 1; r < rows.size() && int(r) < kInfoHeight - 1; ++r) {
        if (rows[r].empty()) continue;
        const std::string text = rows[r].substr(0, size_t(cells));
        // The title is centred, a title of 20 characters starting at column 25; the other rows
        // start at column 2.
        const int x = r == 1 ? std::max(2, (kInfoWidth - int(text.size())) / 2) : 2;
        putText(0, text.c_str(), uint8_t(colourOf(r == 1 ? SlotInfoTitle : SlotInfoWindow)));
        flushRows(window.ax + x, window.ay + int(r), int(text.size()), 1);
    }
    setCursorShape(CursorHidden);
    for (;;) {
        UiEvent event;
        // The flag is set only around the request, so that the key arrives untranslated and the
        // flag is off again when the loop ends.
        setDialogReading(true);
        nextUiEvent(event, '*');
        setDialogReading(false);
        // Other keys and other kinds of events are dropped and the window stays.
        if (event.kind == EventKey && isClosingKey(event.code)) break;
    }
}

void showMessageInfoInVisit(AreaVisit& visit, const MsgHeader& header) {
    // A visit without a message base shows nothing.
    if (visit.base) showMessageInfo(visit.program, *visit.base, header);
}
