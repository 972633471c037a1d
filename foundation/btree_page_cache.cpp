/*
 * Slots here are registered in index_ under file and position, listed in free_ by number, or not
 * made yet. Claiming takes a free slot, then a new one while capacity allows, then evicts a page,
 * writing it back first if changed; discard and drop return slots to free_ without writing.
 * Flushing sorts a file's changed pages and joins neighbours into gathered writes. Write failures
 * are reported to the owning tree, and eviction and release leave a failed tree's pages unwritten.
 */
#include "foundation/btree_page_cache.h"

#include <sys/uio.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "foundation/shared_file.h"

// The page must not be registered already: index_ would then name the new slot while the old one
// kept its own bytes and changed flag. The slot comes back unpinned and may still hold another
// page's bytes, so the caller pins it before claiming more.
BtreeSlot* BtreePageCache::claim(BtreeIndex* owner, int fd, int32_t position) {
    uint32_t number = takeSlot();
    BtreeSlot* slot = slots_[number];
    slot->fd = fd;
    slot->position = position;
    slot->owner = owner;
    slot->changed = false;
    slot->referenced = true;
    slot->pins = 0;
    // A reused slot still has the entry table of its former page; -1 forces a fresh one.
    slot->offsets.count = -1;
    index_[keyOf(fd, position)] = number;
    return slot;
}

void BtreePageCache::discard(BtreeSlot* slot) {
    auto it = index_.find(keyOf(slot->fd, slot->position));
    if (it != index_.end()) {
        free_.push_back(it->second);
        index_.erase(it);
    }
    // With fd at -1, a tree's remembered pointer to this slot fails its check in loadPage.
    slot->fd = -1;
    slot->changed = false;
    slot->owner = nullptr;
}

namespace {

// Bounds the array in writeRun: 256 pages and the 255 gaps between them take 511 of its 512 parts.
constexpr size_t kRunPages = 256;

// Writes neighbouring pages, and the zero bytes between them, with as few
// system calls as the system allows; nothing is copied on the way.
bool writeRun(int fd, BtreeSlot* const* pages, size_t count) {
    static const uint8_t gap[kBtreeHeaderSize] = {};
    iovec parts[2 * kRunPages];
    size_t n = 0;
    for (size_t k = 0; k < count; ++k) {
        if (k > 0) parts[n++] = iovec{const_cast<uint8_t*>(gap), sizeof gap};
        parts[n++] = iovec{pages[k]->bytes, size_t(kBtreePageSize)};
    }
    // A page's bytes start 11 bytes after its position, so the page at 1041 is written at 1052.
    off_t at = off_t(pages[0]->position) + kBtreeHeaderSize;
    size_t first = 0;
    while (first < n) {
        ssize_t written = ::pwritev(fd, parts + first, int(std::min<size_t>(n - first, IOV_MAX)), at);
        if (written < 0 && errno == EINTR) continue;
        // Zero counts as failure too, or the loop could spin without progress.
        if (written <= 0) return false;
        at += written;
        size_t done = size_t(written);
        // A short write resumes inside a part: after 1030 bytes the first page is done and 6 bytes
        // of the gap are used up, leaving 5.
        while (done > 0) {
            if (done >= parts[first].iov_len) {
                done -= parts[first].iov_len;
                ++first;
            } else {
                parts[first].iov_base = static_cast<uint8_t*>(parts[first].iov_base) + done;
                parts[first].iov_len -= done;
                done = 0;
            }
        }
    }
    return true;
}

}  // namespace

// Pages go back in position order, neighbouring pages (and the zero bytes between
// them) joined into one write.
bool BtreePageCache::flush(int fd) {
    std::vector<BtreeSlot*> dirty;
    for (BtreeSlot* slot : slots_)
        if (slot->fd == fd && slot->changed) dirty.push_back(slot);
    std::sort(dirty.begin(), dirty.end(),
              [](const BtreeSlot* a, const BtreeSlot* b) { return a->position < b->position; });
    size_t i = 0;
    while (i < dirty.size()) {
        size_t j = i + 1;
        while (j < dirty.size() && j - i < kRunPages &&
               int64_t(dirty[j]->position) == int64_t(dirty[j - 1]->position) + kBtreePageStride)
            ++j;
        if (!writeRun(fd, dirty.data() + i, j - i)) {
            // The whole run stays marked as changed, and the offset reported is that of its first
            // page, wherever the write stopped.
            dirty[i]->owner->fail(kBtreeWriteError, long(dirty[i]->position) + kBtreeHeaderSize);
            return false;
        }
        for (size_t k = i; k < j; ++k) dirty[k]->changed = false;
        i = j;
    }
    return true;
}

void BtreePageCache::drop(int fd) {
    for (uint32_t n = 0; n < slots_.size(); ++n) {
        BtreeSlot* slot = slots_[n];
        if (slot->fd != fd) continue;
        index_.erase(keyOf(fd, slot->position));
        slot->fd = -1;
        slot->changed = false;
        slot->owner = nullptr;
        free_.push_back(n);
    }
}

// No operation may hold a page across this call: the slots are destroyed, and a PageUse would
// still lower the pin count of one.
void BtreePageCache::release() {
    std::vector<int> files;
    for (BtreeSlot* slot : slots_)
        if (slot->fd >= 0 && slot->changed && !slot->owner->failed()) files.push_back(slot->fd);
    std::sort(files.begin(), files.end());
    files.erase(std::unique(files.begin(), files.end()), files.end());
    for (int fd : files) flush(fd);
    slots_.clear();
    blocks_.clear();
    blockUsed_ = 0;
    index_.clear();
    free_.clear();
    hand_ = 0;
    ++generation_;
}

void BtreePageCache::setCapacity(size_t pages) {
    release();
    // At least 8 pages, one for each level a tree may have.
    capacity_ = std::max<size_t>(pages, kBtreeMaxLevels);
}

uint32_t BtreePageCache::takeSlot() {
    if (!free_.empty()) {
        uint32_t n = free_.back();
        free_.pop_back();
        return n;
    }
    if (slots_.size() < capacity_) return addSlot();
    // Second-chance sweep: a page used since the hand last passed gets another round;
    // pinned pages are in use by the operation running now and are never taken.
    for (size_t tries = 0; tries < 2 * slots_.size(); ++tries) {
        uint32_t n = uint32_t(hand_);
        hand_ = (hand_ + 1) % slots_.size();
        BtreeSlot* slot = slots_[n];
        if (slot->pins > 0) continue;
        // Two rounds suffice: the first clears the marks, so the second can take an unpinned slot.
        if (slot->referenced) {
            slot->referenced = false;
            continue;
        }
        if (slot->changed && !slot->owner->failed() &&
            !writeFullyAt(slot->fd, off_t(slot->position) + kBtreeHeaderSize, slot->bytes, kBtreePageSize))
            slot->owner->fail(kBtreeWriteError, long(slot->position) + kBtreeHeaderSize);
        index_.erase(keyOf(slot->fd, slot->position));
        slot->fd = -1;
        slot->changed = false;
        // The number goes straight to claim; putting it in free_ as well would hand the slot out
        // twice.
        return n;
    }
    return addSlot();  // everything pinned: cannot happen with the few pins an insert holds
}

namespace {

constexpr size_t kBlockSlots = 64;

}  // namespace

// Only the pointer list may reallocate; the slots stay in their blocks, so pointers held by trees
// remain valid as the cache grows.
uint32_t BtreePageCache::addSlot() {
    if (blocks_.empty() || blockUsed_ == kBlockSlots) {
        // Left uninitialised: a slot's bytes are filled when it is claimed.
        blocks_.push_back(std::unique_ptr<BtreeSlot[]>(new BtreeSlot[kBlockSlots]));
        blockUsed_ = 0;
    }
    BtreeSlot* slot = blocks_.back().get() + blockUsed_++;
    slots_.push_back(slot);
    return uint32_t(slots_.size() - 1);
}


void setBtreeCachePages(size_t pages) { BtreePageCache::instance().setCapacity(pages); }
void releaseBtreeCache() { BtreePageCache::instance().release(); }
uint64_t btreePageReads() { return BtreePageCache::instance().pageReads(); }
