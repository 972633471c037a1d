#include "msgbase/jam/jam_header_bytes.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "msgbase/jam/jam_format.h"

namespace jam {

bool HeaderBytes::fill(uint64_t offset, size_t want) {
    if (bytes_.size() < want) bytes_.resize(want);
    // One pread (repeated only when a signal interrupts it): a short count is
    // the end of the file, which a second call would only confirm.
    ssize_t got;
    do {
        got = ::pread(fd_, bytes_.data(), want, off_t(offset));
    } while (got < 0 && errno == EINTR);
    start_ = offset;
    header_ = 0;
    length_ = got > 0 ? size_t(got) : 0;
    atEnd_ = length_ < want;
    readAt_ = Clock::now();
    valid_ = length_ >= kMessageHeaderSize;
    return valid_;
}

bool HeaderBytes::read(int fd, uint64_t offset, bool reuse) {
    const bool fresh = reuse && valid_ && fd == fd_ && Clock::now() - readAt_ <= kFresh;
    if (fresh && offset >= start_ && offset - start_ + kMessageHeaderSize <= length_) {
        header_ = size_t(offset - start_);
        return true;
    }
    fd_ = fd;
    if (fd < 0) return valid_ = false;
    // A lone header mostly fits the first read with its subfields; one read
    // right after another is a run of them, and reads ahead.
    return fill(offset, fresh ? kReadAhead : kFirstRead);
}

const uint8_t* HeaderBytes::span(size_t from, size_t n, size_t statedEnd) {
    if (!valid_ || from > kMost || n > kMost - from) return nullptr;
    const size_t end = from + n;
    if (header_ + end > length_ && !atEnd_) {
        // The rest of the stated area in one read from the header on (one
        // subfield at a time would be a read for each), with the headers that
        // follow it in a run.
        if (!fill(start_ + header_, std::min(std::max({end, statedEnd, kReadAhead}), kMost))) return nullptr;
    }
    return header_ + end <= length_ ? bytes_.data() + header_ + from : nullptr;
}

}  // namespace jam
