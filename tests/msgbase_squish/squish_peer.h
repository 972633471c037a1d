#pragma once
// A second writer that creates messages the way another Squish program does:
// under one lock it reserves the next index slot (frame position 0) and counts
// the message; under a later lock it writes the frame, links it at the end of
// the chain and fills the index slot by its position. Written on the raw files,
// sharing nothing with SquishBase but the record layouts.

#include <cstdint>
#include <string>

#include "foundation/shared_file.h"
#include "squish_test_support.h"

namespace squish_test {

struct Reservation {
    uint32_t slot = 0;  // 0-based index position
    uint32_t uid = 0;
};

class PeerWriter {
public:
    explicit PeerWriter(std::string path) : path_(std::move(path)) {}

    bool reserve(Reservation& r) {
        return locked([&](std::string& sqd, int sqiFd) {
            r.slot = get32(sqd, 4);
            r.uid = get32(sqd, 20);
            if (!putEntry(sqiFd, r.slot, squish::IndexEntry{0, r.uid, 0xFFFFFFFFu})) return false;
            put32(sqd, 4, r.slot + 1);
            put32(sqd, 8, r.slot + 1);
            put32(sqd, 20, r.uid + 1);
            return true;
        });
    }

    bool fill(const Reservation& r, const std::string& to, const std::string& body) {
        return locked([&](std::string& sqd, int sqiFd) {
            MsgHeader h;
            clearHeader(h);
            h.from = "Peer";
            h.to = to;
            h.subject = "from the peer";
            uint8_t xmsg[squish::kXmsgSize];
            squish::headerToXmsg(h, r.uid, nullptr, xmsg);
            std::string text = body;
            text.push_back('\0');
            const std::string control(1, '\0');
            const uint32_t position = get32(sqd, 120);
            const uint32_t last = get32(sqd, 108);
            squish::FrameHeader f;
            f.prev = last;
            f.messageLength = uint32_t(squish::kXmsgSize + control.size() + text.size());
            f.frameLength = f.messageLength;
            f.controlLength = uint32_t(control.size());
            std::string frame(squish::kFrameHeaderSize, '\0');
            squish::formatFrameHeader(f, reinterpret_cast<uint8_t*>(frame.data()));
            frame.append(reinterpret_cast<const char*>(xmsg), sizeof xmsg);
            frame += control + text;
            if (!writeFullyAt(sqdFd_, position, frame.data(), frame.size())) return false;
            if (last != 0) {
                uint8_t next[4];
                le::put32(next, position);
                if (!writeFullyAt(sqdFd_, off_t(last) + 4, next, 4)) return false;
            } else {
                put32(sqd, 104, position);
            }
            put32(sqd, 108, position);
            put32(sqd, 120, position + squish::kFrameHeaderSize + f.frameLength);
            return putEntry(sqiFd, r.slot, squish::IndexEntry{position, r.uid, squish::indexHash(to, 0)});
        });
    }

private:
    // Runs `change` on the base header under the base lock and writes the header back.
    template <typename Change>
    bool locked(Change change) {
        FilePtr sqd(openShared(path_ + ".sqd", "r+b"));
        FilePtr sqi(openShared(path_ + ".sqi", "r+b"));
        if (!sqd || !sqi) return false;
        sqdFd_ = fileno(sqd.get());
        if (!lockRange(sqdFd_, 0, 1)) return false;
        std::string header(squish::kBaseHeaderSize, '\0');
        bool ok = readFullyAt(sqdFd_, 0, header.data(), header.size()) == header.size() &&
                  change(header, fileno(sqi.get())) && writeFullyAt(sqdFd_, 0, header.data(), header.size());
        unlockRange(sqdFd_, 0, 1);
        return ok;
    }

    static bool putEntry(int sqiFd, uint32_t slot, const squish::IndexEntry& e) {
        uint8_t bytes[squish::kIndexEntrySize];
        squish::formatIndexEntry(e, bytes);
        return writeFullyAt(sqiFd, off_t(slot) * squish::kIndexEntrySize, bytes, sizeof bytes);
    }

    std::string path_;
    int sqdFd_ = -1;
};

}  // namespace squish_test
