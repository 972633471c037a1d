#include "msgbase/jam/jam_numbering.h"

#include <algorithm>

namespace jam {

bool HoleTable::insert(int64_t number) {
    auto at = std::lower_bound(holes_.begin(), holes_.end(), number);
    if (at != holes_.end() && *at == number) return false;
    holes_.insert(at, number);
    return true;
}

bool HoleTable::contains(int64_t number) const {
    return std::binary_search(holes_.begin(), holes_.end(), number);
}

int64_t HoleTable::countUpTo(int64_t uid) const {
    return std::upper_bound(holes_.begin(), holes_.end(), uid) - holes_.begin();
}

int64_t HoleTable::relToUid(int64_t rel, int64_t base) const {
    // Walking the holes in order moves the candidate up by one for each hole at or
    // below it. With k holes passed the candidate is start + k, and hole k is passed
    // when holes_[k] <= start + k, i.e. holes_[k] - k <= start. holes_[k] - k never
    // falls (the holes are distinct and ascending), so the holes passed are exactly
    // a prefix, found by binary search.
    const int64_t start = rel + base - 1;
    size_t low = 0;
    size_t high = holes_.size();
    while (low < high) {
        size_t mid = low + (high - low) / 2;
        if (holes_[mid] - int64_t(mid) <= start) low = mid + 1;
        else high = mid;
    }
    return start + int64_t(low);
}

}  // namespace jam
