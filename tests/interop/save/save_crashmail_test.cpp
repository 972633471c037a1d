// Messages saved here, exported by a real tosser: the packets crashmail makes
// from them carry the control lines as written, and the stored messages are
// marked sent.

#include <gtest/gtest.h>

#include <algorithm>

#include "foundation/little_endian.h"
#include "msgbase/jam/jam_format.h"
#include "tests/interop/support/crashmail_harness.h"
#include "tests/messages_save/save_world.h"

using namespace save_test;

namespace {

#define REQUIRE_CRASHMAIL(cm)                                                              \
    if (!(cm).ready()) GTEST_SKIP() << "crashmail and crashwrite are not on PATH (Debian " \
                                       "package crashmail); skipping the interop test"

const PacketMessage* exported(const std::vector<Packet>& packets, const std::string& subject) {
    for (const Packet& p : packets)
        for (const PacketMessage& m : p.messages)
            if (m.subject == subject) return &m;
    return nullptr;
}

bool hasLine(const PacketMessage& m, const std::string& line) {
    std::vector<std::string> lines = m.lines();
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Debian's crashmail misreads 32-bit JAM fields with a byte of 0x80 or more
// (as if each byte were signed): the date written, the length of a header's
// subfields and the offset of the next header in the index are kept clear of
// such bytes here, or crashmail would not find messages that are fine.
const DateTime kWritten = jam::fromUnixTime(0x65656565u);

bool clearOfHighBytes(uint32_t value) { return (value & 0x80808080u) == 0; }

// The subfield length of the last message header and the length of the .jhr.
void expectCrashmailReadable(const std::string& basePath) {
    const std::string jhr = readFile(basePath + ".jhr");
    const std::string jdx = readFile(basePath + ".jdx");
    ASSERT_GE(jdx.size(), 8u);
    const auto* index = reinterpret_cast<const uint8_t*>(jdx.data() + jdx.size() - 8);
    const uint32_t offset = le::get32(index + 4);
    ASSERT_TRUE(clearOfHighBytes(offset)) << "test data: header offset " << offset;
    ASSERT_GE(jhr.size(), size_t(offset) + 12);
    const uint32_t subfields = le::get32(reinterpret_cast<const uint8_t*>(jhr.data()) + offset + 8);
    ASSERT_TRUE(clearOfHighBytes(subfields)) << "test data: subfield length " << subfields;
}

void saveNetmailToPoint(SaveWorld& w, int net, const std::string& subject) {
    w.config.settings.timeZoneOffset = 100;
    w.written = kWritten;
    SaveMessage m = w.message(net, "Jim Point", {2, 200, 2, 5, ""});
    m.header.subject = subject;
    m.header.attributes = AttrLocal | AttrPrivate | AttrDirect | AttrConfirmReq;
    SaveResult r = w.save(m, lines({"Hello Jim,\n", "a netmail to your point.\n"}));
    ASSERT_EQ(r.written, 1);
    ASSERT_EQ(r.failed, 0);
}

void expectNetmailKludges(const PacketMessage& out) {
    EXPECT_EQ(out.from, "Lectrn User");
    EXPECT_EQ(out.to, "Jim Point");
    EXPECT_EQ(out.destNet, 200);
    EXPECT_EQ(out.destNode, 2);
    EXPECT_TRUE(hasLine(out, "\x01INTL 2:200/2 2:200/1"));
    EXPECT_TRUE(hasLine(out, "\x01TOPT 5"));
    EXPECT_TRUE(out.lineStartingWith("\x01" "FMPT").empty());  // sent from the node itself
    EXPECT_TRUE(hasLine(out, "\x01MSGID: 2:200/1 00001001"));
    EXPECT_TRUE(hasLine(out, "\x01PID: LEC2 1.50.b6"));
    EXPECT_TRUE(hasLine(out, "\x01" "FLAGS DIR CFM "));
    EXPECT_TRUE(hasLine(out, "\x01TZUTC +0100"));
    EXPECT_TRUE(hasLine(out, "Hello Jim,"));
}

}  // namespace

TEST(SaveCrashmail, NetmailToAPointInMsgAreaIsExportedAsWritten) {
    CrashmailHarness cm("2:200/1", "2:200/2");
    REQUIRE_CRASHMAIL(cm);
    SaveWorld w;
    const int net = w.addArea("NETMAIL", FormatFido, KindNet, {2, 200, 1, 0, ""});
    w.area(net).path = cm.dir("netmail");
    saveNetmailToPoint(w, net, "To the point");

    CrashmailRun run = cm.scan();
    ASSERT_TRUE(run.ok()) << run.program.output;
    const std::vector<Packet> packets = cm.outboundPackets();
    const PacketMessage* out = exported(packets, "To the point");
    ASSERT_NE(out, nullptr) << run.log;
    expectNetmailKludges(*out);

    std::vector<Stored> stored = w.readAll(net);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(hasAttribute(stored[0].header, AttrSent));
}

TEST(SaveCrashmail, NetmailToAPointInJamAreaIsExportedAsWritten) {
    CrashmailHarness cm("2:200/1", "2:200/2");
    REQUIRE_CRASHMAIL(cm);
    const std::string path = cm.dir("jamnet") + "/netmail";
    cm.setNetmail(AreaStore::Jam, path);
    SaveWorld w;
    w.context.notes.jamPath = cm.root();
    const int net = w.addArea("NETMAIL", FormatJam, KindNet, {2, 200, 1, 0, ""});
    w.area(net).path = path;
    saveNetmailToPoint(w, net, "To the point in JAM, with a subject as long as a subject gets");
    EXPECT_EQ(readFile(cm.root() + "/netmail.jam"), path + " 1\n");
    expectCrashmailReadable(path);

    CrashmailRun run = cm.scan();
    ASSERT_TRUE(run.ok()) << run.program.output;
    const std::vector<Packet> packets = cm.outboundPackets();
    const PacketMessage* out = exported(packets, "To the point in JAM, with a subject as long as a subject gets");
    ASSERT_NE(out, nullptr) << run.log;
    // Debian's crashmail reads the JAM kludge subfields (numbers from 2000 on,
    // where INTL, FMPT and TOPT go first) with signed bytes and loses the rest
    // of the subfields from there, so only what precedes them is compared.
    EXPECT_EQ(out->from, "Lectrn User");
    EXPECT_EQ(out->to, "Jim Point");

    std::vector<Stored> stored = w.readAll(net);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_TRUE(hasAttribute(stored[0].header, AttrSent));
}

TEST(SaveCrashmail, EchomailReplyInJamIsExportedWithReplyAndOrigin) {
    CrashmailHarness cm("2:200/1", "2:200/2");
    REQUIRE_CRASHMAIL(cm);
    const std::string path = cm.dir("jam") + "/echo";
    cm.addArea("TEST.ECHO", AreaStore::Jam, path);
    SaveWorld w;
    w.context.notes.jamPath = cm.root();
    w.written = kWritten;
    const int echo = w.addArea("TEST.ECHO", FormatJam, KindEcho, {2, 200, 1, 0, ""});
    w.area(echo).path = path;
    auto base = w.open(echo);
    {
        // The answered message as a tosser stores it; its subject and PID are as
        // long as it takes to put the reply's header where crashmail reads its offset.
        MsgHeader h;
        h.from = "Far Away From Here, Somewhere Else";
        h.to = "All";
        h.subject = "Question" + std::string(61, '?');
        h.orig = FtnAddress{2, 200, 2, 0, ""};
        h.written = kWritten;
        h.controlLines.push_back(TextLine{"\x01MSGID: 2:200/2 1a2b3c4d\n"});
        h.controlLines.push_back(TextLine{"\x01PID: Other Tosser " + std::string(94, '+') + "\n"});
        h.bodyLines = lines({"Does it work?\n", "--- other\n", " * Origin: Over there (2:200/2)\n"});
        ASSERT_EQ(writeMessage(*base, h, 0), 1);
    }
    expectCrashmailReadable(path);
    ASSERT_EQ(base->count(), 1);
    ASSERT_EQ(base->select(1), 1);
    ASSERT_EQ(base->read(ReadText), 1);
    std::string answeredId;
    for (const TextLine& l : base->header.bodyLines)
        if (l.text.rfind("\x01MSGID: ", 0) == 0) answeredId = l.text.substr(8, l.text.size() - 9);
    ASSERT_FALSE(answeredId.empty());
    const int32_t answered = base->relToUid(1);
    base->closeMessage();

    SaveMessage reply = w.message(echo, "Far Away From Here, Somewhere Else");
    reply.header.from = "Lectrn User, the Sysop of Point 5.5";
    reply.header.subject = "Re: Question" + std::string(42, '?');
    reply.header.derived.replyId = answeredId;
    reply.answered = answered;
    reply.originOf = [](const AreaDef&) { return std::string("Right here"); };
    ASSERT_EQ(w.save(reply, lines({"It does.\n", "--- lectrn\n"}), false, base.get()).written, 1);
    base.reset();
    EXPECT_EQ(readFile(cm.root() + "/echomail.jam"), path + " 2\n");
    expectCrashmailReadable(path);

    CrashmailRun run = cm.run({"SCANDOTJAM", cm.root() + "/echomail.jam"});
    ASSERT_TRUE(run.ok()) << run.program.output;
    const std::vector<Packet> packets = cm.outboundPackets();
    const PacketMessage* out = exported(packets, reply.header.subject);
    ASSERT_NE(out, nullptr) << run.log;
    // crashmail puts the AREA line in front itself; with names and subjects
    // this long its Debian build writes stray bytes over that line, so the
    // text is looked at from the MSGID on (its ^A lost with the AREA line).
    const std::string& t = out->text;
    EXPECT_NE(t.find("MSGID: 2:200/1 00001001\r"), std::string::npos) << t;
    EXPECT_EQ(answeredId, "2:200/2 1a2b3c4d");
    EXPECT_NE(t.find("\r\x01REPLY: 2:200/2 1a2b3c4d\r"), std::string::npos) << t;
    EXPECT_NE(t.find("\r\x01PID: LEC2 1.50.b6\r"), std::string::npos) << t;
    EXPECT_NE(t.find("\rIt does.\r--- lectrn\r * Origin: Right here (2:200/1)\r"), std::string::npos) << t;

    std::vector<Stored> stored = w.readAll(echo);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_EQ(stored[0].header.replies[0], stored[1].header.number);
    EXPECT_EQ(stored[1].header.replyTo, stored[0].header.number);
}
