#pragma once
// Shared helpers of the index engine tests: a scratch directory, entries made
// from plain values, a recording error handler and raw file access.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/btree_index.h"
#include "tests/support/scratch_dir.h"

namespace btree_test {

using test_support::readBytes;
using test_support::ScratchDir;
using test_support::writeFile;

// Records fatal index errors instead of ending the test program.
struct ErrorLog {
    struct Error {
        int code;
        long record;
    };
    std::vector<Error> errors;
    ErrorLog() {
        setIndexErrorHandler([this](int code, long record) { errors.push_back({code, record}); });
    }
    ~ErrorLog() { setIndexErrorHandler(nullptr); }
};

inline BtreeEntry makeEntry(const std::string& key, const std::string& data = "") {
    BtreeEntry e;
    setKey(e, key.data(), key.size());
    setData(e, data.data(), data.size());
    return e;
}

// Keys that sort numerically as bytes: the number big-endian.
inline std::string numberKey(uint32_t n) {
    return std::string{char(n >> 24), char(n >> 16), char(n >> 8), char(n)};
}

inline std::string keyOf(const BtreeEntry& e) {
    return std::string(reinterpret_cast<const char*>(e.bytes), e.keyLength);
}
inline std::string dataOf(const BtreeEntry& e) {
    return std::string(reinterpret_cast<const char*>(e.bytes) + e.keyLength, e.dataLength);
}

// Plain byte order over the keys, shorter first on a common prefix.
inline int byteCompare(const BtreeKey& a, const BtreeKey& b) {
    size_t n = a.keyLength < b.keyLength ? a.keyLength : b.keyLength;
    for (size_t i = 0; i < n; ++i)
        if (a.bytes[i] != b.bytes[i]) return a.bytes[i] < b.bytes[i] ? -1 : 1;
    return a.keyLength < b.keyLength ? -1 : (a.keyLength > b.keyLength ? 1 : 0);
}

inline int32_t get32(const std::vector<uint8_t>& b, size_t at) {
    return int32_t(uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
                   (uint32_t(b[at + 3]) << 24));
}
inline int16_t get16(const std::vector<uint8_t>& b, size_t at) { return int16_t(b[at] | (b[at + 1] << 8)); }
inline void put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
inline void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace btree_test
