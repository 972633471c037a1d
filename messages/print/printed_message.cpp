/*
 * Lays out a message as plain text and decodes the printer settings. The functions return strings
 * or a PrintTarget and write nothing themselves, so the same layout serves paper and files.
 * printedMessage builds on printedHeader and printedRule, which can also be used alone.
 */
#include "messages/print/printed_message.h"

#include <cstdio>

#include "foundation/ftn_address.h"
#include "foundation/text_utils.h"
#include "msgbase/attributes.h"
#include "msgbase/header_dates.h"

namespace {

// printf into a string; the layout's widths keep every line short.
template <typename... Args>
std::string formatted(const char* format, Args... args) {
    char line[512];
    std::snprintf(line, sizeof line, format, args...);
    return line;
}

// An address the header does not carry prints as nothing, not as "0:0/0".
std::string addressText(const FtnAddress& a) {
    return a.zone || a.net || a.node || a.point ? formatAddress(a) : std::string();
}

}  // namespace

std::string printerControlBytes(std::string_view text) {
    std::string bytes;
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i++];
        if (c == '"') {
            const size_t close = text.find('"', i);
            // A quote that is never closed runs to the end of the text.
            const size_t end = close == std::string_view::npos ? text.size() : close;
            bytes.append(text.substr(i, end - i));
            i = close == std::string_view::npos ? text.size() : close + 1;
        } else if (c == '\\' && i < text.size() && text[i] >= '0' && text[i] <= '9') {
            // For example, \27"E" gives byte 27 and then E, while \300 gives 300 - 256 = 44. The
            // 16-bit mask keeps a long run of digits from overflowing and leaves the low byte, the
            // part used, unchanged.
            unsigned value = 0;
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') value = (value * 10 + unsigned(text[i++] - '0')) & 0xFFFF;
            bytes.push_back(char(value & 0xFF));
        }
    }
    return bytes;
}

PrintTarget printTarget(std::string_view name) {
    PrintTarget target;
    if (name.size() >= 4 && equalsNoCase(name.substr(0, 3), "LPT") && name[3] >= '0' && name[3] <= '9') {
        target.printer = true;
        // LPT3 gives '3' - '1' = 2. What follows the digit is ignored, so LPT10 is port 0, just as
        // LPT1 is.
        target.port = name[3] >= '1' && name[3] <= '8' ? name[3] - '1' : 0;
    } else if (equalsNoCase(name, "PRN")) {
        target.printer = true;
    }
    return target;
}

std::string printedRule() { return std::string(79, char(196)) + "\n"; }

std::string printedHeader(const Settings& settings, const AreaDef& area, const MsgHeader& h, int highest) {
    std::string out = formatted(" Area: %s (%s)\n", area.tag.c_str(), area.description.c_str());
    const std::string numbers =
        formatted("%lu von %lu (#%lu)", (unsigned long)h.relNumber, (unsigned long)highest, (unsigned long)h.number);
    // The widths add up to the rule's length: 7 for the label, 30, a blank and 41 make 79. Longer
    // values are cut so that the columns stay in place.
    out += formatted(" Msgs: %-30.30s %41.41s\n", numbers.c_str(), attributeDisplay(h.attributes).c_str());
    const std::string writtenDate = formatHeaderDate(settings, h.written), writtenTime = formatHeaderTime(h.written);
    if (!h.derived.rfcFrom.empty())
        out += formatted(" Von : %-52.52s %s %s\n", h.derived.rfcFrom.c_str(), writtenDate.c_str(), writtenTime.c_str());
    else
        out += formatted(" Von:  %-30.30s %-21.21s %s %s\n", h.from.c_str(), addressText(h.orig).c_str(),
                         writtenDate.c_str(), writtenTime.c_str());
    // Outside net areas the recipient's address is left blank, and the padding still fills its
    // column.
    const std::string dest = area.kind() == KindNet ? addressText(h.dest) : std::string();
    if (h.arrivedValid)
        out += formatted(" An  : %-30.30s %-21.21s %s %s\n", h.to.c_str(), dest.c_str(),
                         formatHeaderDate(settings, h.arrived).c_str(), formatHeaderTime(h.arrived).c_str());
    else
        out += formatted(" An  : %-30.30s %-24.24s\n", h.to.c_str(), dest.c_str());
    out += formatted(" Subj: %-72.72s\n", h.subject.c_str());
    return out;
}

std::string printedMessage(const Settings& settings, const AreaDef& area, const MsgHeader& header, int highest,
                           const std::vector<std::string>& bodyLines) {
    std::string out = printedRule() + printedHeader(settings, area, header, highest) + printedRule();
    for (const std::string& line : bodyLines) {
        // Without a CR or LF the search gives npos, and append then takes the whole line.
        out.append(line, 0, line.find_first_of("\r\n"));
        out += '\n';
    }
    return out;
}
