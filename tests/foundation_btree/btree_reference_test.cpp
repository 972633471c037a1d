// The engine's files against the plain model of the insertion algorithm, byte
// for byte, for the insertion orders that exercise different split cases.

#include <algorithm>
#include <random>
#include <set>

#include "foundation/btree_builder.h"
#include "tests/foundation_btree/btree_reference.h"
#include "tests/foundation_btree/btree_test_support.h"

using namespace btree_test;

namespace {

// Key first, then the data: equal keys with different data are ordered, as the
// name index orders equal names by address.
int keyThenData(const BtreeKey& a, const BtreeKey& b) {
    if (int c = byteCompare(a, b)) return c;
    BtreeKey da{a.bytes + a.keyLength, a.dataLength, 0}, db{b.bytes + b.keyLength, b.dataLength, 0};
    return byteCompare(da, db);
}

// Order numbers for both comparisons above: 8 key bytes, big-endian, zero
// behind a shorter key; for keyThenData also the first 8 data bytes.
uint64_t bigEndian8(const uint8_t* bytes, size_t length) {
    uint64_t v = 0;
    for (size_t i = 0; i < 8; ++i) v = (v << 8) | (i < length ? bytes[i] : 0);
    return v;
}
uint64_t keyBytes(const BtreeKey& e, size_t offset) {
    return offset < e.keyLength ? bigEndian8(e.bytes + offset, e.keyLength - offset) : 0;
}
uint64_t dataBytes(const BtreeKey& e) { return bigEndian8(e.bytes + e.keyLength, e.dataLength); }
// Only the first 8 key bytes: every longer tie is left to the comparison.
uint64_t firstKeyBytes(const BtreeKey& e, size_t offset) { return offset == 0 ? keyBytes(e, 0) : 0; }

struct Order {
    const char* name;
    bool duplicates;
    BtreeCompare compare;
    std::vector<std::pair<std::string, std::string>> (*entries)();
    BtreeOrder order = {};  // with order numbers the builder sorts on them
};

std::vector<std::pair<std::string, std::string>> ascending() {
    std::vector<std::pair<std::string, std::string>> v;
    for (uint32_t n = 0; n < 5000; ++n) v.emplace_back(numberKey(n), std::string(n % 17, 'a'));
    return v;
}

std::vector<std::pair<std::string, std::string>> descending() {
    auto v = ascending();
    std::reverse(v.begin(), v.end());
    return v;
}

// Names of all lengths up to the 255-byte limit, many of them equal.
std::vector<std::pair<std::string, std::string>> randomNames() {
    std::mt19937 rng(7);
    std::vector<std::pair<std::string, std::string>> v;
    for (int i = 0; i < 6000; ++i) {
        size_t length = rng() % 8 == 0 ? 100 + rng() % 140 : 1 + rng() % 12;
        std::string key(length, 'x');
        for (char& c : key) c = char('a' + rng() % 4);
        v.emplace_back(key, numberKey(rng() % 50000) + "....");
    }
    return v;
}

// Runs of nearby keys that jump around, as nodes of one net follow each other.
std::vector<std::pair<std::string, std::string>> clustered() {
    std::mt19937 rng(3);
    std::vector<std::pair<std::string, std::string>> v;
    for (int run = 0; run < 200; ++run) {
        uint32_t base = (rng() % 1000) * 1000;
        for (int i = 0; i < 30; ++i) v.emplace_back(numberKey(base + uint32_t(i * 3)), numberKey(uint32_t(run)));
    }
    return v;
}

// A list given ten times over: each name comes again in every copy, its data
// rising from copy to copy, so that equal names meet in runs found the wrong
// way round; some names also come with data falling and with the same data twice.
std::vector<std::pair<std::string, std::string>> repeatedNames() {
    std::mt19937 rng(11);
    std::vector<std::string> names;
    for (int i = 0; i < 400; ++i) {
        std::string key(9 + rng() % 20, 'x');
        for (char& c : key) c = char('a' + rng() % 3);
        names.push_back(key);
    }
    std::vector<std::pair<std::string, std::string>> v;
    for (uint32_t copy = 0; copy < 10; ++copy)
        for (uint32_t i = 0; i < names.size(); ++i) v.emplace_back(names[i], numberKey(copy * 1000 + i));
    for (uint32_t i = 0; i < names.size(); i += 4) {
        for (uint32_t k = 0; k < 3; ++k) v.emplace_back(names[i], numberKey(90000 - k));
        v.emplace_back(names[i], numberKey(95000));
        v.emplace_back(names[i], numberKey(95000));
    }
    return v;
}

void PrintTo(const Order& order, std::ostream* os) { *os << order.name; }

void expectSameBytes(const std::vector<uint8_t>& actual, const std::vector<uint8_t>& expected) {
    ASSERT_EQ(actual.size(), expected.size());
    size_t firstDifference = std::mismatch(actual.begin(), actual.end(), expected.begin()).first - actual.begin();
    EXPECT_EQ(firstDifference, actual.size()) << "files differ from byte " << firstDifference;
}

const std::vector<Order> kOrders = {
    Order{"Ascending", false, byteCompare, ascending},
    Order{"Descending", false, byteCompare, descending},
    Order{"RandomNamesUnique", false, byteCompare, randomNames},
    Order{"RandomNamesDuplicates", true, byteCompare, randomNames},
    Order{"RandomNamesByData", true, keyThenData, randomNames},
    Order{"ClusteredDuplicates", true, byteCompare, clustered},
};
// The same, with order numbers for the builder to sort on.
const std::vector<Order> kNumberedOrders = {
    Order{"AscendingNumbered", false, byteCompare, ascending, {keyBytes, nullptr}},
    Order{"RandomNamesUniqueNumbered", false, byteCompare, randomNames, {keyBytes, nullptr}},
    Order{"RandomNamesByDataNumbered", true, keyThenData, randomNames, {keyBytes, dataBytes}},
    Order{"RandomNamesFirstBytesNumbered", true, keyThenData, randomNames, {firstKeyBytes, nullptr}},
    Order{"ClusteredDuplicatesNumbered", true, byteCompare, clustered, {keyBytes, nullptr}},
    Order{"RepeatedNamesByDataNumbered", true, keyThenData, repeatedNames, {keyBytes, dataBytes}},
};

std::string orderName(const ::testing::TestParamInfo<Order>& info) { return info.param.name; }

class BtreeReference : public ::testing::TestWithParam<Order> {};
class BtreeBuiltReference : public ::testing::TestWithParam<Order> {};

TEST_P(BtreeReference, FileEqualsThePlainModel) {
    const Order& order = GetParam();
    ScratchDir dir;
    ReferenceTree model(order.compare, order.duplicates);
    BtreeIndex tree;
    ASSERT_EQ(tree.create(dir.file("tree.lei"), order.duplicates), 1);
    tree.setCompare(order.compare);
    size_t inserted = 0;
    for (const auto& [key, data] : order.entries()) {
        bool expected = model.insert(key, data);
        ASSERT_EQ(tree.insert(makeEntry(key, data)), expected ? 1 : 0) << inserted;
        inserted += expected;
    }
    EXPECT_EQ(tree.height(), model.height());
    tree.close();
    expectSameBytes(readBytes(dir.file("tree.lei")), model.fileBytes());
    EXPECT_GE(model.height(), 3);
}

// The whole file built at once from the same entries in the same order.
TEST_P(BtreeBuiltReference, BuiltFileEqualsThePlainModel) {
    const Order& order = GetParam();
    ScratchDir dir;
    ReferenceTree model(order.compare, order.duplicates);
    // Written over a larger file of other bytes: nothing of it may remain.
    writeFile(dir.file("tree.lei"), std::string(3'000'000, '\x5A'));
    BtreeBuilder builder;
    ASSERT_EQ(builder.create(dir.file("tree.lei"), order.duplicates), 1);
    builder.setCompare(order.compare, order.order);
    for (const auto& [key, data] : order.entries()) {
        model.insert(key, data);
        builder.add(makeEntry(key, data));
    }
    ASSERT_EQ(builder.finish(), 1);
    EXPECT_EQ(builder.height(), model.height());
    expectSameBytes(readBytes(dir.file("tree.lei")), model.fileBytes());
}

// A second builder keyed by the data of the first one's entries, without a copy
// of them: both files as if each had been given its own entries, also where the
// first leaves equal entries out after the second has used their rank slots.
TEST_P(BtreeBuiltReference, BuilderOverAnothersDataEqualsThePlainModels) {
    const Order& order = GetParam();
    ScratchDir dir;
    ReferenceTree model(order.compare, order.duplicates), dataModel(byteCompare, true);
    BtreeBuilder builder, byData;
    ASSERT_EQ(builder.create(dir.file("tree.lei"), order.duplicates), 1);
    ASSERT_EQ(byData.create(dir.file("data.lei"), true), 1);
    builder.setCompare(order.compare, order.order);
    byData.setCompare(byteCompare, {keyBytes, nullptr});
    byData.takeDataOf(builder);
    for (const auto& [key, data] : order.entries()) {
        model.insert(key, data);
        dataModel.insert(data, "");
        builder.add(makeEntry(key, data));
    }
    ASSERT_EQ(byData.finish(), 1);
    ASSERT_EQ(builder.finish(), 1);
    expectSameBytes(readBytes(dir.file("data.lei")), dataModel.fileBytes());
    expectSameBytes(readBytes(dir.file("tree.lei")), model.fileBytes());
}

INSTANTIATE_TEST_SUITE_P(Orders, BtreeReference, ::testing::ValuesIn(kOrders), orderName);
INSTANTIATE_TEST_SUITE_P(Orders, BtreeBuiltReference, ::testing::ValuesIn(kOrders), orderName);
INSTANTIATE_TEST_SUITE_P(NumberedOrders, BtreeBuiltReference, ::testing::ValuesIn(kNumberedOrders), orderName);

// After each insertion the cursor stands on the new entry, also after a split:
// next and previous give its neighbours in key order.
TEST(BtreeCursorAfterInsert, NeighboursOfTheNewEntry) {
    ScratchDir dir;
    BtreeIndex tree;
    ASSERT_EQ(tree.create(dir.file("tree.lei"), true), 1);
    tree.setCompare(keyThenData);
    std::set<std::pair<std::string, std::string>> model;
    int n = 0;
    for (const auto& [key, data] : randomNames()) {
        // Distinct data, so that the model orders every entry as the tree does.
        std::string unique = data + numberKey(uint32_t(n++));
        if (!model.insert({key, unique}).second) continue;
        ASSERT_EQ(tree.insert(makeEntry(key, unique)), 1);
        if (n % 7 != 0) continue;
        auto at = model.find({key, unique});
        BtreeEntry e;
        if (n % 2) {
            auto after = std::next(at);
            ASSERT_EQ(tree.next(e), after == model.end() ? -2 : 1) << n;
            if (after != model.end()) {
                EXPECT_EQ(std::make_pair(keyOf(e), dataOf(e)), *after) << n;
            }
        } else {
            ASSERT_EQ(tree.previous(e), at == model.begin() ? -2 : 1) << n;
            if (at != model.begin()) {
                EXPECT_EQ(std::make_pair(keyOf(e), dataOf(e)), *std::prev(at)) << n;
            }
        }
    }
    EXPECT_GE(tree.height(), 3);
}

}  // namespace
