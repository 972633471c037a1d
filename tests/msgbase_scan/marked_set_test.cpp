/*
 * Checks the sorted list of message numbers, with its choice between that list and one single
 * message, and the random pick of a line from a text file.
 */
#include <gtest/gtest.h>

#include <random>
#include <set>

#include "msgbase/marked_set.h"
#include "msgbase/random_line.h"
#include "tests/support/scratch_dir.h"

namespace {

TEST(MarkedSet, SortedInsertDropAndModes) {
    MarkedSet set;
    for (int n : {9, 5, 7, 5}) set.add(n);
    EXPECT_EQ(set.items(), (std::vector<int32_t>{5, 5, 7, 9}));
    EXPECT_TRUE(set.find(7).present);
    // For an absent number the index is the insertion point: in 5, 5, 7, 9 the 8 belongs at 3,
    // before the 9.
    EXPECT_EQ(set.find(8).index, 3u);
    EXPECT_FALSE(set.find(8).present);
    // One call removes one entry, so the second 5 stays.
    EXPECT_TRUE(set.drop(5));
    EXPECT_FALSE(set.drop(6));
    EXPECT_EQ(set.items(), (std::vector<int32_t>{5, 7, 9}));

    set.setSingle(42);
    set.setMode(0);
    EXPECT_EQ(set.size(), 3u);
    set.setMode(1);  // the set is not empty: use it
    EXPECT_FALSE(set.usesSingle());
    set.setMode(2);  // a single message exists: use it
    EXPECT_EQ(set.size(), 1u);
    EXPECT_EQ(set.at(0), 42);
    set.clear();
    set.setMode(1);
    EXPECT_TRUE(set.usesSingle());
    // Zero counts as no single message, so mode 2 falls back to the set, which is empty here.
    set.setSingle(0);
    set.setMode(2);
    EXPECT_FALSE(set.usesSingle());
    EXPECT_EQ(set.size(), 0u);
}

TEST(RandomLine, OneLineFileAndMissingFile) {
    test_support::ScratchDir dir;
    const std::string file = dir.write("origins.txt", "The only origin  \t\r\n");
    std::mt19937 random(7);
    int count = 0;
    for (int i = 0; i < 5; ++i) EXPECT_EQ(randomLine(file, count, random), "The only origin");
    EXPECT_EQ(count, 1);
    int none = 0;
    EXPECT_EQ(randomLine("/nonexistent/origins", none, random), "");

    // The file changes, so a new counter starts at 0; the old one still holds 1.
    dir.write("origins.txt", "one\ntwo\nthree\n");
    int three = 0;
    std::set<std::string> seen;
    for (int i = 0; i < 60; ++i) seen.insert(randomLine(file, three, random));
    EXPECT_EQ(seen, (std::set<std::string>{"one", "two", "three"}));
}

}  // namespace
