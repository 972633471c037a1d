#pragma once
// Messages on paper and in text files: the printer control strings, which
// target names are printers, and the printed layout of a message (a rule, the
// header lines, the rule again and the body as the reader shows it).

#include <string>
#include <string_view>
#include <vector>

#include "config/area_def.h"
#include "config/settings.h"
#include "msgbase/msg_base.h"

// The bytes of a PRINTINIT or PRINTRESET value: text between double quotes
// goes out as it is; outside quotes a backslash with a decimal number is the
// byte of that value (cut to a byte), and anything else is left out.
std::string printerControlBytes(std::string_view text);

struct PrintTarget {
    bool printer = false;
    int port = 0;  // 0..7: whose control strings and queue are used
};
// "LPT" (any case) and a digit, or "PRN", is a printer: LPT1..LPT8 are ports
// 0..7, any other digit and PRN the first port. Every other name is a file.
PrintTarget printTarget(std::string_view name);

// A rule of 79 line characters and a line feed.
std::string printedRule();

// The header lines between the two rules: area, numbers and attributes,
// sender, recipient (address and arrival only where the header has them),
// subject. `highest` is the area's highest relative number.
std::string printedHeader(const Settings& settings, const AreaDef& area, const MsgHeader& header, int highest);

// The whole printed message: rule, header, rule, then every body line cut at
// its first CR or LF, each with a line feed.
std::string printedMessage(const Settings& settings, const AreaDef& area, const MsgHeader& header, int highest,
                           const std::vector<std::string>& bodyLines);
