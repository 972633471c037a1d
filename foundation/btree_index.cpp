#include "foundation/btree_index.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/btree_page.h"
#include "foundation/btree_page_cache.h"
#include "foundation/little_endian.h"
#include "foundation/shared_file.h"

using namespace btree_page;

namespace {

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

int compareKeyBytes(const BtreeKey& a, const BtreeKey& b) {
    size_t n = std::min(a.keyLength, b.keyLength);
    if (int c = std::memcmp(a.bytes, b.bytes, n)) return c;
    return a.keyLength < b.keyLength ? -1 : (a.keyLength > b.keyLength ? 1 : 0);
}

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
    std::fill(hints_.begin(), hints_.end(), nullptr);
}

int BtreeIndex::create(const std::string& fileName, bool duplicatesAllowed) {
    close();
    failed_ = false;
    duplicates_ = duplicatesAllowed;
    compare_ = compareKeyBytes;
    order_ = nullptr;
    resetCursor();
    leaves_.start();
    // An index is rebuilt over the previous one: its blocks are written over in
    // place and the file is cut to its new length on close, which costs a
    // fraction of truncating it first and writing every block anew (the file
    // system then also forces the data out when the file is closed). Until close
    // the revision reads 0, so an index whose build did not finish is reported as
    // one to rebuild instead of being read half old, half new.
    fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT, 0666);
    if (fd_ < 0) {
        fail(kBtreeOpenClose, -1);
        return 0;
    }
    building_ = true;
    std::memset(root_, 0, sizeof root_);
    rootOffsets_.count = -1;
    le::put32(root_, 0);
    setPageUsed(root_, 0);
    le::put32(root_ + kPageLeftmost, uint32_t(-1));
    le::put32(root_ + kRootFreeHead, uint32_t(-1));
    le::put16(root_ + kRootHeight, 1);
    if (!writeIndexHeader(fd_, 0)) {
        fail(kBtreeWriteError, -1);
        return 0;
    }
    rootChanged_ = false;
    writeRootArea();
    fileLength_ = kFirstPagePosition;
    sizeHints();
    return failed_ ? 0 : 1;
}

int BtreeIndex::open(const std::string& fileName, bool duplicatesAllowed) {
    close();
    failed_ = false;
    duplicates_ = duplicatesAllowed;
    compare_ = compareKeyBytes;
    order_ = nullptr;
    resetCursor();
    leaves_.stop();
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
    fileLength_ = ::fstat(fd_, &st) == 0 ? int64_t(st.st_size) : kFirstPagePosition;
    sizeHints();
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

bool btree_page::writeIndexHeader(int fd, int16_t revision) {
    uint8_t header[kBtreeHeaderSize] = {'B', 't', 'r', 'e', 'e', '+', 0x1A, 0, 0, 0, 0};
    le::put16(header + 8, uint16_t(revision));
    return writeFullyAt(fd, 0, header, sizeof header);
}

void BtreeIndex::close() {
    if (fd_ < 0) return;
    BtreePageCache& cache = BtreePageCache::instance();
    if (!failed_) {
        if (rootChanged_) writeRootArea();
        if (!failed_) cache.flush(fd_);
        if (!failed_ && building_) {
            // Whatever the previous index left behind the new end goes, and only
            // then does the header say the index is whole.
            if (::ftruncate(fd_, off_t(fileLength_)) != 0 || !writeIndexHeader(fd_, kBtreeRevision))
                fail(kBtreeWriteError, -1);
        }
    }
    building_ = false;
    cache.drop(fd_);
    int rc = ::close(fd_);
    fd_ = -1;
    if (rc != 0 && !failed_) fail(kBtreeWriteError, -1);
}

int BtreeIndex::height() const { return le::getS16(root_ + kRootHeight); }
int32_t BtreeIndex::freeListHead() const { return le::getS32(root_ + kRootFreeHead); }

// ---------------------------------------------------------------------------
// Page access

// The page changed in place and its offset table was kept in step.
void BtreeIndex::touch(PageUse& use) {
    if (use.slot())
        use.slot()->changed = true;
    else
        rootChanged_ = true;
}

// An entry of `size` bytes went in at byte `place`: the offset table follows
// instead of being worked out again (a table in use is always this tree's).
// `index`: the number of entries before it.
void BtreeIndex::noteInsert(BtreePageOffsets& table, int index, int place, int size, uint64_t order) const {
    if (table.count < 0 || table.order != order_ || index < 0 || index > table.count) {
        table.count = -1;
        return;
    }
    const int count = table.count;
    const int i = index;
    if (i == count) {
        // Behind the last entry (keys that come in order): nothing moves.
        table.at[i] = uint16_t(place);
        if (table.numbered && count < kBtreeNumberedEntries)
            table.orderOf[i] = order;
        else
            table.numbered = false;
        table.count = count + 1;
        return;
    }
    // Every later offset moves up one place and grows by size, four at a time: an
    // offset stays below 1024, so no sum carries into the next one.
    const uint64_t add = uint64_t(uint16_t(size)) * 0x0001000100010001ull;
    int j = count;
    for (; j - 4 >= i; j -= 4) {
        uint64_t four;
        std::memcpy(&four, table.at + j - 4, sizeof four);
        four += add;
        std::memcpy(table.at + j - 3, &four, sizeof four);
    }
    for (; j > i; --j) table.at[j] = uint16_t(table.at[j - 1] + size);
    table.at[i] = uint16_t(place);
    if (table.numbered && count < kBtreeNumberedEntries) {
        std::memmove(table.orderOf + i + 1, table.orderOf + i, sizeof table.orderOf[0] * size_t(count - i));
        table.orderOf[i] = order;
    } else {
        table.numbered = false;
    }
    table.count = count + 1;
}

void BtreeIndex::markChanged(PageUse& use) {
    if (use.slot()) {
        use.slot()->changed = true;
    } else {
        rootChanged_ = true;
    }
    use.offsets()->count = -1;
}

// Pages this tree had in the shared cache, by page number: only a guess, checked
// on use, and dropped whenever the cache lets its pages go.
void BtreeIndex::sizeHints() {
    constexpr size_t kFewest = 1024, kMost = size_t(1) << 20;
    size_t wanted = kFewest;
    const uint64_t pages = uint64_t(fileLength_) / kBtreePageStride + 1;
    while (wanted < pages && wanted < kMost) wanted *= 2;
    if (hints_.size() < wanted) {
        hints_.assign(wanted, nullptr);
        hintMask_ = uint32_t(wanted - 1);
    }
}

uint8_t* BtreeIndex::loadPageSlowly(int32_t position, PageUse& use) {
    if (position < 0) {
        fail(kBtreeReadError, -1);
        return nullptr;
    }
    BtreePageCache& cache = BtreePageCache::instance();
    if (hintGeneration_ != cache.generation()) {
        std::fill(hints_.begin(), hints_.end(), nullptr);
        hintGeneration_ = cache.generation();
    }
    BtreeSlot* slot = cache.find(fd_, position);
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
    slot->referenced = true;
    hints_[(uint32_t(position) / kBtreePageStride) & hintMask_] = slot;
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
        if ((uint64_t(fileLength_) / kBtreePageStride) > hintMask_) sizeHints();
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

// The entry offsets of a page (and their order numbers), worked out once and then
// kept with the page while it does not change.
inline BtreePageOffsets& BtreeIndex::offsetsOf(const uint8_t* page, PageUse& use) {
    BtreePageOffsets& table = *use.offsets();
    if (table.count < 0 || table.order != order_) workOutOffsets(page, table);
    return table;
}

void BtreeIndex::workOutOffsets(const uint8_t* page, BtreePageOffsets& table) {
    int count = 0;
    const int used = pageUsed(page);
    for (int offset = 0; offset < used; offset += entrySize(entryAt(page, offset))) {
        table.at[count] = uint16_t(offset);
        if (order_ && count < kBtreeNumberedEntries) table.orderOf[count] = order_(keyView(entryAt(page, offset)));
        ++count;
    }
    table.count = count;
    table.order = order_;
    table.numbered = order_ && count <= kBtreeNumberedEntries;
}

// An entry's order number, from the table when it has them.
inline uint64_t BtreeIndex::orderAt(const uint8_t* page, const BtreePageOffsets& table, int index) const {
    if (table.numbered) return table.orderOf[index];
    return order_ ? order_(keyView(entryAt(page, table.at[index]))) : 0;
}

// The entries of a page are scanned from the left while the key is greater than
// the entry. The entries are in key order, so that point is found by bisection
// over their offsets: the same entry the linear scan stops at, with far fewer
// comparisons (a bulk build compares on every level of every insertion). Order
// numbers settle most steps without calling the comparison.
inline BtreeIndex::Scan BtreeIndex::scanPage(const uint8_t* page, const BtreePageOffsets& table,
                                             const Probe& probe) const {
    const int count = table.count;
    if (!table.numbered || count == 0) return scanRange(page, table, probe, 0, count);
    // Entries with a smaller number are smaller, those with a greater one greater:
    // only a run of numbers equal to the key's is left to the comparison.
    const uint64_t* numbers = table.orderOf;
    const uint64_t* base = numbers;
    for (int length = count; length > 1;) {
        const int half = length / 2;
        base = base[half] < probe.order ? base + half : base;
        length -= half;
    }
    const int low = int(base - numbers) + (*base < probe.order ? 1 : 0);
    if (low == count || numbers[low] != probe.order) return Scan{low, false};
    int end = low + 1;
    while (end < count && numbers[end] == probe.order) ++end;
    return scanRange(page, table, probe, low, end);
}

// Bisection with the comparison over entries [low, high) of a page; those before
// low are known to be smaller than the key, those from high on greater.
BtreeIndex::Scan BtreeIndex::scanRange(const uint8_t* page, const BtreePageOffsets& table, const Probe& probe, int low,
                                       int high) const {
    const int last = high;
    int atHigh = 1;  // the comparison with the entry at high, once there was one
    while (low < high) {
        int middle = (low + high) / 2;
        int c = compare_(probe.key, keyView(entryAt(page, table.at[middle])));
        if (c > 0) {
            low = middle + 1;
        } else {
            high = middle;
            atHigh = c;
        }
    }
    return Scan{low, low < last && atHigh == 0};
}

void BtreeIndex::Bound::take(const uint8_t* e, uint64_t orderNumber) {
    set = true;
    keyLength = e[4];
    dataLength = e[5];
    order = orderNumber;
    std::memcpy(bytes, e + kBtreeEntryHead, size_t(keyLength) + dataLength);
}

int BtreeIndex::compareBound(const Probe& probe, const Bound& bound) const {
    if (order_ && probe.order != bound.order) return probe.order < bound.order ? -1 : 1;
    return compare_(probe.key, BtreeKey{bound.bytes, bound.keyLength, bound.dataLength});
}

// Whether a descent for key would take the path of the last full search: it lies
// strictly between the nearest entries left and right of that path in the inner
// pages, so every inner page sends it the same way and none holds an equal entry.
bool BtreeIndex::fingerHolds(const Probe& probe) const {
    if (!fingerValid_) return false;
    if (fingerLow_.set && compareBound(probe, fingerLow_) <= 0) return false;
    if (fingerHigh_.set && compareBound(probe, fingerHigh_) >= 0) return false;
    return true;
}

// keepBounds: remember the path and its bounds for the next insertion (only worth
// it when that insertion is going to try them).
bool BtreeIndex::searchKey(const Probe& probe, Search& result, bool keepBounds) {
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
        const BtreePageOffsets& table = offsetsOf(page, use);
        const Scan scan = scanPage(page, table, probe);
        const int before = scan.low > 0 ? table.at[scan.low - 1] : -1;
        path_[level] = Level{position, before, scan.low};
        if (scan.equal) {
            result.found = true;
            result.matchLevel = level;
            result.matchOffset = table.at[scan.low];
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
            if (keepBounds) {
                fingerValid_ = true;
                fingerLeaf_ = level;
                std::copy(path_, path_ + level + 1, fingerPath_);
            }
            return true;
        }
        if (keepBounds) {
            if (scan.low > 0) fingerLow_.take(entryAt(page, before), orderAt(page, table, scan.low - 1));
            if (scan.low < table.count)
                fingerHigh_.take(entryAt(page, table.at[scan.low]), orderAt(page, table, scan.low));
        }
        position = child;
    }
}

// The path down to the entry the last insertion put in without a descent: a
// search for its key reaches the same leaf, and the cursor then stands on it.
bool BtreeIndex::restoreStalePath() {
    pathStale_ = false;
    BtreeEntry& stored = work_[2];
    {
        PageUse use;
        const uint8_t* leaf = loadPage(staleLeaf_, use);
        if (!leaf) return false;
        if (staleOffset_ < 0 || staleOffset_ >= pageUsed(leaf)) return false;
        readEntry(entryAt(leaf, staleOffset_), stored);
    }
    Search s;
    if (!searchKey(probeFor(keyView(stored)), s, false)) return false;
    level_ = s.leafLevel;
    path_[level_].offset = staleOffset_;
    return path_[level_].position == staleLeaf_;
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
    const Probe probe = probeFor(keyView(*e));
    uint64_t eOrder = probe.order;
    Search s;
    pathStale_ = false;
    // A tree built here with order numbers finds its leaves in the leaf directory;
    // other trees try the path of the last search (for keys that follow each
    // other), and where insertions do not follow each other (names) that test
    // mostly fails: after a few misses in a row it is tried only now and then.
    const bool directory = order_ && leaves_.usable();
    const bool tryFinger = !directory && (fingerMisses_ < 4 || fingerMisses_ % 16 == 0);
    const bool onFinger = tryFinger && fingerHolds(probe);
    if (!directory) fingerMisses_ = onFinger ? 0 : fingerMisses_ + 1;
    const bool nextTries = !directory && (fingerMisses_ < 4 || fingerMisses_ % 16 == 0);
    // The number of the leaf in the leaf directory, once known.
    int leafNumber = -1;
    if (directory && (leafNumber = leaves_.find(probe.order)) >= 0) {
        // The leaf without a descent; the descent is made only when the leaf splits.
        const int32_t leafPosition = leaves_.leaf(leafNumber);
        const BtreeSlot* hinted = hints_[(uint32_t(leafPosition) / kBtreePageStride) & hintMask_];
        if (!leaves_.sameLeafAgain() && hinted && hintGeneration_ == BtreePageCache::instance().generation()) {
            // The leaf's table is read a few entries apart: fetch its lines at once.
            const char* p = reinterpret_cast<const char*>(hinted);
            for (int k = 0; k < 6 * 64; k += 64) __builtin_prefetch(p + k);
        }
        PageUse use;
        uint8_t* leaf = loadPage(leafPosition, use);
        if (!leaf) return 0;
        const BtreePageOffsets& table = offsetsOf(leaf, use);
        const Scan scan = scanPage(leaf, table, probe);
        if (scan.equal && !duplicates_) return 0;
        const int used = pageUsed(leaf);
        if (used + e->size() <= kBtreeMaxUsed) {
            const int place = scan.low > 0 ? table.at[scan.low - 1] + entrySize(entryAt(leaf, table.at[scan.low - 1])) : 0;
            putEntry(leaf, used, place, *e, eChild);
            noteInsert(*use.offsets(), scan.low, place, e->size(), eOrder);
            touch(use);
            level_ = height() - 1;
            path_[level_] = Level{leafPosition, place, -1};
            pathStale_ = true;
            staleLeaf_ = leafPosition;
            staleOffset_ = place;
            return 1;
        }
    }
    if (onFinger) {
        // Same leaf as the last insertion: only the leaf needs scanning.
        std::copy(fingerPath_, fingerPath_ + fingerLeaf_ + 1, path_);
        s.leafLevel = fingerLeaf_;
        PageUse use;
        const uint8_t* leaf = loadPage(path_[s.leafLevel].position, use);
        if (!leaf) return 0;
        const BtreePageOffsets& table = offsetsOf(leaf, use);
        const Scan scan = scanPage(leaf, table, probe);
        path_[s.leafLevel].offset = scan.low > 0 ? table.at[scan.low - 1] : -1;
        path_[s.leafLevel].index = scan.low;
        if (scan.equal && !duplicates_) return 0;
    } else {
        if (!searchKey(probe, s, nextTries)) return 0;
        if (s.found && !duplicates_) return 0;
        // The directory and the descent agree on the leaf, or the directory is of no use.
        if (leafNumber >= 0 && leaves_.leaf(leafNumber) != path_[s.leafLevel].position) {
            leaves_.stop();
            leafNumber = -1;
        }
    }

    bool split = false;
    int32_t newLeaf = -1;  // after a split of the leaf: where the new entry went
    int newOffset = -1;
    for (int level = s.leafLevel;; --level) {
        PageUse use;
        uint8_t* page = loadPage(path_[level].position, use);
        if (!page) return 0;
        int used = pageUsed(page);
        int cursor = path_[level].offset;
        int place = cursor < 0 ? 0 : cursor + entrySize(entryAt(page, cursor));
        if (used + e->size() <= kBtreeMaxUsed) {
            putEntry(page, used, place, *e, eChild);
            noteInsert(*use.offsets(), path_[level].index, place, e->size(), eOrder);
            touch(use);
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
        int splitStart = entryBefore(page, splitLimit(used));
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
        if (level == s.leafLevel && leaves_.usable()) {
            // A leaf split: the new leaf follows it, behind the entry that moves up.
            if (leafNumber < 0) leafNumber = leaves_.numberOf(path_[level].position);
            if (leafNumber < 0 || !order_)
                leaves_.stop();
            else
                leaves_.split(leafNumber, newMovesUp ? eOrder : order_(keyView(up)), rightPosition);
        }
        le::put32(right + kPageLeftmost, uint32_t(upChild));
        std::memcpy(entryAt(right, 0), entryAt(page, rightFrom), size_t(used - rightFrom));
        setPageUsed(right, used - rightFrom);
        std::memset(entryAt(page, splitStart), 0, size_t(used - splitStart));
        setPageUsed(page, splitStart);
        // The offset table is split with the page.
        BtreePageOffsets& leftTable = *use.offsets();
        BtreePageOffsets& rightTable = *rightUse.offsets();
        int firstMoved = 0;  // the number of the first entry that moved right
        if (leftTable.count >= 0 && leftTable.order == order_) {
            const int splitIndex =
                int(std::lower_bound(leftTable.at, leftTable.at + leftTable.count, uint16_t(splitStart)) - leftTable.at);
            const int fromIndex = newMovesUp ? splitIndex : splitIndex + 1;
            firstMoved = fromIndex;
            const int moved = leftTable.count - fromIndex;
            for (int k = 0; k < moved; ++k) rightTable.at[k] = uint16_t(leftTable.at[fromIndex + k] - rightFrom);
            if (leftTable.numbered)
                std::memcpy(rightTable.orderOf, leftTable.orderOf + fromIndex, sizeof rightTable.orderOf[0] * size_t(moved));
            rightTable.count = moved;
            rightTable.order = order_;
            rightTable.numbered = leftTable.numbered;
            leftTable.count = splitIndex;
        } else {
            leftTable.count = -1;
            rightTable.count = -1;
        }
        if (!newMovesUp) {
            const int index = path_[level].index;
            if (place < splitStart) {
                putEntry(page, splitStart, place, *e, eChild);
                noteInsert(leftTable, index, place, e->size(), eOrder);
            } else {
                putEntry(right, used - rightFrom, place - rightFrom, *e, eChild);
                noteInsert(rightTable, index - firstMoved, place - rightFrom, e->size(), eOrder);
            }
            if (level == s.leafLevel) {
                // Where the new entry is now, should the cursor be needed.
                newLeaf = place < splitStart ? path_[level].position : rightPosition;
                newOffset = place < splitStart ? place : place - rightFrom;
            }
        }
        touch(use);
        touch(rightUse);

        if (level == 0) {
            // Root split: the old root moves to a page of its own and the root keeps
            // only the entry that moved up.
            PageUse copyUse;
            uint8_t* copy = nullptr;
            int32_t copyPosition = allocatePage(copyUse, copy);
            if (copyPosition < 0) return 0;
            std::memcpy(copy + kPageUsed, root_ + kPageUsed, kBtreePageSize - kPageUsed);
            *copyUse.offsets() = rootOffsets_;
            // The root was the only leaf: that leaf now lives in the copy.
            if (s.leafLevel == 0 && leaves_.usable()) leaves_.moveLeaf(0, copyPosition);
            std::memset(root_ + kPageUsed, 0, kBtreePageSize - kPageUsed);
            le::put32(root_ + kPageLeftmost, uint32_t(copyPosition));
            putEntry(root_, 0, 0, up, rightPosition);
            le::put16(root_ + kRootHeight, uint16_t(height() + 1));
            rootChanged_ = true;
            rootOffsets_.count = -1;
            touch(copyUse);
            break;
        }
        // The entry moving up goes into the parent, pointing at the new page.
        e = &up;
        eChild = rightPosition;
        eOrder = order_ ? order_(keyView(up)) : 0;
    }
    if (split && directory && newLeaf >= 0) {
        // Pages moved under the cursor path. The new entry stayed in a leaf: the
        // cursor is set again on it when a cursor move needs it.
        level_ = height() - 1;
        path_[level_] = Level{newLeaf, newOffset, -1};
        pathStale_ = true;
        staleLeaf_ = newLeaf;
        staleOffset_ = newOffset;
    } else if (split) {
        // Pages moved under the cursor path: set it again on the new entry.
        if (!searchKey(probe, s, nextTries)) return 0;
        level_ = s.found ? s.matchLevel : s.leafLevel;
        if (s.found) path_[level_].offset = s.matchOffset;
    }
    return 1;
}
