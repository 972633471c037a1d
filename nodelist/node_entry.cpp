/*
 * Cuts the text at its first five commas and takes what is left as the flags, further commas
 * included.
 */
#include "nodelist/node_entry.h"

#include "foundation/text_utils.h"

namespace {

std::string namePart(std::string_view text, size_t limit) {
    std::string s = cutTo(text, limit);
    underscoresToBlanks(s);
    return s;
}

}  // namespace

void splitNodeLine(std::string_view text, NodeEntry& entry) {
    std::string_view fields[5];
    for (std::string_view& field : fields) {
        size_t comma = text.find(',');
        if (comma == std::string_view::npos) {
            field = text;
            // Emptied so that the last field is not taken for flags as well; fields not reached
            // stay empty.
            text = {};
            break;
        }
        field = text.substr(0, comma);
        text.remove_prefix(comma + 1);
    }
    entry.systemName = namePart(fields[0], kSystemNameLimit);
    entry.location = namePart(fields[1], kLocationLimit);
    entry.sysopName = namePart(fields[2], kSysopNameLimit);
    entry.phone = cutTo(fields[3], kPhoneLimit);
    entry.speed = cutTo(fields[4], kSpeedLimit);
    // Added after the cut, so speed can be one character over kSpeedLimit.
    if (!text.empty()) entry.speed += ",";
    entry.flags = cutTo(text, kFlagsLimit);
}
