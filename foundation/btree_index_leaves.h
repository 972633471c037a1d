#pragma once
// The leaves of a tree that is being built, in key order, with the order number
// (see BtreeOrder) of each inner entry that stands between two of them. A search
// from the root ends in the leaf that follows every inner entry smaller than the
// key; when the order numbers already say which entries those are, one bisection
// here finds the leaf without reading the inner pages on the way down.
//
// Only splits of leaves change the sequence (an inner page that splits passes an
// entry up, but the order of entries and leaves stays the same), so the tree keeps
// it up to date as it inserts. Internal to the index engine.

#include <cstddef>
#include <cstdint>
#include <vector>

class BtreeLeafDirectory {
public:
    bool usable() const { return usable_; }
    // A new tree: the root is its only leaf.
    void start() {
        usable_ = true;
        leaves_.assign(1, 0);
        between_.clear();
        last_ = -1;
    }
    // For a tree whose leaves it does not know (opened from a file), or once it
    // has lost track of them.
    void stop() {
        usable_ = false;
        leaves_.clear();
        between_.clear();
        last_ = -1;
    }

    // The number of the leaf a key with this order number goes to, or -1 when an
    // inner entry has the same number (only the comparison can tell then).
    int find(uint64_t order) {
        if (!usable_) return -1;
        // Keys that follow each other (addresses) mostly go to the leaf of the last one.
        again_ = last_ >= 0 && (last_ == 0 || between_[size_t(last_) - 1] < order) &&
                 (size_t(last_) == between_.size() || order < between_[size_t(last_)]);
        if (!again_) last_ = search(order);
        return last_;
    }
    // Whether the last find gave the leaf of the one before.
    bool sameLeafAgain() const { return again_; }
    int32_t leaf(int number) const { return leaves_[size_t(number)]; }
    // The number of the leaf at a page position, -1 when none is.
    int numberOf(int32_t position) const {
        for (size_t k = 0; k < leaves_.size(); ++k)
            if (leaves_[k] == position) return int(k);
        return -1;
    }
    // Leaf `number` split: the entry with order number `order` went up, the
    // entries after it to the new leaf at `right`.
    void split(int number, uint64_t order, int32_t right) {
        last_ = -1;
        between_.insert(between_.begin() + number, order);
        leaves_.insert(leaves_.begin() + number + 1, right);
    }
    // The root split while it was the only leaf: its entries moved to `position`.
    void moveLeaf(int number, int32_t position) { leaves_[size_t(number)] = position; }

private:
    // Bisection over the numbers between the leaves.
    int search(uint64_t order) const {
        const size_t count = between_.size();
        if (count == 0) return 0;
        const uint64_t* base = between_.data();
        for (size_t length = count; length > 1;) {
            const size_t half = length / 2;
            base = base[half] < order ? base + half : base;
            length -= half;
        }
        const size_t low = size_t(base - between_.data()) + (*base < order ? 1 : 0);
        if (low < count && between_[low] == order) return -1;
        return int(low);
    }

    bool usable_ = false;
    std::vector<int32_t> leaves_;
    std::vector<uint64_t> between_;
    int last_ = -1;  // the leaf the last search found, until a leaf splits
    bool again_ = false;
};
