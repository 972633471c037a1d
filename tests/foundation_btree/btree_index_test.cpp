#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "tests/foundation_btree/btree_test_support.h"

using namespace btree_test;

namespace {

constexpr size_t kRootPage = 11;  // file offset of the root page

TEST(BtreeFile, NewFileIsTheHeaderAndAnEmptyRoot) {
    ScratchDir dir;
    {
        BtreeIndex tree;
        ASSERT_EQ(tree.create(dir.file("new.lei"), false), 1);
        tree.close();
    }
    std::vector<uint8_t> b = readBytes(dir.file("new.lei"));
    ASSERT_EQ(b.size(), 1041u);
    const std::vector<uint8_t> header = {'B', 't', 'r', 'e', 'e', '+', 0x1A, 0x00, 0x00, 0x01, 0x00};
    EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 11), header);
    EXPECT_EQ(get32(b, kRootPage), 0);        // own position
    EXPECT_EQ(get16(b, kRootPage + 4), 0);    // no entry bytes
    EXPECT_EQ(get32(b, kRootPage + 6), -1);   // leaf
    EXPECT_EQ(get32(b, kRootPage + 1024), -1);  // free list empty
    EXPECT_EQ(get16(b, kRootPage + 1028), 1);   // height
    EXPECT_TRUE(std::all_of(b.begin() + kRootPage + 10, b.begin() + kRootPage + 1024, [](uint8_t c) { return c == 0; }));
}

// 30-byte entries (4-byte key, 20 data bytes): 33 fit in a page (990 bytes), the
// 34th splits it. The split entry is the last one starting before 990 / 2 + 4 =
// 499, i.e. entry 16 at byte 480; entries 17 to 32 and the new one go right.
TEST(BtreeFile, FirstRootSplitOfAscendingInsertsAllocatesRightPageThenRootCopy) {
    ScratchDir dir;
    BtreeIndex tree;
    ASSERT_EQ(tree.create(dir.file("split.lei"), false), 1);
    tree.setCompare(byteCompare);
    const std::string data(20, 'd');
    for (uint32_t n = 0; n < 33; ++n) ASSERT_EQ(tree.insert(makeEntry(numberKey(n), data)), 1);
    EXPECT_EQ(tree.height(), 1);
    ASSERT_EQ(tree.insert(makeEntry(numberKey(33), data)), 1);
    EXPECT_EQ(tree.height(), 2);
    tree.close();

    std::vector<uint8_t> b = readBytes(dir.file("split.lei"));
    ASSERT_EQ(b.size(), 3111u);
    // Root: leftmost child is the old root's copy, one entry (key 16) leading to the right page.
    EXPECT_EQ(get16(b, kRootPage + 1028), 2);
    EXPECT_EQ(get32(b, kRootPage + 6), 2076);
    EXPECT_EQ(get16(b, kRootPage + 4), 30);
    EXPECT_EQ(get32(b, kRootPage + 10), 1041);
    EXPECT_EQ(std::string(b.begin() + kRootPage + 16, b.begin() + kRootPage + 20), numberKey(16));

    const size_t right = 1041 + 11, copy = 2076 + 11;
    EXPECT_TRUE(std::all_of(b.begin() + 1041, b.begin() + right, [](uint8_t c) { return c == 0; }));
    EXPECT_EQ(get32(b, right), 1041);
    EXPECT_EQ(get16(b, right + 4), 17 * 30);
    EXPECT_EQ(get32(b, right + 6), -1);
    EXPECT_EQ(std::string(b.begin() + right + 16, b.begin() + right + 20), numberKey(17));
    EXPECT_EQ(get32(b, copy), 2076);
    EXPECT_EQ(get16(b, copy + 4), 16 * 30);
    EXPECT_EQ(std::string(b.begin() + copy + 16, b.begin() + copy + 20), numberKey(0));
    // What the split removed from the old root is not left behind in its copy.
    EXPECT_TRUE(std::all_of(b.begin() + copy + 10 + 480, b.begin() + copy + 1024, [](uint8_t c) { return c == 0; }));
}

TEST(BtreeCursor, EqualKeysAreAllStoredAndFindStandsOnTheFirst) {
    ScratchDir dir;
    BtreeIndex tree;
    ASSERT_EQ(tree.create(dir.file("dup.lei"), true), 1);
    tree.setCompare(byteCompare);
    ASSERT_EQ(tree.insert(makeEntry("apple", "0")), 1);
    ASSERT_EQ(tree.insert(makeEntry("melon", "a")), 1);
    ASSERT_EQ(tree.insert(makeEntry("melon", "b")), 1);
    ASSERT_EQ(tree.insert(makeEntry("melon", "c")), 1);
    ASSERT_EQ(tree.insert(makeEntry("plum", "9")), 1);

    BtreeEntry e = makeEntry("melon");
    ASSERT_EQ(tree.find(e), 1);
    std::string datas = dataOf(e);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(tree.next(e), 1);
        ASSERT_EQ(keyOf(e), "melon");
        datas += dataOf(e);
    }
    std::sort(datas.begin(), datas.end());
    EXPECT_EQ(datas, "abc");
    ASSERT_EQ(tree.next(e), 1);
    EXPECT_EQ(keyOf(e), "plum");
    // Back from the first "melon" is "apple": find stood on the first of the three.
    ASSERT_EQ(tree.find(e = makeEntry("melon")), 1);
    ASSERT_EQ(tree.previous(e), 1);
    EXPECT_EQ(keyOf(e), "apple");
}

// Enough equal keys to fill several pages, so that equal entries also sit in
// inner pages: find must still end on the leftmost of them.
TEST(BtreeCursor, FindReachesTheFirstOfManyEqualKeysAcrossPages) {
    ScratchDir dir;
    BtreeIndex tree;
    ASSERT_EQ(tree.create(dir.file("dups.lei"), true), 1);
    tree.setCompare(byteCompare);
    ASSERT_EQ(tree.insert(makeEntry("a")), 1);
    ASSERT_EQ(tree.insert(makeEntry("z")), 1);
    for (int i = 0; i < 400; ++i) ASSERT_EQ(tree.insert(makeEntry("same", std::string(40, char('0' + i % 10)))), 1);
    ASSERT_GE(tree.height(), 2);
    BtreeEntry e = makeEntry("same");
    ASSERT_EQ(tree.find(e), 1);
    int count = 1;
    BtreeEntry walk = e;
    while (tree.next(walk) == 1 && keyOf(walk) == "same") ++count;
    EXPECT_EQ(count, 400);
    EXPECT_EQ(keyOf(walk), "z");
    ASSERT_EQ(tree.find(e = makeEntry("same")), 1);
    ASSERT_EQ(tree.previous(e), 1);
    EXPECT_EQ(keyOf(e), "a");
}

TEST(BtreeCursor, MovesPastEitherEndReturnMinusTwoAndKeepTheCursor) {
    ScratchDir dir;
    BtreeIndex tree;
    ASSERT_EQ(tree.create(dir.file("ends.lei"), false), 1);
    tree.setCompare(byteCompare);
    BtreeEntry e;
    EXPECT_EQ(tree.first(e), -2);  // empty tree
    EXPECT_EQ(tree.last(e), -2);
    for (uint32_t n = 0; n < 300; ++n) ASSERT_EQ(tree.insert(makeEntry(numberKey(n * 2), "x")), 1);

    ASSERT_EQ(tree.last(e), 1);
    EXPECT_EQ(keyOf(e), numberKey(598));
    EXPECT_EQ(tree.next(e), -2);
    EXPECT_EQ(tree.next(e), -2);
    ASSERT_EQ(tree.previous(e), 1);
    EXPECT_EQ(keyOf(e), numberKey(596));

    ASSERT_EQ(tree.first(e), 1);
    EXPECT_EQ(keyOf(e), numberKey(0));
    EXPECT_EQ(tree.previous(e), -2);
    ASSERT_EQ(tree.next(e), 1);
    EXPECT_EQ(keyOf(e), numberKey(2));

    // find: equal, the next greater, or nothing past the end.
    e = makeEntry(numberKey(301));
    EXPECT_EQ(tree.find(e), 0);
    EXPECT_EQ(keyOf(e), numberKey(302));
    e = makeEntry(numberKey(302));
    EXPECT_EQ(tree.find(e), 1);
    e = makeEntry(numberKey(999));
    EXPECT_EQ(tree.find(e), -2);
}

// Random keys of varying length against a sorted model: both directions, find on
// present and absent keys, the same after reopening the file.
struct RandomCase {
    bool duplicates;
    size_t cachePages;
};

class BtreeRandom : public ::testing::TestWithParam<RandomCase> {};

TEST_P(BtreeRandom, MatchesASortedModel) {
    const RandomCase param = GetParam();
    setBtreeCachePages(param.cachePages);
    ScratchDir dir;
    std::mt19937 rng(1234);
    std::multimap<std::string, std::string> model;
    {
        BtreeIndex tree;
        ASSERT_EQ(tree.create(dir.file("random.lei"), param.duplicates), 1);
        tree.setCompare(byteCompare);
        for (int i = 0; i < 6000; ++i) {
            std::string key(1 + rng() % 40, ' ');
            for (char& c : key) c = char('a' + rng() % (param.duplicates ? 3 : 26));
            std::string data(rng() % 30, char('0' + i % 10));
            bool present = model.count(key) > 0;
            int r = tree.insert(makeEntry(key, data));
            if (present && !param.duplicates) {
                EXPECT_EQ(r, 0) << key;
            } else {
                EXPECT_EQ(r, 1) << key;
                model.emplace(key, data);
            }
        }
        EXPECT_LE(tree.height(), 4);
        tree.close();
    }
    BtreeIndex tree;
    ASSERT_EQ(tree.open(dir.file("random.lei"), param.duplicates), 1);
    tree.setCompare(byteCompare);

    std::vector<std::string> forward, backward;
    BtreeEntry e;
    for (int r = tree.first(e); r == 1; r = tree.next(e)) forward.push_back(keyOf(e) + "|" + dataOf(e));
    for (int r = tree.last(e); r == 1; r = tree.previous(e)) backward.push_back(keyOf(e) + "|" + dataOf(e));
    std::reverse(backward.begin(), backward.end());
    ASSERT_EQ(forward.size(), model.size());
    EXPECT_EQ(forward, backward);
    std::multiset<std::string> expected, actual(forward.begin(), forward.end());
    for (auto& [k, d] : model) expected.insert(k + "|" + d);
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), actual.begin()));
    for (size_t i = 1; i < forward.size(); ++i)
        ASSERT_LE(forward[i - 1].substr(0, forward[i - 1].find('|')), forward[i].substr(0, forward[i].find('|')));

    for (int i = 0; i < 500; ++i) {
        std::string probe(1 + rng() % 40, ' ');
        for (char& c : probe) c = char('a' + rng() % 26);
        auto it = model.lower_bound(probe);
        BtreeEntry f = makeEntry(probe);
        int r = tree.find(f);
        if (it == model.end()) {
            EXPECT_EQ(r, -2) << probe;
        } else {
            EXPECT_EQ(r, it->first == probe ? 1 : 0) << probe;
            EXPECT_EQ(keyOf(f), it->first) << probe;
        }
    }
    tree.close();
    setBtreeCachePages(kBtreeDefaultCachePages);
}

INSTANTIATE_TEST_SUITE_P(Trees, BtreeRandom,
                         ::testing::Values(RandomCase{false, kBtreeDefaultCachePages}, RandomCase{true, kBtreeDefaultCachePages},
                                           RandomCase{false, 8}, RandomCase{true, 8}));

// The cache only decides when pages reach the disk, never where or what.
TEST(BtreeFile, CacheSizeDoesNotChangeTheFile) {
    ScratchDir dir;
    auto build = [&](const std::string& name, size_t pages) {
        setBtreeCachePages(pages);
        BtreeIndex tree;
        tree.create(dir.file(name), true);
        tree.setCompare(byteCompare);
        std::mt19937 rng(99);
        for (int i = 0; i < 5000; ++i) tree.insert(makeEntry(numberKey(rng() % 3000), std::string(rng() % 12, 'v')));
        tree.close();
        setBtreeCachePages(kBtreeDefaultCachePages);
        return readBytes(dir.file(name));
    };
    std::vector<uint8_t> small = build("small.lei", 8);
    std::vector<uint8_t> large = build("large.lei", 100000);
    EXPECT_GT(small.size(), 50u * 1035);
    EXPECT_TRUE(small == large);
}

// A build over an older, longer index of the same name gives the very file a
// build in an empty place gives (nothing of the old one is left behind).
TEST(BtreeFile, RebuildOverALargerIndexGivesTheFreshFile) {
    ScratchDir dir;
    auto build = [&](const std::string& name, int entries) {
        BtreeIndex tree;
        EXPECT_EQ(tree.create(dir.file(name), true), 1);
        tree.setCompare(byteCompare);
        for (int i = 0; i < entries; ++i) tree.insert(makeEntry(numberKey(uint32_t(i * 7919 % 4001)), "data"));
        tree.close();
        return readBytes(dir.file(name));
    };
    std::vector<uint8_t> old = build("again.lei", 4000);
    std::vector<uint8_t> again = build("again.lei", 700);
    std::vector<uint8_t> fresh = build("fresh.lei", 700);
    EXPECT_GT(old.size(), again.size());
    EXPECT_TRUE(again == fresh);
}

// Until a build is closed its index is not whole: opened meanwhile (or left so by
// a build that never finished) it is one to rebuild.
TEST(BtreeFile, UnfinishedBuildReadsAsARevisionToRebuild) {
    ScratchDir dir;
    BtreeIndex building;
    ASSERT_EQ(building.create(dir.file("unfinished.lei"), true), 1);
    building.setCompare(byteCompare);
    for (uint32_t n = 0; n < 200; ++n) building.insert(makeEntry(numberKey(n), "data"));
    {
        ErrorLog log;
        BtreeIndex reader;
        EXPECT_EQ(reader.open(dir.file("unfinished.lei"), true), 0);
        ASSERT_EQ(log.errors.size(), 1u);
        EXPECT_EQ(log.errors[0].code, kBtreeBadRevision);
    }
    building.close();
    BtreeIndex reader;
    ASSERT_EQ(reader.open(dir.file("unfinished.lei"), true), 1);
    reader.setCompare(byteCompare);
    BtreeEntry e;
    EXPECT_EQ(reader.first(e), 1);
    EXPECT_EQ(keyOf(e), numberKey(0));
}

// Emptying the cache under an open tree (as a lookup does to start cold) leaves
// the tree to read its pages again, never the memory the cache let go.
TEST(BtreeFile, TreeStillReadsAfterTheCacheIsReleased) {
    ScratchDir dir;
    {
        BtreeIndex tree;
        ASSERT_EQ(tree.create(dir.file("released.lei"), false), 1);
        tree.setCompare(byteCompare);
        for (uint32_t n = 0; n < 3000; ++n) tree.insert(makeEntry(numberKey(n), "data"));
        tree.close();
    }
    BtreeIndex tree;
    ASSERT_EQ(tree.open(dir.file("released.lei"), false), 1);
    tree.setCompare(byteCompare);
    for (uint32_t n : {7u, 1500u, 2999u}) {
        BtreeEntry e = makeEntry(numberKey(n));
        ASSERT_EQ(tree.find(e), 1);
        releaseBtreeCache();
        BtreeEntry again = makeEntry(numberKey(n));
        ASSERT_EQ(tree.find(again), 1);
        EXPECT_EQ(keyOf(again), numberKey(n));
        EXPECT_EQ(tree.next(again), n == 2999u ? -2 : 1);
    }
}

TEST(BtreeEntryFields, KeyAndDataAreCutToTheEntryArea) {
    BtreeEntry e;
    std::string longKey(300, 'k');
    setKey(e, longKey.data(), longKey.size());
    EXPECT_EQ(e.keyLength, 255);
    setKey(e, "name", 4);
    std::string data(260, 'd');
    setData(e, data.data(), data.size());
    EXPECT_EQ(e.keyLength, 4);
    EXPECT_EQ(e.dataLength, 251);
    EXPECT_EQ(getKey(e), "name");
    uint8_t out[255];
    EXPECT_EQ(getData(e, out), 251u);
    EXPECT_EQ(out[250], 'd');
}

}  // namespace
