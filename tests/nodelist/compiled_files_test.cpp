// NodeRef bytes, nodelist.len entries and the four index comparisons.

#include "foundation/shared_file.h"
#include "nodelist/compiled_files.h"
#include "tests/nodelist/nodelist_test_support.h"

using namespace nodelist_test;

namespace {

std::vector<uint8_t> bytesOf(const NodeRef& r) { return std::vector<uint8_t>(r.bytes, r.bytes + kNodeRefSize); }

TEST(NodeRef, UnitsAreStoredHighByteFirst) {
    NodeRecord r{2, 5020, 1, 0, 3, 0x12345678};
    // Each 16-bit unit is stored high byte first, so net 5020 (0x139C) becomes 13 9C. The 32-bit
    // offset is split into two such units with the low half in front: 0x12345678 becomes 56 78 12
    // 34.
    EXPECT_EQ(bytesOf(toNodeRef(r)),
              (std::vector<uint8_t>{0x00, 0x02, 0x13, 0x9C, 0x00, 0x01, 0x00, 0x00, 0x00, 0x03, 0x56, 0x78, 0x12, 0x34}));
    EXPECT_EQ(fromNodeRef(toNodeRef(r).bytes), r);
    // Values at or above 32768 and on both sides of 255 would come back changed if a conversion
    // extended a sign or swapped bytes.
    NodeRecord high{65535, 32768, 256, 255, 29, 0xFFFFFFFF};
    EXPECT_EQ(fromNodeRef(toNodeRef(high).bytes), high);
}

TEST(NodeRef, FirstEightBytesOrderByAddress) {
    // Each entry must sort strictly before its neighbour. Nets 1 and 256 show why the high byte
    // leads: stored low byte first they would be 01 00 and 00 01, and a bytewise comparison would
    // reverse them.
    const NodeRecord order[] = {{1, 65535, 65535, 65535, 9, 9}, {2, 1, 0, 0, 0, 0}, {2, 256, 0, 0, 0, 0},
                                {2, 5020, 1, 0, 0, 0},          {2, 5020, 1, 1, 0, 0}, {2, 5020, 256, 0, 0, 0}};
    for (size_t i = 1; i < std::size(order); ++i) {
        NodeRef a = toNodeRef(order[i - 1]), b = toNodeRef(order[i]);
        EXPECT_LT(compareAddressForWriting({a.bytes, kNodeRefSize, 0}, {b.bytes, kNodeRefSize, 0}), 0) << i;
    }
    // Reading leaves the point out: every point of a node compares equal.
    NodeRef node = toNodeRef({2, 5020, 1, 0, 0, 0}), point = toNodeRef({2, 5020, 1, 7, 1, 99});
    // The two refs also differ in list and offset, so a result of 0 shows that those are ignored
    // along with the point.
    EXPECT_EQ(compareAddressForReading({node.bytes, kNodeRefSize, 0}, {point.bytes, kNodeRefSize, 0}), 0);
    EXPECT_LT(compareAddressForWriting({node.bytes, kNodeRefSize, 0}, {point.bytes, kNodeRefSize, 0}), 0);
}

// Lays out each entry as the name directly followed by its NodeRef, with no terminator between
// them; the comparison gets both lengths and can reach the address behind the name when the names
// tie.
int nameCompare(BtreeCompare compare, const std::string& a, const std::string& b, uint16_t netA = 1, uint16_t netB = 1) {
    NodeRef ra = toNodeRef({2, netA, 1, 0, 0, 0}), rb = toNodeRef({2, netB, 1, 0, 0, 0});
    std::string ea = a + std::string(reinterpret_cast<const char*>(ra.bytes), kNodeRefSize);
    std::string eb = b + std::string(reinterpret_cast<const char*>(rb.bytes), kNodeRefSize);
    int c = compare({reinterpret_cast<const uint8_t*>(ea.data()), a.size(), kNodeRefSize},
                    {reinterpret_cast<const uint8_t*>(eb.data()), b.size(), kNodeRefSize});
    return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

TEST(NameCompare, WritingOrdersWithoutCaseThenShorterThenAddress) {
    // Several nets are chosen to contradict the expected result: "Smith" with net 9 still precedes
    // "Smith, Adam" with net 1, so length decides before address. In the last case plain byte
    // order would put 'Y' before 'x'.
    struct {
        const char *a, *b;
        uint16_t netA, netB;
        int expected;
    } cases[] = {
        {"Public, John", "public, JOHN", 1, 1, 0},   {"Public, John", "public, JOHN", 1, 2, -1},
        {"Adams, Al", "Public, John", 9, 1, -1},     {"Smith", "Smith, Adam", 9, 1, -1},
        {"Smith, Adam", "Smith", 1, 9, 1},           {"Smith, John", "Smith, Johnny", 9, 1, -1},
        {"a longer name over eight", "A LONGER NAME OVER EIGHT!", 1, 1, -1},
        {"same beginning, then x", "same beginning, then Y", 1, 1, -1},
    };
    for (auto& c : cases)
        EXPECT_EQ(nameCompare(compareNameForWriting, c.a, c.b, c.netA, c.netB), c.expected) << c.a << " / " << c.b;
}

// The text looked for comes first: names that start with it are equal to it,
// a name that is only its beginning sorts before it.
TEST(NameCompare, ReadingFindsNamesStartingWithTheText) {
    struct {
        const char *text, *name;
        int expected;
    } cases[] = {{"Smith", "Smith, John", 0}, {"smith, j", "Smith, John", 0}, {"Smith, John", "Smith", 1},
                 {"Smith, John", "Smith, Adam", 1}, {"Smith, John", "Smithers", -1}, {"", "Anyone", 0}};
    for (auto& c : cases) EXPECT_EQ(nameCompare(compareNameForReading, c.text, c.name), c.expected) << c.text;
}

TEST(NodelistList, EntriesAreLengthAndPath) {
    ScratchDir dir;
    const std::string longPath(300, 'p');
    {
        // The inner block ends the life of f before the file is read back, so that buffered bytes
        // have been written out.
        FilePtr f(std::fopen(dir.file("nodelist.len").c_str(), "wb"));
        ASSERT_TRUE(writeListEntry(f.get(), "/nodes/nodelist.362"));
        ASSERT_TRUE(writeListEntry(f.get(), ""));
        ASSERT_TRUE(writeListEntry(f.get(), longPath));
    }
    std::string bytes = readFile(dir.file("nodelist.len"));
    // 0x13 is 19, the length of the path; the closing NUL is the length byte of the empty second
    // entry.
    EXPECT_EQ(bytes.substr(0, 21), std::string("\x13/nodes/nodelist.362") + '\0');
    // A length must fit in one byte, so the 300-character path is cut to 255 and takes 256 bytes
    // with its length.
    EXPECT_EQ(bytes.size(), 20u + 1 + 256);
    auto list = readNodelistList(dir.file("nodelist.len"));
    ASSERT_TRUE(list);
    EXPECT_EQ(*list, (std::vector<std::string>{"/nodes/nodelist.362", "", longPath.substr(0, 255)}));

    // A cut-off last entry is left out; more than 30 entries are not kept.
    dir.write("cut.len", "\x03" "abc\x09" "abc");
    // The second entry announces nine bytes but only three follow.
    EXPECT_EQ(*readNodelistList(dir.file("cut.len")), std::vector<std::string>{"abc"});
    std::string many;
    for (int i = 0; i < 40; ++i) many += "\x01x";
    dir.write("many.len", many);
    EXPECT_EQ(readNodelistList(dir.file("many.len"))->size(), 30u);
    // A missing file gives no list at all, which callers can tell from an empty one.
    EXPECT_FALSE(readNodelistList(dir.file("absent.len")));
}

}  // namespace
