// Damaged index files: every one ends in a fatal index error with the right
// number and page, and nothing reads outside a page on the way there.

#include <unistd.h>

#include <functional>

#include "foundation/btree_builder.h"
#include "tests/foundation_btree/btree_test_support.h"

using namespace btree_test;

namespace {

// A two-level tree: the root at 11, leaves at 1041 + 11 and 2076 + 11, maybe more.
std::vector<uint8_t> sampleTree(const ScratchDir& dir) {
    BtreeIndex tree;
    tree.create(dir.file("sample.lei"), false);
    tree.setCompare(byteCompare);
    for (uint32_t n = 0; n < 45; ++n) tree.insert(makeEntry(numberKey(n), std::string(20, 'd')));
    tree.close();
    return readBytes(dir.file("sample.lei"));
}

struct Damage {
    const char* name;
    std::function<void(std::vector<uint8_t>&)> change;
    int code;
    long record;
};

void PrintTo(const Damage& d, std::ostream* os) { *os << d.name; }

class BtreeDamage : public ::testing::TestWithParam<Damage> {};

TEST_P(BtreeDamage, EndsInTheFatalErrorForThatPage) {
    const Damage& d = GetParam();
    ScratchDir dir;
    std::vector<uint8_t> bytes = sampleTree(dir);
    ASSERT_EQ(bytes.size(), 3111u);
    d.change(bytes);
    writeFile(dir.file("damaged.lei"), bytes);

    ErrorLog log;
    BtreeIndex tree;
    int opened = tree.open(dir.file("damaged.lei"), false);
    tree.setCompare(byteCompare);
    BtreeEntry e;
    int steps = 0;
    if (opened == 1) {
        for (int r = tree.first(e); r == 1 && steps < 1000; r = tree.next(e)) ++steps;
        for (int r = tree.last(e); r == 1 && steps < 2000; r = tree.previous(e)) ++steps;
        e = makeEntry(numberKey(59));
        tree.find(e);
        // Enough to split the right page, so that a new page is taken.
        for (uint32_t n = 100; n < 140 && !tree.failed(); ++n) tree.insert(makeEntry(numberKey(n), std::string(20, 'n')));
    }
    ASSERT_FALSE(log.errors.empty());
    EXPECT_EQ(log.errors.front().code, d.code);
    EXPECT_EQ(log.errors.front().record, d.record);
    EXPECT_TRUE(tree.failed());
    EXPECT_EQ(tree.next(e), -2);
    EXPECT_EQ(tree.insert(makeEntry("x")), 0);
    tree.close();
}

INSTANTIATE_TEST_SUITE_P(
    Files, BtreeDamage,
    ::testing::Values(
        Damage{"WrongRevision", [](std::vector<uint8_t>& b) { b[9] = 0x02; }, 3, -1},
        Damage{"ShortHeader", [](std::vector<uint8_t>& b) { b.resize(7); }, 1, -1},
        Damage{"ShortRootArea", [](std::vector<uint8_t>& b) { b.resize(600); }, 1, 11},
        Damage{"TruncatedPage", [](std::vector<uint8_t>& b) { b.resize(2076 + 11 + 500); }, 1, 2087},
        Damage{"RootUsedOverPage", [](std::vector<uint8_t>& b) { put16(b, 11 + 4, 1015); }, 1, 11},
        Damage{"PageUsedOverPage", [](std::vector<uint8_t>& b) { put16(b, 1052 + 4, 1200); }, 1, 1052},
        Damage{"EntryRunsPastUsedBytes", [](std::vector<uint8_t>& b) { b[1052 + 10 + 810 + 5] = 100; }, 1, 1052},
        Damage{"EntryHeadRunsPastUsedBytes",
               [](std::vector<uint8_t>& b) { put16(b, 2087 + 4, uint16_t(get16(b, 2087 + 4) + 3)); }, 1, 2087},
        Damage{"NegativeUsedCount", [](std::vector<uint8_t>& b) { put16(b, 2087 + 4, 0xFFF0); }, 1, 2087},
        // A child pointing back at its own page: the descent stops at the level limit.
        Damage{"ChildLoop",
               [](std::vector<uint8_t>& b) {
                   put32(b, 2087 + 6, 2076);
               },
               1, 2087},
        Damage{"ChildBeyondTheFile", [](std::vector<uint8_t>& b) { put32(b, 11 + 6, 900000); }, 1, 900011},
        // A free list naming the root, or the very page that is being split.
        Damage{"FreeListNamesTheRoot", [](std::vector<uint8_t>& b) { put32(b, 11 + 1024, 0); }, 1, 11},
        Damage{"FreeListNamesThePageBeingSplit", [](std::vector<uint8_t>& b) { put32(b, 11 + 1024, 1041); }, 1, 1052}),
    [](const ::testing::TestParamInfo<Damage>& info) { return std::string(info.param.name); });

TEST(BtreeErrors, TextsByNumber) {
    EXPECT_STREQ(indexErrorText(0), "Cannot open/close index.");
    EXPECT_STREQ(indexErrorText(1), "Error while reading index.");
    EXPECT_STREQ(indexErrorText(2), "Error while writing index.");
    EXPECT_STREQ(indexErrorText(3), "Invalid revision, rebuild index.");
    EXPECT_EQ(indexErrorBoxText(1, 2087), "FATAL ERROR! Error while reading index. - Record Number 2087");
    EXPECT_EQ(indexErrorBoxText(0, -1), "FATAL ERROR! Cannot open/close index.");
}

TEST(BtreeErrors, MissingFileAndUncreatableFileAreErrorZero) {
    ScratchDir dir;
    ErrorLog log;
    BtreeIndex tree;
    EXPECT_EQ(tree.open(dir.file("absent.lei"), true), 0);
    EXPECT_EQ(tree.create(dir.file("no/such/dir/new.lei"), true), 0);
    ASSERT_EQ(log.errors.size(), 2u);
    EXPECT_EQ(log.errors[0].code, 0);
    EXPECT_EQ(log.errors[0].record, -1);
    EXPECT_EQ(log.errors[1].code, 0);
}

// The builder: a file that cannot be made is error 0; a device that takes no
// bytes fails the first write (the header) with error 2, and a builder that
// failed writes nothing more.
TEST(BtreeErrors, BuilderReportsUncreatableAndUnwritableFiles) {
    ScratchDir dir;
    ErrorLog log;
    BtreeBuilder builder;
    EXPECT_EQ(builder.create(dir.file("no/such/dir/new.lei"), true), 0);
    if (::access("/dev/full", W_OK) == 0) {
        EXPECT_EQ(builder.create("/dev/full", true), 0);
        builder.add(makeEntry("key"));
        EXPECT_EQ(builder.finish(), 0);
        EXPECT_TRUE(builder.failed());
    }
    ASSERT_GE(log.errors.size(), 1u);
    EXPECT_EQ(log.errors[0].code, 0);
    EXPECT_EQ(log.errors[0].record, -1);
    if (log.errors.size() > 1) {
        ASSERT_EQ(log.errors.size(), 2u);
        EXPECT_EQ(log.errors[1].code, 2);
        EXPECT_EQ(log.errors[1].record, -1);
    }
}

TEST(BtreeErrors, WithoutAHandlerTheProcessEnds) {
    ScratchDir dir;
    std::vector<uint8_t> bytes = sampleTree(dir);
    bytes[8] = 0x01;
    writeFile(dir.file("rev.lei"), bytes);
    EXPECT_EXIT(
        {
            BtreeIndex tree;
            tree.open(dir.file("rev.lei"), false);
        },
        ::testing::ExitedWithCode(1), "Invalid revision, rebuild index\\.");
}

}  // namespace
