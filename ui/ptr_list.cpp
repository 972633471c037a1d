/*
 * Keeps arrays of untyped pointers that grow on demand, with a variant that keeps them in order
 * and one that owns the strings it holds. Sorted insertion goes through search, which yields the
 * position, and then insertAt, which lets the plain append make room before it shifts the tail.
 * search is right only while the items are ordered by compare, so an item's key must not change
 * while it is in the list.
 */
#include "ui/ptr_list.h"

#include <algorithm>
#include <cstring>

#include "foundation/memory.h"

TPtrList::TPtrList(int32_t initialLimit, int32_t growth) : delta(growth > 0 ? growth : 16) {
    if (initialLimit > 0) setLimit(initialLimit);
}

TPtrList::~TPtrList() { delete[] items; }

void TPtrList::setLimit(int32_t n) {
    n = std::min(std::max(n, count), kMaxLimit);
    if (n == limit) return;
    void** grown = n > 0 ? new void*[size_t(n)] : nullptr;
    if (count > 0) std::copy(items, items + count, grown);
    delete[] items;
    items = grown;
    limit = n;
}

void* TPtrList::at(int32_t index) const { return index >= 0 && index < count ? items[index] : nullptr; }

void TPtrList::removeAt(int32_t index) {
    if (index < 0 || index >= count) return;
    std::copy(items + index + 1, items + count, items + index);
    --count;
}

int32_t TPtrList::add(void* item) {
    if (count == limit) {
        if (limit >= kMaxLimit) outOfMemory();
        // Testing against kMaxLimit - delta keeps limit + delta from overflowing; the last growth
        // step is cut to kMaxLimit.
        setLimit(limit > kMaxLimit - delta ? kMaxLimit : limit + delta);
    }
    items[count] = item;
    return count++;
}

void TPtrList::freeItem(void*) {}

void TPtrList::freeAll() {
    delete[] items;
    items = nullptr;
    count = limit = 0;
}

bool TSortedPtrList::search(const void* key, int32_t& index) const {
    int32_t low = 0, high = count - 1;
    bool found = false;
    while (low <= high) {
        int32_t middle = low + (high - low) / 2;
        int c = compare(items[middle], key);
        if (c < 0) {
            low = middle + 1;
        } else {
            // An equal item moves high below it too, so with duplicates the search goes on to the
            // left: for items 3 5 5 5 and key 5 it meets index 1, then 0, and ends with low = 1.
            high = middle - 1;
            if (c == 0) {
                found = true;
                if (!allowDuplicates) {
                    low = middle;
                    break;
                }
            }
        }
    }
    index = low;
    return found;
}

void TSortedPtrList::insertAt(int32_t index, void* item) {
    if (index < 0 || index > count) return;
    TPtrList::add(nullptr);  // grows the array when needed
    // count already includes the slot just added, so items index..count-2 move up by one.
    std::copy_backward(items + index, items + count - 1, items + count);
    items[index] = item;
}

int32_t TSortedPtrList::add(void* item) {
    int32_t index = 0;
    if (search(item, index) && !allowDuplicates) return -1;
    insertAt(index, item);
    return index;
}

// The base destructor releases just the array, so the strings go first, while items and count are
// still valid.
TStringList::~TStringList() { freeAll(); }

int TStringList::compare(const void* a, const void* b) const {
    return std::strcmp(static_cast<const char*>(a), static_cast<const char*>(b));
}

void TStringList::freeItem(void* item) { delete[] static_cast<char*>(item); }

void TStringList::freeAll() {
    for (int32_t i = 0; i < count; ++i) freeItem(items[i]);
    count = 0;
}

int32_t TStringList::addCopy(const char* text) {
    if (!text) return -1;
    int32_t index = 0;
    if (search(text, index) && !allowDuplicates) return -1;
    size_t length = std::strlen(text);
    char* copy = new char[length + 1];
    std::memcpy(copy, text, length + 1);
    insertAt(index, copy);
    return index;
}

int32_t TStringList::indexOf(const char* text) const {
    int32_t index = 0;
    return text && search(text, index) ? index : -1;
}
