/*
 * Keeps the numbers sorted, so that add and drop can both find their place by binary search.
 */
#include "msgbase/marked_set.h"

#include <algorithm>

// The choice is made from the state at this call; a later add, clear or setSingle does not revise
// it.
void MarkedSet::setMode(int mode) {
    switch (mode) {
        case 1: useSingle_ = items_.empty(); break;
        case 2: useSingle_ = single_ != 0; break;
        default: useSingle_ = false; break;
    }
}

MarkedSet::Position MarkedSet::find(int32_t number) const {
    auto it = std::lower_bound(items_.begin(), items_.end(), number);
    return {size_t(it - items_.begin()), it != items_.end() && *it == number};
}

bool MarkedSet::add(int32_t number) {
    Position p = find(number);
    // Adding 7 to {3, 7, 9} gives {3, 7, 7, 9}, and one drop then leaves a 7.
    items_.insert(items_.begin() + long(p.index), number);
    return p.present;
}

bool MarkedSet::drop(int32_t number) {
    Position p = find(number);
    if (!p.present) return false;
    items_.erase(items_.begin() + long(p.index));
    return true;
}

void MarkedSet::clear() {
    items_.clear();
    items_.shrink_to_fit();
}
