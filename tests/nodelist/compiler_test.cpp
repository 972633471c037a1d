// The compiler run on small nodelists made here: what it prints, what goes into
// the three files, the filter, and the runs that must write nothing.

#include <sys/stat.h>

#include <set>

#include "foundation/text_utils.h"
#include "nodelist/compiled_files.h"
#include "nodelist/compiled_nodelist.h"
#include "nodelist/nodelist_parser.h"
#include "tests/foundation_btree/btree_reference.h"
#include "tests/foundation_btree/btree_test_support.h"
#include "tests/nodelist/nodelist_test_support.h"

using namespace nodelist_test;
using namespace std::string_literals;

namespace {

const char* kEurope =
    ";A test nodelist\r\n"
    "Zone,2,Europe,Mortsel,Ward_Dossche,32-3-4480880,33600,CM\r\n"
    "Host,5020,Moscow_Net,Moscow,Host_Sysop,7-095-1,9600,CM\r\n"
    ",1,First_Node,Moscow,John_Q_Public,7-095-2,9600,CM,XA\r\n"
    ",2,Second_Node,Moscow,John_Q_Public,7-095-3,9600,CM\r\n"
    "Zone,1,North_America,Surrey,Bob_Satti,1-604,9600,CM\r\n"
    ",5,Gate,Tulsa,Zonegate,1-918,9600\r\n";

LencConfig configFor(const ScratchDir& dir, std::vector<std::string> paths) {
    LencConfig c;
    c.outputDirectory = dir.path();
    for (const std::string& p : paths) c.nodelists.push_back(NodelistSource{p, 0, 0});
    return c;
}

std::vector<NodeHit> all(CompiledNodelist& lookup, CompiledNodelist::Index index) {
    std::vector<NodeHit> hits;
    NodeHit hit;
    for (int r = lookup.first(index, hit); r == 1; r = lookup.next(hit)) hits.push_back(hit);
    return hits;
}

std::string addressOf(const NodeRecord& r) { return filterAddress(r.zone, r.net, r.node, r.point); }

TEST(Compiler, WritesTheListAndBothIndexes) {
    ScratchDir dir;
    const std::string raw = dir.write("nodelist.001", kEurope);
    LencConfig config = configFor(dir, {raw});
    std::string out = captureOutput([&](std::FILE* f) { EXPECT_EQ(compileNodelists(config, f), 0); });
    // Progress for each whole percentage reached, then done.
    EXPECT_EQ(out.substr(0, 14 + raw.size()), "Compiling " + raw + "... ");
    EXPECT_EQ(out.substr(out.size() - 14), "100%\b\b\b\bdone.\n");

    EXPECT_EQ(readFile(dir.file("nodelist.len")), std::string(1, char(raw.size())) + raw);
    CompiledNodelist lookup;
    ASSERT_TRUE(lookup.open(dir.path()));
    std::vector<std::string> addresses;
    for (const NodeHit& h : all(lookup, CompiledNodelist::Index::address)) addresses.push_back(addressOf(h.record));
    EXPECT_EQ(addresses, (std::vector<std::string>{"1:1/0.0", "1:1/5.0", "2:2/0.0", "2:5020/0.0", "2:5020/1.0",
                                                   "2:5020/2.0"}));
    // The sysop listed twice comes twice, ordered by address; names are "Last, First".
    std::vector<std::string> names;
    for (const NodeHit& h : all(lookup, CompiledNodelist::Index::name)) names.push_back(h.name + " " + addressOf(h.record));
    EXPECT_EQ(names, (std::vector<std::string>{"Dossche, Ward 2:2/0.0", "Public, John Q 2:5020/1.0",
                                               "Public, John Q 2:5020/2.0", "Satti, Bob 1:1/0.0",
                                               "Sysop, Host 2:5020/0.0", "Zonegate 1:1/5.0"}));
    NodeHit hit;
    ASSERT_EQ(lookup.findName("Public, John Q", hit), 1);
    NodeEntry e = lookup.resolve(hit);
    EXPECT_EQ(e.systemName, "First Node");
    EXPECT_EQ(e.sysopName, "John Q Public");
    EXPECT_EQ(e.speed, "9600,");
    EXPECT_EQ(e.flags, "CM,XA");
    // The offset points at the system-name field of that line.
    EXPECT_EQ(std::string(kEurope).substr(hit.record.offset, 10), "First_Node");
}

// Name keys are made eight and sixteen bytes at a time: sysop names whose
// blanks and underscores fall on either side of those steps, and names of the
// lengths around them, give the keys of the plain rule.
TEST(Compiler, NameKeysOfEveryLengthAndBlankPlace) {
    const std::vector<std::string> sysops = {
        "A",           "Ab_C",        "Abcdefg",          "Abcdefgh",          "Abcdefghi",
        "Abcdefg_H",   "Abcdefgh_I",  "_Abcdefghijklmno", "Abcdefghijklmno_",  "Abcdefghijklmnop",
        "Abcdefghijklmnopq", "Abc_Defghijklmnopqrstuvwxyz", "Abcdefghijklmnop_Qrstuvwxyzabcdefgh",
        "A_B_C_D_E_F_G_H_I_J_K_L", "Mixed Blank_And_Underscore", "Abcdefghijklmnopqrstuvwxyzabcdef"};
    std::string list = "Zone,2,Europe,Mortsel,Zone_Sysop,32-3,33600,CM\r\n";
    for (size_t k = 0; k < sysops.size(); ++k)
        list += "," + std::to_string(k + 1) + ",System,Place," + sysops[k] + ",1-2-3,9600,CM\r\n";
    ScratchDir dir;
    LencConfig config = configFor(dir, {dir.write("nodelist.001", list)});
    captureOutput([&](std::FILE* f) { ASSERT_EQ(compileNodelists(config, f), 0); });
    CompiledNodelist lookup;
    ASSERT_TRUE(lookup.open(dir.path()));
    std::set<std::string> found, expected = {"Sysop, Zone"};
    for (const NodeHit& h : all(lookup, CompiledNodelist::Index::name)) found.insert(h.name);
    for (std::string sysop : sysops) {
        underscoresToBlanks(sysop);
        expected.insert(lastNameFirst(sysop));
    }
    EXPECT_EQ(found, expected);
}

// The list is read 64 KiB at a time: a short sysop name that ends the last
// line of a block lies within a few bytes of the buffer's end, where a name
// cannot be read sixteen bytes at once (a sanitizer build sees any byte read
// past it).
TEST(Compiler, AShortNameAtTheEndOfAReadBlockIsReadNoFurther) {
    const std::string last = ",9,System,Place,John_Q_Public\n";
    std::string list = "Zone,2,Europe,Mortsel,Zone_Sysop,32-3,33600,CM\r\n";
    const size_t block = size_t(1) << 16;
    const size_t filler = block - list.size() - last.size();
    list += ";" + std::string(filler - 2, 'x') + "\n" + last;
    ASSERT_EQ(list.size(), block);
    ScratchDir dir;
    LencConfig config = configFor(dir, {dir.write("nodelist.001", list)});
    captureOutput([&](std::FILE* f) { ASSERT_EQ(compileNodelists(config, f), 0); });
    CompiledNodelist lookup;
    ASSERT_TRUE(lookup.open(dir.path()));
    std::vector<std::string> names;
    for (const NodeHit& h : all(lookup, CompiledNodelist::Index::name)) names.push_back(h.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Public, John Q", "Sysop, Zone"}));
}

TEST(Compiler, ExcludeEverythingIncludeZoneTwoKeepsOnlyZoneTwo) {
    ScratchDir dir;
    LencConfig config = configFor(dir, {dir.write("nodelist.001", kEurope)});
    config.excludes = {"*"};
    config.includes = {"2:*"};
    captureOutput([&](std::FILE* f) { EXPECT_EQ(compileNodelists(config, f), 0); });
    CompiledNodelist lookup;
    ASSERT_TRUE(lookup.open(dir.path()));
    std::vector<NodeHit> hits = all(lookup, CompiledNodelist::Index::address);
    ASSERT_EQ(hits.size(), 4u);
    for (const NodeHit& h : hits) EXPECT_EQ(h.record.zone, 2);
    EXPECT_EQ(all(lookup, CompiledNodelist::Index::name).size(), 4u);
}

TEST(Compiler, FilterPatternsMatchTheFullAddressWithPoint) {
    LencConfig c;
    EXPECT_TRUE(passesFilter(c, "2:5020/1.0"));
    c.excludes = {"2:5020/*"};
    EXPECT_FALSE(passesFilter(c, "2:5020/1.0"));
    EXPECT_TRUE(passesFilter(c, "2:5030/1.0"));
    c.includes = {"*.0"};
    EXPECT_TRUE(passesFilter(c, "2:5020/1.0"));
    EXPECT_FALSE(passesFilter(c, "2:5020/1.1"));
    EXPECT_EQ(filterAddress(2, 5020, 1, 0), "2:5020/1.0");
}

// A nodelist that cannot be opened keeps its place in nodelist.len, so that the
// list numbers in the NodeRefs of the lists after it still name their files.
TEST(Compiler, AMissingNodelistKeepsItsPlaceInTheList) {
    ScratchDir dir;
    const std::string first = dir.write("first.001", "Zone,2,Europe,Mortsel,First_Sysop,32,9600\r\n");
    const std::string missing = dir.file("missing.001");
    const std::string third = dir.write("third.001", "Zone,3,Oceania,Sydney,Third_Sysop,61,9600,CM\r\n");
    LencConfig config = configFor(dir, {first, missing, third});
    std::string out = captureOutput([&](std::FILE* f) { EXPECT_EQ(compileNodelists(config, f), 0); });
    EXPECT_NE(out.find("Compiling " + missing + "... Error opening nodelist.\n"), std::string::npos);
    std::string expectedList;
    for (const std::string& p : {first, missing, third}) expectedList += char(p.size()) + p;
    EXPECT_EQ(readFile(dir.file("nodelist.len")), expectedList);

    CompiledNodelist lookup;
    ASSERT_TRUE(lookup.open(dir.path()));
    NodeHit hit;
    FtnAddress zc3;
    zc3.zone = 3, zc3.net = 3;
    ASSERT_EQ(lookup.findAddress(zc3, hit), 1);
    EXPECT_EQ(hit.record.list, 2);
    NodeEntry e = lookup.resolve(hit);
    EXPECT_TRUE(e.hasDetails);
    EXPECT_EQ(e.sysopName, "Third Sysop");
    EXPECT_EQ(e.location, "Sydney");
}

TEST(Compiler, TheSameAddressInTwoListsGivesTwoEntries) {
    ScratchDir dir;
    const std::string a = dir.write("a.001", "Zone,2,Europe,Mortsel,Sysop_A,32,9600\r\n");
    const std::string b = dir.write("b.001", "Zone,2,Other,Elsewhere,Sysop_B,33,9600\r\n");
    LencConfig config = configFor(dir, {a, b});
    captureOutput([&](std::FILE* f) { EXPECT_EQ(compileNodelists(config, f), 0); });
    CompiledNodelist lookup;
    ASSERT_TRUE(lookup.open(dir.path()));
    std::vector<NodeHit> hits = all(lookup, CompiledNodelist::Index::address);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(addressOf(hits[0].record), "2:2/0.0");
    EXPECT_EQ(addressOf(hits[1].record), "2:2/0.0");
    EXPECT_EQ((std::set<int>{hits[0].record.list, hits[1].record.list}), (std::set<int>{0, 1}));
}

// Progress is printed once for every whole percentage the reading reaches.
TEST(Compiler, ProgressOnlyWhenThePercentageChanges) {
    ScratchDir dir;
    std::string text = "Zone,2,Europe,Mortsel,ZC,32,9600\r\n";
    for (int i = 1; i <= 1000; ++i) text += "," + std::to_string(i) + ",Sys,Loc,Sysop,1,9600\r\n";
    LencConfig config = configFor(dir, {dir.write("big.001", text)});
    std::string out = captureOutput([&](std::FILE* f) { EXPECT_EQ(compileNodelists(config, f), 0); });
    std::vector<std::string> shown;
    for (size_t at = out.find("%\b\b\b\b"); at != std::string::npos; at = out.find("%\b\b\b\b", at + 1))
        shown.push_back(out.substr(at - 3, 3));
    ASSERT_EQ(shown.size(), 101u);
    for (int i = 0; i <= 100; ++i) {
        char expected[4];
        std::snprintf(expected, sizeof expected, "%03d", i);
        EXPECT_EQ(shown[size_t(i)], expected);
    }
}

TEST(Compiler, LongLinesAndGarbageLoseNothingElse) {
    ScratchDir dir;
    std::string text = "Zone,2,Europe,Mortsel,ZC,32,9600\r\n";
    text += ",1,Long_Line,Moscow,Long_Sysop,7,9600," + std::string(400, 'F') + "\r\n";
    text += "\x01\xff\0garbage,,,\r\n"s;
    // A NUL ends a line where it stands: before the sysop field nothing is
    // stored, behind it the sysop is what comes before the NUL.
    text += ",3,Cut\0Here,Moscow,Cut_Sysop,7,9600\r\n"s;
    text += ",4,Whole,Moscow,Nul_Sysop\0_Tail,7,9600\r\n"s;
    text += ",2,After,Moscow,Next_Sysop,7,9600\r\n\x1a";
    LencConfig config = configFor(dir, {dir.write("odd.001", text)});
    captureOutput([&](std::FILE* f) { EXPECT_EQ(compileNodelists(config, f), 0); });
    CompiledNodelist lookup;
    ASSERT_TRUE(lookup.open(dir.path()));
    std::vector<std::string> addresses;
    for (const NodeHit& h : all(lookup, CompiledNodelist::Index::address)) addresses.push_back(addressOf(h.record));
    // The tail of the long line is not read as a node line of its own.
    EXPECT_EQ(addresses, (std::vector<std::string>{"2:2/0.0", "2:2/1.0", "2:2/2.0", "2:2/4.0"}));
    NodeHit hit;
    ASSERT_EQ(lookup.findName("Sysop, Nul", hit), 1);
    EXPECT_EQ(hit.name, "Sysop, Nul");
    ASSERT_EQ(lookup.findName("Sysop, Next", hit), 1);
    EXPECT_EQ(lookup.resolve(hit).systemName, "After");
}

TEST(Compiler, AnOutputDirectoryThatCannotBeWrittenIsAFatalIndexError) {
    ScratchDir dir;
    LencConfig config = configFor(dir, {dir.write("a.001", kEurope)});
    config.outputDirectory = dir.file("no/such/dir");
    IndexErrors errors;
    std::string out = captureOutput([&](std::FILE* f) { EXPECT_EQ(compileNodelists(config, f), -1); });
    ASSERT_EQ(errors.codes.size(), 1u);
    EXPECT_EQ(errors.codes[0], kBtreeOpenClose);
    EXPECT_EQ(out, "");
}

// The whole program: a configuration with any error writes nothing at all.
TEST(Compiler, ConfigurationErrorsEndTheRunBeforeAnythingIsWritten) {
    ScratchDir dir;
    const std::string raw = dir.write("a.001", kEurope);
    std::string text;
    for (int i = 0; i < 31; ++i) text += "NODELIST " + raw + "\n";
    for (const std::string& cfg : {text + "NODEPATH " + dir.path() + "\n",
                                   "NODEPATH " + dir.path() + "\nNODELIST " + raw + "\nBOGUS\n"}) {
        std::string file = dir.write("lenc.cfg", cfg);
        std::string out = captureOutput([&](std::FILE* f) { EXPECT_EQ(runLenc({file}, f, 0), -1); });
        EXPECT_EQ(out.find("Compiling"), std::string::npos);
        struct stat st {};
        EXPECT_NE(::stat(dir.file("nodelist.len").c_str(), &st), 0);
        EXPECT_NE(::stat(dir.file("nodelist.lei").c_str(), &st), 0);
    }
}

TEST(Compiler, BannerAndConfigurationNameComeFirst) {
    ScratchDir dir;
    std::string file = dir.write("my.cfg", "NODEPATH " + dir.path() + "\n");
    std::string out = captureOutput([&](std::FILE* f) { EXPECT_EQ(runLenc({file, "ignored"}, f, 0), 0); });
    const std::string banner = "\nLENC - Lectern Nodelistcompiler 1.50.beta6\n";
    ASSERT_EQ(out.substr(0, banner.size()), banner);
    size_t copyrightEnd = out.find('\n', banner.size());
    ASSERT_NE(copyrightEnd, std::string::npos);
    EXPECT_EQ(out.substr(copyrightEnd), "\n\nUsing configuration file " + file + ".\n\n");
}

// The indexes of the real nodelist, byte for byte as the plain model of the
// insertion algorithm builds them from the same entries in the same order.
// The list comes twice, so every address and every name has a twin whose
// NodeRef differs only past the address (the list number).
TEST(Compiler, RealNodelistIndexesEqualThePlainModel) {
    const std::string raw = fixtures() + "/nodelists/nodelist.362";
    struct stat st {};
    if (::stat(raw.c_str(), &st) != 0) GTEST_SKIP() << "fixture " << raw << " is not there";
    ScratchDir dir;
    LencConfig config = configFor(dir, {raw, raw});
    captureOutput([&](std::FILE* f) { ASSERT_EQ(compileNodelists(config, f), 0); });

    btree_test::ReferenceTree names(compareNameForWriting, true), addresses(compareAddressForWriting, true);
    const std::string text = readFile(raw);
    for (uint16_t list = 0; list < 2; ++list) {
        NodelistParser parser(kLayoutStandard, 0);
        size_t start = 0;
        while (start < text.size()) {
            size_t end = text.find('\n', start);
            end = end == std::string::npos ? text.size() : end + 1;
            std::string_view line(text.data() + start, end - start);
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
            ParsedNode node;
            if (parser.parseLine(line, node)) {
                NodeRef ref = toNodeRef(
                    {node.zone, node.net, node.node, node.point, list, uint32_t(start + node.systemOffset)});
                std::string refBytes(reinterpret_cast<const char*>(ref.bytes), kNodeRefSize);
                std::string sysop(node.sysopName);
                underscoresToBlanks(sysop);
                names.insert(lastNameFirst(sysop), refBytes);
                addresses.insert(refBytes, "");
            }
            start = end;
        }
    }
    EXPECT_TRUE(names.fileBytes() == btree_test::readBytes(dir.file("userlist.lei")));
    EXPECT_TRUE(addresses.fileBytes() == btree_test::readBytes(dir.file("nodelist.lei")));
}

}  // namespace
