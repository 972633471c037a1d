// Feeds arbitrary Hudson bases to the reader, the changing operations and the
// fast scan. Input: board byte, operation byte, user byte, then six 16-bit
// lengths (msginfo, msgidx, msgtoidx, msghdr, msgtxt, lastread; 0xFFFF = file
// missing) followed by the contents in that order, cut where the input ends.

#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

#include "fuzz/support/fuzz_support.h"
#include "msgbase/hudson/hudson_base.h"
#include "msgbase/hudson/hudson_scan.h"

namespace {

const char* const kFiles[6] = {"msginfo.bbs", "msgidx.bbs", "msgtoidx.bbs",
                               "msghdr.bbs",  "msgtxt.bbs", "lastread.bbs"};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 15) return 0;
    const int board = 1 + data[0] % 8;  // few boards, so records of the board turn up
    const uint8_t ops = data[1];
    const int user = data[2] % 4;
    size_t at = 15;
    const std::string& dir = fuzz::scratchDir("hudson-fuzz");
    for (int f = 0; f < 6; ++f) {
        size_t length = size_t(data[3 + 2 * f]) | (size_t(data[4 + 2 * f]) << 8);
        std::string path = dir + "/" + kFiles[f];
        std::filesystem::remove(path);
        if (length == 0xFFFF) continue;
        if (length > size - at) length = size - at;
        fuzz::writeInput(path, data + at, length);
        at += length;
    }

    HudsonBase base(board, dir, "", user);
    base.setAreaKind(1 + ops % 3);
    if (base.open() == 1) {
        int n = base.count();
        for (int rel = 1; rel <= n && rel <= 64; ++rel) {
            if (base.select(rel) != 1) continue;
            base.read(ReadText);
            base.read(ReadToHash);
            base.uidToRel(base.relToUid(rel));
        }
        base.getLastRead();
        if (ops & 0x10 && n > 0) {
            base.select(1 + ops % n);
            base.read(ReadText);
            base.lockMessage();
            base.rewriteHeader();
            base.write(1);
            base.unlockMessage();
            base.remove();
        }
        if (ops & 0x20) {
            clearHeader(base.header);
            base.header.to = "Fuzz";
            base.header.attributes = AttrLocal;
            base.header.bodyLines.push_back(TextLine{std::string(300, 'x') + "\n"});
            base.write(0);
            base.setLastRead(base.count());
        }
        base.close();
    }
    HudsonScanTable table = hudsonFastScan(dir, "", user);
    (void)table;
    return 0;
}
