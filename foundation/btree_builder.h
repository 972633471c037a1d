#pragma once
// Builds a whole index file in one go from entries handed over in insertion
// order. The file is byte for byte the one that BtreeIndex::create followed by
// one insert per entry, in the same order, leaves behind: same pages, same
// splits, same page positions. It only gets there far more cheaply.
//
// How: an insertion's descent sends a key past every entry smaller than it, and
// with duplicates an equal key goes before the equal ones already there; splits
// never change the order of the entries. So the tree's entries, read in order,
// are at every moment the entries inserted so far sorted by (key, later
// insertion first). Sorting all entries once gives each its rank in that order,
// and the insertion algorithm, split rule and all, then runs over ranks in small
// arrays instead of over page bytes. Pages are formatted once, when written.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/btree_index.h"

// Optional companion of a comparison: numbers for an entry that order as the
// comparison does, so that the builder sorts on numbers and calls the
// comparison only where they all agree. It changes no result, only the speed.
// key(entry, offset) stands for the key bytes from offset on (0, 8, 16, ...):
// between two entries whose numbers agree at every smaller offset, differing
// numbers order them as the comparison does (equal ones say nothing). It is
// asked past the end of a short key too, while a tied longer key goes on
// (the name order reads zeros there). data(entry),
// where given, does the same for entries whose keys are the same length and
// agree at every offset: the comparison's order of their data.
struct BtreeOrder {
    uint64_t (*key)(const BtreeKey& entry, size_t offset) = nullptr;
    uint64_t (*data)(const BtreeKey& entry) = nullptr;
};

class BtreeBuilder {
public:
    BtreeBuilder() = default;
    ~BtreeBuilder();
    BtreeBuilder(const BtreeBuilder&) = delete;
    BtreeBuilder& operator=(const BtreeBuilder&) = delete;

    // Opens the file and marks it unfinished (revision 0, "rebuild index") until
    // finish; a previous file there is written over. 1, or a fatal index error
    // (0 when the handler returned).
    int create(const std::string& fileName, bool duplicatesAllowed);
    // The comparison the tree is ordered by, as for BtreeIndex::setCompare, and
    // optionally its order numbers. Before the first add.
    void setCompare(BtreeCompare compare, BtreeOrder order = {});
    // Room for this many more entries, of this many key and data bytes in all, so
    // that nothing is moved while they come (a guess: more may come).
    void reserve(size_t entries, size_t bytes);
    // An entry, as insert takes it; in a tree without duplicates an entry equal to
    // an earlier one is left out, as insert refuses it.
    void add(const BtreeEntry& entry);
    // Instead of entries of its own, one for each entry of `source` (added to
    // it before or after this call), whose key is that entry's data and which
    // has no data of its own: a second index over what the first one holds,
    // without a copy of it. This builder adds nothing itself, and finishes once
    // every entry is in `source` and before `source` finishes (they take turns
    // with the entries' rank slots).
    void takeDataOf(BtreeBuilder& source);
    // Builds the tree, writes it and completes the file. 1, or a fatal index error.
    int finish();

    bool failed() const { return failed_; }
    // The height of the tree finish wrote.
    int height() const { return height_; }

private:
    // One page of the tree being built. An inner page lists the ranks of its
    // entries; a leaf only counts them: its entries are the ranks inserted so far
    // in its range, which lies between the inner entries on either side of it.
    struct Page {
        std::vector<uint32_t> ranks;  // inner pages only
        int32_t leftmost = -1;        // page number of the leftmost child, -1 in a leaf
        int used = 0;                 // entry bytes, as the page would hold them
        int count = 0;                // entries of a leaf
        bool leaf = true;
        uint32_t from = 0, to = 0;    // the range of a leaf: from <= rank < to
    };
    struct Split;

    // Packed: twelve bytes instead of sixteen, a quarter less to move in every
    // pass of the sort, which goes over all entries several times.
    struct [[gnu::packed]] RankItem {
        uint64_t order;  // the entry's number for its first 8 key bytes, 0 without order numbers
        uint32_t entry;  // where it is stored: grows with the order the entries came in
    };
    void sortRun(RankItem* run, size_t count) const;
    void sortTies(RankItem* run, size_t count, size_t offset) const;
    void sortByComparison(RankItem* first, size_t count) const;
    BtreeKey keyOf(uint32_t at) const;
    std::vector<uint8_t>& entryStore() { return source_ ? source_->store_ : store_; }
    const std::vector<uint8_t>& entryStore() const { return source_ ? source_->store_ : store_; }
    size_t entryCount() const { return source_ ? source_->entries_ : entries_; }
    void rank();
    bool insertRank(uint32_t rank);
    bool splitLeaf(uint32_t rank, uint32_t slot);
    bool insertAbove(uint32_t rank, uint32_t up, int32_t upChild);
    Split splitPoint(const uint32_t* ranks, int count, int used, int place) const;
    void leafRanks(const Page& leaf, std::vector<uint32_t>& out) const;
    int32_t newPage(bool leaf);
    int32_t splitRoot(uint32_t up);
    bool writeTree();
    void formatPage(const Page& page, int32_t number, const std::vector<uint32_t>& ranks, uint8_t* out,
                    uint32_t fetchFrom, uint32_t fetchTo) const;
    void fail(int code, long record);
    void closeFile();
    void releaseTables();

    int fd_ = -1;
    bool failed_ = false;
    bool duplicates_ = false;
    BtreeCompare compare_ = compareKeyBytes;
    BtreeOrder order_;
    int height_ = 1;

    // The entries in the order they came: a rank slot, key and data lengths,
    // then the bytes; once they are ranked, a few zero bytes behind the last
    // one for the copies that read past it.
    std::vector<uint8_t> store_;
    size_t entries_ = 0;
    // Where the entries are when they are another builder's (see takeDataOf).
    BtreeBuilder* source_ = nullptr;
    // Where each entry is stored (its lengths) and its size in a page, by rank.
    std::vector<uint32_t> storedAt_;
    std::vector<uint16_t> sizeOf_;
    std::vector<int32_t> childOf_;  // by rank: the child page, -1 for none
    std::vector<uint64_t> inserted_;  // one bit per rank
    std::vector<Page> pages_;         // by allocation; page 0 is the root
    // The leaf a rank goes to, found without walking down the tree: each rank
    // names a slot, each slot a leaf page (a split renames only the smaller side).
    std::vector<uint32_t> slotOf_;
    std::vector<int32_t> slotPage_;
    std::vector<uint32_t> scratch_;
};
