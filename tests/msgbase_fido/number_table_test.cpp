// The number table against a plain sorted vector, through long random runs of
// appends and removals.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

#include "msgbase/fido/number_table.h"

namespace {

// Ranks start at 1 and the vector at 0, so at(i + 1) matches model[i]; rank 0 and the rank past
// the last both give 0. A failed ASSERT leaves only this function, and the calling test goes on.
void expectSame(const NumberTable& t, const std::vector<int32_t>& model) {
    ASSERT_EQ(t.count(), int(model.size()));
    EXPECT_EQ(t.numbers(), model);
    for (size_t i = 0; i < model.size(); ++i) {
        ASSERT_EQ(t.at(int(i + 1)), model[i]);
        ASSERT_EQ(t.rankOf(model[i]), int(i + 1));
    }
    EXPECT_EQ(t.at(0), 0);
    EXPECT_EQ(t.at(int(model.size()) + 1), 0);
    EXPECT_EQ(t.highest(), model.empty() ? 0 : model.back());
}

TEST(NumberTable, AssignSortsAndDropsDuplicates) {
    NumberTable t;
    t.assign({9, 2, 5, 2, 9});
    expectSame(t, {2, 5, 9});
    // Rank 0 means absent: 4 is not in the table, though countBelow still finds one number below
    // it.
    EXPECT_EQ(t.rankOf(4), 0);
    EXPECT_EQ(t.rankOf(0), 0);
    EXPECT_EQ(t.countBelow(4), 1);
    EXPECT_EQ(t.countBelow(2), 0);
    EXPECT_EQ(t.countBelow(100), 3);
    t.clear();
    expectSame(t, {});
}

TEST(NumberTable, RandomAppendsAndRemovalsMatchAPlainVector) {
    std::mt19937 random(12345);
    NumberTable t;
    std::vector<int32_t> model;
    t.assign({});
    for (int step = 0; step < 4000; ++step) {
        // Two draws in three append, so the table tends to grow.
        bool add = model.empty() || random() % 3 != 0;
        if (add) {
            // Steps of 1 to 3 keep the model sorted and leave gaps for the probes.
            int32_t next = (model.empty() ? 0 : model.back()) + 1 + int32_t(random() % 3);
            t.append(next);
            model.push_back(next);
        } else {
            int rel = 1 + int(random() % model.size());
            t.removeAt(rel);
            model.erase(model.begin() + (rel - 1));
        }
        if (step % 97 == 0) expectSame(t, model);
        int32_t probe = int32_t(random() % 5000);
        // lower_bound skips only numbers below the probe, so an equal number is not counted.
        ASSERT_EQ(t.countBelow(probe), int(std::lower_bound(model.begin(), model.end(), probe) - model.begin()));
    }
    expectSame(t, model);
    // After removing the highest numbers, a lower number can be appended again.
    while (model.size() > 3) {
        t.removeAt(int(model.size()));
        model.pop_back();
    }
    // The table goes first, while model.back() is still the old highest.
    t.append(model.back() + 1);
    model.push_back(model.back() + 1);
    expectSame(t, model);
}

}  // namespace
