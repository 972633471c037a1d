/*
 * Turns the text of a standard nodelist into records with full addresses and compares looked-up
 * entries with them. parseRaw cuts the text into lines and fields and carries the zone and net
 * from the keyword lines down to the nodes below them. The records keep the spelling of the file;
 * sameFields applies the blanks and length limits only when it compares.
 */
#pragma once
// A raw nodelist read by the tests' own small parser, so that the expected
// values of a lookup come from the raw file and not from the code under test.

#include <cstdlib>
#include <string>
#include <vector>

#include "foundation/ftn_address.h"
#include "foundation/text_utils.h"
#include "nodelist/node_entry.h"
#include "tests/support/scratch_dir.h"

namespace nodelist_test {

using test_support::readFile;

struct RawNode {
    FtnAddress address;
    std::string system, location, sysop, phone, speed, flags;
    long offset = 0;  // of the system-name field
    std::string line; // the whole line, without its line end
};

// Empty fields are kept, so ",1,Name" gives "", "1" and "Name", and an empty string gives one
// empty field. The fixed field numbers in parseRaw rely on this.
inline std::vector<std::string> splitCommas(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    for (;;) {
        size_t c = s.find(',', i);
        out.push_back(s.substr(i, c == std::string::npos ? std::string::npos : c - i));
        if (c == std::string::npos) break;
        i = c + 1;
    }
    return out;
}

// Zone/Region/Host/other keyword lines and ",node" lines of a standard nodelist.
inline std::vector<RawNode> parseRaw(const std::string& path) {
    std::string text = readFile(path);
    std::vector<RawNode> nodes;
    int zone = 0, net = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f = splitCommas(line);
        // A line with fewer than seven fields is skipped whole and leaves the current zone and net
        // as they were.
        if (!line.empty() && line[0] != ';' && f.size() >= 7) {
            int n = std::atoi(f[1].c_str());
            int node = n;
            if (f[0] == "Zone") {
                // A Zone line sets the net as well: "Zone,2" is 2:2/0, and nodes right below it
                // belong to net 2.
                zone = net = n;
                node = 0;
            } else if (f[0] == "Region" || f[0] == "Host") {
                net = n;
                node = 0;
            }
            RawNode r;
            // A number over 32767 turns negative in these casts; casting back to uint16_t restores
            // it.
            r.address.zone = int16_t(zone);
            r.address.net = int16_t(net);
            r.address.node = int16_t(node);
            r.system = f[2], r.location = f[3], r.sysop = f[4], r.phone = f[5], r.speed = f[6];
            // The 2 stands for the two commas: for "Host,5020," this is 4 + 4 + 2 = 10 bytes after
            // the line start.
            r.offset = long(start + f[0].size() + f[1].size() + 2);
            r.line = line;
            // Seven fields and their seven commas. A line without flags has only six commas, so
            // flagsAt lies one past its end and substr would throw without the test below.
            size_t flagsAt = 7;
            for (int i = 0; i < 7; ++i) flagsAt += f[size_t(i)].size();
            r.flags = flagsAt < line.size() ? line.substr(flagsAt) : "";
            nodes.push_back(r);
        }
        start = end + 1;
    }
    return nodes;
}

inline std::string blanks(std::string s) {
    underscoresToBlanks(s);
    return s;
}

inline bool sameFields(const NodeEntry& e, const RawNode& raw) {
    // The speed is expected with a comma behind it when flags follow, as in "9600,".
    return e.hasDetails && e.systemName == cutTo(blanks(raw.system), kSystemNameLimit) &&
           e.location == cutTo(blanks(raw.location), kLocationLimit) && e.phone == cutTo(raw.phone, kPhoneLimit) &&
           e.flags == cutTo(raw.flags, kFlagsLimit) &&
           e.speed == cutTo(raw.speed, kSpeedLimit) + (raw.flags.empty() ? "" : ",") && e.sysopName == cutTo(blanks(raw.sysop), kSysopNameLimit);
}

}  // namespace nodelist_test
