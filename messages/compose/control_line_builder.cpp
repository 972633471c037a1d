/*
 * Builds the control lines of a message for one area and the identifiers they carry.
 * buildControlLines reads addresses, attributes, charset and reply id from the header, so these
 * must be set before the call; it stores the new ids back in header.derived and replaces the
 * header's control and RFC lines.
 */
#include "messages/compose/control_line_builder.h"

#include <cstdio>
#include <cstdlib>

#include "config/area_settings.h"
#include "config/settings.h"
#include "messages/compose/rfc_header.h"
#include "msgbase/attributes.h"

namespace {

void add(TextLines& lines, std::string text) { lines.push_back(TextLine{std::move(text)}); }

// Pads with zeros to eight lower-case digits: 255 gives "000000ff".
std::string hexSerial(uint32_t serial) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%8.8lx", static_cast<unsigned long>(serial));
    return buffer;
}

// The REPLY value up to a line end it may have brought from the answered text.
std::string replyValue(const std::string& value) { return value.substr(0, value.find_first_of("\r\n")); }

}  // namespace

const AreaSettings& areaSettingsOf(const AreaDef& area, const Settings& settings) {
    return area.settings ? *area.settings : settings.defaultSettings;
}

// The sign is written apart from the digits, so -330 gives "-0330" and 200 gives "+0200". The
// remainder limits the digits to five, which keeps the text within the buffer.
std::string timeZoneText(int32_t offset) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%c%4.4u", offset < 0 ? '-' : '+', unsigned(std::abs(offset)) % 100000);
    return buffer;
}

void buildControlLines(SaveContext& context, const AreaDef& area, MsgHeader& header,
                       std::string_view areaLineTag) {
    const Settings& settings = context.settings;
    const AreaSettings& s = areaSettingsOf(area, settings);
    const int kind = area.kind();
    const bool internet = kind == KindEmail || kind == KindNews;
    TextLines& lines = header.controlLines;
    // Clearing first lets the same header be built again for another area without doubled lines.
    lines.clear();
    header.rfcLines.clear();

    if (!areaLineTag.empty() && s.addOrigId) add(lines, "\x01" "AREA: " + std::string(areaLineTag) + "\n");

    if (kind == KindNet) {
        // INTL below carries no points, so they get lines of their own: an origin of 2:5020/1.7
        // adds "FMPT 7", and point 0 adds nothing.
        if (header.orig.point != 0) add(lines, "\x01" "FMPT " + std::to_string(header.orig.point) + "\n");
        if (header.dest.point != 0) add(lines, "\x01" "TOPT " + std::to_string(header.dest.point) + "\n");
        add(lines, "\x01" "INTL " + formatAddress3D(header.dest) + " " + formatAddress3D(header.orig) + "\n");
    }

    // One serial feeds both ids; it is 0 when the context supplies no source.
    const uint32_t serial = context.nextSerial ? context.nextSerial() : 0;
    std::string messageId;
    if (s.rfcMsgId || s.rfcBody) messageId = rfcMessageIdText(serial, area, settings);
    header.derived.rfcMessageId = messageId;
    // Netmail keeps the FTN address form even when the area uses RFC message ids.
    header.derived.msgId = (s.rfcMsgId && kind != KindNet ? messageId : formatAddressDomain(header.orig)) + " " +
                   hexSerial(serial);
    add(lines, "\x01" "MSGID: " + header.derived.msgId + "\n");

    // A line end left in the value would break the control line in two.
    const std::string reply = replyValue(header.derived.replyId);
    if (!reply.empty()) add(lines, "\x01" "REPLY: " + reply + "\n");
    add(lines, std::string("\x01" "PID: ") + kShortProductId + "\n");
    if (!header.derived.charset.empty())
        add(lines, (s.kludgeChrs ? "\x01" "CHRS: " : "\x01" "CHARSET: ") + header.derived.charset + "\n");
    if (s.useFlags) {
        const std::string flags = flagsWords(header.attributes);
        if (!flags.empty()) add(lines, "\x01" "FLAGS " + flags + "\n");
    }
    if (settings.timeZoneOffset != 0) add(lines, "\x01" "TZUTC " + timeZoneText(settings.timeZoneOffset) + "\n");

    if (internet) {
        // messageId is filled here because rfcBody is one of the settings that create it above.
        if (s.rfcBody) header.rfcLines = rfcHeaderLines(area, settings, header, messageId);
        else add(lines, std::string("\x01" "X-Newsreader: ") + kLongProductId + "\n");
    }
}
