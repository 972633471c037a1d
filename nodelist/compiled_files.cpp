#include "nodelist/compiled_files.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "foundation/shared_file.h"
#include "foundation/text_utils.h"

namespace {

// Unsigned byte order over `count` bytes; a short side reads as zeros, so a
// damaged entry with less data than expected still compares the same way each time.
int compareBytes(const uint8_t* a, size_t aLength, const uint8_t* b, size_t bLength, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        unsigned x = i < aLength ? a[i] : 0;
        unsigned y = i < bLength ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

uint64_t load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// Runs of identical bytes are passed over eight at a time (names that meet in
// one page share long beginnings); only where bytes differ does case matter.
int compareNoCase(const BtreeKey& a, const BtreeKey& b) {
    const size_t n = std::min(a.keyLength, b.keyLength);
    size_t i = 0;
    while (i + 8 <= n) {
        uint64_t diff = load64(a.bytes + i) ^ load64(b.bytes + i);
        if (diff == 0) {
            i += 8;
            continue;
        }
        // The first differing byte: lowest in memory is lowest in the word on a little-endian host.
        if constexpr (std::endian::native == std::endian::little)
            i += size_t(std::countr_zero(diff)) / 8;
        else
            i += size_t(std::countl_zero(diff)) / 8;
        unsigned char x = static_cast<unsigned char>(lowerAscii(char(a.bytes[i])));
        unsigned char y = static_cast<unsigned char>(lowerAscii(char(b.bytes[i])));
        if (x != y) return x < y ? -1 : 1;
        ++i;
    }
    for (; i < n; ++i) {
        if (a.bytes[i] == b.bytes[i]) continue;
        unsigned char x = static_cast<unsigned char>(lowerAscii(char(a.bytes[i])));
        unsigned char y = static_cast<unsigned char>(lowerAscii(char(b.bytes[i])));
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

// The first 8 bytes as a big-endian number, so that numbers order as the bytes
// do; a short key reads as zeros behind its end, as compareBytes has it.
uint64_t first8BigEndian(const uint8_t* bytes, size_t length) {
    uint64_t v = 0;
    if (length >= 8) {
        std::memcpy(&v, bytes, 8);
        return std::endian::native == std::endian::little ? __builtin_bswap64(v) : v;
    }
    for (size_t i = 0; i < 8; ++i) v = (v << 8) | (i < length ? bytes[i] : 0);
    return v;
}

}  // namespace

int compareAddressForWriting(const BtreeKey& a, const BtreeKey& b) {
    if (a.keyLength >= kNodeRefAddressBytes && b.keyLength >= kNodeRefAddressBytes)
        return std::memcmp(a.bytes, b.bytes, kNodeRefAddressBytes);
    return compareBytes(a.bytes, a.keyLength, b.bytes, b.keyLength, kNodeRefAddressBytes);
}

// On a common prefix the shorter name goes first: comparing the addresses there
// instead (as the longer names do among themselves) would make the order depend
// on which names happen to meet, and the tree would lose names for lookup.
int compareNameForWriting(const BtreeKey& a, const BtreeKey& b) {
    if (int c = compareNoCase(a, b)) return c;
    if (a.keyLength != b.keyLength) return a.keyLength < b.keyLength ? -1 : 1;
    if (a.dataLength >= kNodeRefAddressBytes && b.dataLength >= kNodeRefAddressBytes)
        return std::memcmp(a.bytes + a.keyLength, b.bytes + b.keyLength, kNodeRefAddressBytes);
    return compareBytes(a.bytes + a.keyLength, a.dataLength, b.bytes + b.keyLength, b.dataLength,
                        kNodeRefAddressBytes);
}

// The comparison looks at the address bytes alone: the rest of the key ties.
uint64_t orderAddressKey(const BtreeKey& entry, size_t offset) {
    return offset == 0 ? first8BigEndian(entry.bytes, std::min<size_t>(entry.keyLength, kNodeRefAddressBytes)) : 0;
}

// Zeros behind a shorter name order it before every longer name that starts
// the same, as the comparison does. The letters are lowered eight at a time: a
// byte gets 0x20 added when it lies in 'A'..'Z' (bytes from 0x80 on never do).
uint64_t orderNameKey(const BtreeKey& entry, size_t offset) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    if (offset >= entry.keyLength) return 0;
    uint64_t v = first8BigEndian(entry.bytes + offset, entry.keyLength - offset);
    const uint64_t low7 = v & (0x7F * kOnes);
    const uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
    const uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;
    const uint64_t upper = (atLeastA ^ aboveZ) & ~v & (0x80 * kOnes);
    return v | (upper >> 2);
}

// Equal names go by the address bytes behind them.
uint64_t orderNameData(const BtreeKey& entry) {
    return first8BigEndian(entry.bytes + entry.keyLength, std::min<size_t>(entry.dataLength, kNodeRefAddressBytes));
}

int compareAddressForReading(const BtreeKey& a, const BtreeKey& b) {
    return compareBytes(a.bytes, a.keyLength, b.bytes, b.keyLength, 6);
}

// a is the text looked for, b a name from the index. Names that start with the
// text are equal to it; a name that is only the beginning of the text ("Smith"
// for "Smith, John") sorts before it, as the writing order has it.
int compareNameForReading(const BtreeKey& a, const BtreeKey& b) {
    if (int c = compareNoCase(a, b)) return c;
    return b.keyLength < a.keyLength ? 1 : 0;
}

bool writeListEntry(std::FILE* file, std::string_view path) {
    path = path.substr(0, kListPathLimit);
    unsigned char length = static_cast<unsigned char>(path.size());
    return std::fwrite(&length, 1, 1, file) == 1 &&
           (path.empty() || std::fwrite(path.data(), 1, path.size(), file) == path.size());
}

std::optional<std::vector<std::string>> readNodelistList(const std::string& fileName) {
    std::string contents;
    if (!readWholeFile(fileName, contents)) return std::nullopt;
    std::vector<std::string> paths;
    size_t at = 0;
    while (at < contents.size() && paths.size() < kMaxNodelists) {
        size_t length = static_cast<unsigned char>(contents[at]);
        if (at + 1 + length > contents.size()) break;
        paths.push_back(contents.substr(at + 1, length));
        at += 1 + length;
    }
    return paths;
}
