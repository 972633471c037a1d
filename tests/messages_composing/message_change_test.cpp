// Changing a stored message: the composition it starts from, the header it
// gets, and the control lines that are written afresh.

#include <gtest/gtest.h>

#include <algorithm>

#include "messages/compose/message_change.h"
#include "tests/messages_save/save_world.h"

namespace {

using save_test::SaveWorld;

// The tests count lines by their start to catch a control line that was written twice: the old one
// kept and a new one added.
size_t countStarting(const std::vector<std::string>& lines, const std::string& start) {
    return size_t(std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.starts_with(start); }));
}

// Gives the first match, or an empty string when there is none. An empty result also differs from
// a real line, so the inequality check on MSGID relies on the count checked before it.
std::string lineStarting(const std::vector<std::string>& lines, const std::string& start) {
    for (const std::string& l : lines)
        if (l.starts_with(start)) return l;
    return {};
}

// A fixed time, handed to both the composition and the header, so the written date can be compared
// exactly.
constexpr time_t kNow = 1700000000;

// One full change per base format: save a message, read it back, start a composition from it, edit
// subject and address, write these into the header, drop the old control lines and save over the
// message. The world is new in each round, so message 1 is the one just saved.
TEST(ChangeHeader, ReplacesMsgidPidAndIntlAndKeepsTheReplyValue) {
    for (int format : {FormatFido, FormatJam, FormatSquish, FormatHudson}) {
        SaveWorld w;
        const int net = w.addArea("NETMAIL", format, KindNet);
        SaveMessage first = w.message(net, "Karl Weber", {2, 240, 7, 0, ""});
        // Saving turns this value into the REPLY line checked at the end. Unlike MSGID, it must
        // survive the change.
        first.header.derived.replyId = "2:240/7 1234abcd";
        ASSERT_EQ(w.save(first, save_test::lines({"Hello\n"})).written, 1);
        const auto before = w.readAll(net).front().lines;
        // INTL names the destination first and then the origin. In these literals the letter after
        // \x01 must not be a hex digit, or the compiler would take it into the escape.
        ASSERT_EQ(countStarting(before, "\x01INTL 2:240/7 2:200/1"), 1u) << format;

        auto base = w.open(net);
        ASSERT_EQ(base->select(1), 1);
        ASSERT_EQ(base->read(ReadText), 1);
        // Works on a copy of the header that was read, so the edits reach the base only through
        // the save.
        MsgHeader message = base->header;
        Composition c = compositionForChange(w.config.settings, w.area(net), net, message, false, kNow);
        c.vars.subject = "A better subject";
        c.vars.toAddress = "2:240/8";
        applyHeaderChange(message, c, w.area(net), w.config.settings, kNow);
        // Takes the old MSGID, PID and INTL lines out of the body. The save writes new ones, so
        // without this step each would be there twice.
        removeOwnLinesForChange(message, w.area(net));
        EXPECT_EQ(message.derived.replyId, "2:240/7 1234abcd") << format;

        SaveMessage change;
        change.targetArea = net;
        change.composedNew = false;
        change.header = message;
        // Taken after the removal, since this is the text that gets stored.
        const TextLines text = message.bodyLines;
        ASSERT_EQ(w.save(change, text, true, base.get()).written, 1) << format;
        // Releases the base before readAll looks at the stored result.
        base.reset();

        const std::vector<save_test::Stored> stored = w.readAll(net);
        // One message, not two: the save replaced the old one instead of appending.
        ASSERT_EQ(stored.size(), 1u) << format;
        const std::vector<std::string>& after = stored[0].lines;
        EXPECT_EQ(stored[0].header.subject, "A better subject") << format;
        EXPECT_EQ(countStarting(after, "\x01MSGID: "), 1u) << format;
        EXPECT_EQ(countStarting(after, "\x01PID: "), 1u) << format;
        EXPECT_EQ(countStarting(after, "\x01INTL "), 1u) << format;
        EXPECT_EQ(lineStarting(after, "\x01INTL "), "\x01INTL 2:240/8 2:200/1\n") << format;
        EXPECT_NE(lineStarting(after, "\x01MSGID: "), lineStarting(before, "\x01MSGID: ")) << format;
        EXPECT_EQ(lineStarting(after, "\x01REPLY: "), "\x01REPLY: 2:240/7 1234abcd\n") << format;
        EXPECT_EQ(countStarting(after, "Hello"), 1u) << format;
    }
}

// A *.msg header keeps no zone: a change must take it from the control lines
// it read, or the origin and MSGID it writes lack it.
TEST(ChangeMessage, TheZoneOfAHeaderThatKeepsNoneComesFromTheControlLines) {
    SaveWorld w;
    const int echo = w.addArea("FIDO.GER", FormatFido, KindEcho);
    SaveMessage first = w.message(echo);
    ASSERT_EQ(w.save(first, save_test::lines({"Hello\n"})).written, 1);
    auto base = w.open(echo);
    ASSERT_EQ(base->select(1), 1);
    ASSERT_EQ(base->read(ReadText), 1);
    MsgHeader message = base->header;
    // Makes sure the case is really set up; if the header already had a zone, the rest would prove
    // nothing.
    ASSERT_EQ(message.orig.zone, 0);  // what the header alone gives

    // Must come before the removal below, because the zone is read from control lines that removal
    // takes away.
    completeFromControlLines(message, w.config.settings.primaryAddress);
    removeOwnLinesForChange(message, w.area(echo));
    Composition c = compositionForChange(w.config.settings, w.area(echo), echo, message, true, kNow);
    // rfind with position 0 tests the start only, so whatever follows the node number is left
    // open.
    EXPECT_EQ(c.vars.fromAddress.rfind("2:200/1", 0), 0u) << c.vars.fromAddress;
    applyHeaderChange(message, c, w.area(echo), w.config.settings, kNow);
    EXPECT_EQ(message.orig.zone, 2);
}

// Covers which attributes the composition offers and which survive being written back. AttrDeleted
// is never offered. AttrSent is kept for a header change and dropped when the text changes as
// well, the case chosen by the true argument.
TEST(ChangeHeader, CompositionAndHeaderRules) {
    SaveWorld w;
    const int echo = w.addArea("FIDO.GER", FormatJam, KindEcho);
    MsgHeader m;
    m.from = "Lectrn User";
    m.to = "All";
    m.subject = "Topic";
    m.orig = {2, 200, 1, 0, ""};
    m.dest = {2, 240, 5, 0, ""};
    m.attributes = AttrLocal | AttrSent | AttrDeleted;
    m.timesRead = 7;
    Composition c = compositionForChange(w.config.settings, w.area(echo), echo, m, false, kNow);
    EXPECT_EQ(c.vars.toAddress, "");  // outside netmail
    EXPECT_EQ(c.attributes, uint32_t(AttrLocal | AttrSent));
    Composition text = compositionForChange(w.config.settings, w.area(echo), echo, m, true, kNow);
    EXPECT_EQ(text.attributes, uint32_t(AttrLocal));

    // The composition decides the bits it offers: AttrLocal and AttrSent are cleared because they
    // are not set here, while AttrDeleted, which it left out, stays in the header.
    c.attributes = AttrPrivate;
    w.config.settings.newUnread = false;
    applyHeaderChange(m, c, w.area(echo), w.config.settings, kNow);
    EXPECT_EQ(m.attributes, uint32_t(AttrPrivate | AttrDeleted));  // bits beyond the boxes stay
    // The earlier count of 7 is discarded: 1 marks the message as read, and with newUnread it
    // becomes 0.
    EXPECT_EQ(m.timesRead, 1);
    // Both sides go through the same local conversion and format, so the result does not depend on
    // the machine's time zone.
    EXPECT_EQ(formatFtsDate(m.written), formatFtsDate(localDateTime(kNow)));
    w.config.settings.newUnread = true;
    applyHeaderChange(m, c, w.area(echo), w.config.settings, kNow);
    EXPECT_EQ(m.timesRead, 0);
}

TEST(ChangeMessage, FileListsFromTheSubject) {
    // In a request, a word starting with "!" is the password of the name before it, so four words
    // give three entries. In the attach list below such a word is a file name of its own, and the
    // double blank adds no empty entry.
    const std::vector<FileEntry> request = filesFromSubject("FILES !secret NODELIST.Z26 ALLFILES", FileListRequest);
    ASSERT_EQ(request.size(), 3u);
    EXPECT_EQ(request[0].name, "FILES");
    EXPECT_EQ(request[0].password, "secret");
    EXPECT_EQ(request[1].password, "");
    const std::vector<FileEntry> attach = filesFromSubject("/tmp/a.zip  !b", FileListAttach);
    ASSERT_EQ(attach.size(), 2u);
    EXPECT_EQ(attach[1].name, "!b");
}

TEST(ChangeMessage, OriginLinesGetTheSenderAddress) {
    EditLines lines;
    for (const char* t : {"Text\n", " * Origin: Somewhere (old: 1:2/3)\n", " * Origin: No address here\n"})
        lines.push_back(makeEditLine(t));
    // The first origin line has an address in brackets: its text stays and the whole bracket,
    // "old:" included, is replaced. The second has none, so its text gives way to the area origin
    // before the address is appended.
    rewriteOriginAddresses(lines, {2, 200, 1, 5, ""}, "Area origin");
    auto it = lines.begin();
    EXPECT_EQ((it++)->text, "Text\n");
    EXPECT_EQ((it++)->text, " * Origin: Somewhere (2:200/1.5)\n");
    EXPECT_EQ(it->text, " * Origin: Area origin (2:200/1.5)\n");
}

TEST(ChangeMessage, OnlyTheProgramsOwnRfcBlockIsRemoved) {
    SaveWorld w;
    const int news = w.addArea("LOCAL.NEWS", FormatJam, KindNews);
    MsgHeader own;
    own.bodyLines = save_test::lines({"From: a@b\n", "Subject: x\n", "\n", "Body\n"});
    // The block counts as the program's own here with just From and Subject, and goes together
    // with the blank line that ends it. One X-Mailer header makes it foreign, and then all four
    // lines stay.
    removeOwnLinesForChange(own, w.area(news));
    EXPECT_EQ(save_test::texts(own.bodyLines), (std::vector<std::string>{"Body\n"}));
    MsgHeader foreign;
    foreign.bodyLines = save_test::lines({"From: a@b\n", "X-Mailer: other\n", "\n", "Body\n"});
    removeOwnLinesForChange(foreign, w.area(news));
    EXPECT_EQ(foreign.bodyLines.size(), 4u);
}

}  // namespace
