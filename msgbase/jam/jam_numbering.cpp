#include "msgbase/jam/jam_numbering.h"

#include <algorithm>
#include <bit>

namespace jam {

namespace {

// Without a popcount instruction in the target set, std::popcount is a library
// call; this is the same count in a few instructions, and it runs for every
// block of the table on each open.
inline int bitCount(uint64_t x) {
    x = x - ((x >> 1) & 0x5555555555555555u);
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return int((x * 0x0101010101010101u) >> 56);
}

// The set bits of n words: the processor's own count where it has one (chosen
// when the program runs), as rebuilding the block counts on opening a large
// area counts every word of the table.
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
__attribute__((target("popcnt"))) int64_t countWordsWide(const uint64_t* words, size_t n) {
    int64_t count = 0;
    for (size_t i = 0; i < n; ++i) count += __builtin_popcountll(words[i]);
    return count;
}
#endif

int64_t countWords(const uint64_t* words, size_t n) {
#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
    static const bool wide = __builtin_cpu_supports("popcnt");
    if (wide) return countWordsWide(words, n);
#endif
    int64_t count = 0;
    for (size_t i = 0; i < n; ++i) count += bitCount(words[i]);
    return count;
}

// The bits below and including bit `last` of a word.
uint64_t maskUpTo(int last) { return last >= 63 ? ~uint64_t(0) : (uint64_t(1) << (last + 1)) - 1; }

}  // namespace

void HoleTable::clear() {
    bits_.clear();
    before_.clear();
    entries_ = 0;
    holes_ = 0;
}

void HoleTable::reserve(int64_t entries) {
    if (entries <= 0) return;
    bits_.reserve(size_t((entries + 63) / 64));
    before_.reserve(size_t((entries + kBlockBits - 1) / kBlockBits));
}

void HoleTable::grow(int64_t entries) {
    if (entries <= entries_) return;
    bits_.resize(size_t((entries + 63) / 64), 0);
    before_.resize(size_t((entries + kBlockBits - 1) / kBlockBits), 0);
    entries_ = entries;
}

void HoleTable::append(const uint8_t* flags, size_t n) {
    if (n == 0) return;
    const int64_t first = entries_;
    grow(first + int64_t(n));
    for (size_t i = 0; i < n; ++i) {
        int64_t p = first + int64_t(i);
        bits_[size_t(p >> 6)] |= uint64_t(flags[i] != 0) << (p & 63);
    }
    recount(first);
}

void HoleTable::appendBits(const uint64_t* bits, size_t n) {
    if (n == 0) return;
    const int64_t first = entries_;
    if (first % 64 != 0) {
        // Not on a word boundary: one entry at a time.
        for (size_t i = 0; i < n; ++i) {
            uint8_t flag = uint8_t((bits[i / 64] >> (i % 64)) & 1);
            append(&flag, 1);
        }
        return;
    }
    grow(first + int64_t(n));
    size_t words = (n + 63) / 64;
    for (size_t w = 0; w < words; ++w) {
        uint64_t word = bits[w];
        if (w + 1 == words && n % 64 != 0) word &= (uint64_t(1) << (n % 64)) - 1;
        bits_[size_t(first / 64) + w] = word;
    }
    recount(first);
}

void HoleTable::recount(int64_t first) {
    // Running counts from the first block that changed.
    size_t block = size_t(first / kBlockBits);
    // The count before that block is only known from the one before it: a block
    // that has just begun still reads 0.
    int64_t running = 0;
    if (block > 0) running = before_[block - 1] + countWords(&bits_[(block - 1) * kWordsPerBlock], kWordsPerBlock);
    for (; block < before_.size(); ++block) {
        before_[block] = uint32_t(running);
        const size_t start = block * kWordsPerBlock;
        running += countWords(bits_.data() + start, std::min(bits_.size(), start + kWordsPerBlock) - start);
    }
    holes_ = running;
}

bool HoleTable::insert(int64_t position) {
    if (position < 0) return false;
    if (position >= entries_) {
        size_t oldBlocks = before_.size();
        grow(position + 1);
        for (size_t b = oldBlocks; b < before_.size(); ++b) before_[b] = uint32_t(holes_);
    }
    uint64_t& word = bits_[size_t(position >> 6)];
    uint64_t bit = uint64_t(1) << (position & 63);
    if (word & bit) return false;
    word |= bit;
    ++holes_;
    for (size_t b = size_t(position / kBlockBits) + 1; b < before_.size(); ++b) ++before_[b];
    return true;
}

bool HoleTable::contains(int64_t position) const {
    if (position < 0 || position >= entries_) return false;
    return (bits_[size_t(position >> 6)] >> (position & 63)) & 1;
}

uint64_t HoleTable::holesInWord(size_t word) const {
    const int64_t first = int64_t(word) * 64;
    if (word >= bits_.size() || first >= entries_) return 0;
    const int64_t inTable = entries_ - first;
    return inTable >= 64 ? bits_[word] : bits_[word] & ((uint64_t(1) << inTable) - 1);
}

int64_t HoleTable::countUpTo(int64_t position) const {
    if (position < 0) return 0;
    if (position >= entries_) return holes_;
    size_t block = size_t(position / kBlockBits);
    int64_t count = before_[block];
    size_t last = size_t(position >> 6);
    for (size_t w = block * kWordsPerBlock; w < last; ++w) count += bitCount(bits_[w]);
    return count + bitCount(bits_[last] & maskUpTo(int(position & 63)));
}

int64_t HoleTable::positionOfLive(int64_t rel) const {
    const int64_t liveInTable = entries_ - holes_;
    if (rel > liveInTable) return entries_ - 1 + (rel - liveInTable);
    // The last block with fewer than rel live entries before it.
    size_t low = 0;
    size_t high = before_.size() - 1;
    while (low < high) {
        size_t mid = low + (high - low + 1) / 2;
        int64_t liveBefore = int64_t(mid) * kBlockBits - before_[mid];
        if (liveBefore < rel) low = mid;
        else high = mid - 1;
    }
    int64_t remaining = rel - (int64_t(low) * kBlockBits - before_[low]);
    size_t end = std::min(bits_.size(), (low + 1) * kWordsPerBlock);
    for (size_t w = low * kWordsPerBlock; w < end; ++w) {
        uint64_t live = ~bits_[w];
        if (w + 1 == bits_.size() && entries_ % 64 != 0) live &= maskUpTo(int(entries_ % 64) - 1);
        int64_t here = bitCount(live);
        if (remaining > here) {
            remaining -= here;
            continue;
        }
        for (int64_t i = 1; i < remaining; ++i) live &= live - 1;
        return int64_t(w) * 64 + std::countr_zero(live);
    }
    return entries_ - 1;  // not reached: the counts say the entry is in this block
}

}  // namespace jam
