/*
 * Serves small reads from one remembered window of a file, refilling it when descriptor, age or
 * range does not fit.
 */
#include "msgbase/fresh_read_ahead.h"

#include <algorithm>
#include <cstring>

#include "foundation/shared_file.h"

bool FreshReadAhead::read(int fd, uint64_t position, void* out, size_t n, size_t ahead) {
    const auto now = std::chrono::steady_clock::now();
    // Testing position >= start_ first keeps the unsigned subtraction from wrapping.
    const bool held = length_ > 0 && fd == fd_ && now - readAt_ <= kFresh && position >= start_ &&
                      position - start_ + n <= length_;
    if (!held) {
        bytes_.resize(std::max(ahead, n));
        fd_ = fd;
        start_ = position;
        // Age counts from before the read, so it is never understated.
        readAt_ = now;
        length_ = readFullyAt(fd, off_t(position), bytes_.data(), bytes_.size());
        if (length_ < n) {
            length_ = 0;
            return false;
        }
    }
    std::memcpy(out, bytes_.data() + (position - start_), n);
    return true;
}
