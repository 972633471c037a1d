#pragma once
// Bytes of a base file read ahead and answered from while they are fresh.
//
// Reading messages in turn (a list page, a search) mostly reads the places
// one behind the other, and one read of many bytes holds the next ones too.
// Bytes older than kFresh are never used, so whatever another program changed
// before then is read again; a change within it is a race either answer of
// which is right. Callers never use it under the base lock, and drop it on
// their own writes.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <vector>

class FreshReadAhead {
public:
    static constexpr std::chrono::milliseconds kFresh{10};

    // n bytes at position of fd into out: from the bytes read before when they
    // hold them and are fresh, else from one read of `ahead` bytes (at least n)
    // from position. False when the file ends before n bytes.
    bool read(int fd, uint64_t position, void* out, size_t n, size_t ahead);
    // Our own change of the file: nothing read before it answers again.
    void forget() { length_ = 0; }

private:
    std::vector<uint8_t> bytes_;
    uint64_t start_ = 0;
    size_t length_ = 0;
    int fd_ = -1;
    std::chrono::steady_clock::time_point readAt_{};
};
