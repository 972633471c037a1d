#pragma once
// The ascending table of message numbers present in a *.msg directory, with
// every per-message operation in O(log n): numbers stay in one sorted array,
// a removed number only loses its "present" mark, and a Fenwick tree over the
// marks turns relative numbers into positions and back.

#include <cstddef>
#include <cstdint>
#include <vector>

class NumberTable {
public:
    // Takes numbers in any order; duplicates are kept once.
    void assign(std::vector<int32_t> numbers);
    void clear();

    int count() const { return present_; }
    // Number of relative message rel (1-based); 0 outside 1..count.
    int32_t at(int rel) const;
    // Relative number of uid; 0 when absent or 0.
    int rankOf(int32_t uid) const;
    // Present numbers below uid.
    int countBelow(int32_t uid) const;
    // Highest number present, 0 when empty.
    int32_t highest() const;
    // Appends uid, which must be higher than every number present.
    void append(int32_t uid);
    // Drops relative message rel; the messages behind it move down by one.
    void removeAt(int rel);
    std::vector<int32_t> numbers() const;

private:
    int prefix(size_t slots) const;   // present among the first `slots` slots
    size_t slotOf(int rel) const;     // 0-based slot of relative message rel
    void add(size_t slot, int delta);

    std::vector<int32_t> slots_;    // ascending; removed numbers stay until the next append
    std::vector<uint8_t> alive_;
    std::vector<int32_t> tree_ = {0};  // Fenwick tree, 1-based, tree_[0] unused
    int present_ = 0;
};
