#pragma once
// "Btree+" index files: a B-tree of variable-length entries (a key with an
// optional data part) in 1024-byte pages behind an 11-byte header. The root
// page lives in the open tree's control record; all other pages go through one
// page cache shared by every open tree of the process.
//
// The file is a contract with the other program of the pair (the nodelist
// compiler writes, the reader/editor reads), so every byte it holds is fixed:
// page positions follow allocation order, unused page bytes are zero, and the
// number of cached pages never changes what ends up on disk.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>


constexpr int kBtreePageSize = 1024;
constexpr int kBtreeMaxUsed = 1014;      // entry bytes in one page
constexpr int kBtreeUnderflow = 507;     // half a page; only deletion would use it
constexpr int kBtreeHeaderSize = 11;
constexpr int kBtreeRootAreaSize = 1030; // root page, free-list head, height
constexpr int kBtreeMaxLevels = 8;
constexpr int kBtreeEntryHead = 6;
constexpr int kBtreeEntryBytes = 255;    // key and data together
constexpr int16_t kBtreeRevision = 256;
constexpr size_t kBtreeDefaultCachePages = 8192;

// Fatal index errors, by number.
enum BtreeError {
    kBtreeOpenClose = 0,   // "Cannot open/close index."
    kBtreeReadError = 1,   // "Error while reading index."
    kBtreeWriteError = 2,  // "Error while writing index."
    kBtreeBadRevision = 3, // "Invalid revision, rebuild index."
};
const char* indexErrorText(int code);
// The reader/editor's message box text: "FATAL ERROR! %s - Record Number %ld",
// or "FATAL ERROR! %s" when the error concerns no page (record -1).
std::string indexErrorBoxText(int code, long record);

// What the program does on a fatal index error: record is the file offset of the
// page concerned, or -1 when the error concerns no page. Each program installs one
// that ends the process with its own texts. A handler that returns (tests, fuzzing)
// leaves the tree failed: that operation and every later one on it report failure
// and nothing more is written to the file. Without a handler the error is printed
// to standard error and the process ends with exit code 1.
using IndexErrorHandler = std::function<void(int code, long record)>;
void setIndexErrorHandler(IndexErrorHandler handler);
// The same, handing back the handler that was installed (to put it back later).
IndexErrorHandler exchangeIndexErrorHandler(IndexErrorHandler handler);
// Sends a fatal index error to the installed handler (or the default ending).
// Also used for files that belong to an index set but are not trees themselves.
void reportIndexError(int code, long record);

// One entry as the caller sees it: the 6-byte head of the on-disk entry and the
// 255-byte area that holds key and data back to back.
struct BtreeEntry {
    int32_t child = -1;
    uint8_t keyLength = 0;
    uint8_t dataLength = 0;
    uint8_t bytes[kBtreeEntryBytes] = {};

    int size() const { return kBtreeEntryHead + keyLength + dataLength; }
};

// Key length is cut to the 255-byte area, data length to what is left behind the key.
void setKey(BtreeEntry& entry, const void* bytes, size_t length);
void setData(BtreeEntry& entry, const void* bytes, size_t length);  // after setKey
std::string getKey(const BtreeEntry& entry);
size_t getData(const BtreeEntry& entry, void* destination);  // returns the data length

// What a comparison routine sees of an entry: the key, followed directly by the
// data bytes (the data is where the name index keeps its tie-breaking address).
struct BtreeKey {
    const uint8_t* bytes;
    size_t keyLength;
    size_t dataLength;
};
// Negative, zero or positive as a sorts before, with or after b. The first
// argument is always the caller's entry, the second one from a page. A routine
// must order the entries consistently (a search may compare any entry of a page).
using BtreeCompare = int (*)(const BtreeKey& a, const BtreeKey& b);
// The comparison a tree has until it is given another: the key bytes unsigned,
// the shorter key first on a common beginning; the data plays no part.
int compareKeyBytes(const BtreeKey& a, const BtreeKey& b);

class BtreePageCache;
struct BtreeSlot;

// Where each entry of a page starts, kept with the page while it does not change
// (entries have different lengths, so finding them means walking the page).
constexpr int kBtreeMaxEntries = kBtreeMaxUsed / kBtreeEntryHead + 1;
struct BtreePageOffsets {
    int count = -1;  // -1: not worked out yet
    uint16_t at[kBtreeMaxEntries];
};

class BtreeIndex {
public:
    BtreeIndex() = default;
    ~BtreeIndex();
    BtreeIndex(const BtreeIndex&) = delete;
    BtreeIndex& operator=(const BtreeIndex&) = delete;

    // Both return 1; a failure is a fatal index error (0 when the handler returned).
    int create(const std::string& fileName, bool duplicatesAllowed);
    int open(const std::string& fileName, bool duplicatesAllowed);
    // For looking up only: the file is opened read-only (a nodelist directory
    // may be shared or write-protected) and the tree is never written.
    int openForReading(const std::string& fileName, bool duplicatesAllowed);
    void close();
    bool isOpen() const { return fd_ >= 0; }
    bool failed() const { return failed_; }

    void setCompare(BtreeCompare compare) { compare_ = compare; }

    // 1 inserted, 0 when the key exists in a tree without duplicates (or on failure).
    int insert(const BtreeEntry& entry);
    // Cursor on the first entry not smaller than entry's key, copied into entry:
    // 1 equal, 0 greater, -2 none.
    int find(BtreeEntry& entry);
    // 1, or -2 at either end (the cursor then stays where it was).
    int first(BtreeEntry& entry);
    int last(BtreeEntry& entry);
    int next(BtreeEntry& entry);
    int previous(BtreeEntry& entry);

    int height() const;
    int32_t freeListHead() const;

private:
    friend class BtreePageCache;
    struct Level {
        int32_t position = 0;
        int offset = -1;  // byte offset of the entry in the page's entry area; -1 before the first
        int index = -1;   // after a search: the number of entries up to and including that one
    };
    struct Search {
        bool found = false;
        int leafLevel = 0;
        int matchLevel = -1;
        int matchOffset = -1;
    };
    class PageUse;
    // The cursor as a move found it, put back when the move runs off either end.
    struct SavedCursor {
        int level;
        Level path[kBtreeMaxLevels];
    };
    SavedCursor saveCursor() const;
    int restoreCursor(const SavedCursor& saved);  // -2, the answer of a move that found nothing

    // Where a key falls in one page: the entries before index `low` are smaller.
    struct Scan {
        int low = 0;
        bool equal = false;  // the entry at `low` compares equal
    };

    uint8_t* loadPage(int32_t position, PageUse& use);
    uint8_t* loadPageSlowly(int32_t position, PageUse& use);
    void sizeHints();
    bool searchKey(const BtreeKey& key, Search& result);
    BtreePageOffsets& offsetsOf(const uint8_t* page, PageUse& use);
    Scan scanPage(const uint8_t* page, const BtreePageOffsets& table, const BtreeKey& key) const;
    void markChanged(PageUse& use);
    void touch(PageUse& use);
    void noteInsert(BtreePageOffsets& table, int index, int place, int size) const;
    void workOutOffsets(const uint8_t* page, BtreePageOffsets& table);
    int32_t allocatePage(PageUse& use, uint8_t*& page);
    int copyCurrent(BtreeEntry& entry);
    int stepNext();
    int stepPrevious();
    bool descendLeft(int level, int32_t child);
    bool descendRight(int level, int32_t child);
    void fail(int code, long record);
    void writeRootArea();
    void startOver(bool duplicatesAllowed);
    int openFile(const std::string& fileName, bool duplicatesAllowed, int openFlags);

    int fd_ = -1;
    bool rootChanged_ = false;
    bool duplicates_ = false;
    bool failed_ = false;
    bool building_ = false;  // made by create: the header is completed on close
    int level_ = 0;
    Level path_[kBtreeMaxLevels];
    BtreeCompare compare_ = nullptr;
    int64_t fileLength_ = 0;  // where the next new page goes (its position)
    uint8_t root_[kBtreeRootAreaSize + 2] = {};
    BtreePageOffsets rootOffsets_;
    BtreeEntry work_[3];  // entries moving up during splits, and a cut copy of the caller's
    // Where this tree last found some of its pages in the shared cache; only a
    // guess, checked on use, and dropped whenever the cache lets its pages go.
    std::vector<BtreeSlot*> hints_ = std::vector<BtreeSlot*>(1, nullptr);
    uint32_t hintMask_ = 0;
    uint64_t hintGeneration_ = 0;
};

// The process-wide page cache. Its size is a speed choice only: pages never move.
// Changing the size writes back and empties the cache first.
void setBtreeCachePages(size_t pages);
// Writes back and frees every cached page.
void releaseBtreeCache();
// Pages read from disk since the process started (for measurements).
uint64_t btreePageReads();
