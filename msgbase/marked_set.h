#pragma once
// The marked messages of the open area: absolute numbers in ascending order,
// or a single message when no set is in use.

#include <cstddef>
#include <cstdint>
#include <vector>

class MarkedSet {
public:
    void setSingle(int32_t number) { single_ = number; }
    int32_t single() const { return single_; }
    // 0: use the set; 1: the single message when the set is empty;
    // 2: the single message when there is one.
    void setMode(int mode);
    bool usesSingle() const { return useSingle_; }

    struct Position {
        size_t index;  // where the number is, or would be inserted
        bool present;
    };
    Position find(int32_t number) const;
    // Inserts at the sorted position (also when present); true when it was present.
    bool add(int32_t number);
    // Removes one occurrence; true when there was one.
    bool drop(int32_t number);
    void clear();

    size_t size() const { return useSingle_ ? 1 : items_.size(); }
    int32_t at(size_t i) const { return useSingle_ ? single_ : items_[i]; }
    size_t count() const { return items_.size(); }
    const std::vector<int32_t>& items() const { return items_; }

private:
    int32_t single_ = 0;
    bool useSingle_ = false;
    std::vector<int32_t> items_;
};
