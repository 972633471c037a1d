// Writing the copies of a message: carbon copies, crossposts, file lists,
// changed messages, reply links in every format, the tosser's notes and what
// happens when something goes wrong.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>

#include "messages/compose/reply_links.h"
#include "tests/messages_save/save_world.h"

using namespace save_test;

namespace {

// rfind with position 0 can match at the start of the line only, so this is a prefix test that
// does not search the rest of the line.
size_t countStarting(const std::vector<std::string>& lines, const std::string& prefix) {
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

}  // namespace

// The # marks a hidden recipient: Bob gets a copy of his own, but his name is missing from the CC
// line in all three copies, his own included. The addresses that remain in the line gain their
// domain.
TEST(WriteMessage, CarbonCopiesWithAHiddenOneAreWrittenThreeTimes) {
    SaveWorld w;
    const int net = w.addArea("NETMAIL", FormatFido, KindNet);
    w.ui.ccMode = CcLinePerCopy;
    SaveMessage m = w.message(net, "Main Person", {2, 200, 2, 0, "fidonet"});
    SaveResult r = w.save(m, lines({"CC: Ann Able 2:200/10, #Bob Hidden 2:200/11\n", "Hello\n"}));
    EXPECT_EQ(r.written, 3);
    EXPECT_EQ(r.failed, 0);

    std::vector<Stored> stored = w.readAll(net);
    ASSERT_EQ(stored.size(), 3u);
    const std::pair<const char*, int16_t> recipients[] = {{"Main Person", 2}, {"Ann Able", 10}, {"Bob Hidden", 11}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(stored[i].header.to, recipients[i].first);
        std::vector<std::string> body;
        // Lines that begin with the byte 0x01 are control lines. They differ from copy to copy, so
        // they are left out before the visible text is compared.
        for (const std::string& l : stored[i].lines)
            if (l[0] != '\x01') body.push_back(l);
        EXPECT_EQ(body, (std::vector<std::string>{"CC: Ann Able 2:200/10@fidonet\n", "Hello\n"})) << i;
        // INTL names the destination first and the sender second, so Ann's copy must begin with
        // "INTL 2:200/10 2:200/1". This shows that each copy is addressed to its own recipient and
        // not to the one the message was composed for.
        EXPECT_EQ(countStarting(stored[i].lines, "\x01INTL 2:200/" + std::to_string(recipients[i].second) + " 2:200/1"), 1u);
    }
    EXPECT_EQ(w.kinds, 1u);
    // Busy is switched on once and off once around all three copies, not for each copy.
    EXPECT_EQ(w.ui.busyCalls, (std::vector<bool>{true, false}));
}

TEST(WriteMessage, CrosspostGoesIntoThreeAreasWithNotes) {
    SaveWorld w;
    const int talk = w.addArea("FIDO.TALK", FormatJam, KindEcho);
    // The point number 7 gives this area an address unlike the other two, so a copy that kept the
    // address of the first area would show up in both its origin line and its MSGID.
    const int tech = w.addArea("FIDO.TECH", FormatSquish, KindEcho, {2, 200, 1, 7, "fidonet"});
    const int help = w.addArea("FIDO.HELP", FormatFido, KindEcho);
    w.config.settings.crossPostList = CrossPostYes;
    w.config.settings.defaultSettings.addOrigId = true;
    SaveMessage m = w.message(talk);
    SaveResult r = w.save(m, lines({"XC: FIDO.TECH, FIDO.HELP\n", "Crossposted text\n", "--- lectrn\n"}));
    EXPECT_EQ(r.written, 3);

    const std::pair<int, const char*> expected[] = {{talk, "2:200/1"}, {tech, "2:200/1.7"}, {help, "2:200/1"}};
    for (const auto& [index, address] : expected) {
        std::vector<Stored> stored = w.readAll(index);
        ASSERT_EQ(stored.size(), 1u) << index;
        std::vector<std::string> body;
        for (const std::string& l : stored[0].lines)
            if (l[0] != '\x01') body.push_back(l);
        // The XC line is replaced by one note for each area, the same in all copies. The origin
        // line comes after the tear line and is built anew from the text and address of the area
        // the copy goes into.
        EXPECT_EQ(body, (std::vector<std::string>{"Original message posted in FIDO.TALK\n", "Crossposted in FIDO.TECH\n",
                                                  "Crossposted in FIDO.HELP\n", "Crossposted text\n", "--- lectrn\n",
                                                  std::string(" * Origin: Origin of ") + w.area(index).tag + " (" +
                                                      address + ")\n"}))
            << index;
        EXPECT_EQ(countStarting(stored[0].lines, "\x01MSGID: " + std::string(address) + "@fidonet "), 1u) << index;
        // Every copy names the area the message was posted in.
        EXPECT_EQ(countStarting(stored[0].lines, "\x01" "AREA: FIDO.TALK\n"), 1u) << index;
    }
    std::string echotoss = w.dir.read("echotoss.log");
    // The JAM area is missing here because it is noted in echomail.jam instead, by base path and
    // message number. The other two are listed by tag, in the order they were written.
    EXPECT_EQ(echotoss, "FIDO.TECH\nFIDO.HELP\n");
    EXPECT_EQ(w.dir.read("echomail.jam"), w.area(talk).path + " 1\n");
    EXPECT_EQ(w.kinds, 2u);
}

// Entry 0 takes 40 characters with its password and closing space and entry 1 takes 31, which
// together come to exactly 71. All 20 entries need 696 characters, so at least ten messages are
// required.
TEST(WriteMessage, FileRequestsAreSpreadOverSubjectsOfAtMost71Characters) {
    SaveWorld w;
    const int net = w.addArea("NETMAIL", FormatFido, KindNet);
    SaveMessage m = w.message(net, "Sysop", {2, 200, 2, 0, "fidonet"});
    m.fileKind = FileListRequest;
    std::vector<std::string> names;
    for (int i = 0; i < 20; ++i) {
        std::string name = "LONGNAME" + std::to_string(i) + std::string(17, 'X') + ".ZIP";
        // Every third entry has a password, which the subject shows after the name as " !SECRET0".
        // An empty password adds nothing.
        m.files.push_back(FileEntry{name, i % 3 == 0 ? "SECRET" + std::to_string(i) : ""});
        names.push_back(name);
    }
    SaveResult r = w.save(m, lines({"Please send\n"}));
    std::vector<Stored> stored = w.readAll(net);
    ASSERT_GT(stored.size(), 5u);
    EXPECT_EQ(r.written, int(stored.size()));
    std::string all;
    for (size_t i = 0; i < stored.size(); ++i) {
        EXPECT_LE(stored[i].header.subject.size(), 71u) << stored[i].header.subject;
        all += stored[i].header.subject;
        // The typed text goes with the first message only; the ones that follow carry just their
        // share of the file list.
        const bool hasText = std::find(stored[i].lines.begin(), stored[i].lines.end(), "Please send\n") != stored[i].lines.end();
        EXPECT_EQ(hasText, i == 0) << i;
    }
    std::string expected;
    for (size_t i = 0; i < names.size(); ++i) expected += names[i] + (i % 3 == 0 ? " !SECRET" + std::to_string(i) : "") + " ";
    // Joining the subjects in stored order shows that no entry was lost, repeated or moved, and
    // that each ends in one space, the last one too.
    EXPECT_EQ(all, expected);
}

// The long path has 11 + 60 + 4 = 75 characters and cannot fit into 71. The name of 70 characters
// fits exactly with its closing space, but not behind "short.zip ", so two messages are written.
// The entry left out does not stop the ones after it.
TEST(WriteMessage, AttachEntryTooLongForAnySubjectIsLeftOutAndReported) {
    SaveWorld w;
    const int net = w.addArea("NETMAIL", FormatFido, KindNet);
    SaveMessage m = w.message(net, "Sysop", {2, 200, 2, 0, "fidonet"});
    m.fileKind = FileListAttach;
    const std::string tooLong = "/home/user/" + std::string(60, 'a') + ".zip";
    m.files = {FileEntry{"short.zip", ""}, FileEntry{tooLong, ""}, FileEntry{std::string(70, 'b'), ""}};
    SaveResult r = w.save(m, lines({"Files\n"}));
    EXPECT_EQ(r.written, 2);
    std::vector<Stored> stored = w.readAll(net);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].header.subject, "short.zip ");
    EXPECT_EQ(stored[1].header.subject, std::string(70, 'b') + " ");
    ASSERT_EQ(w.reporter.reports.size(), 1u);
    EXPECT_EQ(w.reporter.reports[0].number, 375);
    EXPECT_EQ(w.reporter.reports[0].args, (std::vector<std::string>{tooLong}));
}

TEST(WriteMessage, ChangedMessageKeepsExactlyOneNewMsgidAndItsReplyLinks) {
    for (int format : {FormatFido, FormatHudson, FormatJam, FormatSquish}) {
        SaveWorld w;
        const int local = w.addArea("LOCAL", format, KindLocal);
        SaveMessage first = w.message(local);
        ASSERT_EQ(w.save(first, lines({"Original\n"})).written, 1);
        auto base = w.open(local);
        // The uid is the number that reply links store, while 1 is only the position in the base.
        const int32_t original = base->relToUid(1);
        SaveMessage reply = w.message(local);
        reply.answered = original;
        ASSERT_EQ(w.save(reply, lines({"A reply\n"}), false, base.get()).written, 1);
        const int32_t replyNumber = base->relToUid(2);

        // The text as the change reads it back, old control lines and all.
        ASSERT_EQ(base->select(1), 1);
        ASSERT_EQ(base->read(ReadText), 1);
        TextLines old = base->header.bodyLines;
        base->closeMessage();
        old.push_back(TextLine{"Changed\n"});
        // The change is passed no message number, so the message selected in the open base is the
        // one rewritten. It is selected again because closeMessage came in between.
        ASSERT_EQ(base->select(1), 1);
        SaveMessage change = w.message(local);
        // The text already holds control lines from its first save. They have to be replaced and
        // not added to, which the counts of one MSGID and one PID below check.
        change.composedNew = false;
        ASSERT_EQ(w.save(change, old, true, base.get()).written, 1) << format;

        std::vector<Stored> stored = w.readAll(local);
        ASSERT_EQ(stored.size(), 2u) << format;
        EXPECT_EQ(countStarting(stored[0].lines, "\x01MSGID: "), 1u) << format;
        // The first save took serial 1001 and the reply 1002, so the change gets 1003. As there is
        // just one MSGID line, the old 1001 is gone.
        EXPECT_EQ(countStarting(stored[0].lines, "\x01MSGID: 2:200/1@fidonet 00001003"), 1u) << format;
        EXPECT_EQ(countStarting(stored[0].lines, "\x01PID: "), 1u) << format;
        EXPECT_EQ(countStarting(stored[0].lines, "Changed"), 1u) << format;
        // The link to the reply was stored in the old header and has to survive the rewrite,
        // although the change itself says nothing about replies.
        EXPECT_EQ(stored[0].header.replies[0], replyNumber) << format;
    }
}

TEST(ReplyLinks, EachFormatLinksSecondReplyWhereItCan) {
    struct Case {
        int format;
        // (message, slot) that must hold the second reply: 0 = the answered one, 1 = the first reply
        int holder;
        // An index into header.replies of the holder; -1 stands for JAM, which is checked in a
        // branch of its own.
        int slot;
    };
    // Fido and Hudson chain the second reply behind the first one, Squish puts it into the second
    // slot of the answered message, and JAM links it from the first reply.
    const Case cases[] = {{FormatFido, 1, 0}, {FormatHudson, 1, 0}, {FormatJam, 1, -1}, {FormatSquish, 0, 1}};
    for (const Case& c : cases) {
        SaveWorld w;
        const int local = w.addArea("LOCAL", c.format, KindLocal);
        SaveMessage first = w.message(local);
        ASSERT_EQ(w.save(first, lines({"Question\n"})).written, 1);
        auto base = w.open(local);
        const int32_t answered = base->relToUid(1);
        // Both replies answer the same message, so the second one finds the first slot taken and
        // has to go where the format has room.
        for (int i = 0; i < 2; ++i) {
            SaveMessage reply = w.message(local);
            reply.answered = answered;
            ASSERT_EQ(w.save(reply, lines({"Answer\n"}), false, base.get()).written, 1);
        }
        const int32_t r1 = base->relToUid(2), r2 = base->relToUid(3);
        ASSERT_EQ(base->select(1), 1);
        ASSERT_EQ(base->read(ReadHeader), 1);
        EXPECT_EQ(base->header.replies[0], r1) << c.format;
        if (c.holder == 0) {
            EXPECT_EQ(base->header.replies[c.slot], r2) << c.format;
        }
        ASSERT_EQ(base->select(2), 1);
        ASSERT_EQ(base->read(ReadHeader), 1);
        EXPECT_EQ(base->header.replyTo, answered) << c.format;
        if (c.holder == 1 && c.slot == 0) {
            EXPECT_EQ(base->header.replies[0], r2) << c.format;
        }
        if (c.slot == -1) {
            // JAM: the first reply's next-reply link.
            ASSERT_EQ(base->header.nextReplyPos, 1) << c.format;
            EXPECT_EQ(base->header.replies[0], r2);
        }
    }
}

// linkReply follows replies[0] from the answered message to the end of the chain and stores the
// new reply there. A chain without a proper end must make it return false; following the loop a,
// b, a without such a stop would never finish.
TEST(ReplyLinks, LoopsAndBrokenLinksEndTheWalk) {
    SaveWorld w;
    const int local = w.addArea("LOCAL", FormatFido, KindLocal);
    for (int i = 0; i < 3; ++i) {
        SaveMessage m = w.message(local);
        ASSERT_EQ(w.save(m, lines({"x\n"})).written, 1);
    }
    auto base = w.open(local);
    const int32_t a = base->relToUid(1), b = base->relToUid(2), c = base->relToUid(3);
    // An ASSERT in here leaves only the lambda, so the test itself goes on after a failed link.
    auto setLink = [&](int rel, int32_t to) {
        ASSERT_EQ(base->select(rel), 1);
        ASSERT_EQ(base->read(ReadHeader), 1);
        base->header.replies[0] = to;
        ASSERT_EQ(base->rewriteHeader(), 1);
        base->closeMessage();
    };
    setLink(1, b);
    setLink(2, a);  // a -> b -> a
    EXPECT_FALSE(linkReply(*base, a, c));
    setLink(2, 999);  // a -> b -> a message that is not there
    EXPECT_FALSE(linkReply(*base, a, c));
    // A link of 0 means no reply, so b is now the end of the chain and takes c.
    setLink(2, 0);
    EXPECT_TRUE(linkReply(*base, a, c));
    ASSERT_EQ(base->select(2), 1);
    ASSERT_EQ(base->read(ReadHeader), 1);
    EXPECT_EQ(base->header.replies[0], c);
}

// The first copy keeps the sender it was composed with, 2:200/1.9, although its destination in
// zone 1 fits the pattern. The copy to 1:2/3 matches and is sent from 1:100/5. The copy to 2:5/6
// matches nothing and falls back to 2:200/1, without the point.
TEST(WriteMessage, CopiesTakeTheirSenderByAkaMatching) {
    SaveWorld w;
    const int net = w.addArea("NETMAIL", FormatFido, KindNet);
    w.config.settings.akaMatches.push_back(AkaMatch{"1:*", FtnAddress{1, 100, 5, 0, "fidonet"}});
    w.ui.ccMode = CcKeepLine;
    SaveMessage m = w.message(net, "Main", {1, 1, 1, 0, "fidonet"});
    m.header.orig = FtnAddress{2, 200, 1, 9, "fidonet"};  // as composed
    ASSERT_EQ(w.save(m, lines({"CC: Zone One 1:2/3, Zone Two 2:5/6\n", "x\n"})).written, 3);
    std::vector<Stored> stored = w.readAll(net);
    ASSERT_EQ(stored.size(), 3u);
    EXPECT_EQ(countStarting(stored[0].lines, "\x01MSGID: 2:200/1.9@fidonet "), 1u);
    EXPECT_EQ(countStarting(stored[1].lines, "\x01INTL 1:2/3 1:100/5\n"), 1u);
    EXPECT_EQ(countStarting(stored[2].lines, "\x01INTL 2:5/6 2:200/1\n"), 1u);
}

// Four copies are due. The first stop check says no and the second says yes, so two are written;
// those stay in the base and the result is marked as stopped.
TEST(WriteMessage, KeyPressStopsBetweenCopies) {
    SaveWorld w;
    const int net = w.addArea("NETMAIL", FormatFido, KindNet);
    w.ui.ccMode = CcKeepLine;
    w.ui.stopAfterChecks = 1;
    SaveMessage m = w.message(net, "Main", {2, 200, 2, 0, "fidonet"});
    SaveResult r = w.save(m, lines({"CC: A 2:200/3, B 2:200/4, C 2:200/5\n", "x\n"}));
    EXPECT_TRUE(r.stopped);
    EXPECT_EQ(r.written, 2);
    EXPECT_EQ(w.readAll(net).size(), 2u);
}

TEST(WriteMessage, UnopenableAreaIsReportedAndTheTextKept) {
    SaveWorld w;
    const int echo = w.addArea("ECHO", FormatJam, KindEcho);
    const int broken = w.addArea("BROKEN", FormatJam, KindEcho);
    // The path changes after the area was added, so the crosspost still finds the tag and fails
    // only when the base is opened, because the parent directories do not exist.
    w.area(broken).path = w.dir.file("no/such/dir/base");
    w.config.settings.crossPostList = CrossPostYes;
    SaveMessage m = w.message(echo);
    SaveResult r = w.save(m, lines({"XC: BROKEN\n", "Precious words\n"}));
    // One failing area does not undo or prevent the copy in the area the message was posted in.
    // The kept text names the area that failed.
    EXPECT_EQ(r.written, 1);
    EXPECT_EQ(r.failed, 1);
    ASSERT_EQ(w.reporter.reports.size(), 2u);
    EXPECT_EQ(w.reporter.reports[0].number, 9);
    EXPECT_EQ(w.reporter.reports[0].args[0], "BROKEN");
    EXPECT_EQ(w.reporter.reports[1].number, 376);
    EXPECT_EQ(r.keptIn, w.dir.file(kKeptTextName));
    EXPECT_NE(w.dir.read(kKeptTextName).find("Precious words\n"), std::string::npos);
    EXPECT_NE(w.dir.read(kKeptTextName).find("Area: BROKEN\n"), std::string::npos);
}
