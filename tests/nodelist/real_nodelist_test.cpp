// The real nodelists of the fixtures, compiled and looked up node by node. The
// expected values come from the raw files through this test's own small parser.

#include <sys/stat.h>

#include "foundation/text_utils.h"
#include "nodelist/compiled_files.h"
#include "nodelist/compiled_nodelist.h"
#include "tests/nodelist/nodelist_test_support.h"
#include "tests/nodelist/raw_nodelist.h"

using namespace nodelist_test;

namespace {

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
