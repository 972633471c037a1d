// Getting a text ready for the bases: trimming, the origin line, the lines
// saving writes itself, carbon copies, crossposts and the character set.

#include <gtest/gtest.h>

#include "config/charset/char_maps.h"
#include "messages/compose/carbon_copies.h"
#include "messages/compose/crossposts.h"
#include "tests/messages_save/save_world.h"

using namespace save_test;

// Lines without a line feed are soft: they continue in the next entry. The origin is split that
// way in the input, so its two halves have to be joined before it can move behind the tear line.
// MSGID, REPLY and TZUTC are dropped because saving writes them itself, while PATH is kept.
TEST(PrepareForSaving, EchomailTextIsTrimmedCleanedAndEndsWithItsOrigin) {
    SaveWorld w;
    const int echo = w.addArea("ECHO", FormatJam, KindEcho);
    SaveMessage m = w.message(echo);
    auto text = prepareForSaving(w.context,
                                 lines({"\x01MSGID: 2:200/1 12345678\n", "\x01PATH: 200/1\n", "Hello   \n",
                                        " * Origin: A long ", "origin line (2:200/1)\n", "soft line  ",
                                        "\x01REPLY: x\n", "\x01TZUTC 0100\n", "--- tear\n"}),
                                 m);
    ASSERT_TRUE(text);
    // Soft lines keep their blanks; the origin, joined, goes last.
    EXPECT_EQ(texts(*text), (std::vector<std::string>{"\x01PATH: 200/1\n", "Hello\n", "soft line  ", "--- tear\n",
                                                      " * Origin: A long origin line (2:200/1)\n"}));
    EXPECT_EQ(m.header.derived.charset, "IBMPC 2");
    // Without copies or crossposts the lists still hold one entry each, the message's own
    // recipient and area.
    ASSERT_EQ(m.recipients.size(), 1u);
    EXPECT_EQ(m.recipients[0].name, "All");
    ASSERT_EQ(m.areas.size(), 1u);
    EXPECT_EQ(m.areas[0].tag, "ECHO");
}

// Blank lines and a control line that saving would write anew do not count as text. Nothing is
// left after cleaning, and the empty result tells the caller not to save.
TEST(PrepareForSaving, EmptyTextGivesNoMessage) {
    SaveWorld w;
    const int local = w.addArea("LOCAL", FormatJam, KindLocal);
    SaveMessage m = w.message(local);
    EXPECT_FALSE(prepareForSaving(w.context, lines({"   \n", "\x01MSGID: 1:1/1 1\n", "\n"}), m));
}

TEST(PrepareForSaving, RfcHeaderBlockIsRemovedOnlyWhenAllItsLinesAreOurs) {
    struct Case {
        std::vector<const char*> in;
        std::vector<std::string> out;
    };
    // The second case is the subtle one: From is still removed, but the foreign X-Face line keeps
    // its place and so does the empty line after it, since a header block remains. In the third
    // the empty line has ended the header, so a later Subject is ordinary text.
    const std::vector<Case> cases = {
        {{"From: me@example.org (Me)\n", "Newsgroups: NEWS\n", "Date: x\n", "X-Newsreader: y\n", "\n", "Body\n"},
         {"Body\n"}},
        {{"From: me@example.org (Me)\n", "X-Face: abc\n", "\n", "Body\n"}, {"X-Face: abc\n", "\n", "Body\n"}},
        {{"Body\n", "\n", "Subject: stays, the header had ended\n"},
         {"Body\n", "\n", "Subject: stays, the header had ended\n"}},
    };
    for (const Case& c : cases) {
        SaveWorld w;
        const int news = w.addArea("NEWS", FormatJam, KindNews);
        SaveMessage m = w.message(news);
        TextLines in;
        for (const char* t : c.in) in.push_back(TextLine{t});
        auto text = prepareForSaving(w.context, in, m);
        ASSERT_TRUE(text);
        EXPECT_EQ(texts(*text), c.out);
    }
}

TEST(CarbonCopies, RecipientsAreNameAndAddress) {
    // The reference fills in what a typed address leaves out. For #300/7 it supplies zone 2 and
    // the domain fidonet.
    const FtnAddress reference{2, 200, 1, 0, "fidonet"};
    struct Case {
        const char* part;
        bool ok;
        const char* name;
        FtnAddress address;
        bool hidden;
    };
    // A # hides the recipient only at the very start; before the address it belongs to the
    // address. Digits inside a name do not begin an address, so 007 stays in the name. An address
    // with no name in front is refused, like a name with no address.
    const Case cases[] = {
        {" John Doe 2:5020/1 ", true, "John Doe", {2, 5020, 1, 0, "fidonet"}, false},
        {"#Hidden One 1:2/3.4@othernet", true, "Hidden One", {1, 2, 3, 4, "othernet"}, true},
        {"Net Near #300/7", true, "Net Near", {2, 300, 7, 0, "fidonet"}, false},
        {"Agent 007 of 2:5020/9", true, "Agent 007 of", {2, 5020, 9, 0, "fidonet"}, false},
        {"No Address At All", false, "", {}, false},
        {"2:5020/1", false, "", {}, false},
    };
    for (const Case& c : cases) {
        SaveRecipient r;
        EXPECT_EQ(parseCcRecipient(c.part, reference, r), c.ok) << c.part;
        // After a refusal the recipient's contents are not defined by this test, so they are not
        // looked at.
        if (!c.ok) continue;
        EXPECT_EQ(r.name, c.name) << c.part;
        EXPECT_EQ(r.address, c.address) << c.part;
        EXPECT_EQ(r.hidden, c.hidden) << c.part;
    }
}

TEST(CarbonCopies, ModesDecideTheLinesInFront) {
    struct Case {
        int mode;
        std::vector<std::string> out;
        size_t recipients;
    };
    // Three copies plus the main recipient make the 4 expected below. Bob is hidden and must not
    // appear in any line that is written anew; his name survives only where the typed line itself
    // is kept.
    const std::string typed = "CC: Ann Able 2:200/10, #Bob Hidden 2:200/11, Cy Long-Name 2:200/12\n";
    // In the one-list mode "CC: Ann Able" takes 12 columns and ", Cy Long-Name" would bring it to
    // 26, beyond the margin of 20, so a second CC line begins. A cancelled menu leaves the typed
    // line as text and adds nobody, which differs from CcKeepLine only in the recipients.
    const std::vector<Case> cases = {
        {CcKludgeLines, {"\x01" "CC: Ann Able 2:200/10@fidonet\n", "\x01" "CC: Cy Long-Name 2:200/12@fidonet\n", "Text\n"}, 4},
        {CcOneList, {"CC: Ann Able\n", "CC: Cy Long-Name\n", "Text\n"}, 4},  // margin 20 breaks the list
        {CcLinePerCopy, {"CC: Ann Able 2:200/10@fidonet\n", "CC: Cy Long-Name 2:200/12@fidonet\n", "Text\n"}, 4},
        {CcKeepLine, {typed, "Text\n"}, 4},
        {CcCancelled, {typed, "Text\n"}, 1},
    };
    for (const Case& c : cases) {
        SaveWorld w;
        const int net = w.addArea("NETMAIL", FormatFido, KindNet);
        w.config.settings.defaultSettings.editQuoteMargin = 20;
        w.ui.ccMode = c.mode;
        SaveMessage m = w.message(net, "Main Person", {2, 200, 2, 0, "fidonet"});
        TextLines in;
        in.push_back(TextLine{typed});
        in.push_back(TextLine{"Text\n"});
        auto text = prepareForSaving(w.context, in, m);
        ASSERT_TRUE(text);
        EXPECT_EQ(texts(*text), c.out) << c.mode;
        EXPECT_EQ(m.recipients.size(), c.recipients) << c.mode;
        EXPECT_EQ(w.ui.ccAsked, 1);
    }
}

TEST(CarbonCopies, FilesOfRecipientsAndOnlyInNetmail) {
    SaveWorld w;
    const int net = w.addArea("NETMAIL", FormatFido, KindNet);
    const int echo = w.addArea("ECHO", FormatFido, KindEcho);
    // The file holds a comment line, a trailing comment and an empty line, none of which may
    // become a recipient. Two entries remain.
    const std::string list = w.dir.write("cc.lst", "; my friends\nAnn Able 2:200/10 ; first\n\n#Bob 2:200/11\n");
    w.ui.ccMode = CcKludgeLines;
    SaveMessage m = w.message(net, "Main", {2, 200, 2, 0, "fidonet"});
    // The path string is a temporary, but it lives until the end of the full expression, so the
    // pointer from c_str stays valid throughout the call. The prefix is recognised in any mix of
    // case, and both lines feed the same list.
    auto text = prepareForSaving(w.context, lines({("cc: <" + list + ", Cy 2:200/12\n").c_str(), "cC: Dee 2:200/13\n", "Hi\n"}), m);
    ASSERT_TRUE(text);
    ASSERT_EQ(m.recipients.size(), 5u);
    EXPECT_EQ(m.recipients[1].name, "Ann Able");
    EXPECT_TRUE(m.recipients[2].hidden);
    EXPECT_EQ(m.recipients[3].name, "Cy");
    EXPECT_EQ(m.recipients[4].name, "Dee");
    EXPECT_EQ(w.ui.ccAsked, 1);  // once per message

    // In echomail a CC line is plain text: it stays in front and no recipient is added.
    SaveMessage e = w.message(echo);
    auto echoText = prepareForSaving(w.context, lines({"CC: Ann Able 2:200/10\n", "Hi\n"}), e);
    ASSERT_TRUE(echoText);
    EXPECT_EQ(e.recipients.size(), 1u);
    EXPECT_EQ(echoText->front().text, "CC: Ann Able 2:200/10\n");
}

TEST(Crossposts, EntriesNameAreasPatternsPicksAndFiles) {
    SaveWorld w;
    const int target = w.addArea("FIDO.TALK", FormatJam, KindEcho);
    w.addArea("FIDO.TECH", FormatJam, KindEcho);
    w.addArea("FIDO.HELP", FormatJam, KindEcho);
    const int picked = w.addArea("LOCAL.NOTES", FormatJam, KindLocal);
    const int fromFile = w.addArea("OTHER.AREA", FormatJam, KindEcho);
    // The file names itself on its second line. Reading it must still come to an end, and the
    // self-reference must add no area.
    const std::string file = w.dir.write("xc.lst", "other.area\n<" + w.dir.file("xc.lst") + "\n");
    // This is the area the picker answers with when the > entry asks for one.
    w.ui.picked = picked;
    SaveMessage m = w.message(target);
    auto text = prepareForSaving(
        w.context, lines({"xp: fido.t*, #fido.help, NO.SUCH.AREA, >\n", ("CP: @" + file + ", FIDO.TECH\n").c_str(), "Text\n"}), m);
    ASSERT_TRUE(text);
    std::vector<std::string> tags;
    for (const SaveArea& a : m.areas) tags.push_back(a.tag + (a.hidden ? " hidden" : ""));
    // The pattern fido.t* also matches the target, FIDO.TALK, and FIDO.TECH is named again on the
    // second line, yet both appear once. The target keeps the first place, and the unknown tag is
    // passed over without spoiling the other entries.
    EXPECT_EQ(tags, (std::vector<std::string>{"FIDO.TALK", "FIDO.TECH", "FIDO.HELP hidden", "LOCAL.NOTES", "OTHER.AREA"}));
    EXPECT_EQ(m.areas[4].index, fromFile);
    // The hidden FIDO.HELP receives the message but is not mentioned in the notes, which would
    // otherwise reveal it in every copy.
    EXPECT_EQ(texts(*text), (std::vector<std::string>{
                                "Original message posted in FIDO.TALK\n", "Crossposted in FIDO.TECH\n",
                                "Crossposted in LOCAL.NOTES\n", "Crossposted in OTHER.AREA\n", "Text\n"}));
    EXPECT_EQ(w.ui.crossAsked, 1);
}

TEST(Crossposts, ModeComesFromTheSettingOrTheMenu) {
    struct Case {
        uint8_t setting;
        int menu;
        int mode;
        bool lineKept;
        size_t areas;
    };
    // The menu value counts only under CrossPostAsk, so CrossNone in the first two rows is not
    // consulted. Keeping the line does not stop the crossposting, as the two areas in the second
    // row show; CrossNone keeps the line too but leaves the message in its own area.
    const Case cases[] = {
        {CrossPostYes, CrossNone, CrossWithNotes, false, 2},
        {CrossPostNo, CrossNone, CrossKeepLine, true, 2},
        {CrossPostAsk, CrossNone, CrossNone, true, 1},
        {CrossPostAsk, -1, CrossWithNotes, false, 2},  // a cancelled menu crossposts
    };
    for (const Case& c : cases) {
        SaveWorld w;
        const int target = w.addArea("ONE", FormatJam, KindEcho);
        w.addArea("TWO", FormatJam, KindEcho);
        w.config.settings.crossPostList = c.setting;
        w.ui.crossMode = c.menu;
        SaveMessage m = w.message(target);
        auto text = prepareForSaving(w.context, lines({"XC: TWO\n", "Text\n"}), m);
        ASSERT_TRUE(text);
        EXPECT_EQ(m.crossMode, c.mode);
        EXPECT_EQ(m.areas.size(), c.areas);
        bool kept = false;
        for (const TextLine& l : *text) kept = kept || l.text == "XC: TWO\n";
        EXPECT_EQ(kept, c.lineKept);
        EXPECT_EQ(w.ui.crossAsked, c.setting == CrossPostAsk ? 1 : 0);
    }
}

TEST(PrepareForSaving, CharacterSetOfTheExport) {
    SaveWorld w;
    const int local = w.addArea("LOCAL", FormatJam, KindLocal);
    AreaSettings& s = w.config.settings.defaultSettings;

    s.xlatExport = "UTF-8";
    SaveMessage m = w.message(local, "J\x81rgen");  // CP437 u-umlaut
    auto text = prepareForSaving(w.context, lines({"Caf\x82 \xC9\xCD\n", "\x01" "FOO: \x82\n"}), m);
    ASSERT_TRUE(text);
    EXPECT_EQ(m.header.derived.charset, "UTF-8 4");
    // One input byte can grow to two or three: 0x82 becomes C3 A9, and the frame byte 0xC9 becomes
    // E2 95 94. Anything that measures the text after this step must not assume one byte per
    // character.
    EXPECT_EQ(m.header.to, "J\xC3\xBCrgen");
    // Letters and frame characters alike; control lines stay as they are.
    EXPECT_EQ(texts(*text), (std::vector<std::string>{"Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\n", "\x01" "FOO: \x82\n"}));

    // Under 850 the bytes the frame block hides on screen are its letters in text.
    w.config.settings.codePage = 850;
    // In code page 850 the byte 0xC6 is a small a with tilde and 0xB5 a capital A with acute,
    // which gives C3 A3 and C3 81. Under 437 both are frame characters, so the table has to follow
    // the configured page.
    SaveMessage p = w.message(local);
    auto page850 = prepareForSaving(w.context, lines({"\xC6\xB5\n"}), p);
    ASSERT_TRUE(page850);
    EXPECT_EQ(page850->front().text, "\xC3\xA3\xC3\x81\n");
    w.config.settings.codePage = 437;

    s.xlatExport = "NOSUCHSET";
    SaveMessage n = w.message(local);
    // An unknown set does not prevent saving. The charset stays empty, so the message does not
    // claim a conversion that never took place.
    ASSERT_TRUE(prepareForSaving(w.context, lines({"Text\n"}), n));
    EXPECT_EQ(n.header.derived.charset, "");

    CharMaps maps;
    CharMap latin;
    latin.level = 2;
    latin.sourceName = "IBMPC";
    latin.targetName = "LATIN-1";
    // The map covers the upper half of the byte range, so its index is the byte minus 128: 0x82
    // lands on entry 2. The other entries are filled with a question mark, so a lookup at the
    // wrong index would show in the result.
    for (size_t i = 0; i < kMapPairCount; ++i) latin.setPair(i, 1, '?');
    latin.setPair(0x82 - 128, 0, 0xE9);
    maps.writeLevel2.push_back(latin);
    // The context only points at the maps, so they must outlive each later call that uses it.
    w.context.charMaps = &maps;
    s.xlatExport = "LATIN-1";
    SaveMessage l = w.message(local);
    auto latinText = prepareForSaving(w.context, lines({"Caf\x82\n"}), l);
    ASSERT_TRUE(latinText);
    // The label joins the map's target name and its level.
    EXPECT_EQ(l.header.derived.charset, "LATIN-1 2");
    EXPECT_EQ(latinText->front().text, "Caf\xE9\n");
}
