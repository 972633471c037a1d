/*
 * Loads .sqd and .sqi whole and tests them in stages, returning at the first problem. The base
 * header comes first because the walk takes its limits from it; one Walk then follows the message
 * chain and the free chain and gathers the extents of both. The index is compared with the message
 * positions in chain order, and the sorted extents show overlaps last. Later stages read memory at
 * positions that earlier ones have bounded, so their order matters.
 */
#include "msgbase/squish/squish_check.h"

#include <algorithm>
#include <cstdio>
#include <utility>
#include <vector>

#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "msgbase/squish/squish_format.h"

namespace squish {

namespace {

std::string describe(const char* what, uint64_t value) {
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, "%s (%llu)", what, static_cast<unsigned long long>(value));
    return buffer;
}

struct Walk {
    const std::string& data;
    const BaseValues& values;
    std::vector<std::pair<uint64_t, uint64_t>> extents;  // frame start, end

    // The frame at position, checked for position, size and identifier.
    std::string frameAt(uint32_t position, FrameHeader& f) {
        // Widened to 64 bits, a position near the top of the 32-bit range cannot wrap round and
        // pass. The whole frame header must lie in the file before it is parsed.
        if (position < values.headerLength || uint64_t(position) + kFrameHeaderSize > data.size())
            return describe("frame position outside the file", position);
        parseFrameHeader(reinterpret_cast<const uint8_t*>(data.data()) + position, f);
        if (f.id != kFrameId) return describe("frame without its identifier", position);
        uint64_t end = uint64_t(position) + kFrameHeaderSize + f.frameLength;
        if (end > data.size()) return describe("frame reaches past the end of the file", position);
        if (end > values.endOfFile) return describe("frame reaches past the header's end of file", position);
        extents.emplace_back(position, end);
        return {};
    }

    // Follows a chain from `first`; collects its positions.
    std::string chain(uint32_t first, uint32_t last, bool free, std::vector<uint32_t>& positions) {
        // Frames that do not overlap take at least a header each, so a longer chain must repeat
        // itself. The back-link test stops a loop too, as a frame met again has another
        // predecessor.
        const uint64_t limit = data.size() / kFrameHeaderSize + 1;
        uint32_t previous = 0;
        for (uint32_t position = first; position != 0;) {
            if (positions.size() > limit) return "chain loops";
            FrameHeader f;
            std::string problem = frameAt(position, f);
            if (!problem.empty()) return problem;
            if (free && f.type != FrameFree) return describe("non-free frame in the free chain", position);
            if (!free && f.type != FrameMessage) return describe("message frame of another type", position);
            if (f.prev != previous) return describe("frame's back link is wrong", position);
            // The xmsg size is tested first because the unsigned subtraction would wrap for a
            // shorter message. Passing also puts the xmsg inside the frame, which checkBase relies
            // on when it hashes the addressee.
            if (!free && (f.messageLength < kXmsgSize || f.messageLength > f.frameLength ||
                          f.controlLength > f.messageLength - kXmsgSize))
                return describe("message sizes do not fit the frame", position);
            positions.push_back(position);
            previous = position;
            position = f.next;
        }
        // An empty chain starts at 0 and leaves previous at 0, so the header's last frame must be
        // 0 too.
        if (previous != last) return "chain does not end at the header's last frame";
        return {};
    }
};

}  // namespace

std::string checkBase(const std::string& basePath) {
    std::string sqd, sqi;
    auto sqdName = findFileNoCase(basePath + ".sqd");
    auto sqiName = findFileNoCase(basePath + ".sqi");
    if (!sqdName || !readWholeFile(*sqdName, sqd)) return "cannot read the .sqd file";
    if (!sqiName || !readWholeFile(*sqiName, sqi)) return "cannot read the .sqi file";
    if (sqd.size() < kBaseHeaderSize) return "base header is short";
    BaseValues values;
    parseBaseHeader(reinterpret_cast<const uint8_t*>(sqd.data()), values);
    if (!validBaseHeader(values)) return "base header is not valid";
    if (sqi.size() < uint64_t(values.count) * kIndexEntrySize)
        return describe("index shorter than count x 12", sqi.size());

    Walk walk{sqd, values, {}};
    std::vector<uint32_t> messages, freeFrames;
    std::string problem = walk.chain(values.firstFrame, values.lastFrame, false, messages);
    if (!problem.empty()) return "message chain: " + problem;
    problem = walk.chain(values.firstFree, values.lastFree, true, freeFrames);
    if (!problem.empty()) return "free chain: " + problem;
    // With the lengths equal, the loop below stays within the entries that .sqi was found to hold.
    if (messages.size() != values.count) return describe("message chain length differs from the count", messages.size());

    uint32_t previousUid = 0;
    for (size_t k = 0; k < messages.size(); ++k) {
        IndexEntry e;
        parseIndexEntry(reinterpret_cast<const uint8_t*>(sqi.data()) + k * kIndexEntrySize, e);
        if (e.frame != messages[k]) return describe("index entry does not point at its frame", k + 1);
        // Starting from 0, this also refuses a UMSGID of 0 and duplicates: with nextUid 8, the
        // UMSGIDs 5, 7 pass, but 5, 5 and 5, 8 do not.
        if (e.uid <= previousUid || e.uid >= values.nextUid) return describe("index UMSGID out of order", k + 1);
        previousUid = e.uid;
        const uint8_t* xmsg = reinterpret_cast<const uint8_t*>(sqd.data()) + e.frame + kFrameHeaderSize;
        if (e.hash != indexHash(xmsgTo(xmsg), xmsgAttributes(xmsg))) return describe("index hash differs from the addressee", k + 1);
    }

    // Ends are exclusive, and after sorting, comparing neighbours is enough: 300-500 and 500-900
    // pass, 300-500 and 480-900 do not. Gaps between frames are accepted.
    std::sort(walk.extents.begin(), walk.extents.end());
    for (size_t i = 1; i < walk.extents.size(); ++i)
        if (walk.extents[i].first < walk.extents[i - 1].second)
            return describe("frames overlap", walk.extents[i].first);
    return {};
}

}  // namespace squish
