/*
 * Keeps message numbers in sorted slots and finds them by relative position or by value. A lookup
 * by position descends the Fenwick tree to a slot; a lookup by value finds the slot by binary
 * search and counts the marks before it. slots_, alive_, tree_ and present_ must change together,
 * with tree_ one entry longer than slots_.
 */
#include "msgbase/fido/number_table.h"

#include <algorithm>

namespace {

// Lowest set bit of i, which is also how many slots tree node i covers: for 12 it is 4, so node 12
// sums slots 9 to 12.
size_t lowBit(size_t i) { return i & (~i + 1); }

}  // namespace

void NumberTable::assign(std::vector<int32_t> numbers) {
    std::sort(numbers.begin(), numbers.end());
    numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
    slots_ = std::move(numbers);
    alive_.assign(slots_.size(), 1);
    tree_.assign(slots_.size() + 1, 0);
    // With every mark set, a node's sum equals the number of slots it covers, so no prefix sums
    // are needed.
    for (size_t i = 1; i <= slots_.size(); ++i) tree_[i] = int32_t(lowBit(i));
    present_ = int(slots_.size());
}

void NumberTable::clear() {
    slots_.clear();
    alive_.clear();
    tree_.assign(1, 0);
    present_ = 0;
}

int NumberTable::prefix(size_t slots) const {
    int sum = 0;
    for (size_t i = slots; i > 0; i -= lowBit(i)) sum += tree_[i];
    return sum;
}

void NumberTable::add(size_t slot, int delta) {
    for (size_t i = slot + 1; i < tree_.size(); i += lowBit(i)) tree_[i] += delta;
}

size_t NumberTable::slotOf(int rel) const {
    // Descends the tree to the smallest prefix that holds rel present entries.
    size_t position = 0;
    size_t step = 1;
    while (step * 2 <= slots_.size()) step *= 2;
    int remaining = rel;
    for (; step > 0; step /= 2) {
        size_t next = position + step;
        // The strict comparison stops short of the slot holding the wanted entry. With marks
        // 1,0,1,1,1 and rel 2, node 4 (3) is refused, node 2 (1) is taken, and node 3 (1) is
        // refused, giving slot 2.
        if (next <= slots_.size() && tree_[next] < remaining) {
            position = next;
            remaining -= tree_[next];
        }
    }
    return position;  // the (position + 1)-th slot, 0-based = position
}

int32_t NumberTable::at(int rel) const {
    if (rel < 1 || rel > present_) return 0;
    return slots_[slotOf(rel)];
}

int NumberTable::rankOf(int32_t uid) const {
    if (uid == 0) return 0;
    auto it = std::lower_bound(slots_.begin(), slots_.end(), uid);
    if (it == slots_.end() || *it != uid) return 0;
    size_t slot = size_t(it - slots_.begin());
    // The search also finds removed numbers, which still occupy their slots.
    if (!alive_[slot]) return 0;
    return prefix(slot + 1);
}

int NumberTable::countBelow(int32_t uid) const {
    auto it = std::lower_bound(slots_.begin(), slots_.end(), uid);
    return prefix(size_t(it - slots_.begin()));
}

int32_t NumberTable::highest() const { return at(present_); }

void NumberTable::append(int32_t uid) {
    // Removed numbers at the end may be higher than the new one: drop them first,
    // so the slots stay ascending. A shorter tree stays valid as it is.
    while (!slots_.empty() && !alive_.back()) {
        slots_.pop_back();
        alive_.pop_back();
        tree_.pop_back();
    }
    slots_.push_back(uid);
    alive_.push_back(1);
    size_t i = slots_.size();
    // The new node covers the last lowBit(i) slots: the new mark plus the marks already set among
    // the others.
    tree_.push_back(1 + prefix(i - 1) - prefix(i - lowBit(i)));
    ++present_;
}

void NumberTable::removeAt(int rel) {
    if (rel < 1 || rel > present_) return;
    size_t slot = slotOf(rel);
    alive_[slot] = 0;
    add(slot, -1);
    --present_;
}

std::vector<int32_t> NumberTable::numbers() const {
    std::vector<int32_t> out;
    out.reserve(size_t(present_));
    for (size_t i = 0; i < slots_.size(); ++i)
        if (alive_[i]) out.push_back(slots_[i]);
    return out;
}
