// The three lookup sources through the one cursor: user lists, Version 7
// nodelists (written here from the published layout) and the compiled files;
// searches, walks in both directions, and damaged or unfinished files.

#include <algorithm>

#include "nodelist/node_source.h"
#include "tests/nodelist/nodelist_test_support.h"
#include "tests/nodelist/version7_writer.h"

using namespace nodelist_test;
using version7_test::Version7Files;
using version7_test::Version7Node;
using version7_test::writeVersion7;

namespace {

// Drives user lists, Version 7 nodelists and compiled files through the same calls of NodeSource.
// A search or a step fills a NodeEntry and returns 1 for a hit, 0 when a search stands on a
// neighbouring entry instead, and -2 after damage. The latest search also decides whether first,
// next, previous and last go by name or by address, so tests search before they walk. The input
// files are built anew in a scratch directory, and the damage tests then overwrite chosen bytes
// before opening them. Opening may refuse outright, or the fault may show only when a search or a
// walk reaches the damaged part.
FtnAddress address(int zone, int net, int node, int point = 0) {
    FtnAddress a;
    a.zone = int16_t(zone), a.net = int16_t(net), a.node = int16_t(node), a.point = int16_t(point);
    return a;
}

// What a walk over the whole source shows, one "name address" per entry.
std::vector<std::string> walkForward(NodeSource& source) {
    std::vector<std::string> seen;
    NodeEntry e;
    // Any result other than 1 ends the loop, so damage shortens the list just as the end does.
    // Callers therefore check the size or damaged() as well.
    for (int r = source.first(e); r == 1; r = source.next(e)) seen.push_back(e.sysopName + " " + formatAddress(e.address));
    return seen;
}
// The list is turned round at the end so that it can be compared directly with that of
// walkForward; equal lists show that stepping back visits the same entries as stepping forward.
std::vector<std::string> walkBackward(NodeSource& source) {
    std::vector<std::string> seen;
    NodeEntry e;
    for (int r = source.last(e); r == 1; r = source.previous(e)) seen.push_back(e.sysopName + " " + formatAddress(e.address));
    std::reverse(seen.begin(), seen.end());
    return seen;
}

// ---------------------------------------------------------------------------
// User lists

// Records of 32 characters and CR LF, sorted by name.
std::string userList(const std::vector<std::pair<std::string, std::string>>& records) {
    std::string text;
    for (const auto& [name, addr] : records) {
        std::string line = name;
        // Padding the name to 32 less the address length sets the address flush right. "Walker,
        // Joe" with "1/2" is filled to 29 characters, 18 of them blanks, and the record comes to
        // 34 bytes with CR LF.
        line.resize(32 - addr.size(), ' ');
        text += line + addr + "\r\n";
    }
    return text;
}

// Name order and address order differ on purpose: by address the list runs 2:1/2, 2:5020/7,
// 2:5020/9, 2:5020/52, then its points 1 and 3. Keep new records sorted by name, as the list
// format needs.
const std::vector<std::pair<std::string, std::string>> kUsers = {
    {"Adams, Ann", "2:5020/7"},       {"Sysop, New", "2:5020/52.1"}, {"Sysop, New fido", "2:5020/52.3"},
    {"Sysop, Old", "2:5020/52"},      {"Walker, Joe", "1/2"},        {"Zorn, Zed", "2:5020/9"},
};

TEST(UserList, NamesByTheirBeginningAndAddressesToTheNearestLowerPoint) {
    ScratchDir dir;
    dir.write("users.lst", userList(kUsers));
    // The reference address supplies the parts a short address leaves out, here zone 2 for
    // Walker's "1/2".
    auto list = openUserList(dir.file("users.lst"), address(2, 5020, 1));
    ASSERT_TRUE(list);
    NodeEntry e;
    // A name that begins another finds both, the shorter first.
    ASSERT_EQ(list->findName("sysop, new", e), 1);
    EXPECT_EQ(e.sysopName, "Sysop, New");
    ASSERT_EQ(list->next(e), 1);
    EXPECT_EQ(e.sysopName, "Sysop, New fido");
    EXPECT_EQ(formatAddress(e.address), "2:5020/52.3");
    EXPECT_EQ(e.phone, "n/a");
    EXPECT_FALSE(e.hasDetails);
    // A name search that misses goes up to the next greater name, while the address searches below
    // go down to the nearest lower address.
    EXPECT_EQ(list->findName("Sysop, P", e), 0);  // the first greater name
    EXPECT_EQ(e.sysopName, "Walker, Joe");
    EXPECT_EQ(formatAddress(e.address), "2:1/2");  // a short address read against the reference
    EXPECT_EQ(list->findName("Zz", e), 0);         // beyond the last: the last
    EXPECT_EQ(e.sysopName, "Zorn, Zed");

    // Both ends are covered: 1:1/1 lies below every entry and stands on the first, 2:1/2, and
    // 3:1/1 lies above them all and stands on the last, 2:5020/52.3.
    struct {
        FtnAddress wanted;
        int result;
        const char* standsOn;
    } cases[] = {{address(2, 5020, 52, 3), 1, "2:5020/52.3"}, {address(2, 5020, 52, 2), 0, "2:5020/52.1"},
                 {address(2, 5020, 52, 9), 0, "2:5020/52.3"}, {address(2, 5020, 8), 0, "2:5020/7"},
                 {address(1, 1, 1), 0, "2:1/2"},             {address(3, 1, 1), 0, "2:5020/52.3"}};
    for (const auto& c : cases) {
        EXPECT_EQ(list->findAddress(c.wanted, e), c.result) << formatAddress(c.wanted);
        EXPECT_EQ(formatAddress(e.address), c.standsOn) << formatAddress(c.wanted);
    }
    // After an address search the walk goes in address order.
    ASSERT_EQ(list->findAddress(address(2, 5020, 52), e), 1);
    ASSERT_EQ(list->next(e), 1);
    EXPECT_EQ(formatAddress(e.address), "2:5020/52.1");
    // The first step back returns to node 52 itself, the second reaches 2:5020/9, its neighbour by
    // address though not by name.
    ASSERT_EQ(list->previous(e), 1);
    ASSERT_EQ(list->previous(e), 1);
    EXPECT_EQ(formatAddress(e.address), "2:5020/9");
}

TEST(UserList, TheFirstLineDecidesTheRecordLength) {
    ScratchDir dir;
    // The limits of 8 and 96 characters count the text without its line end. "1234567" with CR LF
    // and "12345678" with LF are both 9 bytes long, yet only the second is accepted.
    struct {
        std::string firstLine;
        bool usable;
    } cases[] = {{"1234567\r\n", false}, {"12345678\r\n", true}, {"12345678\n", true},
                 {std::string(96, 'a') + "\r\n", true}, {std::string(97, 'a') + "\r\n", false},
                 {"no line end at all", false}, {"", false}};
    for (const auto& c : cases) {
        // The line is written twice, so a file with a usable line holds two whole records.
        dir.write("list", c.firstLine + c.firstLine);
        EXPECT_EQ(openUserList(dir.file("list"), {}) != nullptr, c.usable) << c.firstLine.size();
    }
    EXPECT_EQ(openUserList(dir.file("missing"), {}), nullptr);
    // Lines of another length further down only give odd records, never a read past the file.
    dir.write("list", "Aaaa, Bbb 1:2/3\r\nCc 1:2/4\r\nDddddddddddddddddddddddddd 1:2/5\r\n");
    auto odd = openUserList(dir.file("list"), {});
    ASSERT_TRUE(odd);
    // The first line has 15 characters and CR LF, so the file is divided every 17 bytes, wherever
    // the later lines really end.
    EXPECT_EQ(walkForward(*odd).size(), 3u);
    NodeEntry e;
    // Records cut in odd places need not be in order, so no particular hit can be expected; the
    // search just must not report damage.
    EXPECT_NE(odd->findAddress(address(1, 2, 5), e), -2);
}

// ---------------------------------------------------------------------------
// Version 7

std::vector<Version7Node> smallVersion7() {
    // Gives 36 nodes: six with their own names and thirty called "Many" in net 463. By name they
    // run Adams, the thirty, the three Sysops, Walker, Zorn; by address 1:1/2, the thirty, then
    // net 5020. The fixed positions in the walk test depend on these counts.
    std::vector<Version7Node> nodes;
    // The sysop goes into the data record and the key into the name index. Their different word
    // order lets a test tell which of the two an entry's name came from.
    auto add = [&](uint16_t zone, uint16_t net, uint16_t node, uint16_t point, std::string sysop, std::string key) {
        Version7Node n;
        n.zone = zone, n.net = net, n.node = node, n.point = point;
        n.system = "System " + std::to_string(node) + (point ? "." + std::to_string(point) : "");
        n.sysop = std::move(sysop);
        n.sysopKey = std::move(key);
        n.city = "Moscow";
        n.phone = "7-095-" + std::to_string(node);
        n.baudCode = 32;  // 9600
        nodes.push_back(n);
    };
    add(2, 5020, 52, 0, "Old Sysop", "Sysop, Old");
    add(2, 5020, 52, 1, "New Sysop", "Sysop, New");
    add(2, 5020, 52, 3, "New fido Sysop", "Sysop, New fido");
    add(2, 5020, 7, 0, "Ann Adams", "Adams, Ann");
    add(2, 5020, 9, 0, "Zed Zorn", "Zorn, Zed");
    add(1, 1, 2, 0, "Joe Walker", "Walker, Joe");
    for (uint16_t i = 100; i < 130; ++i) add(2, 463, i, 0, "Many " + std::to_string(i), "Many, " + std::to_string(i));
    return nodes;
}

NodeSourceSettings version7Settings(const ScratchDir& dir) {
    NodeSourceSettings s;
    s.kind = NodeSourceVersion7;
    s.directory = dir.path();
    s.dataFile = "nodex";
    // Given without its extension, while the writer is told the full file name, sysop.ndx.
    s.sysopIndex = "sysop";
    // The position in the table is the bit number: places 0 and 4 here match the node flags 0x0011
    // set in a later test, and place 1 of typeNames matches modem type 0x02.
    s.flagNames[0] = "Hub";
    s.flagNames[4] = "CM";
    s.typeNames[1] = "V32B";
    return s;
}

TEST(Version7, DeepTreesWalkInOrderBothWays) {
    // Fewer keys in a block make a deeper tree. With 2 keys a block has at most three children, so
    // 36 nodes need several levels, and stepping has to climb and descend between blocks.
    for (int perBlock : {2, 3, 8, 14}) {
        ScratchDir dir;
        Version7Files files;
        files.keysPerBlock = perBlock;
        // Without the .dtp file the fields come from the packed record, which is why the names
        // below are in capitals.
        files.withDtp = false;
        writeVersion7(dir.path(), "nodex", "sysop.ndx", smallVersion7(), files);
        auto v7 = openVersion7(version7Settings(dir));
        ASSERT_TRUE(v7) << perBlock;
        NodeEntry e;
        // Every name begins with the empty text, so this is a hit on the first one. It is called
        // to put the cursor into name order for the two walks that follow.
        ASSERT_EQ(v7->findName("", e), 1);  // name order
        std::vector<std::string> names = walkForward(*v7);
        ASSERT_EQ(names.size(), 36u) << perBlock;
        EXPECT_EQ(names.front(), "ANN ADAMS 2:5020/7");
        EXPECT_EQ(names.back(), "ZED ZORN 2:5020/9");
        // Only the thirty "Many" entries can be checked as sorted text. The others are listed
        // first name first, while the index orders them by last name.
        EXPECT_TRUE(std::is_sorted(names.begin() + 1, names.begin() + 31)) << perBlock;  // "Many, 100" ...
        EXPECT_EQ(walkBackward(*v7), names) << perBlock;

        // An address search switches the same source to address order, and the walks after it
        // follow that.
        ASSERT_EQ(v7->findAddress(address(1, 1, 2), e), 1);
        std::vector<std::string> addresses = walkForward(*v7);
        ASSERT_EQ(addresses.size(), 36u);
        EXPECT_EQ(addresses[0], "JOE WALKER 1:1/2");
        EXPECT_EQ(addresses[31], "ANN ADAMS 2:5020/7");
        EXPECT_EQ(addresses[33], "OLD SYSOP 2:5020/52");
        EXPECT_EQ(addresses[35], "NEW FIDO SYSOP 2:5020/52.3");
        EXPECT_EQ(walkBackward(*v7), addresses);
        // Running off either end of the index must not count as damage.
        EXPECT_FALSE(v7->damaged());
    }
}

TEST(Version7, SearchesAndTheRecordsFields) {
    ScratchDir dir;
    Version7Files files;
    files.keysPerBlock = 3;
    files.withDtp = false;
    std::vector<Version7Node> nodes = smallVersion7();
    // Bits 0 and 4, which version7Settings names Hub and CM.
    nodes[0].nodeFlags = 0x0011;  // Hub, CM
    nodes[0].modemType = 0x02;
    writeVersion7(dir.path(), "nodex", "sysop.ndx", nodes, files);
    auto v7 = openVersion7(version7Settings(dir));
    ASSERT_TRUE(v7);
    NodeEntry e;
    // As with the user list, an address below the first entry stands on the first and one above
    // the last stands on the last, each with result 0.
    struct {
        FtnAddress wanted;
        int result;
        const char* standsOn;
    } cases[] = {{address(2, 5020, 52, 3), 1, "2:5020/52.3"}, {address(2, 5020, 52, 2), 0, "2:5020/52.1"},
                 {address(2, 5020, 52, 7), 0, "2:5020/52.3"}, {address(2, 463, 115), 1, "2:463/115"},
                 {address(1, 1, 1), 0, "1:1/2"},             {address(9, 1, 1), 0, "2:5020/52.3"}};
    for (const auto& c : cases) {
        EXPECT_EQ(v7->findAddress(c.wanted, e), c.result) << formatAddress(c.wanted);
        EXPECT_EQ(formatAddress(e.address), c.standsOn) << formatAddress(c.wanted);
    }
    ASSERT_EQ(v7->findAddress(address(2, 5020, 52), e), 1);
    EXPECT_EQ(e.systemName, "SYSTEM 52");  // the packed alphabet has capitals only
    EXPECT_EQ(e.sysopName, "OLD SYSOP");
    EXPECT_EQ(e.location, "MOSCOW");
    EXPECT_EQ(e.phone, "7-095-52");
    // The comma is part of the speed whenever flags follow; the entry without flags further down
    // reads plain "9600".
    EXPECT_EQ(e.speed, "9600,");
    // The modem type comes first, then the node flags in bit order.
    EXPECT_EQ(e.flags, "V32B,Hub,CM");
    EXPECT_TRUE(e.hasDetails);

    ASSERT_EQ(v7->findName("sysop, new", e), 1);
    // The hit is made on the key "Sysop, New", but the name shown is the one from the record.
    EXPECT_EQ(e.sysopName, "NEW SYSOP");
    ASSERT_EQ(v7->next(e), 1);
    EXPECT_EQ(e.sysopName, "NEW FIDO SYSOP");
    EXPECT_EQ(e.speed, "9600");
    EXPECT_EQ(e.flags, "");
    EXPECT_EQ(v7->findName("Sysop, Z", e), 0);
    EXPECT_EQ(e.sysopName, "JOE WALKER");
    EXPECT_EQ(v7->findName("Zz", e), 0);
    EXPECT_EQ(e.sysopName, "ZED ZORN");
}

TEST(Version7, TheRawLineOfTheDtpFileGivesTheFields) {
    ScratchDir dir;
    std::vector<Version7Node> nodes = smallVersion7();
    // nodes[3] is Ann Adams at 2:5020/7. The line keeps its leading keyword and number, which
    // reach none of the fields, and its small letters, which the packed record cannot hold.
    nodes[3].rawLine = "Hub,7,Adams_Place,Moscow_Center,Ann_Adams,7-095-123-4567,33600,CM,XA,V34";
    writeVersion7(dir.path(), "nodex", "sysop.ndx", nodes);
    auto v7 = openVersion7(version7Settings(dir));
    ASSERT_TRUE(v7);
    NodeEntry e;
    ASSERT_EQ(v7->findName("Adams", e), 1);
    EXPECT_EQ(e.systemName, "Adams Place");
    EXPECT_EQ(e.location, "Moscow Center");
    EXPECT_EQ(e.sysopName, "Ann Adams");
    EXPECT_EQ(e.phone, "7-095-123-4567");
    EXPECT_EQ(e.speed, "33600,");
    EXPECT_EQ(e.flags, "CM,XA,V34");
    EXPECT_EQ(formatAddress(e.address), "2:5020/7");
    // Without the .dtp file the record's own fields stand.
    ::unlink(dir.file("nodex.dtp").c_str());
    // The source is opened again so that it meets the directory without the .dtp file.
    v7 = openVersion7(version7Settings(dir));
    ASSERT_TRUE(v7);
    ASSERT_EQ(v7->findName("Adams", e), 1);
    // Capitals show that the text now comes from the packed record.
    EXPECT_EQ(e.systemName, "SYSTEM 7");
}

// Damage in each file: the source refuses to open, reports itself damaged,
// or lists the node without details; it never reads outside the files.
TEST(Version7, DamagedFilesAreRefusedOrListedWithoutDetails) {
    // Each block below builds its own files, so one kind of damage cannot hide another. With 3
    // keys to a block the tree has many blocks, and one can be spoiled while the rest still work.
    auto build = [](const ScratchDir& dir) {
        Version7Files files;
        files.keysPerBlock = 3;
        writeVersion7(dir.path(), "nodex", "sysop.ndx", smallVersion7(), files);
    };
    {
        ScratchDir dir;
        build(dir);
        std::string ndx = readFile(dir.file("nodex.ndx"));
        // Blocks are 512 bytes and the first leaf is the second of them. Its key count sits at
        // offset 12, low byte first, so these bytes make 0x7FFF, or 32767 keys of 12 bytes each.
        ndx[512 + 12] = char(0xFF), ndx[512 + 13] = 0x7F;  // the first leaf's key count beyond its block
        dir.write("nodex.ndx", ndx);
        auto v7 = openVersion7(version7Settings(dir));
        // Opening succeeds because the root is still sound; the bad leaf shows only once it is
        // read.
        ASSERT_TRUE(v7);
        NodeEntry e;
        ASSERT_EQ(v7->findAddress(address(2, 5020, 52), e), 1);  // in another part of the tree
        // Walking back from 2:5020/52 leads towards the lowest addresses, which lie in the spoiled
        // leaf, and the loop ends there.
        while (v7->previous(e) == 1) {
        }
        EXPECT_TRUE(v7->damaged());
        // Damage is remembered: later calls go on returning -2.
        EXPECT_EQ(v7->first(e), -2);
        // indexFault carries the error of a compiled index, so it stays empty for a Version 7
        // source even when that is damaged.
        EXPECT_FALSE(v7->indexFault());
        dir.write("nodex.ndx", ndx.substr(0, ndx.size() - 100));  // cut short: the root is gone
        EXPECT_EQ(openVersion7(version7Settings(dir)), nullptr);
    }
    {
        ScratchDir dir;
        build(dir);
        std::string ndx = readFile(dir.file("sysop.ndx"));
        // The root's block number starts at byte 2, low byte first. A value of 127 puts the root
        // at byte 65024 or later.
        ndx[2] = char(0x7F);  // the root far beyond the file
        dir.write("sysop.ndx", ndx);
        EXPECT_EQ(openVersion7(version7Settings(dir)), nullptr);
        dir.write("sysop.ndx", "");
        EXPECT_EQ(openVersion7(version7Settings(dir)), nullptr);
    }
    {
        ScratchDir dir;
        build(dir);
        std::string ndx = readFile(dir.file("nodex.ndx"));
        // Every child of the root points back at the root: a loop of blocks.
        const uint32_t root = uint8_t(ndx[2]) | uint32_t(uint8_t(ndx[3])) << 8;
        std::string rootBlock = ndx.substr(root * 512, 512);
        const int count = uint8_t(rootBlock[12]);
        // A block with count keys has one child more than keys. Step -1 is the pointer at offset
        // 0, and the others sit 8 bytes into each 12-byte key after the 16-byte head, at 24, 36
        // and so on.
        for (int i = -1; i < count; ++i) {
            const size_t at = i < 0 ? 0 : size_t(16 + i * 12 + 8);
            // Only the low byte of the four is set, which holds as long as the root's number is
            // below 256; this small tree stays far under that.
            rootBlock[at] = char(root), rootBlock[at + 1] = rootBlock[at + 2] = rootBlock[at + 3] = 0;
        }
        ndx.replace(root * 512, 512, rootBlock);
        dir.write("nodex.ndx", ndx);
        auto v7 = openVersion7(version7Settings(dir));
        // The root itself can be read, so the source opens.
        ASSERT_TRUE(v7);
        NodeEntry e;
        // The descent has to notice that it never reaches a leaf and give up with -2, where a
        // plain loop would run for ever.
        EXPECT_EQ(v7->findAddress(address(2, 5020, 52), e), -2);
        EXPECT_TRUE(v7->damaged());
    }
    {
        ScratchDir dir;
        build(dir);
        std::string dat = readFile(dir.file("nodex.dat"));
        for (size_t i = 15; i < 21; ++i) dat[i] = char(0xFF);  // the first record's lengths beyond the file
        // Cutting the file at 60 bytes also removes the records of the later nodes, Zorn's among
        // them.
        dir.write("nodex.dat", dat.substr(0, 60));
        auto v7 = openVersion7(version7Settings(dir));
        ASSERT_TRUE(v7);
        NodeEntry e;
        // The index is untouched, so the search still hits, and the address shown comes from its
        // key.
        ASSERT_EQ(v7->findAddress(address(2, 5020, 52), e), 1);
        EXPECT_FALSE(e.hasDetails);
        EXPECT_EQ(e.systemName, "n/a");
        EXPECT_EQ(formatAddress(e.address), "2:5020/52");
        ASSERT_EQ(v7->findName("Zorn", e), 1);
        EXPECT_EQ(e.sysopName, "Zorn, Zed");  // the key stands in for the record
        // A record that cannot be read costs that node its details; only a fault in an index marks
        // the source as damaged.
        EXPECT_FALSE(v7->damaged());
    }
}

// ---------------------------------------------------------------------------
// The compiled files

void compileTwoNodes(const ScratchDir& dir) {
    // There is no Host line, so node 52 falls into the net that the Zone line opens, net 2, and
    // its address is 2:2/52.
    dir.write("nodes.001",
              "Zone,2,Europe,Mortsel,Zone_Coord,32,9600\r\n"
              ",52,Boss_Node,Moscow,Boss_Sysop,7-095-52,33600,CM\r\n");
    LencConfig c;
    c.outputDirectory = dir.path();
    // The three values are path, layout and default zone; layout 0 is the standard one.
    c.nodelists = {{dir.file("nodes.001"), 0, 0}};
    captureOutput([&](std::FILE* f) { ASSERT_EQ(compileNodelists(c, f), 0); });
}

TEST(CompiledSource, TellsUnfinishedOrDamagedIndexes) {
    ScratchDir dir;
    NodeSourceSettings s;
    s.kind = NodeSourceCompiled;
    s.directory = dir.path();
    // The directory is still empty, which must give a status of its own and not be taken for
    // damage.
    EXPECT_EQ(openNodeSource(s).status, NodeSourceStatus::unavailable);  // nothing compiled yet

    compileTwoNodes(dir);
    OpenedNodeSource opened = openNodeSource(s);
    ASSERT_EQ(opened.status, NodeSourceStatus::ok);
    NodeEntry e;
    ASSERT_EQ(opened.source->findName("sysop", e), 1);
    EXPECT_EQ(e.systemName, "Boss Node");
    // Point 4 does not exist, so the cursor falls back to its node.
    ASSERT_EQ(opened.source->findAddress(address(2, 2, 52, 4), e), 0);
    EXPECT_EQ(formatAddress(e.address), "2:2/52");
    // The source is closed before its index file is overwritten below.
    opened.source.reset();

    // lenc rebuilding: until it closes an index its revision reads 0.
    std::string names = readFile(dir.file("userlist.lei"));
    std::string unfinished = names;
    // The revision takes the two bytes at 8 and 9.
    unfinished[8] = unfinished[9] = 0;
    dir.write("userlist.lei", unfinished);
    EXPECT_EQ(openNodeSource(s).status, NodeSourceStatus::beingBuilt);

    // A damaged index ends the lookup with the index error, not the program
    // (the test program has no handler of its own that would survive one).
    std::string damaged = names;
    // The root page follows the 11 header bytes, and its count of used bytes is spoiled here. The
    // change starts from the good copy, not from the unfinished one, so the revision is not 0 and
    // the status tells damage from building.
    damaged[11 + 4] = char(0xF0);
    dir.write("userlist.lei", damaged);
    IndexErrors program;  // the program's own handler stands aside for the lookup, and is back after it
    opened = openNodeSource(s);
    EXPECT_EQ(opened.status, NodeSourceStatus::indexDamaged);
    EXPECT_EQ(opened.fault.code, kBtreeReadError);
    EXPECT_TRUE(program.codes.empty());
    // Reporting an error by hand proves that the handler of program is installed again: its list
    // was empty a line earlier and now holds exactly this code.
    reportIndexError(kBtreeWriteError, -1);
    EXPECT_EQ(program.codes, std::vector<int>{kBtreeWriteError});
}

TEST(CompiledSource, APageDamagedBehindTheRootEndsTheSearchWithItsIndexError) {
    ScratchDir dir;
    std::string text = "Zone,2,Europe,Mortsel,Zone_Coord,32,9600\r\n";
    // 399 nodes give more names than one page can hold, so the name index gets pages behind its
    // root.
    for (int i = 1; i < 400; ++i)
        text += "," + std::to_string(i) + ",System_" + std::to_string(i) + ",Town,Sysop_Number" + std::to_string(i) +
                ",7-095-" + std::to_string(i) + ",9600,CM\r\n";
    dir.write("nodes.001", text);
    LencConfig c;
    c.outputDirectory = dir.path();
    c.nodelists = {{dir.file("nodes.001"), 0, 0}};
    captureOutput([&](std::FILE* f) { ASSERT_EQ(compileNodelists(c, f), 0); });
    std::string names = readFile(dir.file("userlist.lei"));
    // Makes sure there is something behind the root to damage; without it the loop below might
    // change nothing and the test would prove little.
    ASSERT_GT(names.size(), 11u + 1030u + 1024u);
    // The header and the root page end at byte 1041. They stay whole so that opening succeeds and
    // the fault is met only when the search goes down a level.
    for (size_t i = 11 + 1030; i < names.size(); ++i) names[i] = char(0xEE);  // every page behind the root
    dir.write("userlist.lei", names);
    NodeSourceSettings s;
    s.kind = NodeSourceCompiled;
    s.directory = dir.path();
    OpenedNodeSource opened = openNodeSource(s);
    ASSERT_EQ(opened.status, NodeSourceStatus::ok);
    NodeEntry e;
    EXPECT_EQ(opened.source->findName("Number2", e), -2);
    EXPECT_TRUE(opened.source->damaged());
    // An ASSERT, because the next line dereferences the fault.
    ASSERT_TRUE(opened.source->indexFault());
    EXPECT_EQ(opened.source->indexFault()->code, kBtreeReadError);
    // Once damaged, the source keeps refusing, even for a call that is no search.
    EXPECT_EQ(opened.source->first(e), -2);
}

}  // namespace
