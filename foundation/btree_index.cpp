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

IndexErrorHandler exchangeIndexErrorHandler(IndexErrorHandler handler) {
    IndexErrorHandler previous = std::move(errorHandler());
    errorHandler() = std::move(handler);
    return previous;
}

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

// What create and open both begin with: the tree closed and as new.
void BtreeIndex::startOver(bool duplicatesAllowed) {
    close();
    failed_ = false;
    duplicates_ = duplicatesAllowed;
    compare_ = compareKeyBytes;
    level_ = 0;
    for (Level& l : path_) l = Level{};
    std::fill(hints_.begin(), hints_.end(), nullptr);
}

int BtreeIndex::create(const std::string& fileName, bool duplicatesAllowed) {
    startOver(duplicatesAllowed);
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
    return openFile(fileName, duplicatesAllowed, O_RDWR);
}

int BtreeIndex::openForReading(const std::string& fileName, bool duplicatesAllowed) {
    return openFile(fileName, duplicatesAllowed, O_RDONLY);
}

int BtreeIndex::openFile(const std::string& fileName, bool duplicatesAllowed, int openFlags) {
    startOver(duplicatesAllowed);
    fd_ = ::open(fileName.c_str(), openFlags);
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
// instead of being worked out again. `index`: the number of entries before it.
void BtreeIndex::noteInsert(BtreePageOffsets& table, int index, int place, int size) const {
    if (table.count < 0 || index < 0 || index > table.count) {
        table.count = -1;
        return;
    }
    // Every later offset moves up one place and grows by size.
    for (int j = table.count; j > index; --j) table.at[j] = uint16_t(table.at[j - 1] + size);
    table.at[index] = uint16_t(place);
    ++table.count;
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

// The entry offsets of a page, worked out once and then kept with the page
// while it does not change.
inline BtreePageOffsets& BtreeIndex::offsetsOf(const uint8_t* page, PageUse& use) {
    BtreePageOffsets& table = *use.offsets();
    if (table.count < 0) workOutOffsets(page, table);
    return table;
}

void BtreeIndex::workOutOffsets(const uint8_t* page, BtreePageOffsets& table) {
    int count = 0;
    const int used = pageUsed(page);
    for (int offset = 0; offset < used; offset += entrySize(entryAt(page, offset))) table.at[count++] = uint16_t(offset);
    table.count = count;
}

// The entries of a page are scanned from the left while the key is greater than
// the entry. The entries are in key order, so that point is found by bisection
// over their offsets: the same entry the linear scan stops at, with far fewer
// comparisons.
BtreeIndex::Scan BtreeIndex::scanPage(const uint8_t* page, const BtreePageOffsets& table, const BtreeKey& key) const {
    int low = 0, high = table.count;
    int atHigh = 1;  // the comparison with the entry at high, once there was one
    while (low < high) {
        int middle = (low + high) / 2;
        int c = compare_(key, keyView(entryAt(page, table.at[middle])));
        if (c > 0) {
            low = middle + 1;
        } else {
            high = middle;
            atHigh = c;
        }
    }
    return Scan{low, low < table.count && atHigh == 0};
}

bool BtreeIndex::searchKey(const BtreeKey& key, Search& result) {
    result = Search{};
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
        const Scan scan = scanPage(page, table, key);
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
            return true;
        }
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
    const BtreeKey key = keyView(*e);
    int32_t eChild = -1;
    // The entry moving up from one split may be the one inserted by the next, so
    // the two alternate between two buffers.
    int nextUp = 0;
    Search s;
    if (!searchKey(key, s)) return 0;
    if (s.found && !duplicates_) return 0;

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
            noteInsert(*use.offsets(), path_[level].index, place, e->size());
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
        le::put32(right + kPageLeftmost, uint32_t(upChild));
        std::memcpy(entryAt(right, 0), entryAt(page, rightFrom), size_t(used - rightFrom));
        setPageUsed(right, used - rightFrom);
        std::memset(entryAt(page, splitStart), 0, size_t(used - splitStart));
        setPageUsed(page, splitStart);
        use.offsets()->count = -1;
        rightUse.offsets()->count = -1;
        if (!newMovesUp) {
            if (place < splitStart)
                putEntry(page, splitStart, place, *e, eChild);
            else
                putEntry(right, used - rightFrom, place - rightFrom, *e, eChild);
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
    }
    if (split) {
        // Pages moved under the cursor path: set it again on the new entry.
        if (!searchKey(key, s)) return 0;
        level_ = s.found ? s.matchLevel : s.leafLevel;
        if (s.found) path_[level_].offset = s.matchOffset;
    }
    return 1;
}
