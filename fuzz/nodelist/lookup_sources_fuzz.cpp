// Fuzzes the lookup's readers of other programs' nodelists: the input is cut
// into a Version 7 set (address index, sysop index, .dat and .dtp files) or
// taken whole as a user list, then searched and walked both ways. Damage must
// end in a source that reports itself damaged or finds less, never in a read
// outside a block, a record or a file.

#include <cstdint>
#include <string>

#include "foundation/little_endian.h"
#include "fuzz/support/fuzz_support.h"
#include "nodelist/node_source.h"

namespace {

void exercise(NodeSource& source) {
    NodeEntry e;
    FtnAddress a;
    a.zone = 2, a.net = 5020, a.node = 52, a.point = 1;
    const char* names[] = {"", "Sysop", "SYSOP, NEW", "zz"};
    int steps = 0;
    for (const char* name : names) {
        if (source.findName(name, e) == -2) continue;
        for (int i = 0; i < 40 && source.next(e) == 1; ++i) ++steps;
        for (int i = 0; i < 80 && source.previous(e) == 1; ++i) ++steps;
    }
    source.findAddress(a, e);
    for (int r = source.first(e); r == 1 && steps < 4000; r = source.next(e)) ++steps;
    for (int r = source.last(e); r == 1 && steps < 8000; r = source.previous(e)) ++steps;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string& dir = fuzz::scratchDir("lookup-fuzz");
    if (size < 7) return 0;
    if (data[0] & 1) {
        fuzz::writeInput(dir + "/users.lst", data + 1, size - 1);
        if (auto list = openUserList(dir + "/users.lst", FtnAddress{2, 5020, 1, 0, ""})) exercise(*list);
        return 0;
    }
    // Three 16-bit lengths, then the address index, the sysop index, the .dat
    // file and, with the rest, the .dtp file.
    const char* names[] = {"/nodex.ndx", "/sysop.ndx", "/nodex.dat", "/nodex.dtp"};
    size_t at = 7;
    for (int part = 0; part < 4; ++part) {
        size_t length = part < 3 ? le::get16(data + 1 + 2 * part) : size - at;
        if (length > size - at) length = size - at;
        fuzz::writeInput(dir + names[part], data + at, length);
        at += length;
    }
    NodeSourceSettings settings;
    settings.kind = NodeSourceVersion7;
    settings.directory = dir;
    settings.dataFile = "nodex";
    settings.sysopIndex = "sysop";
    settings.flagNames[0] = "Hub";
    settings.typeNames[3] = "X";
    if (auto v7 = openVersion7(settings)) exercise(*v7);
    return 0;
}
