// The nodelist lookup window on the memory screen, over a nodelist compiled
// by lenc's compiler in the test: where searches put the list, what the rows
// and the detail lines show in which colours, the keys, and how a lookup
// that cannot be used ends.

#include "nodelist/lenc_config.h"
#include "nodelist/nodelist_compiler.h"
#include "screens/nodelist_lookup.h"
#include "tests/nodelist/version7_writer.h"
#include "tests/screens/screens_fixture.h"

namespace {

// Every test queues its keys and looks first and only then calls runLookup() or
// lookupNodeOnScreen(), because those calls block and the idle hook feeds the script while they
// run. A look queued with then() therefore sees the screen after the keys before it have been
// handled. Steps still queued at the end make TearDown() fail.
class NodelistLookupTest : public ScreensTest {
protected:
    // 2:5020/1 to /30 (sysops "Sysop Number N"), the points .2 and .5 of
    // 2:5020/52 and the sysops "New Sysop" and "New fido Sysop".
    void compileNodelist() {
        std::string nodes =
            "Zone,2,Europe,Mortsel,Zone_Coord,32-3-1,9600,CM\r\n"
            "Host,5020,Moscow,Moscow,Moscow_Host,7-095-0,9600\r\n";
        // Sysop numbers are padded to two digits so that name order equals number order, with
        // "Number06" before "Number15". System, town and phone numbers stay unpadded, which is why
        // the expected rows pair "Sysop Number06" with "System 6".
        for (int i = 1; i <= 30; ++i)
            nodes += "," + std::to_string(i) + ",System_" + std::to_string(i) + ",Town_" + std::to_string(i) +
                     ",Sysop_Number" + (i < 10 ? "0" : "") + std::to_string(i) + ",7-095-" + std::to_string(i) +
                     ",9600,CM,XA\r\n";
        nodes += ",52,Boss_Node,Moscow,New_Sysop,7-095-52,33600,CM,V34\r\n"
                 ",53,Fido_Station,Tver,New_fido_Sysop,7-082-53,2400\r\n";
        test_support::writeFile(dir + "/nodes.001", nodes);
        test_support::writeFile(dir + "/points.001",
                                "Boss,2:5020/52\r\n"
                                ",2,Point_Two,Moscow,Point_Two,-Unpublished-,9600\r\n"
                                ",5,Point_Five,Moscow,Point_Five,-Unpublished-,9600\r\n");
        LencConfig c;
        c.outputDirectory = dir + "/nl";
        makePath(c.outputDirectory);
        c.nodelists = {{dir + "/nodes.001", 0, 0}, {dir + "/points.001", 2, 0}};
        std::FILE* quiet = std::fopen("/dev/null", "w");
        // A failed ASSERT leaves only this helper, not the test that called it. The settings below
        // are then not made, so each test also checks the result of open() before using it.
        ASSERT_EQ(compileNodelists(c, quiet), 0);
        std::fclose(quiet);
        config->settings.nodelistLookup = NodelistLookup{LookupLectern, "", dir + "/nl", "", ""};
    }

    std::unique_ptr<TNodelistLookup> open() { return openLookup(TRect(0, 0, 79, 23), config->settings); }

    // The list rows of the window as text, without the frame.
    std::string listRow(int row) const { return this->row(4 + row, 1, 78); }
    int highlightedScreenRow() const {
        for (int y = 4; y < 23; ++y)
            if (attrAt(5, y) == slot(SlotListSelector)) return y - 4;
        return -1;
    }
};

TEST_F(NodelistLookupTest, ANameStandsInTheMiddleAndTheRowsShowTheNodes) {
    compileNodelist();
    auto lookup = open();
    ASSERT_TRUE(lookup);
    lookup->setSearch("Sysop Number15");
    std::string seen, details1, details2, other;
    int highlighted = -1;
    unsigned char detailColour = 0, rowColour = 0;
    then([&] {
        highlighted = highlightedScreenRow();
        seen = listRow(highlighted);
        details1 = row(1, 1, 78);
        details2 = row(2, 1, 78);
        other = listRow(0);
        detailColour = attrAt(3, 1);
        rowColour = attrAt(5, 4);
    });
    press({keys::Esc});
    EXPECT_EQ(lookup->runLookup(), kLookupCancel);
    // 19 rows; the found one in the middle, names before it above.
    EXPECT_EQ(highlighted, 9);
    EXPECT_EQ(seen, " Sysop Number15            2:5020/15                System 15                 ");
    // Row 0 lies nine entries above the found one, and 15 - 9 = 6. Sysops 06 to 14 fill rows 0 to
    // 8, so the list is in name order without gaps.
    EXPECT_EQ(other, " Sysop Number06            2:5020/6                 System 6                  ");
    EXPECT_EQ(details1.substr(0, 30), " Sysop Number15, System 15    ");
    // The blank after the number is part of the check: a longer number that merely begins with
    // 7-095-15 would not match.
    EXPECT_NE(details1.find("Phone: 7-095-15 "), std::string::npos);
    EXPECT_EQ(details2.substr(0, 10), " Town 15  ");
    EXPECT_NE(details2.find("9600,CM,XA "), std::string::npos);
    EXPECT_EQ(detailColour, slot(SlotListTitle));
    EXPECT_EQ(rowColour, slot(SlotListWindow));
    EXPECT_EQ(attrAt(0, 0), slot(SlotListBorder));
}

TEST_F(NodelistLookupTest, TypingAnAddressJumpsToItsPointOrTheNearestLowerOne) {
    compileNodelist();
    auto lookup = open();
    ASSERT_TRUE(lookup);
    std::string jumped, nearest;
    type("2:5020/7");
    then([&] { jumped = formatAddress(lookup->selectedAddress()); });
    // Backspace removes the 7 and leaves "2:5020/", so the next keys complete the text to
    // "2:5020/52.4". That point is not in the list, which has only .2 and .5 under node 52, and
    // the selection falls back to .2.
    press({keys::Backspace});
    type("52.4");
    then([&] { nearest = formatAddress(lookup->selectedAddress()); });
    press({keys::Enter});
    EXPECT_EQ(lookup->runLookup(), kLookupAccept);
    EXPECT_EQ(jumped, "2:5020/7");
    EXPECT_EQ(lookup->searchText(), "2:5020/52.4");
    EXPECT_EQ(nearest, "2:5020/52.2");
    EXPECT_EQ(lookup->selectedName(), "Point Two");
}

TEST_F(NodelistLookupTest, ASurnameListsEveryNameStartingWithIt) {
    compileNodelist();
    auto lookup = open();
    ASSERT_TRUE(lookup);
    lookup->setSearch("New Sysop");  // "Sysop, New", which begins "Sysop, New fido" too
    ASSERT_FALSE(lookup->rows().empty());
    const auto& rows = lookup->rows();
    const size_t at = size_t(lookup->highlighted());
    // Guards the read of rows[at + 1] below; a search that ended on the last row would otherwise
    // index past the end.
    ASSERT_LT(at + 1, rows.size());
    EXPECT_EQ(rows[at].sysopName, "New Sysop");
    EXPECT_EQ(rows[at + 1].sysopName, "New fido Sysop");
    // The match is on the start of the surname, so the padded "Number02" does not count: it begins
    // with "Number0". The first name that fits is "Number20".
    lookup->setSearch("Number2");  // a surname's beginning
    EXPECT_EQ(lookup->selectedName(), "Sysop Number20");
    lookup->setSearch("New fido Sysop");
    EXPECT_EQ(lookup->selectedName(), "New fido Sysop");
    EXPECT_EQ(formatAddress(lookup->selectedAddress()), "2:5020/53");
}

TEST_F(NodelistLookupTest, TheKeysMoveThroughTheWholeList) {
    compileNodelist();
    auto lookup = open();
    ASSERT_TRUE(lookup);
    lookup->setSearch("Sysop Number01");
    std::vector<std::string> names;
    // Queues a look that records the selected name once the keys pressed before it have been
    // handled. The name must be read in the step itself, since all the steps are queued before the
    // window runs.
    auto note = [&] { then([&] { names.push_back(lookup->selectedName()); }); };
    press({keys::Down});
    note();
    press({keys::PgDn});
    note();
    press({keys::Up});
    note();
    press({keys::End});
    note();
    press({keys::Home});
    note();
    press({keys::CtrlPgDn});
    note();
    press({keys::PgUp});
    note();
    press({keys::CtrlPgUp, keys::Up});
    note();
    press({keys::F10});
    EXPECT_EQ(lookup->runLookup(), kLookupAccept);
    // In name order: "Coord, Zone", "Five, Point", "Host, Moscow", "Number01, Sysop" ...
    // "Number30, Sysop", "Sysop, New", "Sysop, New fido", "Two, Point".
    EXPECT_EQ(names, (std::vector<std::string>{"Sysop Number02", "Sysop Number21", "Sysop Number20", "Point Two",
                                               "Zone Coord", "Point Two", "Sysop Number14", "Zone Coord"}));
}

TEST_F(NodelistLookupTest, AClickSelectsANodeAndASecondAcceptsIt) {
    compileNodelist();
    auto lookup = open();
    ASSERT_TRUE(lookup);
    // Only three names sort before this one, too few to bring it to the middle row 9. The list
    // therefore starts at its first name, and a name's place in the list equals its row.
    lookup->setSearch("Sysop Number01");  // on list row 3
    std::string fifth;
    then([&] {
        EXPECT_EQ(highlightedScreenRow(), 3);
        fifth = listRow(5);
    });
    click(20, 9);  // list row 5
    then([&] {
        EXPECT_EQ(highlightedScreenRow(), 5);
        EXPECT_NE(fifth.find(lookup->selectedName()), std::string::npos) << fifth;
    });
    wheel(1);
    then([&] { EXPECT_EQ(highlightedScreenRow(), 6); });
    // The press accepts; the window is gone before its release comes.
    mouse(MouseReport{MouseReport::Press, 0, false, false, false, 20, 10});
    // Only a press was queued, as click() would also queue a release that nobody takes after the
    // window has ended, and TearDown() would report it as a step left over.
    EXPECT_EQ(lookup->runLookup(), kLookupAccept);
    EXPECT_NE(listRow(6).find(lookup->selectedName()), std::string::npos);
}

TEST_F(NodelistLookupTest, AcceptCopiesTheNodeAndEscLeavesTheFieldsAlone) {
    compileNodelist();
    std::string name = "Kept Name";
    FtnAddress address{1, 2, 3, 4, ""};
    press({keys::Esc});
    EXPECT_FALSE(lookupNodeOnScreen(config->settings, "Sysop Number05", name, address));
    EXPECT_EQ(name, "Kept Name");
    EXPECT_EQ(formatAddress(address), "1:2/3.4");

    std::string under;
    then([&] { under = row(3); });
    // Down moves from the searched Number05 to Number06, so the values copied out must come from
    // the final selection and not from the search text.
    press({keys::Down, keys::CtrlEnter});
    EXPECT_TRUE(lookupNodeOnScreen(config->settings, "Sysop Number05", name, address));
    EXPECT_EQ(name, "Sysop Number06");
    EXPECT_EQ(formatAddress(address), "2:5020/6");
    EXPECT_NE(under.find("\u2500\u2500\u2500"), std::string::npos) << under;  // the separator under the details
    EXPECT_EQ(row(3).find("\u2500\u2500\u2500"), std::string::npos);          // the window is gone again
}

TEST_F(NodelistLookupTest, ALookupThatCannotBeUsedIsToldAndCancels) {
    struct Case {
        const char* what;
        // Runs just before its own lookup, not when the table is built. The cases share one
        // directory and one configuration, so each sets up all it depends on.
        std::function<void()> prepare;
        const char* told;
    };
    // Case keeps bare pointers into these two strings, so they must stay alive and unchanged until
    // the loop below has finished.
    const std::string noLookup = texts.text(TextNoNodelistLookup);
    const std::string beingCompiled = texts.text(TextNodelistBeingCompiled);
    std::vector<Case> cases = {
        {"not configured", [&] { config->settings.nodelistLookup = {}; }, noLookup.c_str()},
        {"user list with a short first line",
         [&] {
             test_support::writeFile(dir + "/users.lst", "Ab 1:2\r\nAb 1:3\r\n");
             config->settings.nodelistLookup = NodelistLookup{LookupFidoUserList, dir + "/users.lst", "", "", ""};
         },
         noLookup.c_str()},
        {"Version 7 files missing",
         [&] { config->settings.nodelistLookup = NodelistLookup{LookupVersion7, "", dir, "nodex", "sysop"}; },
         noLookup.c_str()},
        {"compiled files being rebuilt",
         [&] {
             compileNodelist();
             std::string index = test_support::readFile(dir + "/nl/nodelist.lei");
             // Clearing these two bytes of a freshly compiled index is enough for the lookup to
             // tell of a compilation under way, although the rest of the file is intact.
             index[8] = index[9] = 0;
             test_support::writeFile(dir + "/nl/nodelist.lei", index);
         },
         beingCompiled.c_str()},
        {"compiled index damaged",
         [&] {
             // Compiles again because the case before left nodelist.lei altered; without this the
             // lookup could stop at that state instead of reaching the damage made here in
             // userlist.lei.
             compileNodelist();
             std::string index = test_support::readFile(dir + "/nl/userlist.lei");
             index[11 + 4] = char(0xF0);
             test_support::writeFile(dir + "/nl/userlist.lei", index);
         },
         "FATAL ERROR! Error while reading index."},
    };
    for (const Case& c : cases) {
        c.prepare();
        std::string screen;
        // The message is on the screen only until a key answers it, so the look has to be queued
        // ahead of Enter.
        then([&] { screen = rows(0, 25); });
        press({keys::Enter});
        std::string name = "Kept";
        FtnAddress address{1, 2, 3, 0, ""};
        EXPECT_FALSE(lookupNodeOnScreen(config->settings, "Number", name, address)) << c.what;
        EXPECT_NE(screen.find(c.told), std::string::npos) << c.what << "\n" << screen;
        EXPECT_EQ(name, "Kept") << c.what;
    }
}

TEST_F(NodelistLookupTest, AVersion7NodelistShowsItsFlagNames) {
    version7_test::Version7Node node;
    node.zone = 2, node.net = 5020, node.node = 52;
    node.system = "Boss Node", node.sysop = "Joe Sysop", node.city = "Moscow", node.phone = "7-095-52";
    node.sysopKey = "Sysop, Joe";
    node.baudCode = 8;
    node.nodeFlags = 0x0010;
    // The value 0x04 has only bit 2 set, and the modem name shown for it is taken from
    // nodeV7Types[2], set to "HST" below. In the same detail line baudCode 8 appears as 2400 and
    // the node flag 0x0010 as CM.
    node.modemType = 0x04;
    version7_test::Version7Files files;
    files.withDtp = false;
    version7_test::writeVersion7(dir, "nodex", "sysop.ndx", {node}, files);
    // The extensions are the other way round from the names given to the writer: here the data
    // file has one and the sysop index has none. The lookup must find both files all the same.
    config->settings.nodelistLookup = NodelistLookup{LookupVersion7, "", dir, "nodex.dat", "sysop"};
    config->settings.nodeV7Types[2] = "HST";
    auto lookup = open();
    ASSERT_TRUE(lookup);
    lookup->setSearch("2:5020/52");
    std::string details;
    then([&] { details = row(2); });
    press({keys::Enter});
    EXPECT_EQ(lookup->runLookup(), kLookupAccept);
    EXPECT_NE(details.find("2400,HST,CM "), std::string::npos) << details;
    // The name comes back in capitals although the node was written with "Joe Sysop".
    EXPECT_EQ(lookup->selectedName(), "JOE SYSOP");
}

}  // namespace
