// The index builder's sort against a plain comparison sort, for sizes on both
// sides of each way it sorts (by comparison, by bytes in the cache, spreading
// over buckets) and for numbers that differ in few, low, high or all bits.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "foundation/order_sort.h"

namespace {

struct [[gnu::packed]] Item {
    uint64_t order;
    uint32_t entry;
};

struct Case {
    const char* name;
    size_t count;
    uint64_t mask;      // the bits a number may have
    int distinct;       // how many different numbers at most (0: any)
};

// Items in the order they came, the numbers drawn from the case's bits.
std::vector<Item> itemsFor(const Case& c) {
    std::mt19937_64 random(c.count * 31 + c.mask);
    std::vector<uint64_t> pool;
    for (int k = 0; k < c.distinct; ++k) pool.push_back(random() & c.mask);
    std::vector<Item> items(c.count);
    for (size_t k = 0; k < c.count; ++k)
        items[k] = Item{pool.empty() ? random() & c.mask : pool[random() % pool.size()], uint32_t(k)};
    return items;
}

class OrderSort : public ::testing::TestWithParam<Case> {};

TEST_P(OrderSort, AscendingNumbersEqualOnesLatestFirst) {
    std::vector<Item> items = itemsFor(GetParam());
    std::vector<Item> expected = items;
    std::sort(expected.begin(), expected.end(), order_sort::latestFirst<Item>);
    std::vector<Item> scratch(items.size());
    order_sort::sortLatestFirst(items.data(), scratch.data(), items.size(), true);
    ASSERT_EQ(items.size(), expected.size());
    for (size_t k = 0; k < items.size(); ++k) {
        ASSERT_EQ(items[k].order, expected[k].order) << "at " << k;
        ASSERT_EQ(items[k].entry, expected[k].entry) << "at " << k;
    }
}

const Case kCases[] = {
    {"empty", 0, ~0ull, 0},
    {"one", 1, ~0ull, 0},
    {"smallAllBits", order_sort::kSmallItems, ~0ull, 0},
    {"justPastSmall", order_sort::kSmallItems + 1, ~0ull, 0},
    {"allEqual", 5000, ~0ull, 1},
    {"fewNumbersInCache", 5000, ~0ull, 7},
    {"lowBitsInCache", order_sort::kInCacheItems, 0xFFF, 0},
    {"justPastInCache", order_sort::kInCacheItems + 1, ~0ull, 0},
    {"spreadHighBits", 60000, 0xFFF0000000000000ull, 0},
    {"spreadLowBits", 60000, 0x3FF, 0},
    {"spreadFewNumbers", 60000, ~0ull, 40},
    // Addresses: a few zones, many nets and nodes, no points.
    {"spreadAddressLike", 120000, 0x003F1FFF03FF0000ull, 0},
    {"spreadAllBits", 200000, ~0ull, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, OrderSort, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

}  // namespace
