// The header dialog's lookup hook: the picked node's name and address go into
// the party on accept; Esc leaves the party as it was.

#include "messages/compose_view/node_lookup_hook.h"
#include "nodelist/lenc_config.h"
#include "nodelist/nodelist_compiler.h"
#include "tests/screens/screens_fixture.h"

namespace {

// Compiles a four-line nodelist in the fixture's directory, points the lookup settings at the
// result and drives lookupNodeOnScreen with keys queued before each call.
class NodeLookupHookTest : public ScreensTest {};

TEST_F(NodeLookupHookTest, AcceptFillsThePartyAndEscLeavesIt) {
    test_support::writeFile(dir + "/nodes.001",
                            "Zone,2,Europe,Mortsel,Zone_Coord,32-3-1,9600\r\n"
                            "Host,5020,Moscow,Moscow,Moscow_Host,7-095-0,9600\r\n"
                            ",1,Public_Box,Moscow,John_Q_Public,7-095-1,9600,CM\r\n"
                            ",2,Publicity,Moscow,Ann_Publicist,7-095-2,9600,CM\r\n");
    LencConfig c;
    c.outputDirectory = dir;
    c.nodelists = {{dir + "/nodes.001", 0, 0}};
    std::FILE* quiet = std::fopen("/dev/null", "w");
    ASSERT_EQ(compileNodelists(c, quiet), 0);
    // The compile has to be finished before any lookup, since the settings below name the
    // directory it wrote to.
    std::fclose(quiet);
    config->settings.nodelistLookup = NodelistLookup{LookupLectern, "", dir, "", ""};

    Party picked{"Public", FtnAddress{}};
    press({keys::Esc});
    // The search text is here the party's own name, so a lookup that wrote to the party before
    // Enter would show up in both checks.
    EXPECT_FALSE(lookupNodeOnScreen(config->settings, picked.name, picked));
    EXPECT_EQ(picked.name, "Public");
    EXPECT_EQ(picked.address, FtnAddress{});

    press({keys::Enter});
    ASSERT_TRUE(lookupNodeOnScreen(config->settings, "Public", picked));
    EXPECT_EQ(picked.name, "John Q Public");
    EXPECT_EQ(formatAddress(picked.address), "2:5020/1");
    // The search for 2:5020/1 starts on that node and Down goes one further, so the list is not
    // cut down to the exact match.
    press({keys::Down, keys::Enter});
    ASSERT_TRUE(lookupNodeOnScreen(config->settings, "2:5020/1", picked));
    EXPECT_EQ(picked.name, "Ann Publicist");
    EXPECT_EQ(formatAddress(picked.address), "2:5020/2");
}

}  // namespace
