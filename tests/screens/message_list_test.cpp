#include <gtest/gtest.h>

#include <algorithm>
#include <unistd.h>

#include "config/charset/char_maps.h"
#include "screens/area_list.h"
#include "screens/browse_commands.h"
#include "screens/bulk_operations.h"
#include "screens/message_list.h"
#include "screens/key_commands.h"
#include "screens_fixture.h"
#include "tests/support/scratch_dir.h"

namespace {

constexpr int kListWindow = 76, kListTitle = 78, kListSelector = 79, kListHighlight = 80, kListUnread = 81,
              kListUnsent = 82;

class MessageListTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        area = addArea("FIDO.TEST", FormatJam, 'A', "A test area");
    }

    std::vector<TestMessage> sampleMessages() {
        std::vector<TestMessage> m(5);
        m[0] = {"Ann Writer", "All", "Hello", 1, 0, 1, 0};
        m[1] = {"Joe Sysop", "Ann Writer", "Re: Hello", 2, 0, 1, 1};
        m[2] = {"Bob Reader", "Joe Sysop", "Question", 3, 0, 0, 0};
        m[3] = {"Joe Sysop", "All", "Not sent yet", 4, AttrLocal, 0, 0};
        m[4] = {"Cid Tagger", "All", "Tagged one", 5, 0, 1, 0};
        return m;
    }
    // A tree of three levels and a lone message:
    // 1 -> 2 -> 3 -> 5, 1 -> 4, 6 alone.
    std::vector<TestMessage> threadMessages() {
        std::vector<TestMessage> m(6);
        m[0] = {"Ann Root", "All", "Thread", 1, 0, 1, 0};
        m[1] = {"Bob Second", "Ann Root", "Re: Thread", 2, 0, 1, 1};
        m[2] = {"Cid Third", "Bob Second", "Re: Thread", 3, 0, 1, 2};
        m[3] = {"Dan Sibling", "Ann Root", "Re: Thread", 4, 0, 1, 1};
        m[4] = {"Eve Fourth", "Cid Third", "Re: Thread", 5, 0, 1, 3};
        m[5] = {"Fay Alone", "All", "Alone", 6, 0, 1, 0};
        return m;
    }

    // Runs a visit without a reader; the script must leave the list.
    int visit(int code = VisitList) { return visitArea(*program, area, code, ReaderRunner{}); }

    size_t area = 0;
};

}  // namespace

TEST_F(MessageListTest, ModeOneGoldenScreenWithNumberColours) {
    // Distinct colours, so that each cell shows which rule chose it.
    for (auto [slotNumber, value] : {std::pair{kListWindow, 0x17}, {kListTitle, 0x1F}, {kListSelector, 0x70},
                                     {kListHighlight, 0x1E}, {kListUnread, 0x1A}, {kListUnsent, 0x1C}})
        colourTable.set(slotNumber, uint8_t(value));
    config->areas[area].address = FtnAddress{2, 5020, 1, 0, ""};
    fillArea(area, sampleMessages(), 2);
    {
        auto base = openBase(area);
        program->tagsOf(area).add(base->relToUid(5));
    }
    std::string screen;
    then([&] {
        screen = rows(0, 25);
        // Read message, selected: the selector colour throughout.
        EXPECT_EQ(attrAt(1, 3), 0x70);
        EXPECT_EQ(attrAt(10, 3), 0x70);
        // Read: the window colour; unread: LIST UNREAD; unsent wins over unread.
        EXPECT_EQ(attrAt(6, 2), 0x17);
        EXPECT_EQ(attrAt(6, 4), 0x1A);
        EXPECT_EQ(attrAt(6, 5), 0x1C);
        // The user's own names in the second colour.
        EXPECT_EQ(attrAt(8, 5), 0x1E);
        EXPECT_EQ(attrAt(28, 4), 0x1E);
        EXPECT_EQ(attrAt(8, 4), 0x17);
        // The tag marker and the title row.
        EXPECT_EQ(attrAt(1, 6), 0x17);
        EXPECT_EQ(attrAt(2, 0), 0x1F);
        EXPECT_EQ(attrAt(76, 0), 0x1F);
        EXPECT_EQ(terminal.cursorY(), 3);
    });
    press({keys::Down, keys::Down});
    then([&] {
        // Selected rows keep the number colour's foreground on the selector.
        EXPECT_EQ(attrAt(6, 5), 0x7C);
        EXPECT_EQ(attrAt(6, 4), 0x1A);
    });
    press({keys::Esc});
    EXPECT_EQ(visit(), VisitAreaList);
    EXPECT_EQ(screen,
              "  Re: Hello                                                                2/5  \n"
              "╔══════════════════════════════════════════════════════════════════════════════╗\n"
              "║     1 Ann Writer          All                 Hello               01 Mai 24  ▲\n"
              "║     2 Joe Sysop           Ann Writer          Re: Hello           02 Mai 24  ▓\n"
              "║     3 Bob Reader          Joe Sysop           Question            03 Mai 24  ▓\n"
              "║     4 Joe Sysop           All                 Not sent yet        04 Mai 24  ▓\n"
              "║►    5 Cid Tagger          All                 Tagged one          05 Mai 24  ▓\n"
              "║──────────────────────────────────────────────────────────────────────────────▓\n"
              "║                                                                              ■\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▼\n"
              "╚══════════════════════════════════════════════════════════════════════════════╝\n"
              " FIDO.TEST  2:5020/1  A test area                                               \n");
}

TEST_F(MessageListTest, ReplyTreeGoldenScreen) {
    fillArea(area, threadMessages(), 3);
    type("#");  // LISTreplytree around message 3
    std::string screen;
    then([&] { screen = rows(0, 9); });
    press({keys::Esc});
    EXPECT_EQ(visit(), VisitAreaList);
    EXPECT_EQ(screen,
              "  Re: Thread                                                               3/5  \n"
              "╔══════════════════════════════════════════════════════════════════════════════╗\n"
              "║     1 Ann Root                                                    01 Mai 24  ▲\n"
              "║     2 ├ Bob Second                                                02 Mai 24  ▓\n"
              "║     3 │ └ Cid Third                                               03 Mai 24  ▓\n"
              "║     5 │   └ Eve Fourth                                            05 Mai 24  ▓\n"
              "║     4 └ Dan Sibling                                               04 Mai 24  ▓\n"
              "║──────────────────────────────────────────────────────────────────────────────▓\n"
              "║                                                                              ▓\n");
    EXPECT_EQ(config->areas[area].listMode & ListModeMask, ListTree);
}

TEST_F(MessageListTest, ATreeOfALoneMessageShowsText296AndStaysInModeOne) {
    fillArea(area, threadMessages(), 6);
    type("#");
    std::string box;
    then([&] { box = rows(10, 5); });
    press({keys::Enter});
    then([&] { EXPECT_EQ(config->areas[area].listMode & ListModeMask, ListAll); });
    press({keys::Esc});
    EXPECT_EQ(visit(), VisitAreaList);
    EXPECT_NE(box.find("The message has no replies and no parent."), std::string::npos) << box;
}

TEST_F(MessageListTest, TreePrefixesFromDepths) {
    std::vector<ReplyTreeEntry> tree;
    for (int depth : {0, 1, 2, 2, 1, 2, 0, 1}) tree.push_back({int32_t(tree.size() + 1), depth, {}});
    makeTreePrefixes(tree);
    std::vector<std::string> prefixes;
    for (const ReplyTreeEntry& e : tree) prefixes.push_back(e.prefix);
    EXPECT_EQ(prefixes, (std::vector<std::string>{"", "\xC3", "\xB3\xC3", "\xB3\xC0", "\xC0", " \xC0", "", "\xC0"}));
    EXPECT_EQ(treeScrollLimit(tree, 80), 0);
    std::vector<ReplyTreeEntry> deep = {{1, 0, {}}, {2, 20, std::string(20, ' ')}};
    EXPECT_EQ(treeScrollLimit(deep, 80), 40 - 80 + 59);
}

TEST_F(MessageListTest, WithoutMsgListFastTheRowsTakeTheAddressOfTheOriginLine) {
    // MSGLISTFAST reads headers only; without it each row's text is read too,
    // and its origin line gives the sender's address the header box shows.
    config->settings.defaultSettings.msgListHeader = true;
    fillArea(area, {}, 0);
    {
        auto base = openBase(area);
        clearHeader(base->header);
        base->header.from = "Far Away";
        base->header.to = "All";
        base->header.subject = "Greetings";
        base->header.orig = config->settings.primaryAddress;
        base->header.bodyLines = {TextLine{"Hello from afar.\n"}, TextLine{" * Origin: Elsewhere (2:5020/999)\n"}};
        ASSERT_EQ(base->write(0), 1);
        base->closeMessage();
        base->setLastRead(1);
        base->close();
    }
    const std::string header = formatAddress(config->settings.primaryAddress);
    ASSERT_NE(header, "2:5020/999");
    for (bool fast : {true, false}) {
        SCOPED_TRACE(fast ? "MSGLISTFAST on" : "MSGLISTFAST off");
        config->settings.defaultSettings.msgListFast = fast;
        std::string fromRow;
        then([&] { fromRow = row(1); });
        press({keys::Esc});
        EXPECT_EQ(visit(), VisitAreaList);
        EXPECT_NE(fromRow.find("Far Away"), std::string::npos) << fromRow;
        EXPECT_EQ(fromRow.find("2:5020/999") != std::string::npos, !fast) << fromRow;
        EXPECT_EQ(fromRow.find(header) != std::string::npos, fast) << fromRow;
    }
    config->settings.defaultSettings.msgListFast = true;
    config->settings.defaultSettings.msgListHeader = false;
}

TEST_F(MessageListTest, NamesAndSubjectAreTranslatedAsTheReaderTranslatesThem) {
    // A LATIN-1 map that knows only the umlaut: the list must show CP437's
    // 0x81 where the stored text has 0xFC, just as the reader does.
    CharMaps maps;
    CharMap latin;
    latin.sourceName = "LATIN-1";
    latin.targetName = "IBMPC";
    for (size_t i = 0; i < kMapPairCount; ++i) latin.setPair(i, 1, '?');
    latin.setPair(0xFC - 128, 0, 0x81);
    maps.readLevel2.push_back(latin);
    program->charMaps = &maps;

    const size_t news = addArea("LOCAL.NEWS", FormatJam, 'A');
    config->areas[news].setType(FormatJam, KindNews);
    for (size_t index : {area, news}) {
        fillArea(index, {}, 0);
        auto base = openBase(index);
        clearHeader(base->header);
        base->header.from = "J\xFCrgen";
        base->header.to = "All";
        base->header.subject = "W\xFCrzburg";
        base->header.orig = config->settings.primaryAddress;
        // The echo message names its set; the news message relies on the
        // gateway's default.
        if (index == area) base->header.bodyLines = {TextLine{"\x01" "CHRS: LATIN-1 2\n"}, TextLine{"Gr\xFC\xDF" "e\n"}};
        else base->header.bodyLines = {TextLine{"Gr\xFC\xDF" "e\n"}};
        ASSERT_EQ(base->write(0), 1);
        base->closeMessage();
        base->close();
    }

    struct Case {
        size_t index;
        bool fast;
        bool translated;
    };
    // A fast list reads no text: only the area's default set is known.
    for (const Case& c : {Case{area, false, true}, Case{area, true, false}, Case{news, true, true},
                          Case{news, false, true}}) {
        SCOPED_TRACE(std::string(c.index == area ? "echo" : "news") + (c.fast ? ", fast" : ", full"));
        config->settings.defaultSettings.msgListFast = c.fast;
        std::string shown;
        then([&] { shown = rows(0, 25); });
        press({keys::Esc});
        EXPECT_EQ(visitArea(*program, c.index, VisitList, ReaderRunner{}), VisitAreaList);
        // The screen as the terminal shows it: CP437 0x81 is the umlaut, an
        // untranslated 0xFC is CP437's superscript n.
        const std::string subject = c.translated ? "W\u00FCrzburg" : "W\u207Frzburg";
        const std::string from = c.translated ? "J\u00FCrgen" : "J\u207Frgen";
        EXPECT_NE(shown.find(subject), std::string::npos) << shown;
        EXPECT_NE(shown.find(from), std::string::npos) << shown;
    }
    config->settings.defaultSettings.msgListFast = true;
    program->charMaps = nullptr;
}

TEST_F(MessageListTest, ADeepTreeScrollsSidewaysWithinItsLimit) {
    // One chain of 30 messages, each answering the one before: the deepest
    // prefix is 29 characters, so the limit is 2 x 29 - 80 + 59 = 37 and the
    // offset stays within 0 and 36. The defaults give @Left/@Right other
    // commands, so two keys of our own are bound to the sideways moves.
    std::vector<TestMessage> chain(30);
    for (int i = 0; i < 30; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "A rather long sender name %02d", i + 1);
        chain[size_t(i)].from = name;
        chain[size_t(i)].parent = i;  // 0 for the first: the root
    }
    fillArea(area, chain, 1);
    const std::pair<KeyCode, int32_t> moves[] = {{keys::F11, Cmd::LISTgotoright}, {keys::F12, Cmd::LISTgotoleft}};
    for (const auto& [key, command] : moves) {
        KeyBinding binding;
        binding.key = key;
        binding.context = 'L';
        binding.steps.push_back(BindingStep{command, {}});
        bindings.addBinding(binding);
    }
    // Message 16 is at depth 15 on screen row 17 (row column 7 is screen column 8): 28 blanks of prefix, the
    // corner and its blank, then the name; 58 characters in all, one more
    // than the 57 that fit, so the last one gives way to the cut mark.
    const std::string name16 = "A rather long sender name 16";
    const std::string unscrolled = std::string(28, ' ') + "└ " + name16.substr(0, 27) + "►";
    type("#");
    then([&] {
        EXPECT_EQ(row(17, 8, 58), unscrolled);
        EXPECT_EQ(row(2, 8, 28), "A rather long sender name 01");
    });
    press({keys::F11});  // offset 4: everything fits again
    then([&] { EXPECT_EQ(row(17, 8, 55), std::string(24, ' ') + "└ " + name16 + " "); });
    for (int i = 0; i < 10; ++i) press({keys::F11});  // 44 is past the limit: 36
    then([&] {
        EXPECT_EQ(row(17, 8, 23), name16.substr(6) + " ");
        EXPECT_EQ(row(2, 8, 28), std::string(28, ' '));  // the root's name lies left of the offset
    });
    for (int i = 0; i < 10; ++i) press({keys::F12});  // back to 0, not below
    then([&] {
        EXPECT_EQ(row(17, 8, 58), unscrolled);
        EXPECT_EQ(row(2, 8, 28), "A rather long sender name 01");
    });
    press({keys::Esc});
    EXPECT_EQ(visit(), VisitAreaList);
}

TEST_F(MessageListTest, ReplyChainsThatLoopEndWhereTheyRepeat) {
    fillArea(area, threadMessages(), 0);
    {
        // Message 1 now claims to answer message 5, its own descendant.
        auto base = openBase(area);
        ASSERT_EQ(base->select(1), 1);
        ASSERT_EQ(base->read(ReadHeader | ReadReplyChain), 1);
        base->header.replyTo = base->relToUid(5);
        ASSERT_EQ(base->rewriteHeader(), 1);
        base->closeMessage();
        std::vector<ReplyTreeEntry> tree = buildReplyTree(*base, {3}, ReplyTreeHooks{});
        // The walk up from 3 meets 3 again above 5: 5 is taken as the root;
        // 5 lists no reply, so 3 follows as a thread of its own.
        ASSERT_EQ(tree.size(), 2u);
        EXPECT_EQ(tree[0].rel, 5);
        EXPECT_EQ(tree[1].rel, 3);
        // From the top of the loop the thread is complete, each message once.
        tree = buildReplyTree(*base, {1, 2, 3, 4, 5}, ReplyTreeHooks{});
        std::vector<int> rels;
        for (const ReplyTreeEntry& e : tree) rels.push_back(e.rel);
        std::sort(rels.begin(), rels.end());
        EXPECT_EQ(rels, (std::vector<int>{1, 2, 3, 4, 5}));
    }
}

TEST_F(MessageListTest, EnterOpensTheListEscReturnsAndTheAreaIsReselected) {
    // Through the top loop's parts: the area list returns 153, the visit runs
    // the list, and the list's area is selected again afterwards.
    addArea("SECOND.AREA", FormatJam, 'A', "Second");
    const size_t second = config->areas.size() - 1;
    fillArea(second, sampleMessages(), 1);
    TAreaList list(*program, TRect(0, 0, 79, 23), true);
    press({keys::Down, keys::Enter});
    EXPECT_EQ(list.run(), CommandOpenList);
    EXPECT_EQ(program->currentArea, second);
    then([&] { EXPECT_EQ(row(0, 2, 9), "Hello    "); });
    press({keys::Esc});
    EXPECT_EQ(visitArea(*program, program->currentArea, CommandOpenList, ReaderRunner{}), VisitAreaList);
    list.selectArea(program->currentArea);
    then([&] {
        EXPECT_EQ(list.selectedArea(), int(second));
        EXPECT_NE(statusText().find("SECOND.AREA: last read 1, 5 messages"), std::string::npos) << statusText();
    });
    press({KeyCode(ctrlCodeOf('Q'))});
    EXPECT_EQ(list.run(), CommandQuit);
}

TEST_F(MessageListTest, QuittingStoresTheCurrentMessageInTheBase) {
    fillArea(area, sampleMessages(), 1);
    KeyBinding binding;
    binding.key = keys::F10;
    binding.context = 'L';
    binding.steps.push_back(BindingStep{Cmd::LISTreader, {}});
    bindings.addBinding(binding);
    // A reader that moves on two messages and goes back to the list.
    ReaderRunner reader = [](AreaVisit& visit, ReaderMode) {
        visit.area().lastRead += 2;
        return int(VisitList);
    };
    press({keys::Down, keys::F10});  // the reader starts on message 2, leaves on 4
    then([&] { EXPECT_EQ(row(0, 2, 12), "Not sent yet"); });
    press({KeyCode(ctrlCodeOf('Q'))});
    EXPECT_EQ(visitArea(*program, area, VisitList, reader), VisitQuit);
    EXPECT_EQ(openBase(area)->getLastRead(), 4);
    EXPECT_TRUE(config->areas[area].state & StateNewMail);
}

TEST_F(MessageListTest, WrapAtTheLastMessageOnlyWithMsgListWrap) {
    fillArea(area, std::vector<TestMessage>(30), 30);
    for (bool wrap : {false, true}) {
        config->settings.defaultSettings.msgListWrap = wrap;
        TMessageList* seen = nullptr;
        then([&] {
            // The list was entered on the last message.
            EXPECT_EQ(row(0, 73, 5), "30/30");
        });
        press({keys::Down});
        then([&] { EXPECT_EQ(row(0, 73, 5), wrap ? " 1/30" : "30/30"); });
        press({keys::Esc});
        EXPECT_EQ(visit(), VisitAreaList);
        (void)seen;
    }
}

TEST_F(MessageListTest, MovingScrollsTheRowsOneAtATime) {
    std::vector<TestMessage> messages(40);
    for (int i = 0; i < 40; ++i) messages[size_t(i)].subject = "Subject " + std::to_string(i + 1);
    fillArea(area, messages, 1);
    press({keys::PgDn});  // to the last visible row: message 21
    then([&] { EXPECT_EQ(row(22, 1, 6), "    21"); });
    press({keys::Down});
    then([&] {
        EXPECT_EQ(row(2, 1, 6), "     2");
        EXPECT_EQ(row(22, 1, 6), "    22");
        EXPECT_EQ(row(0, 2, 10), "Subject 22");
    });
    press({keys::Home, keys::End});
    then([&] {
        EXPECT_EQ(row(22, 1, 6), "    40");
        EXPECT_EQ(row(2, 1, 6), "    20");
    });
    press({keys::Up});
    then([&] { EXPECT_EQ(row(0, 2, 10), "Subject 39"); });
    press({keys::PgUp, keys::Up});  // row 0 is message 20: scroll down by one
    then([&] {
        EXPECT_EQ(row(2, 1, 6), "    19");
        EXPECT_EQ(row(3, 1, 6), "    20");
        EXPECT_EQ(row(22, 1, 6), "    39");
    });
    press({keys::Esc});
    EXPECT_EQ(visit(), VisitAreaList);
}

TEST_F(MessageListTest, GotoBookmarkTwiceReturnsToTheStart) {
    std::vector<TestMessage> messages(40);
    for (int i = 0; i < 40; ++i) messages[size_t(i)].subject = "Subject " + std::to_string(i + 1);
    fillArea(area, messages, 3);
    press({keys::Tab});  // bookmark on message 3
    then([&] { EXPECT_EQ(row(4, 7, 1), "*"); });
    press({keys::End});
    then([&] { EXPECT_EQ(row(0, 2, 10), "Subject 40"); });
    press({keys::Backspace});
    then([&] { EXPECT_EQ(row(0, 2, 10), "Subject 3 "); });
    press({keys::Backspace});
    then([&] { EXPECT_EQ(row(0, 2, 10), "Subject 40"); });
    press({keys::Backspace});  // on the page this time
    then([&] { EXPECT_EQ(row(0, 2, 10), "Subject 3 "); });
    press({keys::Esc});
    EXPECT_EQ(visit(), VisitAreaList);
}

TEST_F(MessageListTest, UntaggingInModeTwoRemovesTheMessageAtOnce) {
    fillArea(area, sampleMessages(), 1);
    {
        auto base = openBase(area);
        for (int rel : {2, 4, 5}) program->tagsOf(area).add(base->relToUid(rel));
    }
    type("s");  // the tag menu: show tagged
    type("t");
    then([&] {
        EXPECT_EQ(row(2, 1, 6), "►    2");
        EXPECT_EQ(row(4, 1, 6), "►    5");
        EXPECT_EQ(row(0, 73, 5), "  1/3");
    });
    press({keys::Space});
    then([&] {
        EXPECT_EQ(row(2, 1, 6), "►    4");
        EXPECT_EQ(row(3, 1, 6), "►    5");
        EXPECT_EQ(row(4, 0, 3), "║──");
        EXPECT_EQ(program->tagsOf(area).count(), 2u);
    });
    press({keys::Space, keys::Space});
    then([&] { EXPECT_NE(rows(9, 6).find("No message is tagged."), std::string::npos) << rows(9, 6); });
    press({keys::Esc});
    EXPECT_EQ(visit(), VisitAreaList);
}

TEST_F(MessageListTest, TagAllAndTagARange) {
    fillArea(area, std::vector<TestMessage>(8), 1);
    type("s");
    type("a");
    then([&] { EXPECT_EQ(program->tagsOf(area).count(), 8u); });
    type("s");
    type("u");
    then([&] { EXPECT_EQ(program->tagsOf(area).count(), 0u); });
    type("s");
    type("r");
    press({keys::Tab});  // first stays at the current message, 1
    type("5");
    press({keys::Enter});
    then([&] {
        auto base = openBase(area);
        std::vector<int32_t> expected;
        for (int rel = 1; rel <= 5; ++rel) expected.push_back(base->relToUid(rel));
        EXPECT_EQ(program->tagsOf(area).items(), expected);
    });
    type("s");
    type("r");
    type("7");
    press({keys::Tab});
    type("3");
    press({keys::Enter});
    then([&] { EXPECT_NE(rows(10, 5).find("That is not a valid range."), std::string::npos) << rows(10, 5); });
    press({keys::Enter, keys::Esc});
    EXPECT_EQ(visit(), VisitAreaList);
}

TEST_F(MessageListTest, ToggleUnreadRewritesTheHeader) {
    fillArea(area, sampleMessages(), 1);
    type(".");
    then([&] {
        auto base = openBase(area);
        ASSERT_EQ(base->select(1), 1);
        ASSERT_EQ(base->read(ReadHeader), 1);
        EXPECT_EQ(base->header.timesRead, 0);
    });
    type(".");
    then([&] {
        auto base = openBase(area);
        ASSERT_EQ(base->select(1), 1);
        ASSERT_EQ(base->read(ReadHeader), 1);
        EXPECT_EQ(base->header.timesRead, 1);
    });
    press({keys::Esc});
    EXPECT_EQ(visit(), VisitAreaList);
}

TEST_F(MessageListTest, TheReadersReplyKeyRunsTheReaderOnTheSelectedMessage) {
    fillArea(area, sampleMessages(), 1);
    std::vector<std::pair<int, int>> calls;  // mode, current message
    int firstCommand = 0;
    ReaderRunner reader = [&](AreaVisit& visit, ReaderMode mode) {
        calls.push_back({mode, visit.area().lastRead});
        UiEvent event;
        nextUiEvent(event, 'R');  // the started binding gives its command first
        firstCommand = event.kind == EventCommand ? event.code : -1;
        return int(VisitList);
    };
    press({keys::Down, keys::Down});
    type("r");
    then([&] { EXPECT_EQ(row(0, 2, 8), "Question"); });  // back in the list, redrawn
    press({keys::Esc});
    EXPECT_EQ(visitArea(*program, area, VisitList, reader), VisitAreaList);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0], (std::pair<int, int>{ReaderSingleCommand, 3}));
    EXPECT_EQ(firstCommand, Cmd::READreplymsg);
}

// The reader runs the binding that was pressed in the list, every step of it,
// even when a default binding starts with the same command (^T, ^A, @R).
TEST_F(MessageListTest, TheReaderRunsEveryStepOfThePressedBinding) {
    fillArea(area, sampleMessages(), 1);
    const std::string keyFile = dir + "/lectkeys.cfg";
    test_support::writeFile(keyFile,
                            "@7 READchangetemplate READmacro \"other.tpl\" Enter\n"
                            "@4 READchangeaka READmacro Down Enter\n"
                            "F5 READreplymsg READmacro \"text\"\n");
    ASSERT_TRUE(bindings.readKeyFile(keyFile, reporter, 80));
    auto typed = [](const std::string& text) {
        std::vector<int> codes;
        for (unsigned char c : text) codes.push_back(int(typedCodeOf(c)));
        return codes;
    };
    int kind = 0;
    struct Case {
        int key;
        int command;
        std::vector<int> keys;  // what the binding's macro types
    } cases[] = {
        {int(altCodeOf('7')), Cmd::READchangetemplate, typed("other.tpl")},
        {int(altCodeOf('4')), Cmd::READchangeaka, {keys::Down, keys::Enter}},
        {int(keyFromText("F5", kind)), Cmd::READreplymsg, typed("text")},
    };
    cases[0].keys.push_back(keys::Enter);
    std::vector<std::vector<int>> seen;
    ReaderRunner reader = [&](AreaVisit&, ReaderMode) {
        std::vector<int> events;
        UiEvent event;
        nextUiEvent(event, 'R');
        events.push_back(event.kind == EventCommand ? event.code : -1);
        while (bindings.stepPending()) {
            nextUiEvent(event, 'R');  // a macro step: its keys wait to be read
            for (int key; (key = popKey()) >= 0;) events.push_back(key);
        }
        seen.push_back(events);
        return int(VisitList);
    };
    for (const Case& c : cases) press({c.key});
    press({keys::Esc});
    EXPECT_EQ(visitArea(*program, area, VisitList, reader), VisitAreaList);
    ASSERT_EQ(seen.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        std::vector<int> expected{cases[i].command};
        expected.insert(expected.end(), cases[i].keys.begin(), cases[i].keys.end());
        EXPECT_EQ(seen[i], expected) << commandName(cases[i].command);
    }
}

TEST_F(MessageListTest, AnEmptyAreaShowsTheEmptyBox) {
    fillArea(area, {}, 0);
    then([&] { EXPECT_NE(rows(10, 5).find("No message."), std::string::npos) << rows(10, 5); });
    press({keys::Down, keys::Esc});
    EXPECT_EQ(visit(), VisitAreaList);
}

TEST_F(MessageListTest, ABaseThatDoesNotOpenEndsTheVisitWithZero) {
    // Half a JAM base: the header file alone.
    config->areas[area].path = dir + "/HALF";
    test_support::writeFile(dir + "/HALF.jhr", std::string("JAM\0", 4) + std::string(1020, '\0'));
    std::string box;
    then([&] { box = rows(10, 5); });
    press({keys::Enter});
    EXPECT_EQ(visit(), VisitFailed);
    EXPECT_NE(box.find("Error in area FIDO.TEST"), std::string::npos) << box;
}

TEST_F(MessageListTest, WideSubjectsAndRealNumbersAreSwitchedForTheSettingsRecord) {
    fillArea(area, sampleMessages(), 1);
    {
        auto base = openBase(area);
        ASSERT_EQ(base->select(1), 1);  // the first message goes: numbers start at 2
        ASSERT_EQ(base->remove(), 1);
        base->close();
    }
    press({KeyCode(ctrlCodeOf('B'))});
    // Wide: the subject at column w + 8 = 27 of the row (screen column 28), 2w + 1 wide.
    then([&] { EXPECT_EQ(row(2, 28, 9), "Re: Hello"); });
    type("y");
    then([&] {
        EXPECT_EQ(row(2, 1, 6), "     2");
        EXPECT_EQ(row(5, 1, 6), "     5");  // relative 4, absolute 5
    });
    press({keys::Esc});
    EXPECT_EQ(visit(), VisitAreaList);
    EXPECT_TRUE(config->settings.defaultSettings.msgListWideSubj);
    EXPECT_EQ(program->realNumbers.count(&config->settings.defaultSettings), 1u);
    config->settings.defaultSettings.msgListWideSubj = false;
}

TEST_F(MessageListTest, WithMsgListHeaderTheHeaderBoxShowsTheSelectedMessage) {
    config->settings.defaultSettings.msgListHeader = true;
    fillArea(area, threadMessages(), 2);
    then([&] {
        EXPECT_EQ(row(1, 1, 4), "From");
        EXPECT_EQ(row(1, 7, 10), "Bob Second");
        EXPECT_EQ(row(2, 7, 8), "Ann Root");
        EXPECT_EQ(row(3, 7, 10), "Re: Thread");
        // Row 0: "2 of 6 (#2) -1 +3 *4": the parent, the reply and the next of the thread.
        EXPECT_NE(row(0).find("-1 +3 *4"), std::string::npos) << row(0);
        // The list starts on the header box's last row.
        EXPECT_EQ(row(5, 0, 1), "╔");
        EXPECT_EQ(row(6, 1, 6), "     1");
    });
    press({keys::Esc});
    EXPECT_EQ(visit(), VisitAreaList);
}

TEST_F(MessageListTest, AMessageThatCannotBeOpenedIsAnErrorRowAndTheRestStayReachable) {
    const size_t fido = addArea("NETMAIL", FormatFido);
    std::vector<TestMessage> seven(7);
    for (int i = 0; i < 7; ++i) seven[size_t(i)].subject = "Message " + std::to_string(i + 1);
    fillArea(fido, seven, 1);
    const std::string thirdFile =
        config->areas[fido].path + "/" + std::to_string(openBase(fido)->relToUid(3)) + ".msg";
    std::string third, last, title;
    then([&] {
        // Gone between the scan and the read, as a tosser's purge does it.
        ASSERT_EQ(::unlink(thirdFile.c_str()), 0);
    });
    type("ss");  // tag menu, show all: the page is read again
    press({keys::End});
    then([&] {
        third = row(4);
        last = row(8);
        title = row(0);
    });
    press({keys::Esc});
    EXPECT_EQ(visitArea(*program, fido, VisitList, ReaderRunner{}), VisitAreaList);
    EXPECT_NE(third.find("** "), std::string::npos) << third;
    EXPECT_NE(third.find("(3)"), std::string::npos) << third;
    EXPECT_NE(last.find("Message 7"), std::string::npos) << last;
    EXPECT_NE(title.find("7/7"), std::string::npos) << title;
}

namespace {

class NarrowHeaderBoxTest : public ScreensTest {
protected:
    NarrowHeaderBoxTest() : ScreensTest(40, 10) {}
};

}  // namespace

TEST_F(NarrowHeaderBoxTest, TheSenderAddressNeverRunsIntoTheDate) {
    const size_t area = addArea("NETMAIL");
    auto base = openBase(area);
    THeaderBox box(*program, base.get());
    MsgHeader h;
    h.to = "All";
    h.orig = FtnAddress{2, 5020, 1, 0, ""};
    h.written = DateTime{0, 30, 12, 1, 4, 124};
    struct Case {
        const char* from;
        int addressAt;  // -1: no room for it
    };
    for (const Case& c : {Case{"Al", 10}, Case{"Ann Q. Writer", -1}}) {
        SCOPED_TRACE(c.from);
        h.from = c.from;
        box.shown = &h;
        box.draw();
        const std::string sender = row(1);
        EXPECT_EQ(sender.substr(31, 8), "12:30:00") << sender;
        EXPECT_EQ(sender.substr(21, 9), formatHeaderDate(config->settings, h.written)) << sender;
        EXPECT_EQ(int(sender.find("2:5020/1")), c.addressAt == -1 ? int(std::string::npos) : c.addressAt) << sender;
    }
}
