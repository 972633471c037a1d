// lectrn on the demo setup in tmux: the search manager builds one set of two
// criteria, shows its hits over all areas one after the other on the reader's
// next-message key until nothing more is found, then tags them for the
// message list.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "fresh_demo.h"
#include "screen_driver.h"
#include "tmux_session.h"

namespace {

// Petra Vogel's messages that are not replies, in the order of the area
// table, with the message counts of their areas (NETMAIL, FIDOTECH, BBS.CHAT).
const char* const kHits[][2] = {
    {" of 7 ", "Welcome to net 9999"},
    {" of 9 ", "binkp over IPv6 - experiences?"},
    {" of 9 ", "Nodelist flags, a short table"},
    {" of 4 ", "Your BBS opening"},
};

TEST(SearchManagerE2E, ShowsHitsAcrossAreasThenTagsThem) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    FreshDemo demo;
    ASSERT_NO_FATAL_FAILURE(demo.make());
    TmuxSession tmux;
    ASSERT_TRUE(tmux.start(demo.lectrnCommand(), 80, 25)) << tmux.lastError();
    ScreenDriver d(tmux);

    // Into FIDOTECH's reader.
    ASSERT_TRUE(d.shows("NETMAIL: last read"));
    ASSERT_TRUE(d.type("FIDOTECH", "FIDOTECH: last read 4"));
    ASSERT_TRUE(d.keys({"Enter"}, "Test, please ignore"));
    ASSERT_TRUE(d.keys({"Enter"}, "Msg   4 of 9"));

    // The manager: one set, sender "Petra", subject without "Re:".
    ASSERT_TRUE(d.keys({"C-s"}, "Search manager"));
    ASSERT_TRUE(d.keys({"IC"}, "No criteria. Press Ins to add one."));
    ASSERT_TRUE(d.keys({"IC"}, "----- ---"));
    ASSERT_TRUE(d.type("Petra", "Petra"));
    ASSERT_TRUE(d.keys({"Tab", "Enter"}, "Search in"));
    ASSERT_TRUE(d.keys({"f"}, "\u221aFrom"));
    ASSERT_TRUE(d.keys({"F10"}, "--F-- ---"));
    ASSERT_TRUE(d.keys({"F10"}, "Petra"));
    ASSERT_TRUE(d.shows("(--F-- ---)"));
    ASSERT_TRUE(d.keys({"IC"}, "----- ---"));
    ASSERT_TRUE(d.type("Re:", "Re:"));
    ASSERT_TRUE(d.keys({"Tab", "Enter"}, "Search in"));
    ASSERT_TRUE(d.keys({"s", "n"}, "\u221aNot"));
    ASSERT_TRUE(d.keys({"F10"}, "----S --N"));
    ASSERT_TRUE(d.keys({"F10"}, "(----S --N)"));
    ASSERT_TRUE(d.keys({"Escape"}, "Petra (--F-- ---) & Re: (----S --N)"));

    // Options: all areas, from the first message; show stays.
    ASSERT_TRUE(d.keys({"C-o"}, "< Current area >"));
    ASSERT_TRUE(d.keys({"Right"}, "< All areas >"));
    ASSERT_TRUE(d.keys({"Down", "Right"}, "< First message >"));
    ASSERT_TRUE(d.keys({"F10"}, "All areas"));

    // Hit after hit on the next-message key, across areas, then text 226.
    ASSERT_TRUE(d.keys({"F10"}, kHits[0][1]));
    for (size_t i = 0; i < std::size(kHits); ++i) {
        SCOPED_TRACE(kHits[i][1]);
        if (i > 0) {
            ASSERT_TRUE(d.keys({"Right"}, kHits[i][1]));
        }
        const std::string screen = d.screen();
        EXPECT_NE(screen.find(kHits[i][0]), std::string::npos) << screen;
        EXPECT_NE(screen.find("Petra Vogel"), std::string::npos) << screen;
    }
    ASSERT_TRUE(d.keys({"Right"}, "Nothing (more) found."));
    ASSERT_TRUE(d.keys({"Enter"}, kHits[3][1]));

    // The same search tags the hits; BBS.CHAT's list shows its hit tagged.
    ASSERT_TRUE(d.keys({"C-s"}, "Search manager"));
    ASSERT_TRUE(d.keys({"C-o"}, "< All areas >"));
    ASSERT_TRUE(d.keys({"Down", "Down", "Down", "Right"}, "< Tag >"));
    ASSERT_TRUE(d.keys({"F10"}, "Tag"));
    ASSERT_TRUE(d.keys({"F10"}, "Search done. Press a key."));
    EXPECT_NE(d.screen().find("Found 4, scanned"), std::string::npos) << d.screen();
    ASSERT_TRUE(d.keys({"Enter"}, kHits[3][1]));
    ASSERT_TRUE(d.keys({"Escape"}, "Longest uptime?"));
    const std::string list = d.screen();
    EXPECT_NE(rowWith(list, "Your BBS opening").find("\u25ba"), std::string::npos) << list;
    EXPECT_EQ(rowWith(list, "Longest uptime?").find("\u25ba"), std::string::npos) << list;
}

}  // namespace
