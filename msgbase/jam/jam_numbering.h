#pragma once
// Relative <-> absolute numbers of a JAM base with deleted entries ("holes")
// inside its numbered range. The holes are kept ascending; both directions are
// binary searches, so scanning a large area with many deleted messages costs
// n log h instead of n x h.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace jam {

class HoleTable {
public:
    void clear() { holes_.clear(); }
    // Holes must arrive in ascending order while the index is scanned.
    void appendAscending(int64_t number) { holes_.push_back(number); }
    // Keeps the order; false when the number is already a hole.
    bool insert(int64_t number);
    bool contains(int64_t number) const;
    size_t size() const { return holes_.size(); }

    // Holes with a number <= uid.
    int64_t countUpTo(int64_t uid) const;
    // rel + base - 1, moved up past every hole at or below it: the rel-th number
    // at or above base that is not a hole.
    int64_t relToUid(int64_t rel, int64_t base) const;

private:
    std::vector<int64_t> holes_;
};

}  // namespace jam
