#pragma once
// Relative <-> absolute numbers of a JAM base with deleted entries ("holes")
// inside its numbered range. One bit per index entry says whether it is
// deleted, with a running count of deleted entries per block of 512, so that
// uidToRel is a count and relToUid a binary search over the blocks: scanning a
// large area with many deleted messages costs n log n, never n x holes, and the
// table takes an eighth of a byte per message.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jam {

class HoleTable {
public:
    void clear();
    // Room for this many entries, so that appending them allocates once.
    void reserve(int64_t entries);
    // Index entries in order from the first: flags[i] != 0 when entry i is deleted.
    void append(const uint8_t* flags, size_t n);
    // The same as bits (bit i of word i / 64 set: deleted), for n entries.
    void appendBits(const uint64_t* bits, size_t n);
    // Marks the entry of number (base + position) deleted; entries beyond the
    // table (added since it was built) count as live until marked. False when it
    // already was a hole.
    bool insert(int64_t position);
    bool contains(int64_t position) const;
    // The holes among positions 64 word .. 64 word + 63 as bits (bit i: position
    // 64 word + i), so that a scan takes 64 entries at a time.
    uint64_t holesInWord(size_t word) const;
    size_t size() const { return size_t(holes_); }      // holes
    size_t entries() const { return size_t(entries_); }

    // Holes at positions <= position (position = uid - base).
    int64_t countUpTo(int64_t position) const;
    // Position of the rel-th entry that is not a hole (rel >= 1), counting
    // entries beyond the table as live.
    int64_t positionOfLive(int64_t rel) const;

private:
    static constexpr int kBlockBits = 512;
    static constexpr int kWordsPerBlock = kBlockBits / 64;
    void grow(int64_t entries);
    void recount(int64_t fromEntry);
    int64_t holesBeforeBlock(size_t block) const { return before_[block]; }

    std::vector<uint64_t> bits_;     // bit set: deleted
    std::vector<uint32_t> before_;   // holes in the blocks before this one
    int64_t entries_ = 0;
    int64_t holes_ = 0;
};

}  // namespace jam
