#include "foundation/btree_builder.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "foundation/btree_page.h"
#include "foundation/little_endian.h"
#include "foundation/memory.h"
#include "foundation/order_sort.h"
#include "foundation/shared_file.h"

using namespace btree_page;

namespace {

// Pages formatted and written at a time.
constexpr size_t kPagesPerWrite = 64;
// How far ahead entries (and what leads to them) are fetched where they are
// visited in an order of their own rather than as they lie.
constexpr size_t kFetchAhead = 32;
// Every stored entry is led by its rank once it has one (UINT32_MAX until
// then, and for one left out).
constexpr size_t kRankSlot = sizeof(uint32_t);
// Entries are copied sixteen bytes at a time: behind every store and page buffer
// lies room for what a copy reads or writes past an entry's end.
constexpr size_t kCopySlack = 16;

// Asks for a stored entry (its lengths, key and data) ahead of its use: the
// line of its start and the one 32 bytes on, since most entries are shorter
// than that and a line boundary falls inside many of them.
inline void fetchEntry(const uint8_t* stored) {
    __builtin_prefetch(stored);
    __builtin_prefetch(stored + 32);
}

// Copies n bytes sixteen at a time, reading and writing up to 15 bytes past them.
inline void copyWithSlack(uint8_t* to, const uint8_t* from, size_t n) {
    for (size_t i = 0; i < n; i += 16) std::memcpy(to + i, from + i, 16);
}

// The number of ranks before `rank` in an ascending array, by a bisection whose
// steps are selects rather than branches (they would be mispredicted half the time).
int ranksBefore(const std::vector<uint32_t>& ranks, uint32_t rank) {
    size_t length = ranks.size();
    if (length == 0) return 0;
    const uint32_t* base = ranks.data();
    while (length > 1) {
        const size_t half = length / 2;
        base = base[half] < rank ? base + half : base;
        length -= half;
    }
    return int(base - ranks.data()) + (*base < rank ? 1 : 0);
}

// An empty vector with room for n items, on large pages where the system has them.
template <typename T>
void reserveOnLargePages(std::vector<T>& v, size_t n) {
    v.clear();
    if (v.capacity() < n) {
        std::vector<T>().swap(v);
        v.reserve(n);
        adviseLargePages(v.data(), n * sizeof(T));
    }
}

// A fresh vector of n items on large pages where the system has them.
template <typename T>
void sizeOnLargePages(std::vector<T>& v, size_t n) {
    reserveOnLargePages(v, n);
    v.resize(n);
}

int32_t positionOf(int32_t pageNumber) {
    return pageNumber <= 0 ? pageNumber : int32_t(kFirstPagePosition + int64_t(pageNumber - 1) * kBtreePageStride);
}

}  // namespace

BtreeBuilder::~BtreeBuilder() { closeFile(); }

void BtreeBuilder::fail(int code, long record) {
    failed_ = true;
    reportIndexError(code, record);
}

void BtreeBuilder::closeFile() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

int BtreeBuilder::create(const std::string& fileName, bool duplicatesAllowed) {
    closeFile();
    releaseTables();
    failed_ = false;
    duplicates_ = duplicatesAllowed;
    compare_ = compareKeyBytes;
    order_ = {};
    source_ = nullptr;
    height_ = 1;
    // Written over the previous index and cut to length at the end, as
    // BtreeIndex::create does; until then the revision says "rebuild".
    fd_ = ::open(fileName.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        fail(kBtreeOpenClose, -1);
        return 0;
    }
    if (!writeIndexHeader(fd_, 0)) {
        fail(kBtreeWriteError, -1);
        return 0;
    }
    return 1;
}

void BtreeBuilder::setCompare(BtreeCompare compare, BtreeOrder order) {
    compare_ = compare;
    order_ = order;
}

void BtreeBuilder::reserve(size_t entries, size_t bytes) {
    const bool fresh = store_.empty();
    store_.reserve(store_.size() + bytes + (kRankSlot + 2) * entries);
    // The entries are read in rank order, all over the store: on large pages
    // those reads cost far fewer address-translation misses. Only a store not
    // yet written to is advised (its pages are not there yet).
    if (fresh) adviseLargePages(store_.data(), store_.capacity());
}

void BtreeBuilder::takeDataOf(BtreeBuilder& source) {
    if (&source != this) source_ = &source;
}

void BtreeBuilder::add(const BtreeEntry& entry) {
    if (fd_ < 0 || failed_ || source_) return;
    const size_t keyLength = entry.keyLength;
    const size_t dataLength = std::min<size_t>(entry.dataLength, size_t(kBtreeEntryBytes) - keyLength);
    // Its rank slot, left out until it is ranked, then the two lengths and the
    // bytes behind them: the entry's child field, lengths and bytes lie that
    // way already, and one append of them costs less than two.
    static_assert(offsetof(BtreeEntry, keyLength) == offsetof(BtreeEntry, child) + kRankSlot &&
                  offsetof(BtreeEntry, dataLength) == offsetof(BtreeEntry, keyLength) + 1 &&
                  offsetof(BtreeEntry, bytes) == offsetof(BtreeEntry, keyLength) + 2);
    const size_t at = store_.size();
    const uint8_t* from = reinterpret_cast<const uint8_t*>(&entry.child);
    store_.insert(store_.end(), from, from + kRankSlot + 2 + keyLength + dataLength);
    std::memset(store_.data() + at, 0xFF, kRankSlot);
    store_[at + kRankSlot + 1] = uint8_t(dataLength);
    ++entries_;
}

namespace {

// Whether n bytes are equal, eight at a time, the last word masked: keys are
// short, and a call to memcmp for each, or a byte loop over the rest, would
// cost more than the comparing. Reads up to 7 bytes past both (the store's slack).
inline bool equalBytes(const uint8_t* a, const uint8_t* b, size_t n) {
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y) return false;
    }
    if (i == n) return true;
    uint64_t x, y;
    std::memcpy(&x, a + i, 8);
    std::memcpy(&y, b + i, 8);
    const unsigned kept = unsigned(n - i) * 8;
    const uint64_t mask = std::endian::native == std::endian::little ? ~uint64_t(0) >> (64 - kept)
                                                                      : ~uint64_t(0) << (64 - kept);
    return ((x ^ y) & mask) == 0;
}

}  // namespace

BtreeKey BtreeBuilder::keyOf(uint32_t at) const {
    const uint8_t* stored = entryStore().data() + at;
    if (source_) return BtreeKey{stored + 2 + stored[0], stored[1], 0};
    return BtreeKey{stored + 2, stored[0], stored[1]};
}

namespace {

// Calls work(first, count) for each run of two or more items with equal numbers.
template <typename Item, typename Work>
void forEachTie(Item* items, size_t count, const Work& work) {
    for (size_t first = 0; first < count;) {
        size_t last = first + 1;
        while (last < count && items[last].order == items[first].order) ++last;
        if (last - first > 1) work(items + first, last - first);
        first = last;
    }
}

}  // namespace

// A run of entries whose numbers for the first 8 key bytes agree, put in order
// by the next 8 bytes, and so on; the comparison only orders what the numbers
// leave tied.
void BtreeBuilder::sortRun(RankItem* run, size_t count) const {
    if (order_.key) sortTies(run, count, 8);
    else sortByComparison(run, count);
}

void BtreeBuilder::sortByComparison(RankItem* first, size_t count) const {
    std::sort(first, first + count, [this](const RankItem& a, const RankItem& b) {
        if (int c = compare_(keyOf(a.entry), keyOf(b.entry))) return c < 0;
        return a.entry > b.entry;
    });
}

namespace {

// Numbers ascending, equal numbers latest first, for the items of a tie. The
// items of a tie come latest first, and a list gives one sysop's nodes in
// address order: a run of one name is then found exactly the wrong way round.
template <typename Item>
void sortSmallRun(Item* run, size_t count) {
    bool ascending = true, descending = true;
    for (size_t k = 1; k < count && (ascending || descending); ++k) {
        ascending = ascending && run[k - 1].order < run[k].order;
        descending = descending && run[k - 1].order > run[k].order;
    }
    if (ascending) return;
    if (descending) {
        std::reverse(run, run + count);
        return;
    }
    std::sort(run, run + count, order_sort::latestFirst<Item>);
}

}  // namespace

// A run whose entries agree at every offset before `offset`. The run's items
// carry the numbers of this step while it sorts, and their own again after.
void BtreeBuilder::sortTies(RankItem* run, size_t count, size_t offset) const {
    size_t longest = 0;
    bool sameLength = true;
    bool sameBytes = true;
    const BtreeKey first = keyOf(run[0].entry);
    for (size_t k = 0; k < count; ++k) {
        const BtreeKey key = keyOf(run[k].entry);
        longest = std::max<size_t>(longest, key.keyLength);
        sameLength = sameLength && key.keyLength == first.keyLength;
        // The bytes before `offset` agree already as far as the order goes.
        sameBytes = sameBytes && sameLength &&
                    (first.keyLength <= offset ||
                     equalBytes(key.bytes + offset, first.bytes + offset, first.keyLength - offset));
    }
    // Keys of the same bytes agree at every offset (a sysop listed for several
    // nodes): only their data is left to order them.
    const bool byData = offset >= longest || sameBytes;
    if (byData && (!sameLength || !order_.data)) {
        sortByComparison(run, count);
        return;
    }
    const uint64_t own = run[0].order;
    for (size_t k = 0; k < count; ++k) {
        const BtreeKey key = keyOf(run[k].entry);
        run[k].order = byData ? order_.data(key) : order_.key(key, offset);
    }
    sortSmallRun(run, count);
    forEachTie(run, count, [&](RankItem* tie, size_t tied) {
        if (byData) sortByComparison(tie, tied);
        else sortTies(tie, tied, offset + 8);
    });
    for (size_t k = 0; k < count; ++k) run[k].order = own;
}

// Gives each entry its rank; without duplicates only the first of equal entries
// gets one. The tables by rank are made only now, in one pass over the stored
// entries, so that nothing but the entries is held while they come. The rank
// goes into the entry's slot in the store, beside the bytes just read for it,
// and the insertion pass finds it there walking the store in order.
void BtreeBuilder::rank() {
    const size_t count = entryCount();
    std::vector<uint8_t>& entries = entryStore();
    // Filled as they are made rather than cleared first: the tables are large.
    std::vector<RankItem> items;
    reserveOnLargePages(items, count);
    for (size_t k = 0, at = kRankSlot; k < count; ++k) {
        const uint8_t* stored = entries.data() + at;
        items.push_back(RankItem{order_.key ? order_.key(keyOf(uint32_t(at)), 0) : 0, uint32_t(at)});
        at += kRankSlot + 2 + stored[0] + stored[1];
    }
    {
        std::vector<RankItem> scratch;
        sizeOnLargePages(scratch, count);
        order_sort::sortLatestFirst(items.data(), scratch.data(), count, true);
    }
    // Runs of equal numbers are put in order when they are reached, the entries
    // fetched well ahead, since rank order takes them from all over the store.
    // The copies that lay out the pages read a little past the last entry.
    entries.resize(entries.size() + kCopySlack, 0);
    reserveOnLargePages(storedAt_, count);
    sizeOf_.clear();
    sizeOf_.reserve(count);
    uint8_t* store = entries.data();
    size_t runEnd = 0;
    for (size_t k = 0; k < count; ++k) {
        if (k + kFetchAhead < count) fetchEntry(store + items[k + kFetchAhead].entry);
        if (k == runEnd) {
            while (++runEnd < count && items[runEnd].order == items[k].order) {
            }
            if (runEnd - k > 1) sortRun(items.data() + k, runEnd - k);
        }
        const uint32_t at = items[k].entry;
        uint8_t* stored = store + at;
        const BtreeKey key = keyOf(at);
        // Equal entries come latest first: the earliest is the last of its run.
        // One left out says so in its slot, which a builder sharing the
        // entries may have used before.
        if (!duplicates_ && k + 1 < runEnd && compare_(key, keyOf(items[k + 1].entry)) == 0) {
            std::memset(stored - kRankSlot, 0xFF, kRankSlot);
            continue;
        }
        const uint32_t rank = uint32_t(storedAt_.size());
        std::memcpy(stored - kRankSlot, &rank, kRankSlot);
        storedAt_.push_back(at);
        sizeOf_.push_back(uint16_t(kBtreeEntryHead + key.keyLength + key.dataLength));
    }
    childOf_.assign(storedAt_.size(), -1);
}

int32_t BtreeBuilder::newPage(bool leaf) {
    pages_.emplace_back();
    pages_.back().leaf = leaf;
    return int32_t(pages_.size() - 1);
}

// The root split and `up` moved up out of it: the root's entries move to a page
// of their own (allocated after the new right page), and the root keeps only
// `up`, with that page as its leftmost child. Returns the page's number.
int32_t BtreeBuilder::splitRoot(uint32_t up) {
    const int32_t copyNumber = newPage(pages_[0].leaf);
    pages_[size_t(copyNumber)] = std::move(pages_[0]);
    pages_[0] = Page{};
    pages_[0].ranks.assign(1, up);
    pages_[0].leftmost = copyNumber;
    pages_[0].used = sizeOf_[up];
    pages_[0].leaf = false;
    ++height_;
    return copyNumber;
}

struct BtreeBuilder::Split {
    int index;        // the entry at the split point
    int at;           // its byte offset in the page
    bool newMovesUp;  // the new entry goes up instead
    int rightFrom;    // the first entry that goes to the new page
};

// Where a full page splits for a new entry going in before entry `place`.
BtreeBuilder::Split BtreeBuilder::splitPoint(const uint32_t* ranks, int count, int used, int place) const {
    const int limit = splitLimit(used);
    Split split{0, 0, false, 0};
    for (int k = 0, offset = 0; k < count && offset < limit; offset += sizeOf_[ranks[k]], ++k) {
        split.index = k;
        split.at = offset;
    }
    split.newMovesUp = place == split.index;
    split.rightFrom = split.newMovesUp ? split.index : split.index + 1;
    return split;
}

// The ranks of a leaf's entries in order: the first `count` inserted ranks from
// the start of its range.
void BtreeBuilder::leafRanks(const Page& leaf, std::vector<uint32_t>& out) const {
    out.resize(size_t(leaf.count));
    size_t word = leaf.from / 64;
    uint64_t bits = word < inserted_.size() ? inserted_[word] & (~uint64_t(0) << (leaf.from % 64)) : 0;
    for (uint32_t& rank : out) {
        while (bits == 0) bits = inserted_[++word];  // a leaf never counts more entries than its range holds
        rank = uint32_t(word * 64 + size_t(std::countr_zero(bits)));
        bits &= bits - 1;
    }
}

// The insertion algorithm of BtreeIndex::insert, on ranks.
bool BtreeBuilder::insertRank(uint32_t rank) {
    const uint32_t slot = slotOf_[rank];
    Page& leaf = pages_[size_t(slotPage_[slot])];
    if (leaf.used + sizeOf_[rank] > kBtreeMaxUsed) return splitLeaf(rank, slot);
    leaf.used += sizeOf_[rank];
    ++leaf.count;
    inserted_[rank / 64] |= uint64_t(1) << (rank % 64);
    return true;
}

bool BtreeBuilder::splitLeaf(uint32_t rank, uint32_t slot) {
    const int32_t number = slotPage_[slot];
    leafRanks(pages_[size_t(number)], scratch_);
    const int count = int(scratch_.size());
    const int place = ranksBefore(scratch_, rank);
    const Split split = splitPoint(scratch_.data(), count, pages_[size_t(number)].used, place);
    const int32_t rightNumber = newPage(true);
    Page& page = pages_[size_t(number)];
    Page& right = pages_[size_t(rightNumber)];
    const uint32_t up = split.newMovesUp ? rank : scratch_[size_t(split.index)];
    right.count = count - split.rightFrom;
    for (int k = split.rightFrom; k < count; ++k) right.used += sizeOf_[scratch_[size_t(k)]];
    right.from = up + 1;
    right.to = page.to;
    page.count = split.index;
    page.used = split.at;
    page.to = up;
    if (!split.newMovesUp) {
        Page& target = place < split.index ? page : right;
        target.used += sizeOf_[rank];
        ++target.count;
    }
    inserted_[rank / 64] |= uint64_t(1) << (rank % 64);
    // The ranks on the smaller side of the entry that moved up get a slot of
    // their own, so that every split costs at most half its range.
    const uint32_t newSlot = uint32_t(slotPage_.size());
    uint32_t leftSlot = slot;
    if (right.to - right.from <= page.to - page.from) {
        slotPage_.push_back(rightNumber);
        std::fill(slotOf_.begin() + right.from, slotOf_.begin() + right.to, newSlot);
    } else {
        slotPage_.push_back(number);
        std::fill(slotOf_.begin() + page.from, slotOf_.begin() + page.to, newSlot);
        slotPage_[slot] = rightNumber;
        leftSlot = newSlot;
    }
    childOf_[up] = rightNumber;
    if (number == 0) {
        // The root was the only leaf: that leaf now lives in the copy.
        slotPage_[leftSlot] = splitRoot(up);
        return true;
    }
    return insertAbove(rank, up, rightNumber);
}

// A leaf split for rank: the entry that moved up goes into the inner page above
// it, pointing at the new leaf, and so on up while pages split.
bool BtreeBuilder::insertAbove(uint32_t rank, uint32_t up, int32_t upChild) {
    struct Step {
        int32_t page;
        int index;  // where the entry goes in that page
    };
    Step path[kBtreeMaxLevels];
    int level = 0;
    for (int32_t number = 0; !pages_[size_t(number)].leaf; ++level) {
        const Page& page = pages_[size_t(number)];
        const int index = ranksBefore(page.ranks, rank);
        path[level] = Step{number, index};
        number = index == 0 ? page.leftmost : childOf_[page.ranks[size_t(index) - 1]];
    }
    uint32_t entry = up;
    int32_t entryChild = upChild;
    for (--level;; --level) {
        const int32_t number = path[level].page;
        const int place = path[level].index;
        const int size = sizeOf_[entry];
        if (pages_[size_t(number)].used + size <= kBtreeMaxUsed) {
            Page& page = pages_[size_t(number)];
            page.ranks.insert(page.ranks.begin() + place, entry);
            page.used += size;
            childOf_[entry] = entryChild;
            return true;
        }
        if (level == 0 && height_ >= kBtreeMaxLevels) {
            fail(kBtreeWriteError, kBtreeHeaderSize);  // a reader's cursor could not hold another level
            return false;
        }
        const int32_t rightNumber = newPage(false);
        Page& page = pages_[size_t(number)];
        Page& right = pages_[size_t(rightNumber)];
        const int count = int(page.ranks.size());
        const Split split = splitPoint(page.ranks.data(), count, page.used, place);
        const uint32_t moving = split.newMovesUp ? entry : page.ranks[size_t(split.index)];
        right.leftmost = split.newMovesUp ? entryChild : childOf_[moving];
        right.ranks.assign(page.ranks.begin() + split.rightFrom, page.ranks.end());
        for (uint32_t r : right.ranks) right.used += sizeOf_[r];
        page.ranks.resize(size_t(split.index));
        page.used = split.at;
        if (!split.newMovesUp) {
            Page& target = place < split.index ? page : right;
            const int at = place < split.index ? place : place - split.rightFrom;
            target.ranks.insert(target.ranks.begin() + at, entry);
            target.used += size;
            childOf_[entry] = entryChild;
        }
        childOf_[moving] = rightNumber;
        if (level == 0) {
            splitRoot(moving);
            return true;
        }
        entry = moving;
        entryChild = rightNumber;
    }
}

int BtreeBuilder::finish() {
    if (fd_ < 0 || failed_) return 0;
    // Entries are found by 32-bit offsets and ranks.
    if (entryStore().size() > UINT32_MAX) {
        fail(kBtreeWriteError, -1);
        return 0;
    }
    rank();
    pages_.assign(1, Page{});
    pages_[0].to = uint32_t(storedAt_.size());
    slotOf_.assign(storedAt_.size(), 0);
    slotPage_.assign(1, 0);
    inserted_.assign(storedAt_.size() / 64 + 1, 0);
    height_ = 1;
    // Insertion order visits the leaves all over: the slots, sizes and bits of
    // the ranks to come are fetched ahead.
    // The ranks in insertion order, from the slots of the stored entries.
    const uint8_t* store = entryStore().data();
    const size_t count = entryCount();
    auto rankAt = [store](size_t& at) {
        uint32_t r;
        std::memcpy(&r, store + at, kRankSlot);
        at += kRankSlot + 2 + store[at + kRankSlot] + store[at + kRankSlot + 1];
        return r;
    };
    // The ranks read ahead wait in a ring until their turn.
    uint32_t coming[kFetchAhead];
    size_t at = 0;
    for (size_t k = 0; k < kFetchAhead && k < count; ++k) coming[k] = rankAt(at);
    for (size_t k = 0; k < count; ++k) {
        const uint32_t r = coming[k % kFetchAhead];
        if (k + kFetchAhead < count) {
            const uint32_t ahead = rankAt(at);
            coming[k % kFetchAhead] = ahead;
            if (ahead != UINT32_MAX) {
                __builtin_prefetch(&slotOf_[ahead]);
                __builtin_prefetch(&sizeOf_[ahead]);
                __builtin_prefetch(&inserted_[ahead / 64]);
            }
        }
        if (r != UINT32_MAX && !insertRank(r)) return 0;
    }
    if (int64_t(pages_.size() - 1) * kBtreePageStride > INT32_MAX - kFirstPagePosition) {
        fail(kBtreeWriteError, long(INT32_MAX));
        return 0;
    }
    if (!writeTree()) return 0;
    const off_t length = off_t(kFirstPagePosition + int64_t(pages_.size() - 1) * kBtreePageStride);
    // Whatever the previous index left behind the new end goes, and only then
    // does the header say the index is whole.
    if (::ftruncate(fd_, length) != 0 || !writeIndexHeader(fd_, kBtreeRevision)) {
        fail(kBtreeWriteError, -1);
        return 0;
    }
    const int rc = ::close(fd_);
    fd_ = -1;
    releaseTables();
    if (rc != 0) {
        fail(kBtreeWriteError, -1);
        return 0;
    }
    return 1;
}

// Everything but the height: the memory goes back for whatever comes next.
void BtreeBuilder::releaseTables() {
    std::vector<uint8_t>().swap(store_);
    std::vector<uint32_t>().swap(storedAt_);
    std::vector<uint16_t>().swap(sizeOf_);
    std::vector<int32_t>().swap(childOf_);
    std::vector<uint64_t>().swap(inserted_);
    std::vector<Page>().swap(pages_);
    std::vector<uint32_t>().swap(slotOf_);
    std::vector<int32_t>().swap(slotPage_);
    std::vector<uint32_t>().swap(scratch_);
    entries_ = 0;
}

// A page's bytes from the ranks of its entries in order. `out` has kCopySlack
// bytes of room behind the page. The entries of ranks [fetchFrom, fetchTo),
// those of the page to come, are fetched one for each entry formatted.
void BtreeBuilder::formatPage(const Page& page, int32_t number, const std::vector<uint32_t>& ranks, uint8_t* out,
                              uint32_t fetchFrom, uint32_t fetchTo) const {
    le::put32(out, uint32_t(positionOf(number)));
    setPageUsed(out, page.used);
    le::put32(out + kPageLeftmost, uint32_t(positionOf(page.leftmost)));
    uint8_t* at = entryAt(out, 0);
    uint32_t fetch = fetchFrom;
    const uint8_t* store = entryStore().data();
    for (const uint32_t r : ranks) {
        if (fetch < fetchTo) fetchEntry(store + storedAt_[fetch++]);
        const uint8_t* stored = store + storedAt_[r];
        le::put32(at, uint32_t(positionOf(childOf_[r])));
        if (source_) {
            // The source entry's data is the key here; no data follows it.
            at[4] = stored[1];
            at[5] = 0;
            copyWithSlack(at + 6, stored + 2 + stored[0], stored[1]);
            at += 6 + stored[1];
            continue;
        }
        const size_t bytes = size_t(2) + stored[0] + stored[1];
        copyWithSlack(at + 4, stored, bytes);
        at += 4 + bytes;
    }
    for (; fetch < fetchTo; ++fetch) fetchEntry(store + storedAt_[fetch]);
    // What the last copy wrote past the entries, and the rest of the page, is zero.
    std::memset(at, 0, size_t(out + kBtreePageSize - at));
}

bool BtreeBuilder::writeTree() {
    // Pages go out by number, and a leaf's entries lie wherever they came:
    // while a page is formatted the entries of the next leaf are fetched, and
    // where they lie for the leaf after it.
    auto format = [&](int32_t number, uint8_t* out) {
        uint32_t fetchFrom = 0, fetchTo = 0;
        const size_t next = size_t(number) + 1;
        if (next < pages_.size() && pages_[next].leaf) {
            fetchFrom = pages_[next].from;
            fetchTo = std::min<uint32_t>(pages_[next].to, uint32_t(storedAt_.size()));
        }
        if (next + 1 < pages_.size() && pages_[next + 1].leaf)
            for (uint32_t r = pages_[next + 1].from; r < pages_[next + 1].to && r < storedAt_.size(); r += 16) {
                __builtin_prefetch(&storedAt_[r]);
                __builtin_prefetch(&childOf_[r]);
            }
        const Page& page = pages_[size_t(number)];
        if (!page.leaf) {
            formatPage(page, number, page.ranks, out, fetchFrom, fetchTo);
            return;
        }
        leafRanks(page, scratch_);
        formatPage(page, number, scratch_, out, fetchFrom, fetchTo);
    };
    uint8_t rootArea[kBtreeRootAreaSize + kCopySlack];
    format(0, rootArea);
    le::put32(rootArea + kRootFreeHead, uint32_t(-1));
    le::put16(rootArea + kRootHeight, uint16_t(height_));
    if (!writeFullyAt(fd_, kBtreeHeaderSize, rootArea, kBtreeRootAreaSize)) {
        fail(kBtreeWriteError, kBtreeHeaderSize);
        return false;
    }
    std::vector<uint8_t> run(kPagesPerWrite * kBtreePageStride + kCopySlack);
    for (size_t first = 1; first < pages_.size(); first += kPagesPerWrite) {
        const size_t count = std::min(kPagesPerWrite, pages_.size() - first);
        for (size_t k = 0; k < count; ++k) {
            uint8_t* slot = run.data() + k * kBtreePageStride;
            std::memset(slot, 0, kBtreeHeaderSize);
            format(int32_t(first + k), slot + kBtreeHeaderSize);
        }
        const int32_t position = positionOf(int32_t(first));
        if (!writeFullyAt(fd_, position, run.data(), count * kBtreePageStride)) {
            fail(kBtreeWriteError, long(position) + kBtreeHeaderSize);
            return false;
        }
    }
    return true;
}
