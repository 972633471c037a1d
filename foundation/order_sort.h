#pragma once
// Sorting of items by a 64-bit order number, for the index builder: numbers in
// ascending order, equal numbers latest first (the reverse of the order they
// came in). An Item has a uint64_t `order` and a uint32_t `entry` that grows
// with the order the items came in (no two alike).
//
// The items are first spread over 2048 buckets by the highest bits in which
// their numbers differ, and each bucket is sorted on its own: large ones spread
// again, those that fit in the processor's cache by the lower bits eight at a
// time, small ones by comparison. So only the first spreading goes over all of
// memory; a plain sort from the lowest bits would go over it once per digit.

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace order_sort {

constexpr int kSpreadBits = 11;
constexpr size_t kSpreadBuckets = size_t(1) << kSpreadBits;
constexpr size_t kByteValues = 256;
// Buckets up to this many items are sorted by their low bytes, in the cache.
constexpr size_t kInCacheItems = 16384;
// Buckets up to this many items are sorted by comparison.
constexpr size_t kSmallItems = 64;

// An object rather than a function, so that the sorts taking it inline it
// instead of calling through a pointer for every comparison.
template <typename Item>
inline constexpr auto latestFirst = [](const Item& a, const Item& b) {
    return a.order != b.order ? a.order < b.order : a.entry > b.entry;
};

// The bits in which some of the numbers differ.
template <typename Item>
uint64_t varyingBits(const Item* items, size_t count) {
    uint64_t all = ~uint64_t(0), any = 0;
    for (size_t k = 0; k < count; ++k) {
        all &= items[k].order;
        any |= items[k].order;
    }
    return count ? all ^ any : 0;
}

// By the bytes of the numbers in which they vary, from the lowest; each pass
// keeps the order it finds, the first reverses it when `fromLast`. The result
// is in `items`.
template <typename Item>
void sortByBytes(Item* items, Item* scratch, size_t count, uint64_t varying, bool fromLast) {
    int shifts[8];
    int passes = 0;
    for (int shift = 0; shift < 64; shift += 8)
        if ((varying >> shift) & 0xFF) shifts[passes++] = shift;
    uint32_t counts[8][kByteValues] = {};
    for (size_t k = 0; k < count; ++k) {
        const uint64_t order = items[k].order;
        for (int p = 0; p < passes; ++p) ++counts[p][(order >> shifts[p]) & 0xFF];
    }
    Item* from = items;
    Item* to = scratch;
    for (int p = 0; p < passes; ++p) {
        uint32_t start = 0;
        for (uint32_t& n : counts[p]) {
            const uint32_t here = n;
            n = start;
            start += here;
        }
        uint32_t* at = counts[p];
        const int shift = shifts[p];
        if (fromLast) {
            for (size_t k = count; k-- > 0;) to[at[(from[k].order >> shift) & 0xFF]++] = from[k];
            fromLast = false;
        } else {
            for (size_t k = 0; k < count; ++k) to[at[(from[k].order >> shift) & 0xFF]++] = from[k];
        }
        std::swap(from, to);
    }
    if (fromLast) std::reverse(items, items + count);
    else if (from != items) std::memcpy(static_cast<void*>(items), from, count * sizeof(Item));
}

// The items as they come, `fromLast` when they are in the order they came in
// (the spreading takes them from the last), otherwise already latest first
// among equal numbers. `scratch` has room for `count` items. The result is in `items`.
template <typename Item>
void sortLatestFirst(Item* items, Item* scratch, size_t count, bool fromLast) {
    if (count <= kSmallItems) {
        std::sort(items, items + count, latestFirst<Item>);
        return;
    }
    const uint64_t varying = varyingBits(items, count);
    if (varying == 0) {
        if (fromLast) std::reverse(items, items + count);
        return;
    }
    if (count <= kInCacheItems) {
        sortByBytes(items, scratch, count, varying, fromLast);
        return;
    }
    const int top = 63 - std::countl_zero(varying);
    const int shift = top >= kSpreadBits - 1 ? top - (kSpreadBits - 1) : 0;
    auto bucketOf = [shift](const Item& item) { return size_t(item.order >> shift) & (kSpreadBuckets - 1); };
    uint32_t starts[kSpreadBuckets + 1] = {};
    for (size_t k = 0; k < count; ++k) ++starts[bucketOf(items[k]) + 1];
    for (size_t b = 1; b <= kSpreadBuckets; ++b) starts[b] += starts[b - 1];
    uint32_t at[kSpreadBuckets];
    std::memcpy(at, starts, sizeof at);
    if (fromLast) {
        for (size_t k = count; k-- > 0;) scratch[at[bucketOf(items[k])]++] = items[k];
    } else {
        for (size_t k = 0; k < count; ++k) scratch[at[bucketOf(items[k])]++] = items[k];
    }
    // Each bucket is sorted where the spreading put it, with its own stretch of
    // `items` as its scratch, and the whole then copied back.
    for (size_t b = 0; b < kSpreadBuckets; ++b) {
        const size_t first = starts[b], size = starts[b + 1] - starts[b];
        if (size > 1) sortLatestFirst(scratch + first, items + first, size, false);
    }
    std::memcpy(static_cast<void*>(items), scratch, count * sizeof(Item));
}

}  // namespace order_sort
