#include "foundation/btree_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/btree_page_cache.h"
#include "foundation/little_endian.h"
#include "foundation/shared_file.h"

namespace {

// Page layout: own position, used entry bytes, leftmost child, entries.
constexpr int kPageUsed = 4;
constexpr int kPageLeftmost = 6;
constexpr int kPageEntries = 10;
// Root area: the root page, then the free-list head and the height.
constexpr int kRootFreeHead = kBtreePageSize;
constexpr int kRootHeight = kBtreePageSize + 4;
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
bool pageIsSound(const uint8_t* page) {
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
int entryBefore(const uint8_t* page, int limit) {
    int used = pageUsed(page);
    int found = -1;
    for (int offset = 0; offset < used && offset < limit; offset += entrySize(entryAt(page, offset)))
        found = offset;
    return found;
}

void writeEntry(uint8_t* at, const BtreeEntry& entry, int32_t child) {
    le::put32(at, uint32_t(child));
    at[4] = entry.keyLength;
    at[5] = entry.dataLength;
    std::memcpy(at + kBtreeEntryHead, entry.bytes, size_t(entry.keyLength) + entry.dataLength);
}

void readEntry(const uint8_t* at, BtreeEntry& entry) {
    entry.child = entryChild(at);
    entry.keyLength = at[4];
    entry.dataLength = at[5];
    std::memcpy(entry.bytes, at + kBtreeEntryHead, size_t(entry.keyLength) + entry.dataLength);
}

// Inserts entry at byte `place` of a page holding `used` bytes; the caller made sure it fits.
void putEntry(uint8_t* page, int used, int place, const BtreeEntry& entry, int32_t child) {
    int size = entry.size();
    uint8_t* at = entryAt(page, place);
    std::memmove(at + size, at, size_t(used - place));
    writeEntry(at, entry, child);
    setPageUsed(page, used + size);
}

int defaultCompare(const BtreeKey& a, const BtreeKey& b) {
    size_t n = std::min(a.keyLength, b.keyLength);
    if (int c = std::memcmp(a.bytes, b.bytes, n)) return c;
    return a.keyLength < b.keyLength ? -1 : (a.keyLength > b.keyLength ? 1 : 0);
}

IndexErrorHandler& errorHandler() {
    static IndexErrorHandler handler;
    return handler;
}

}  // namespace

const char* indexErrorText(int code) {
    switch (code) {
        case kBtreeOpenClose: return "Cannot open/close index.";
        case kBtreeReadError: return "Error while reading index.";
        case kBtreeWriteError: return "Error while writing index.";
        case kBtreeBadRevision: return "Invalid revision, rebuild index.";
        default: return "Error while reading index.";
    }
}

std::string indexErrorBoxText(int code, long record) {
    std::string text = std::string("FATAL ERROR! ") + indexErrorText(code);
    if (record >= 0) text += " - Record Number " + std::to_string(record);
    return text;
}

void setIndexErrorHandler(IndexErrorHandler handler) { errorHandler() = std::move(handler); }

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

// ---------------------------------------------------------------------------
// Entries

void setKey(BtreeEntry& entry, const void* bytes, size_t length) {
    if (length > size_t(kBtreeEntryBytes)) length = kBtreeEntryBytes;
    entry.keyLength = uint8_t(length);
    entry.dataLength = 0;
    if (length) std::memcpy(entry.bytes, bytes, length);
}

void setData(BtreeEntry& entry, const void* bytes, size_t length) {
    size_t room = size_t(kBtreeEntryBytes) - entry.keyLength;
    if (length > room) length = room;
    entry.dataLength = uint8_t(length);
    if (length) std::memcpy(entry.bytes + entry.keyLength, bytes, length);
}

std::string getKey(const BtreeEntry& entry) {
    const char* key = reinterpret_cast<const char*>(entry.bytes);
    const void* nul = std::memchr(key, 0, entry.keyLength);
    size_t n = nul ? size_t(static_cast<const char*>(nul) - key) : entry.keyLength;
    return std::string(key, n);
}

size_t getData(const BtreeEntry& entry, void* destination) {
    size_t n = std::min<size_t>(entry.dataLength, size_t(kBtreeEntryBytes) - entry.keyLength);
    if (n) std::memcpy(destination, entry.bytes + entry.keyLength, n);
    return n;
}

// ---------------------------------------------------------------------------
// Opening and closing

BtreeIndex::~BtreeIndex() { close(); }

void BtreeIndex::fail(int code, long record) {
    failed_ = true;
    reportIndexError(code, record);
}

void reportIndexError(int code, long record) {
    if (errorHandler()) {
        errorHandler()(code, record);
        return;
    }
    if (record >= 0)
        std::fprintf(stderr, "\nFATAL ERROR!\n%s - Record Number %ld\n\n", indexErrorText(code), record);
    else
        std::fprintf(stderr, "\nFATAL ERROR!\n%s\n\n", indexErrorText(code));
    std::exit(1);
}

void BtreeIndex::resetCursor() {
    level_ = 0;
    for (Level& l : path_) l = Level{};
    fingerValid_ = false;
    fingerMisses_ = 0;
    std::fill(std::begin(hints_), std::end(hints_), nullptr);
}

int BtreeIndex::create(const std::string& fileName, bool duplicatesAllowed) {
    close();
    failed_ = false;
    duplicates_ = duplicatesAllowed;
    compare_ = defaultCompare;
    resetCursor();
    fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_TRUNC, 0666);
    if (fd_ < 0) {
        fail(kBtreeOpenClose, -1);
        return 0;
    }
    std::memset(root_, 0, sizeof root_);
    rootOffsets_.count = -1;
    le::put32(root_, 0);
    setPageUsed(root_, 0);
    le::put32(root_ + kPageLeftmost, uint32_t(-1));
    le::put32(root_ + kRootFreeHead, uint32_t(-1));
    le::put16(root_ + kRootHeight, 1);
    uint8_t header[kBtreeHeaderSize] = {'B', 't', 'r', 'e', 'e', '+', 0x1A, 0, 0, 0, 0};
    le::put16(header + 8, uint16_t(kBtreeRevision));
    if (!writeFullyAt(fd_, 0, header, sizeof header)) {
        fail(kBtreeWriteError, -1);
        return 0;
    }
    rootChanged_ = false;
    writeRootArea();
    fileLength_ = kBtreeHeaderSize + kBtreeRootAreaSize;
    return failed_ ? 0 : 1;
}

int BtreeIndex::open(const std::string& fileName, bool duplicatesAllowed) {
    close();
    failed_ = false;
    duplicates_ = duplicatesAllowed;
    compare_ = defaultCompare;
    resetCursor();
    fd_ = ::open(fileName.c_str(), O_RDWR);
    if (fd_ < 0) {
        fail(kBtreeOpenClose, -1);
        return 0;
    }
    uint8_t header[kBtreeHeaderSize];
    if (readFullyAt(fd_, 0, header, sizeof header) != sizeof header) {
        fail(kBtreeReadError, -1);
        return 0;
    }
    if (le::getS16(header + 8) != kBtreeRevision) {
        fail(kBtreeBadRevision, -1);
        return 0;
    }
    std::memset(root_, 0, sizeof root_);
    rootOffsets_.count = -1;
    if (readFullyAt(fd_, kBtreeHeaderSize, root_, kBtreeRootAreaSize) != kBtreeRootAreaSize || !pageIsSound(root_)) {
        fail(kBtreeReadError, kBtreeHeaderSize);
        return 0;
    }
    struct stat st {};
    fileLength_ = ::fstat(fd_, &st) == 0 ? int64_t(st.st_size) : kBtreeHeaderSize + kBtreeRootAreaSize;
    rootChanged_ = false;
    return 1;
}

void BtreeIndex::writeRootArea() {
    if (!writeFullyAt(fd_, kBtreeHeaderSize, root_, kBtreeRootAreaSize)) {
        fail(kBtreeWriteError, kBtreeHeaderSize);
        return;
    }
    rootChanged_ = false;
}

void BtreeIndex::close() {
    if (fd_ < 0) return;
    BtreePageCache& cache = BtreePageCache::instance();
    if (!failed_) {
        if (rootChanged_) writeRootArea();
        if (!failed_) cache.flush(fd_);
    }
    cache.drop(fd_);
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0 && !failed_) fail(kBtreeWriteError, -1);
}

int BtreeIndex::height() const { return le::getS16(root_ + kRootHeight); }
int32_t BtreeIndex::freeListHead() const { return le::getS32(root_ + kRootFreeHead); }

// ---------------------------------------------------------------------------
// Page access

void BtreeIndex::markChanged(PageUse& use) {
    if (use.slot()) {
        use.slot()->changed = true;
    } else {
        rootChanged_ = true;
    }
    use.offsets()->count = -1;
}

uint8_t* BtreeIndex::loadPage(int32_t position, PageUse& use) {
    if (position == 0) {
        use.holdRoot(&rootOffsets_);
        return root_;
    }
    if (position < 0) {
        fail(kBtreeReadError, -1);
        return nullptr;
    }
    BtreePageCache& cache = BtreePageCache::instance();
    // The slot this tree last had the page in, checked before the shared table.
    if (hintGeneration_ != cache.generation()) {
        std::fill(std::begin(hints_), std::end(hints_), nullptr);
        hintGeneration_ = cache.generation();
    }
    BtreeSlot*& hint = hints_[uint32_t(position) / kBtreePageStride % kHintSlots];
    BtreeSlot* slot = (hint && hint->fd == fd_ && hint->position == position) ? hint : cache.find(fd_, position);
    if (slot) slot->referenced = true;
    if (!slot) {
        slot = cache.claim(this, fd_, position);
        cache.countPageRead();
        if (readFullyAt(fd_, off_t(position) + kBtreeHeaderSize, slot->bytes, kBtreePageSize) != kBtreePageSize ||
            !pageIsSound(slot->bytes)) {
            cache.discard(slot);
            fail(kBtreeReadError, long(position) + kBtreeHeaderSize);
            return nullptr;
        }
    }
    hint = slot;
    use.hold(slot);
    return slot->bytes;
}

// A fresh zeroed page, from the free list when it has one, else at the end of the file.
int32_t BtreeIndex::allocatePage(PageUse& use, uint8_t*& page) {
    int32_t position;
    int32_t head = freeListHead();
    if (head != -1) {
        // Neither program deletes entries, so a free list only comes with a file
        // from elsewhere. One that names the root, or a page this insertion is
        // working on, is damage: taking it would overwrite the page being split.
        if (head <= 0) {
            fail(kBtreeReadError, kBtreeHeaderSize);
            return -1;
        }
        page = loadPage(head, use);
        if (!page) return -1;
        if (use.slot()->pins > 1) {
            fail(kBtreeReadError, long(head) + kBtreeHeaderSize);
            return -1;
        }
        le::put32(root_ + kRootFreeHead, le::get32(page));
        rootChanged_ = true;
        position = head;
    } else {
        if (fileLength_ > INT32_MAX - kBtreePageStride) {
            fail(kBtreeWriteError, long(fileLength_));
            return -1;
        }
        position = int32_t(fileLength_);
        // Only the logical end moves now; the page reaches the file on write-back,
        // which puts it at the same place.
        fileLength_ += kBtreePageStride;
        BtreeSlot* slot = BtreePageCache::instance().claim(this, fd_, position);
        use.hold(slot);
        page = slot->bytes;
    }
    std::memset(page, 0, kBtreePageSize);
    le::put32(page, uint32_t(position));
    markChanged(use);
    return position;
}

// ---------------------------------------------------------------------------
// Search and insertion

// The entries of a page are scanned from the left while the key is greater than
// the entry. The entries are in key order, so that point is found by bisection
// over their offsets: the same entry the linear scan stops at, with far fewer
// comparisons (a bulk build compares on every level of every insertion).
void BtreeIndex::scanPage(const uint8_t* page, PageUse& use, const BtreeKey& key, int& before, int& equal,
                          int* after) {
    BtreePageOffsets& table = *use.offsets();
    if (table.count < 0) {
        int count = 0;
        const int used = pageUsed(page);
        for (int offset = 0; offset < used; offset += entrySize(entryAt(page, offset)))
            table.at[count++] = uint16_t(offset);
        table.count = count;
    }
    const uint16_t* offsets = table.at;
    const int count = table.count;
    int low = 0, high = count;  // entries below low are smaller than the key, from high on not
    int atHigh = 1;             // the comparison with the entry at high, once there was one
    while (low < high) {
        int middle = (low + high) / 2;
        int c = compare_(key, keyView(entryAt(page, offsets[middle])));
        if (c > 0) {
            low = middle + 1;
        } else {
            high = middle;
            atHigh = c;
        }
    }
    before = low > 0 ? offsets[low - 1] : -1;
    equal = (low < count && atHigh == 0) ? offsets[low] : -1;
    if (after) *after = low < count ? offsets[low] : -1;
}

void BtreeIndex::Bound::take(const uint8_t* e) {
    set = true;
    keyLength = e[4];
    dataLength = e[5];
    std::memcpy(bytes, e + kBtreeEntryHead, size_t(keyLength) + dataLength);
}

// Whether a descent for key would take the path of the last full search: it lies
// strictly between the nearest entries left and right of that path in the inner
// pages, so every inner page sends it the same way and none holds an equal entry.
bool BtreeIndex::fingerHolds(const BtreeKey& key) const {
    if (!fingerValid_) return false;
    if (fingerLow_.set && compare_(key, BtreeKey{fingerLow_.bytes, fingerLow_.keyLength, fingerLow_.dataLength}) <= 0)
        return false;
    if (fingerHigh_.set && compare_(key, BtreeKey{fingerHigh_.bytes, fingerHigh_.keyLength, fingerHigh_.dataLength}) >= 0)
        return false;
    return true;
}

bool BtreeIndex::searchKey(const BtreeKey& key, Search& result) {
    result = Search{};
    fingerValid_ = false;
    fingerLow_.set = fingerHigh_.set = false;
    int32_t position = 0;
    for (int level = 0;; ++level) {
        if (level >= kBtreeMaxLevels) {
            fail(kBtreeReadError, long(position) + kBtreeHeaderSize);
            return false;
        }
        PageUse use;
        const uint8_t* page = loadPage(position, use);
        if (!page) return false;
        int before = -1;
        int equal = -1;
        int after = -1;
        scanPage(page, use, key, before, equal, &after);
        path_[level] = Level{position, before};
        if (equal >= 0) {
            result.found = true;
            result.matchLevel = level;
            result.matchOffset = equal;
            if (!duplicates_) {
                result.leafLevel = level;
                return true;
            }
        }
        // With duplicates the search goes on left of an equal entry, so that it ends
        // on the leftmost of them and an insertion lands in a leaf.
        int32_t child = before < 0 ? pageLeftmost(page) : entryChild(entryAt(page, before));
        if (child == -1) {
            result.leafLevel = level;
            fingerValid_ = true;
            fingerLeaf_ = level;
            std::copy(path_, path_ + level + 1, fingerPath_);
            return true;
        }
        if (before >= 0) fingerLow_.take(entryAt(page, before));
        if (after >= 0) fingerHigh_.take(entryAt(page, after));
        position = child;
    }
}

int BtreeIndex::insert(const BtreeEntry& entry) {
    if (fd_ < 0 || failed_) return 0;
    // The entry goes in as it is, with no child; only one whose lengths do not fit
    // the entry area is copied and cut first.
    const BtreeEntry* e = &entry;
    if (entry.keyLength + entry.dataLength > kBtreeEntryBytes) {
        work_[2] = entry;
        work_[2].dataLength = uint8_t(kBtreeEntryBytes - work_[2].keyLength);
        e = &work_[2];
    }
    int32_t eChild = -1;
    // The entry moving up from one split may be the one inserted by the next, so
    // the two alternate between two buffers.
    int nextUp = 0;
    const BtreeKey key = keyView(*e);
    Search s;
    // Where insertions do not follow each other (names), the test mostly fails:
    // after a few misses in a row it is tried only now and then.
    const bool tryFinger = fingerMisses_ < 4 || fingerMisses_ % 16 == 0;
    const bool onFinger = tryFinger && fingerHolds(key);
    fingerMisses_ = onFinger ? 0 : fingerMisses_ + 1;
    if (onFinger) {
        // Same leaf as the last insertion: only the leaf needs scanning.
        std::copy(fingerPath_, fingerPath_ + fingerLeaf_ + 1, path_);
        s.leafLevel = fingerLeaf_;
        PageUse use;
        const uint8_t* leaf = loadPage(path_[s.leafLevel].position, use);
        if (!leaf) return 0;
        int equal = -1;
        scanPage(leaf, use, key, path_[s.leafLevel].offset, equal, nullptr);
        if (equal >= 0 && !duplicates_) return 0;
    } else {
        if (!searchKey(key, s)) return 0;
        if (s.found && !duplicates_) return 0;
    }

    bool split = false;
    for (int level = s.leafLevel;; --level) {
        PageUse use;
        uint8_t* page = loadPage(path_[level].position, use);
        if (!page) return 0;
        int used = pageUsed(page);
        int cursor = path_[level].offset;
        int place = cursor < 0 ? 0 : cursor + entrySize(entryAt(page, cursor));
        if (used + e->size() <= kBtreeMaxUsed) {
            putEntry(page, used, place, *e, eChild);
            // The offset table follows the insertion instead of being worked out again.
            BtreePageOffsets& table = *use.offsets();
            if (table.count >= 0) {
                int i = int(std::lower_bound(table.at, table.at + table.count, uint16_t(place)) - table.at);
                for (int j = table.count; j > i; --j) table.at[j] = uint16_t(table.at[j - 1] + e->size());
                table.at[i] = uint16_t(place);
                ++table.count;
            }
            if (use.slot())
                use.slot()->changed = true;
            else
                rootChanged_ = true;
            if (!split) {
                level_ = level;
                path_[level].offset = place;
            }
            break;
        }

        // Split: the entries from the split point on go to a new right page, and one
        // entry moves up to the parent with the new page as its child.
        split = true;
        if (level == 0 && height() >= kBtreeMaxLevels) {
            fail(kBtreeWriteError, kBtreeHeaderSize);  // the cursor path cannot hold another level
            return 0;
        }
        int splitStart = entryBefore(page, used / 2 + 4);
        if (splitStart < 0) splitStart = 0;
        PageUse rightUse;
        uint8_t* right = nullptr;
        int32_t rightPosition = allocatePage(rightUse, right);
        if (rightPosition < 0) return 0;
        const bool newMovesUp = place == splitStart;
        int rightFrom = splitStart;
        int32_t upChild;
        BtreeEntry& up = work_[nextUp];
        nextUp ^= 1;
        if (newMovesUp) {
            up = *e;
            upChild = eChild;
        } else {
            readEntry(entryAt(page, splitStart), up);
            upChild = up.child;
            rightFrom = splitStart + up.size();
        }
        le::put32(right + kPageLeftmost, uint32_t(upChild));
        std::memcpy(entryAt(right, 0), entryAt(page, rightFrom), size_t(used - rightFrom));
        setPageUsed(right, used - rightFrom);
        std::memset(entryAt(page, splitStart), 0, size_t(used - splitStart));
        setPageUsed(page, splitStart);
        if (!newMovesUp) {
            if (place < splitStart)
                putEntry(page, splitStart, place, *e, eChild);
            else
                putEntry(right, used - rightFrom, place - rightFrom, *e, eChild);
        }
        markChanged(use);
        markChanged(rightUse);

        if (level == 0) {
            // Root split: the old root moves to a page of its own and the root keeps
            // only the entry that moved up.
            PageUse copyUse;
            uint8_t* copy = nullptr;
            int32_t copyPosition = allocatePage(copyUse, copy);
            if (copyPosition < 0) return 0;
            std::memcpy(copy + kPageUsed, root_ + kPageUsed, kBtreePageSize - kPageUsed);
            std::memset(root_ + kPageUsed, 0, kBtreePageSize - kPageUsed);
            le::put32(root_ + kPageLeftmost, uint32_t(copyPosition));
            putEntry(root_, 0, 0, up, rightPosition);
            le::put16(root_ + kRootHeight, uint16_t(height() + 1));
            rootChanged_ = true;
            rootOffsets_.count = -1;
            markChanged(copyUse);
            break;
        }
        // The entry moving up goes into the parent, pointing at the new page.
        e = &up;
        eChild = rightPosition;
    }
    if (split) {
        // Pages moved under the cursor path: set it again on the new entry.
        if (!searchKey(key, s)) return 0;
        level_ = s.found ? s.matchLevel : s.leafLevel;
        if (s.found) path_[level_].offset = s.matchOffset;
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Cursor

int BtreeIndex::copyCurrent(BtreeEntry& entry) {
    PageUse use;
    const uint8_t* page = loadPage(path_[level_].position, use);
    if (!page) return -2;
    int offset = path_[level_].offset;
    if (offset < 0 || offset >= pageUsed(page)) return -2;
    readEntry(entryAt(page, offset), entry);
    return 1;
}

int BtreeIndex::stepNext() {
    Level saved[kBtreeMaxLevels];
    std::copy(std::begin(path_), std::end(path_), saved);
    const int savedLevel = level_;
    int level = level_;
    {
        PageUse use;
        const uint8_t* page = loadPage(path_[level].position, use);
        if (!page) return -2;
        int offset = path_[level].offset;
        int32_t child = -1;
        if (offset < 0)
            child = pageLeftmost(page);
        else if (offset < pageUsed(page))
            child = entryChild(entryAt(page, offset));
        // Into the subtree right of the current entry, down its leftmost side.
        while (child != -1) {
            if (level + 1 >= kBtreeMaxLevels) {
                fail(kBtreeReadError, long(child) + kBtreeHeaderSize);
                return -2;
            }
            ++level;
            path_[level] = Level{child, -1};
            PageUse childUse;
            const uint8_t* childPage = loadPage(child, childUse);
            if (!childPage) return -2;
            child = pageLeftmost(childPage);
        }
    }
    for (;;) {
        PageUse use;
        const uint8_t* page = loadPage(path_[level].position, use);
        if (!page) return -2;
        int used = pageUsed(page);
        int offset = path_[level].offset;
        int nextOffset = offset < 0 ? 0 : (offset < used ? offset + entrySize(entryAt(page, offset)) : used);
        if (nextOffset < used) {
            path_[level].offset = nextOffset;
            level_ = level;
            return 1;
        }
        if (level == 0) {
            std::copy(std::begin(saved), std::end(saved), path_);
            level_ = savedLevel;
            return -2;
        }
        --level;
    }
}

// Down the right side of the subtree at child, from the page at `level`; the
// cursor ends on the last entry of the leaf reached (-1 there when it is empty).
bool BtreeIndex::descendRight(int level, int32_t child) {
    while (child != -1) {
        if (level + 1 >= kBtreeMaxLevels) {
            fail(kBtreeReadError, long(child) + kBtreeHeaderSize);
            return false;
        }
        ++level;
        PageUse use;
        const uint8_t* page = loadPage(child, use);
        if (!page) return false;
        int lastOffset = entryBefore(page, kBtreeMaxUsed + 1);
        path_[level] = Level{child, lastOffset};
        child = lastOffset < 0 ? pageLeftmost(page) : entryChild(entryAt(page, lastOffset));
    }
    level_ = level;
    return true;
}

int BtreeIndex::stepPrevious() {
    Level saved[kBtreeMaxLevels];
    std::copy(std::begin(path_), std::end(path_), saved);
    const int savedLevel = level_;
    int level = level_;
    {
        PageUse use;
        const uint8_t* page = loadPage(path_[level].position, use);
        if (!page) return -2;
        int offset = path_[level].offset;
        if (offset >= 0) {
            int before = entryBefore(page, offset);
            int32_t child = before < 0 ? pageLeftmost(page) : entryChild(entryAt(page, before));
            if (child != -1) {
                // The entry before this one is the last of the subtree on its left.
                path_[level].offset = before;
                if (!descendRight(level, child)) return -2;
                level = level_;
                if (path_[level].offset >= 0) return 1;
                // An empty leaf (only in a damaged tree): go on upwards from it.
            } else if (before >= 0) {
                path_[level].offset = before;
                level_ = level;
                return 1;
            }
        }
    }
    while (level > 0) {
        --level;
        if (path_[level].offset >= 0) {
            level_ = level;
            return 1;
        }
    }
    std::copy(std::begin(saved), std::end(saved), path_);
    level_ = savedLevel;
    return -2;
}

int BtreeIndex::find(BtreeEntry& entry) {
    if (fd_ < 0 || failed_) return -2;
    Search s;
    if (!searchKey(keyView(entry), s)) return -2;
    if (s.found) {
        level_ = s.matchLevel;
        path_[level_].offset = s.matchOffset;
        return copyCurrent(entry) == 1 ? 1 : -2;
    }
    // The cursor stands on the last smaller entry; the answer is the one after it.
    level_ = s.leafLevel;
    if (stepNext() != 1) return -2;
    return copyCurrent(entry) == 1 ? 0 : -2;
}

int BtreeIndex::first(BtreeEntry& entry) {
    if (fd_ < 0 || failed_) return -2;
    Level saved[kBtreeMaxLevels];
    std::copy(std::begin(path_), std::end(path_), saved);
    const int savedLevel = level_;
    int32_t position = 0;
    int level = 0;
    for (;;) {
        path_[level] = Level{position, -1};
        PageUse use;
        const uint8_t* page = loadPage(position, use);
        if (!page) return -2;
        int32_t child = pageLeftmost(page);
        if (child == -1) break;
        if (level + 1 >= kBtreeMaxLevels) {
            fail(kBtreeReadError, long(child) + kBtreeHeaderSize);
            return -2;
        }
        position = child;
        ++level;
    }
    level_ = level;
    if (stepNext() == 1 && copyCurrent(entry) == 1) return 1;
    std::copy(std::begin(saved), std::end(saved), path_);
    level_ = savedLevel;
    return -2;
}

int BtreeIndex::last(BtreeEntry& entry) {
    if (fd_ < 0 || failed_) return -2;
    Level saved[kBtreeMaxLevels];
    std::copy(std::begin(path_), std::end(path_), saved);
    const int savedLevel = level_;
    {
        PageUse use;
        const uint8_t* page = loadPage(0, use);
        int lastOffset = entryBefore(page, kBtreeMaxUsed + 1);
        path_[0] = Level{0, lastOffset};
        int32_t child = lastOffset < 0 ? pageLeftmost(page) : entryChild(entryAt(page, lastOffset));
        if (!descendRight(0, child)) return -2;
    }
    // Stand just past the last entry of the leaf, then step back onto it.
    {
        PageUse use;
        const uint8_t* page = loadPage(path_[level_].position, use);
        if (!page) return -2;
        path_[level_].offset = pageUsed(page);
    }
    if (stepPrevious() == 1 && copyCurrent(entry) == 1) return 1;
    std::copy(std::begin(saved), std::end(saved), path_);
    level_ = savedLevel;
    return -2;
}

int BtreeIndex::next(BtreeEntry& entry) {
    if (fd_ < 0 || failed_) return -2;
    if (stepNext() != 1) return -2;
    return copyCurrent(entry);
}

int BtreeIndex::previous(BtreeEntry& entry) {
    if (fd_ < 0 || failed_) return -2;
    if (stepPrevious() != 1) return -2;
    return copyCurrent(entry);
}
