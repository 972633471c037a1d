#pragma once
// The page cache behind every open B-tree of the process: pages other than the
// roots, keyed by (descriptor, position), reused by a second-chance sweep. Changed
// pages are written back in position order when their file is flushed, or one at a
// time when the sweep takes their slot; the file ends up the same either way, so
// the cache size is a speed choice only.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

#include "foundation/btree_index.h"

// Distance between the positions of two pages allocated one after the other.
constexpr int64_t kBtreePageStride = kBtreeHeaderSize + kBtreePageSize;

struct BtreeSlot {
    int fd = -1;
    int32_t position = -1;
    BtreeIndex* owner = nullptr;  // the tree told when writing the page back fails
    bool changed = false;
    bool referenced = false;
    int pins = 0;
    BtreePageOffsets offsets;
    uint8_t bytes[kBtreePageSize + 2];
};

class BtreePageCache {
public:
    static BtreePageCache& instance() {
        static BtreePageCache cache;
        return cache;
    }

    BtreeSlot* find(int fd, int32_t position) {
        auto it = index_.find(keyOf(fd, position));
        if (it == index_.end()) return nullptr;
        BtreeSlot* slot = slots_[it->second];
        slot->referenced = true;
        return slot;
    }

    // A slot for (fd, position), registered and referenced; its bytes are for the caller to fill.
    BtreeSlot* claim(BtreeIndex* owner, int fd, int32_t position);
    // Lets go of a slot whose page could not be read.
    void discard(BtreeSlot* slot);
    // Writes back every changed page of one file; false (the owner told) when a write fails.
    bool flush(int fd);
    // Forgets every page of one file, changed or not.
    void drop(int fd);
    // Writes back every changed page of a tree that has not failed, then frees all slots.
    void release();
    void setCapacity(size_t pages);

    // Changes whenever slots are freed, so that no tree keeps a pointer to one.
    uint64_t generation() const { return generation_; }

    uint64_t pageReads() const { return pageReads_; }
    void countPageRead() { ++pageReads_; }

private:
    static uint64_t keyOf(int fd, int32_t position) {
        return (uint64_t(uint32_t(fd)) << 32) | uint32_t(position);
    }
    uint32_t takeSlot();
    uint32_t addSlot();

    // Slots are made a block at a time and never move while the cache holds them.
    std::vector<std::unique_ptr<BtreeSlot[]>> blocks_;
    size_t blockUsed_ = 0;  // slots handed out from the last block
    std::vector<BtreeSlot*> slots_;
    std::unordered_map<uint64_t, uint32_t> index_;
    std::vector<uint32_t> free_;
    size_t hand_ = 0;
    size_t capacity_ = kBtreeDefaultCachePages;
    uint64_t generation_ = 1;
    uint64_t pageReads_ = 0;
};
