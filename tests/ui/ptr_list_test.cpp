/*
 * Checks the pointer lists in three layers: the plain growing array, the sorted list that finds
 * places through a virtual compare(), and the string list that keeps its own copies. The items of
 * the first two are local variables, so those lists only refer to them, while the string list must
 * survive changes to the caller's text.
 */
#include "ui/ptr_list.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

namespace {

// The key alone decides the order; serial tells items with equal keys apart in the results.
struct Item {
    int key;
    int serial;
};

class ItemList : public TSortedPtrList {
public:
    int compare(const void* a, const void* b) const override {
        return static_cast<const Item*>(a)->key - static_cast<const Item*>(b)->key;
    }
};

// Writes the list in its order as key/serial pairs, so one comparison checks both order and choice
// of duplicates.
std::string serials(const ItemList& list) {
    std::string out;
    for (int32_t i = 0; i < list.count; ++i) {
        const Item* item = static_cast<const Item*>(list.at(i));
        out += std::to_string(item->key) + "/" + std::to_string(item->serial) + " ";
    }
    return out;
}

}  // namespace

TEST(PtrList, GrowsByDeltaAndRemovesInPlace) {
    TPtrList list(0, 3);
    int values[10];
    for (int i = 0; i < 10; ++i) EXPECT_EQ(list.add(&values[i]), i);
    EXPECT_EQ(list.count, 10);
    // Room grows by the delta of 3 when it runs out: 3, 6, 9, 12.
    EXPECT_EQ(list.limit, 12);
    list.removeAt(0);
    // After the first removal 9 items are left, so index 8 is the last one, &values[9].
    list.removeAt(8);
    list.removeAt(42);  // out of range: nothing
    EXPECT_EQ(list.count, 8);
    EXPECT_EQ(list.at(0), &values[1]);
    EXPECT_EQ(list.at(7), &values[8]);
    EXPECT_EQ(list.at(8), nullptr);
    EXPECT_EQ(list.at(-1), nullptr);
    list.setLimit(2);  // never below the count
    EXPECT_EQ(list.limit, 8);
    EXPECT_EQ(list.at(7), &values[8]);
    list.freeAll();
    EXPECT_EQ(list.count, 0);
    EXPECT_EQ(list.add(&values[0]), 0);
}

TEST(SortedPtrList, DuplicatesGoBeforeTheFirstEqualOrAreRefused) {
    Item items[] = {{5, 1}, {3, 2}, {5, 3}, {9, 4}, {5, 5}, {1, 6}};
    ItemList unique;
    // Duplicates are refused by default: 5/3 and 5/5 are dropped and the first 5 stays.
    for (Item& item : items) unique.add(&item);
    EXPECT_EQ(serials(unique), "1/6 3/2 5/1 9/4 ");

    ItemList multi;
    multi.allowDuplicates = true;
    // Each new 5 goes before those already there, so equal items end in reverse order of adding.
    for (Item& item : items) multi.add(&item);
    EXPECT_EQ(serials(multi), "1/6 3/2 5/5 5/3 5/1 9/4 ");

    Item probe{5, 0};
    int32_t index = -1;
    EXPECT_TRUE(multi.search(&probe, index));
    EXPECT_EQ(index, 2);  // the first of the equal items
    probe.key = 7;
    EXPECT_FALSE(multi.search(&probe, index));
    // One item with key 1, one with 3 and three with 5 come before 7.
    EXPECT_EQ(index, 5);  // where it would go
    probe.key = 0;
    EXPECT_FALSE(unique.search(&probe, index));
    EXPECT_EQ(index, 0);
}

TEST(StringList, OwnsSortedCopiesComparedByteByByte) {
    TStringList list;
    std::string text = "beta";
    EXPECT_GE(list.addCopy(text.c_str()), 0);
    text = "changed";  // the list has its own copy
    list.addCopy("alpha");
    list.addCopy("Zulu");
    list.addCopy("\x84rger");
    // A refused duplicate returns -1 instead of an index.
    EXPECT_EQ(list.addCopy("alpha"), -1);
    ASSERT_EQ(list.count, 4);
    EXPECT_STREQ(list.text(0), "Zulu");  // capitals sort before small letters
    EXPECT_STREQ(list.text(1), "alpha");
    EXPECT_STREQ(list.text(2), "beta");
    EXPECT_STREQ(list.text(3), "\x84rger");  // bytes compare unsigned
    EXPECT_EQ(list.indexOf("beta"), 2);
    EXPECT_EQ(list.indexOf("Beta"), -1);
    list.freeAll();
    EXPECT_EQ(list.count, 0);
    list.addCopy("again");
    EXPECT_STREQ(list.text(0), "again");
}
