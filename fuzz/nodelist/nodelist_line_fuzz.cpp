// Fuzzes the raw nodelist line parser in all three layouts, and the reading
// side's split of a node line. Input: one byte for the layout and default zone,
// then lines separated by LF.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "nodelist/compiled_nodelist.h"
#include "nodelist/nodelist_compiler.h"
#include "nodelist/nodelist_parser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const int layout = data[0] % 3;
    const uint16_t zone = uint16_t(data[0] / 3 % 4);
    NodelistParser parser(layout, zone);
    std::string_view rest(reinterpret_cast<const char*>(data + 1), size - 1);
    while (!rest.empty()) {
        size_t end = rest.find('\n');
        std::string_view line = rest.substr(0, end);
        rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
        ParsedNode node;
        if (parser.parseLine(line.substr(0, kNodelistLineLimit), node)) {
            // What is stored always lies inside the line and has a zone.
            if (node.zone == 0 || node.systemOffset >= line.size()) std::abort();
            filterAddress(node.zone, node.net, node.node, node.point);
        }
        NodeEntry entry;
        splitNodeLine(line.substr(0, kRawLineRead), entry);
        if (entry.systemName.size() > kSystemNameLimit || entry.flags.size() > kFlagsLimit ||
            entry.speed.size() > kSpeedLimit + 1)
            std::abort();
    }
    return 0;
}
