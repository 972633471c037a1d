// Fuzzes the Squish base over its three files. Input: sqd length (4 bytes),
// sqi length (4 bytes), then the .sqd, .sqi and .sql bytes. Every operation
// must fail cleanly on damage; and a base that passes the full check before
// the changes must still pass it after them.

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "foundation/little_endian.h"
#include "fuzz/support/fuzz_support.h"
#include "msgbase/squish/squish_base.h"
#include "msgbase/squish/squish_check.h"

namespace {

const std::string& workPath() {
    static const std::string path = fuzz::scratchDir("squish-fuzz") + "/base";
    return path;
}

// The type of the frame that index entry rel points at, or -1.
int frameType(const uint8_t* sqd, size_t sqdSize, const uint8_t* sqi, size_t sqiSize, int rel) {
    size_t at = size_t(rel - 1) * 12;
    if (rel < 1 || at + 4 > sqiSize) return -1;
    uint32_t frame = le::get32(sqi + at);
    if (uint64_t(frame) + 28 > sqdSize) return -1;
    return le::get16(sqd + frame + 24);
}

// Whether a counted index entry has no frame (a message another program is
// creating): removing and purging then wait a while for it.
bool hasReservedEntry(const uint8_t* sqd, size_t sqdSize, const uint8_t* sqi, size_t sqiSize) {
    if (sqdSize < 8) return false;
    const size_t counted = std::min<size_t>(le::get32(sqd + 4), sqiSize / 12);
    for (size_t k = 0; k < counted; ++k)
        if (le::get32(sqi + k * 12) == 0) return true;
    return false;
}

void readEverything(SquishBase& base) {
    for (int rel = 1; rel <= base.count() && rel <= 64; ++rel) {
        if (!base.select(rel)) continue;
        for (int flags : {ReadToHash, ReadHeader, ReadText, ReadReplyChain}) {
            base.read(flags);
            base.closeMessage();
        }
        base.readRaw(0);
    }
    base.getLastRead();
    base.uidToRel(base.relToUid(1));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return 0;
    size_t sqdSize = le::get32(data) % (size - 8 + 1);
    size_t sqiSize = le::get32(data + 4) % (size - 8 - sqdSize + 1);
    const uint8_t* sqd = data + 8;
    const uint8_t* sqi = sqd + sqdSize;
    const uint8_t* sql = sqi + sqiSize;
    size_t sqlSize = size - 8 - sqdSize - sqiSize;
    const std::string& path = workPath();
    fuzz::writeInput(path + ".sqd", sqd, sqdSize);
    fuzz::writeInput(path + ".sqi", sqi, sqiSize);
    fuzz::writeInput(path + ".sql", sql, sqlSize);
    const bool soundBefore = squish::checkBase(path).empty();

    {
        SquishBase base(path, 1);
        if (base.open() != 1) return 0;
        readEverything(base);
        // New frames go to the header's end of file even far past the real end
        // (another program may have reserved that space); the sparse files that
        // makes would only exhaust the fuzzer's memory in the check below.
        if (sqdSize >= 124 && le::get32(sqd + 120) > sqdSize + 65536) return 0;
        // Entries without a frame make removals wait a while; those are left
        // to the unit tests to keep runs fast.
        const bool reserved = hasReservedEntry(sqd, sqdSize, sqi, sqiSize);
        if (!reserved && base.count() >= 2 && base.select(2)) base.remove();
        if (base.count() >= 1 && base.select(1) && base.read(ReadText)) {
            base.header.bodyLines.push_back(TextLine{std::string(300, 'x') + "\n"});
            // A frame marked as being replaced makes a replace wait a while;
            // those are left to the unit tests to keep runs fast.
            if (frameType(sqd, sqdSize, sqi, sqiSize, 1) != 3) base.write(1);
            base.header.subject = "rewritten";
            base.rewriteHeader();
            base.lockMessage();
            base.select(1);
        }
        clearHeader(base.header);
        base.header.to = "Fuzz";
        base.header.bodyLines.push_back(TextLine{"new message\n"});
        if (!reserved) base.write(0);
        base.setLastRead(base.count());
        readEverything(base);
        base.close();
    }
    if (soundBefore) {
        std::string problem = squish::checkBase(path);
        if (!problem.empty()) {
            std::fprintf(stderr, "sound base damaged by changes: %s\n", problem.c_str());
            std::abort();
        }
    }
    return 0;
}
