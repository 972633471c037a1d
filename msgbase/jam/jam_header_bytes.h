#pragma once
// The bytes of one JAM message header and of the subfields that follow it in
// `.jhr`. One pread takes the fixed header and enough after it for the usual
// subfields (names, addresses, subject and a few control lines); only a longer
// subfield area takes a second read, of the rest of it at once.
//
// A header read right after another (a list page, a search) reads ahead, and
// the headers that follow in the file come from that read while it is fresh
// (the freshness of FreshReadAhead, whose rule this follows; it keeps its own
// bytes for the subfield spans): whatever another program changed before then
// is read again, and a change within it is a race either answer of which is
// right. Our own writes drop the bytes; under the base lock nothing is reused.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "msgbase/fresh_read_ahead.h"

namespace jam {

class HeaderBytes {
public:
    static constexpr size_t kFirstRead = 1024;
    static constexpr size_t kReadAhead = 16384;
    static constexpr std::chrono::milliseconds kFresh = FreshReadAhead::kFresh;
    // No subfield area is read past this (a damaged header may state 4 GB);
    // subfields beyond it are left unread, as ones past the end of the file are.
    static constexpr size_t kMost = size_t(1) << 20;

    // The header at offset in the file fd, from the bytes already read when
    // reuse allows and they are fresh, else read; false on an error or when not
    // even a fixed header is there.
    bool read(int fd, uint64_t offset, bool reuse);
    // Whether the header last read is the one at offset.
    bool holds(uint64_t offset) const { return valid_ && start_ + header_ == offset; }
    // n bytes from `from` (counted from the start of the header), reading the
    // rest of the area up to `statedEnd` when they were not read yet; nothing
    // when the file (or kMost) ends first.
    const uint8_t* span(size_t from, size_t n, size_t statedEnd);
    const uint8_t* header() const { return bytes_.data() + header_; }
    // Our own change of the file: nothing read before it answers again.
    void forget() { valid_ = false; }

private:
    using Clock = std::chrono::steady_clock;
    bool fill(uint64_t offset, size_t want);

    std::vector<uint8_t> bytes_;
    uint64_t start_ = 0;   // file offset of bytes_[0]
    size_t length_ = 0;    // bytes read
    size_t header_ = 0;    // where in bytes_ the current header starts
    int fd_ = -1;
    bool atEnd_ = false;   // the file ended inside what was asked for
    bool valid_ = false;
    Clock::time_point readAt_{};
};

}  // namespace jam
