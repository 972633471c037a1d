#pragma once
// How a B-tree page is laid out, and the small routines over its bytes that the
// tree's operations share (searching and inserting, the cursor). Internal to the
// index engine.

#include <cstdint>
#include <cstring>

#include "foundation/btree_index.h"
#include "foundation/btree_page_cache.h"
#include "foundation/little_endian.h"

namespace btree_page {

// Page layout: own position, used entry bytes, leftmost child, entries.
constexpr int kPageUsed = 4;
constexpr int kPageLeftmost = 6;
constexpr int kPageEntries = 10;
// Root area: the root page, then the free-list head and the height.
constexpr int kRootFreeHead = kBtreePageSize;
constexpr int kRootHeight = kBtreePageSize + 4;
// Where the first page after the root goes.
constexpr int64_t kFirstPagePosition = kBtreeHeaderSize + kBtreeRootAreaSize;

// A full page splits at the last entry that starts before this byte.
inline int splitLimit(int used) { return used / 2 + 4; }

// The 11-byte file header with the given revision (0 while a new file is unfinished).
bool writeIndexHeader(int fd, int16_t revision);
inline int pageUsed(const uint8_t* page) { return le::getS16(page + kPageUsed); }
inline void setPageUsed(uint8_t* page, int used) { le::put16(page + kPageUsed, uint16_t(used)); }
inline int32_t pageLeftmost(const uint8_t* page) { return le::getS32(page + kPageLeftmost); }
inline uint8_t* entryAt(uint8_t* page, int offset) { return page + kPageEntries + offset; }
inline const uint8_t* entryAt(const uint8_t* page, int offset) { return page + kPageEntries + offset; }
inline int entrySize(const uint8_t* e) { return kBtreeEntryHead + e[4] + e[5]; }
inline int32_t entryChild(const uint8_t* e) { return le::getS32(e); }
inline BtreeKey keyView(const uint8_t* e) { return BtreeKey{e + kBtreeEntryHead, e[4], e[5]}; }
inline BtreeKey keyView(const BtreeEntry& e) { return BtreeKey{e.bytes, e.keyLength, e.dataLength}; }

// A page that claims more than its entry area, or whose entries run past the used
// bytes, would make every later scan read outside the page: such a page is damaged.
inline bool pageIsSound(const uint8_t* page) {
    int used = pageUsed(page);
    if (used < 0 || used > kBtreeMaxUsed) return false;
    int offset = 0;
    while (offset < used) {
        if (offset + kBtreeEntryHead > used) return false;
        const uint8_t* e = entryAt(page, offset);
        if (e[4] + e[5] > kBtreeEntryBytes) return false;
        offset += entrySize(e);
        if (offset > used) return false;
    }
    return true;
}

// Offset of the last entry that starts before `limit`, -1 when none does.
inline int entryBefore(const uint8_t* page, int limit) {
    int used = pageUsed(page);
    int found = -1;
    for (int offset = 0; offset < used && offset < limit; offset += entrySize(entryAt(page, offset)))
        found = offset;
    return found;
}

inline void writeEntry(uint8_t* at, const BtreeEntry& entry, int32_t child) {
    le::put32(at, uint32_t(child));
    at[4] = entry.keyLength;
    at[5] = entry.dataLength;
    std::memcpy(at + kBtreeEntryHead, entry.bytes, size_t(entry.keyLength) + entry.dataLength);
}

inline void readEntry(const uint8_t* at, BtreeEntry& entry) {
    entry.child = entryChild(at);
    entry.keyLength = at[4];
    entry.dataLength = at[5];
    std::memcpy(entry.bytes, at + kBtreeEntryHead, size_t(entry.keyLength) + entry.dataLength);
}

// Inserts entry at byte `place` of a page holding `used` bytes; the caller made sure it fits.
inline void putEntry(uint8_t* page, int used, int place, const BtreeEntry& entry, int32_t child) {
    int size = entry.size();
    uint8_t* at = entryAt(page, place);
    if (used > place) std::memmove(at + size, at, size_t(used - place));
    writeEntry(at, entry, child);
    setPageUsed(page, used + size);
}

}  // namespace btree_page

// Keeps a cached page from being reused while an operation works on it.
class BtreeIndex::PageUse {
public:
    PageUse() = default;
    PageUse(const PageUse&) = delete;
    PageUse& operator=(const PageUse&) = delete;
    ~PageUse() {
        if (slot_) --slot_->pins;
    }
    void hold(BtreeSlot* slot) {
        slot_ = slot;
        ++slot_->pins;
        offsets_ = &slot->offsets;
    }
    void holdRoot(BtreePageOffsets* offsets) { offsets_ = offsets; }
    BtreeSlot* slot() const { return slot_; }
    BtreePageOffsets* offsets() const { return offsets_; }

private:
    BtreeSlot* slot_ = nullptr;
    BtreePageOffsets* offsets_ = nullptr;
};

// The page at position: the root, or the slot this tree last had it in when that
// still holds it (checked), else through the shared cache.
inline uint8_t* BtreeIndex::loadPage(int32_t position, PageUse& use) {
    if (position == 0) {
        use.holdRoot(&rootOffsets_);
        return root_;
    }
    // The generation first: once the cache has let its slots go, a hint points
    // at memory that is no longer there.
    BtreeSlot* slot = hints_[(uint32_t(position) / kBtreePageStride) & hintMask_];
    if (slot && hintGeneration_ == BtreePageCache::instance().generation() && slot->fd == fd_ &&
        slot->position == position) {
        slot->referenced = true;
        use.hold(slot);
        return slot->bytes;
    }
    return loadPageSlowly(position, use);
}
