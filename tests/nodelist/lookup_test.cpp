// Lookup in compiled files: nearest lower point, names by their beginning, the
// fields of a node line, and files that are missing or damaged.

#include <unistd.h>

#include "nodelist/compiled_files.h"
#include "nodelist/compiled_nodelist.h"
#include "tests/nodelist/nodelist_test_support.h"

using namespace nodelist_test;

namespace {

// Points of 2:5020/52 (Boss layout) and two nodes (standard layout).
void compileSample(const ScratchDir& dir) {
    // The sysops are chosen for the name tests: Smith alone, John_Smith and Adam_Smith share a
    // beginning. Their places in the file are out of name order, so a test that sees them sorted
    // sees the work of the index.
    dir.write("nodes.001",
              "Zone,2,Europe,Mortsel,Zone_Coord,32,9600\r\n"
              "Host,5020,Moscow,Moscow,Moscow_Host,7,9600\r\n"
              ",52,Boss_Node,Moscow,Boss_Sysop,7-095-52,33600,CM,XA,V34\r\n"
              ",53,Next_Node,Moscow,Smith,7,9600\r\n"
              ",54,Third,Moscow,John_Smith,7,9600\r\n"
              ",55,Fourth,Moscow,Adam_Smith,7,9600\r\n");
    // The Boss line names the node that the numbered lines after it belong to, so 2 and 5 become
    // points of 2:5020/52. Points 1, 3 and 4 are left out for the nearest-lower searches.
    dir.write("points.001",
              "Boss,2:5020/52\r\n"
              ",2,Point_Two,Moscow,Point_Two_Sysop,-Unpublished-,9600\r\n"
              ",5,Point_Five,Moscow,Point_Five_Sysop,-Unpublished-,9600\r\n");
    LencConfig c;
    c.outputDirectory = dir.path();
    // The middle value is the layout: 0 for standard node lines, 2 for the Boss layout of the
    // points list.
    c.nodelists = {{dir.file("nodes.001"), 0, 0}, {dir.file("points.001"), 2, 0}};
    captureOutput([&](std::FILE* f) { ASSERT_EQ(compileNodelists(c, f), 0); });
}

FtnAddress address(int zone, int net, int node, int point) {
    FtnAddress a;
    a.zone = int16_t(zone), a.net = int16_t(net), a.node = int16_t(node), a.point = int16_t(point);
    return a;
}

// Prints the point even when it is 0, unlike formatAddress, so a node reads "2:5020/52.0".
std::string text(const NodeRecord& r) {
    return std::to_string(r.zone) + ":" + std::to_string(r.net) + "/" + std::to_string(r.node) + "." +
           std::to_string(r.point);
}

TEST(Lookup, AddressStandsOnThePointOrTheNearestLowerOne) {
    ScratchDir dir;
    compileSample(dir);
    CompiledNodelist lookup;
    ASSERT_TRUE(lookup.open(dir.path()));
    // A missing point falls back within its own node: 52.9 stands on 52.5 and not on node 53, and
    // 55.4 stands on node 55. An address beyond the last entry stands on that last entry.
    struct {
        FtnAddress wanted;
        int result;
        const char* standsOn;
    } cases[] = {{address(2, 5020, 52, 0), 1, "2:5020/52.0"}, {address(2, 5020, 52, 2), 1, "2:5020/52.2"},
                 {address(2, 5020, 52, 3), 0, "2:5020/52.2"}, {address(2, 5020, 52, 9), 0, "2:5020/52.5"},
                 {address(2, 5020, 53, 0), 1, "2:5020/53.0"}, {address(2, 5020, 55, 4), 0, "2:5020/55.0"},
                 {address(2, 5020, 54, 1), 0, "2:5020/54.0"}, {address(3, 1, 1, 0), 0, "2:5020/55.0"}};
    for (auto& c : cases) {
        // A fresh hit for each case, so no record is left over from the case before.
        NodeHit hit;
        EXPECT_EQ(lookup.findAddress(c.wanted, hit), c.result) << formatAddress(c.wanted);
        EXPECT_EQ(text(hit.record), c.standsOn) << formatAddress(c.wanted);
    }
}

TEST(Lookup, NameFindsEveryNameStartingWithTheText) {
    ScratchDir dir;
    compileSample(dir);
    CompiledNodelist lookup;
    ASSERT_TRUE(lookup.open(dir.path()));
    NodeHit hit;
    // "Smith" (a single word), "Smith, John" and "Smith, Adam": the shorter name first.
    ASSERT_EQ(lookup.findName("smith", hit), 1);
    // The list starts with the hit itself, since next moves on first. The walk does not stop when
    // the names no longer begin with "smith" but runs to the end of the index, which is why the
    // Sysop names follow.
    std::vector<std::string> names{hit.name};
    while (lookup.next(hit) == 1) names.push_back(hit.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Smith", "Smith, Adam", "Smith, John", "Sysop, Boss", "Sysop, Point Five",
                                               "Sysop, Point Two"}));
    ASSERT_EQ(lookup.findName("Smith, John", hit), 1);
    EXPECT_EQ(text(hit.record), "2:5020/54.0");
    ASSERT_EQ(lookup.findName("Smith, Jo", hit), 1);
    EXPECT_EQ(hit.name, "Smith, John");
    // "Smithson" sorts after "Smith, John", because the comma comes before any letter, so the next
    // greater name is "Sysop, Boss".
    EXPECT_EQ(lookup.findName("Smithson", hit), 0);
    EXPECT_EQ(hit.name, "Sysop, Boss");
    // Past the last name this class answers -2, although nothing is damaged. An address past the
    // last gives 0.
    EXPECT_EQ(lookup.findName("Zz", hit), -2);
    ASSERT_EQ(lookup.previous(hit), 1);  // from the last entry, where the search ended
    EXPECT_EQ(hit.name, "Sysop, Point Five");
    ASSERT_EQ(lookup.first(CompiledNodelist::Index::name, hit), 1);
    EXPECT_EQ(hit.name, "Coord, Zone");
    ASSERT_EQ(lookup.last(CompiledNodelist::Index::name, hit), 1);
    EXPECT_EQ(hit.name, "Sysop, Point Two");
}

TEST(Lookup, ResolveSplitsTheNodeLine) {
    NodeEntry e;
    // The line is passed from the system name on, without keyword and node number. Underscores
    // become blanks.
    splitNodeLine("Boss_Node,Moscow_City,Boss_Sysop,7-095-52,33600,CM,XA,V34", e);
    EXPECT_EQ(e.systemName, "Boss Node");
    EXPECT_EQ(e.location, "Moscow City");
    EXPECT_EQ(e.sysopName, "Boss Sysop");
    EXPECT_EQ(e.phone, "7-095-52");
    // The comma stays with the speed when flags follow; the short line below has none and gives
    // plain "300".
    EXPECT_EQ(e.speed, "33600,");
    EXPECT_EQ(e.flags, "CM,XA,V34");
    NodeEntry shortLine;
    splitNodeLine("Sys,Loc,Sysop,Phone,300", shortLine);
    EXPECT_EQ(shortLine.speed, "300");
    EXPECT_EQ(shortLine.flags, "");
    NodeEntry longFields;
    // Fields that are too long are cut to their limits and not refused. The speed keeps 11 of its
    // 15 digits and then gets its comma.
    splitNodeLine(std::string(50, 's') + "," + std::string(50, 'l') + "," + std::string(50, 'o') + "," +
                      std::string(50, 'p') + ",123456789012345," + std::string(80, 'f'),
                  longFields);
    EXPECT_EQ(longFields.systemName.size(), kSystemNameLimit);
    EXPECT_EQ(longFields.location.size(), kLocationLimit);
    EXPECT_EQ(longFields.sysopName.size(), kSysopNameLimit);
    EXPECT_EQ(longFields.phone.size(), kPhoneLimit);
    EXPECT_EQ(longFields.speed, "12345678901,");
    EXPECT_EQ(longFields.flags.size(), kFlagsLimit);
}

TEST(Lookup, ANodeWhoseRawFileIsGoneHasNoDetails) {
    ScratchDir dir;
    compileSample(dir);
    ::unlink(dir.file("nodes.001").c_str());
    // Opening succeeds without the raw nodelist, which is needed only when a hit is resolved.
    CompiledNodelist lookup;
    ASSERT_TRUE(lookup.open(dir.path()));
    NodeHit hit;
    ASSERT_EQ(lookup.findName("Sysop, Boss", hit), 1);
    NodeEntry e = lookup.resolve(hit);
    EXPECT_FALSE(e.hasDetails);
    // The name comes from the index, so it stands last name first; the raw line would have given
    // "Boss Sysop".
    EXPECT_EQ(e.sysopName, "Sysop, Boss");
    EXPECT_EQ(e.systemName, "n/a");
    EXPECT_EQ(e.location, "n/a");
    EXPECT_EQ(e.phone, "n/a");
    EXPECT_EQ(e.speed, "n/a");
    EXPECT_EQ(e.flags, "");
    EXPECT_EQ(formatAddress(e.address), "2:5020/52");
    // The points list is still there and still resolves.
    ASSERT_EQ(lookup.findAddress(address(2, 5020, 52, 5), hit), 1);
    EXPECT_EQ(lookup.resolve(hit).systemName, "Point Five");
}

TEST(Lookup, MissingListFileRefusesAndMissingIndexIsFatal) {
    ScratchDir dir;
    CompiledNodelist lookup;
    // With nothing compiled the list file is missing, and open just returns false. No handler is
    // set up yet, because this must not count as an index error.
    EXPECT_FALSE(lookup.open(dir.path()));
    compileSample(dir);
    ::unlink(dir.file("nodelist.lei").c_str());
    // The collector has to exist before open is called, since it takes the place of the handler
    // that would end the program.
    IndexErrors errors;
    EXPECT_FALSE(lookup.open(dir.path()));
    EXPECT_EQ(errors.codes, std::vector<int>{kBtreeOpenClose});
}

TEST(Lookup, DamagedIndexIsAFatalReadErrorAndNothingMore) {
    ScratchDir dir;
    compileSample(dir);
    std::string bytes = readFile(dir.file("userlist.lei"));
    bytes[11 + 4] = char(0xF0);  // the root's used count far beyond a page
    dir.write("userlist.lei", bytes);
    IndexErrors errors;
    CompiledNodelist lookup;
    EXPECT_FALSE(lookup.open(dir.path()));
    // Exactly one code: after the first fault the index must not be read further and report again.
    EXPECT_EQ(errors.codes, std::vector<int>{kBtreeReadError});
}

}  // namespace
