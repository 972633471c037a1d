// The real nodelists of the fixtures, compiled and looked up node by node. The
// expected values come from the raw files through this test's own small parser.

#include <sys/stat.h>

#include "foundation/text_utils.h"
#include "nodelist/compiled_files.h"
#include "nodelist/compiled_nodelist.h"
#include "tests/nodelist/nodelist_test_support.h"

using namespace nodelist_test;

namespace {

struct RawNode {
    FtnAddress address;
    std::string system, location, sysop, phone, flags;
    long offset = 0;  // of the system-name field
};

std::vector<std::string> splitCommas(const std::string& s) {
    std::vector<std::string> out;
    size_t i = 0;
    for (;;) {
        size_t c = s.find(',', i);
        out.push_back(s.substr(i, c == std::string::npos ? std::string::npos : c - i));
        if (c == std::string::npos) break;
        i = c + 1;
    }
    return out;
}

// Zone/Region/Host/other keyword lines and ",node" lines of a standard nodelist.
std::vector<RawNode> parseRaw(const std::string& path) {
    std::string text = readFile(path);
    std::vector<RawNode> nodes;
    int zone = 0, net = 0;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f = splitCommas(line);
        if (!line.empty() && line[0] != ';' && f.size() >= 7) {
            int n = std::atoi(f[1].c_str());
            int node = n;
            if (f[0] == "Zone") {
                zone = net = n;
                node = 0;
            } else if (f[0] == "Region" || f[0] == "Host") {
                net = n;
                node = 0;
            }
            RawNode r;
            r.address.zone = int16_t(zone);
            r.address.net = int16_t(net);
            r.address.node = int16_t(node);
            r.system = f[2], r.location = f[3], r.sysop = f[4], r.phone = f[5];
            r.offset = long(start + f[0].size() + f[1].size() + 2);
            size_t flagsAt = 7;
            for (int i = 0; i < 7; ++i) flagsAt += f[size_t(i)].size();
            r.flags = flagsAt < line.size() ? line.substr(flagsAt) : "";
            nodes.push_back(r);
        }
        start = end + 1;
    }
    return nodes;
}

std::string blanks(std::string s) {
    underscoresToBlanks(s);
    return s;
}

bool sameFields(const NodeEntry& e, const RawNode& raw) {
    return e.hasDetails && e.systemName == cutTo(blanks(raw.system), kSystemNameLimit) &&
           e.location == cutTo(blanks(raw.location), kLocationLimit) && e.phone == cutTo(raw.phone, kPhoneLimit) &&
           e.flags == cutTo(raw.flags, kFlagsLimit) && e.sysopName == cutTo(blanks(raw.sysop), kSysopNameLimit);
}

bool sameAddress(const NodeRecord& r, const FtnAddress& a) {
    return r.zone == uint16_t(a.zone) && r.net == uint16_t(a.net) && r.node == uint16_t(a.node) &&
           r.point == uint16_t(a.point);
}

bool startsWithNoCase(const std::string& text, const std::string& start) {
    return text.size() >= start.size() && equalsNoCase(text.substr(0, start.size()), start);
}

class RealNodelist : public ::testing::TestWithParam<const char*> {};

// Every second node of the list (about 17 000 of nodelist.362, 1 300 of
// NODELIST.122) is looked up by its address and by its sysop's name.
TEST_P(RealNodelist, EveryNodeIsFoundByAddressAndBySysopName) {
    const std::string raw = fixtures() + "/nodelists/" + GetParam();
    struct stat st {};
    if (::stat(raw.c_str(), &st) != 0) GTEST_SKIP() << "fixture " << raw << " is not there";
    ScratchDir dir;
    LencConfig config;
    config.outputDirectory = dir.path();
    config.nodelists.push_back(NodelistSource{raw, 0, 0});
    std::string output = captureOutput([&](std::FILE* out) { ASSERT_EQ(compileNodelists(config, out), 0); });
    EXPECT_NE(output.find("100%\b\b\b\bdone.\n"), std::string::npos);

    std::vector<RawNode> nodes = parseRaw(raw);
    ASSERT_GT(nodes.size(), 2000u);
    CompiledNodelist lookup;
    ASSERT_TRUE(lookup.open(dir.path()));

    size_t checked = 0, byAddress = 0, byName = 0;
    for (size_t i = 0; i < nodes.size(); i += 2) {
        const RawNode& node = nodes[i];
        ++checked;
        NodeHit hit;
        ASSERT_EQ(lookup.findAddress(node.address, hit), 1) << formatAddress(node.address);
        // A node listed twice gives equal addresses next to each other; one of them is this line.
        bool found = false;
        do {
            found = hit.record.offset == uint32_t(node.offset) && sameFields(lookup.resolve(hit), node);
        } while (!found && lookup.next(hit) == 1 && sameAddress(hit.record, node.address));
        byAddress += found;
        EXPECT_TRUE(found) << formatAddress(node.address);

        // All names starting with the sysop's follow the first one find stands on.
        const std::string name = lastNameFirst(blanks(node.sysop));
        ASSERT_EQ(lookup.findName(name, hit), 1) << name;
        found = false;
        do {
            found = sameAddress(hit.record, node.address) && hit.record.offset == uint32_t(node.offset) &&
                    equalsNoCase(hit.name, name) && sameFields(lookup.resolve(hit), node);
        } while (!found && lookup.next(hit) == 1 && startsWithNoCase(hit.name, name));
        byName += found;
        EXPECT_TRUE(found) << name;
    }
    EXPECT_GE(checked, 1000u);
    EXPECT_EQ(byAddress, checked);
    EXPECT_EQ(byName, checked);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RealNodelist, ::testing::Values("nodelist.362", "NODELIST.122"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string n = info.param;
                             for (char& c : n)
                                 if (c == '.') c = '_';
                             return n;
                         });

}  // namespace
