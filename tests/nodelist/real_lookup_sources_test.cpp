// The real nodelists of the fixtures in each of the three lookup sources:
// compiled by lenc, written as a Version 7 nodelist (with the raw lines in
// its .dtp file) and as a user list. Every second node is found by address
// and by its sysop's name, with the fields of its raw line.

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

#include "nodelist/node_source.h"
#include "tests/nodelist/nodelist_test_support.h"
#include "tests/nodelist/raw_nodelist.h"
#include "tests/nodelist/version7_writer.h"

using namespace nodelist_test;

namespace {

bool startsWithNoCase(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && equalsNoCase(text.substr(0, start.size()), start);
}

// The sysop's name in the form the name lookups use. The user list, the Version 7 index and the
// searches all take it from here, so they agree on the spelling.
std::string nameKey(const RawNode& node) { return lastNameFirst(blanks(node.sysop)); }

// Writes records of equal length, names at the left and addresses flush right, sorted without
// regard to case. There must be at least one node.
void writeUserList(const std::string& path, const std::vector<RawNode>& nodes) {
    size_t nameWidth = 0, addressWidth = 0;
    for (const RawNode& n : nodes) {
        nameWidth = std::max(nameWidth, nameKey(n).size());
        addressWidth = std::max(addressWidth, formatAddress(n.address).size());
    }
    std::vector<std::string> records;
    for (const RawNode& n : nodes) {
        std::string record = nameKey(n);
        // Pads so that the address ends at the common width. With names up to 10 and addresses up
        // to 8 characters, a 5-character address starts at 10 + 1 + 8 - 5 = 14 and the record has
        // 19. At least one blank stays behind the longest name.
        record.resize(nameWidth + 1 + addressWidth - formatAddress(n.address).size(), ' ');
        records.push_back(record + formatAddress(n.address));
    }
    // The records have one length, so testing the first is enough.
    ASSERT_LE(records.front().size(), 96u);
    std::sort(records.begin(), records.end(), [](const std::string& a, const std::string& b) {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(),
                                            [](char x, char y) { return lowerAscii(x) < lowerAscii(y); });
    });
    std::string text;
    for (const std::string& r : records) text += r + "\r\n";
    test_support::writeFile(path, text);
}

// Gives the raw nodes to the Version 7 writer with blanks for underscores, while the raw line goes
// along unchanged.
void writeVersion7(const std::string& dir, const std::vector<RawNode>& nodes) {
    std::vector<version7_test::Version7Node> v7;
    for (const RawNode& n : nodes) {
        version7_test::Version7Node node;
        // Brings back numbers over 32767, which the signed address fields hold as negative values.
        node.zone = uint16_t(n.address.zone), node.net = uint16_t(n.address.net), node.node = uint16_t(n.address.node);
        node.system = blanks(n.system), node.sysop = blanks(n.sysop), node.city = blanks(n.location);
        node.phone = n.phone;
        node.sysopKey = nameKey(n);
        // The speed in units of 300: "9600" becomes 32 and "300" becomes 1.
        node.baudCode = unsigned(std::atoi(n.speed.c_str()) / 300);
        node.rawLine = n.line;
        v7.push_back(node);
    }
    version7_test::Version7Files files;
    // Small blocks make a deep tree: three levels of six keys hold at most 7 * 7 * 7 - 1 = 342
    // keys, far fewer than the lists have, so searches and steps must cross inner blocks.
    files.keysPerBlock = 6;
    version7_test::writeVersion7(dir, "NODEX", "SYSOP.NDX", v7, files);
}

struct Case {
    const char* nodelist;
    uint8_t kind;
};

// The kind is cast because a uint8_t would be printed as a character.
void PrintTo(const Case& c, std::ostream* os) { *os << c.nodelist << " kind " << int(c.kind); }

class RealLookupSources : public ::testing::TestWithParam<Case> {};

TEST_P(RealLookupSources, EverySecondNodeByAddressAndByName) {
    const Case c = GetParam();
    const std::string raw = fixtures() + "/nodelists/" + c.nodelist;
    struct stat st {};
    if (::stat(raw.c_str(), &st) != 0) GTEST_SKIP() << "fixture " << raw << " is not there";
    const std::vector<RawNode> nodes = parseRaw(raw);
    // Guards against a raw file that was read only in part, and ensures the 1000 checks asked for
    // at the end: 2001 nodes give 1001.
    ASSERT_GT(nodes.size(), 2000u);

    ScratchDir dir;
    NodeSourceSettings settings;
    settings.kind = c.kind;
    settings.directory = dir.path();
    if (c.kind == NodeSourceCompiled) {
        LencConfig config;
        config.outputDirectory = dir.path();
        config.nodelists.push_back(NodelistSource{raw, 0, 0});
        // The progress text is captured only to keep it out of the test's output.
        captureOutput([&](std::FILE* out) { ASSERT_EQ(compileNodelists(config, out), 0); });
    } else if (c.kind == NodeSourceVersion7) {
        writeVersion7(dir.path(), nodes);
        settings.dataFile = "nodex";  // found whatever the case of the files
        // Given without the extension and in another case than the SYSOP.NDX written above.
        settings.sysopIndex = "sysop";
    } else {
        settings.userList = dir.file("fidouser.lst");
        writeUserList(settings.userList, nodes);
    }
    OpenedNodeSource opened = openNodeSource(settings);
    ASSERT_EQ(opened.status, NodeSourceStatus::ok);
    NodeSource& source = *opened.source;

    // A user list record has just a name and an address, so the other fields can't be compared for
    // this kind.
    const bool userList = c.kind == NodeSourceUserList;
    auto isTheNode = [&](const NodeEntry& e, const RawNode& node) {
        if (!sameAddress(e.address, node.address)) return false;
        return userList ? e.sysopName == nameKey(node) : sameFields(e, node);
    };
    // User list entries already have the last name first; names from the other sources are turned
    // round before they are compared.
    auto keyOf = [&](const NodeEntry& e) { return userList ? e.sysopName : lastNameFirst(e.sysopName); };

    size_t checked = 0, byAddress = 0, byName = 0;
    for (size_t i = 0; i < nodes.size(); i += 2) {
        const RawNode& node = nodes[i];
        ++checked;
        NodeEntry e;
        ASSERT_EQ(source.findAddress(node.address, e), 1) << formatAddress(node.address);
        // A node listed twice stands beside its twin, on either side.
        bool found = isTheNode(e, node);
        // Steps back over entries with the same address, eight at most. previous changes e, so a
        // failed walk leaves it on another entry.
        for (int steps = 0; !found && steps < 8 && source.previous(e) == 1 && sameAddress(e.address, node.address);
             ++steps)
            found = isTheNode(e, node);
        // Returns to the address before walking the other way, since e has moved.
        if (!found) source.findAddress(node.address, e);
        for (int steps = 0; !found && steps < 8 && source.next(e) == 1 && sameAddress(e.address, node.address); ++steps)
            found = isTheNode(e, node);
        byAddress += found;
        EXPECT_TRUE(found) << formatAddress(node.address);

        const std::string name = nameKey(node);
        ASSERT_EQ(source.findName(name, e), 1) << name;
        // A sysop may have several nodes, so the search goes forward from the first hit until the
        // names no longer start with the wanted one.
        found = isTheNode(e, node);
        while (!found && source.next(e) == 1 && startsWithNoCase(keyOf(e), name)) found = isTheNode(e, node);
        byName += found;
        EXPECT_TRUE(found) << name;
    }
    EXPECT_GE(checked, 1000u);
    EXPECT_EQ(byAddress, checked);
    EXPECT_EQ(byName, checked);
    // Asked last, so that it covers the blocks read by all the lookups above.
    EXPECT_FALSE(source.damaged());
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealLookupSources,
                         ::testing::Values(Case{"nodelist.362", NodeSourceCompiled},
                                           Case{"nodelist.362", NodeSourceVersion7},
                                           Case{"nodelist.362", NodeSourceUserList},
                                           Case{"NODELIST.122", NodeSourceCompiled},
                                           Case{"NODELIST.122", NodeSourceVersion7},
                                           Case{"NODELIST.122", NodeSourceUserList}),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string n = info.param.nodelist;
                             // gtest allows only letters, digits and underscores in these names:
                             // "nodelist.362" becomes "nodelist_362_compiled". The suffix keeps
                             // the three kinds of one list apart.
                             for (char& ch : n)
                                 if (ch == '.') ch = '_';
                             const uint8_t k = info.param.kind;
                             return n + (k == NodeSourceCompiled ? "_compiled" : k == NodeSourceVersion7 ? "_version7" : "_userlist");
                         });

}  // namespace
