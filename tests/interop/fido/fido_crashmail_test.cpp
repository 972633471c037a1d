// *.msg areas shared with a real tosser: what crashmail tosses must read back
// exactly, and what we write must be exported by crashmail SCAN.

#include <dirent.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

#include "msgbase/control_lines.h"
#include "msgbase/fido/fido_base.h"
#include "tests/interop/support/crashmail_harness.h"

namespace {

// Checks *.msg areas against crashmail in both directions. Two tests let the tosser file packets
// into areas, read those areas back and compare header and lines with the packets, once with
// messages made by crashwrite and once with packet fixtures. The third writes a netmail through
// FidoBase, has crashmail scan it and looks at both the exported packet and the changed file. The
// helpers bring both sides to the same form, with PATH lines taken out. This macro has to stand in
// the test body itself, because GTEST_SKIP returns from the function it is used in.
#define REQUIRE_CRASHMAIL(cm)                                                              \
    if (!(cm).ready()) GTEST_SKIP() << "crashmail and crashwrite are not on PATH (Debian " \
                                       "package crashmail); skipping the interop test"

std::vector<std::string> lineTexts(const TextLines& lines) {
    std::vector<std::string> out;
    for (const TextLine& line : lines) out.push_back(line.text);
    return out;
}

// The lines a tosser keeps in a *.msg file from a packet message: without the
// AREA line and SEEN-BY lines (this setup imports none), each ended by '\n'.
// PATH lines are left out of the comparison because the tosser adds to them.
std::vector<std::string> expectedStoredLines(const PacketMessage& m) {
    std::vector<std::string> out;
    std::vector<std::string> lines = m.lines();
    for (size_t i = 0; i < lines.size(); ++i) {
        // Only the first line can be the area tag; a later line that begins with "AREA:" is
        // message text and has to survive the toss.
        if (i == 0 && lines[i].rfind("AREA:", 0) == 0) continue;
        if (lines[i].rfind("SEEN-BY:", 0) == 0 || lines[i].rfind("\x01PATH:", 0) == 0) continue;
        out.push_back(lines[i] + "\n");
    }
    return out;
}

// Brings the stored side to the form expectedStoredLines gives the packet side. Only lines
// starting with \x01PATH: go, and the rest keep their order, since the results are compared as
// whole vectors.
std::vector<std::string> withoutPath(std::vector<std::string> lines) {
    lines.erase(std::remove_if(lines.begin(), lines.end(),
                               [](const std::string& l) { return l.rfind("\x01PATH:", 0) == 0; }),
                lines.end());
    return lines;
}

// The header is as it stands after the control lines were applied, while lines holds the raw
// stored text with the control lines still in it.
struct StoredMessage {
    MsgHeader header;
    std::vector<std::string> lines;
};

// Every message of the area read with text, control lines applied in order.
std::vector<StoredMessage> readArea(const std::string& directory) {
    std::vector<StoredMessage> out;
    FidoBase base(directory, "lastread", 0);
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a function that
    // returns a value. A failure is recorded and the callers' size checks stop the test.
    EXPECT_EQ(base.open(), 1) << directory;
    for (int rel = 1; rel <= base.count(); ++rel) {
        EXPECT_EQ(base.select(rel), 1);
        EXPECT_EQ(base.read(ReadText), 1);
        for (const TextLine& line : base.header.bodyLines) applyControlLine(line.text, base.header);
        out.push_back(StoredMessage{base.header, lineTexts(base.header.bodyLines)});
    }
    return out;
}

// The first message with exactly this subject, or null. The pointer leads into the given vector,
// so that vector must outlive it and stay unchanged.
const StoredMessage* bySubject(const std::vector<StoredMessage>& messages, const std::string& subject) {
    for (const StoredMessage& m : messages)
        if (m.header.subject == subject) return &m;
    return nullptr;
}

// Gives an empty list for a directory that cannot be opened and leaves out files that readPacket
// refuses, so callers check the count themselves. The packets come in readdir order, which is not
// sorted.
std::vector<Packet> packetsIn(const std::string& directory) {
    std::vector<Packet> packets;
    if (DIR* d = ::opendir(directory.c_str())) {
        while (dirent* e = ::readdir(d)) {
            Packet p;
            if (e->d_name[0] != '.' && readPacket(directory + "/" + e->d_name, p)) packets.push_back(p);
        }
        ::closedir(d);
    }
    return packets;
}

// Searches from the end because the origin text may hold parentheses of its own: " * Origin: A
// point (really) here (2:5020/200.3)" gives "2:5020/200.3".
std::string addressInLastParentheses(const std::string& line) {
    size_t open = line.rfind('(');
    size_t close = line.rfind(')');
    // A ")" before the last "(" would make the length below wrap round, as size_t has no negative
    // values.
    if (open == std::string::npos || close == std::string::npos || close < open) return {};
    return line.substr(open + 1, close - open - 1);
}

FtnAddress address(int16_t zone, int16_t net, int16_t node, int16_t point) {
    FtnAddress a;
    a.zone = zone;
    a.net = net;
    a.node = node;
    a.point = point;
    return a;
}

}  // namespace

TEST(FidoCrashmail, TossedNetmailAndEchomailReadBackExactly) {
    CrashmailHarness cm("2:5020/100", "2:5020/200");
    REQUIRE_CRASHMAIL(cm);
    const std::string echoDir = cm.dir("echo");
    cm.addArea("TEST.ECHO", AreaStore::Msg, echoDir);

    CrashwriteMessage net;
    net.fromName = "John Doe";
    net.fromAddr = "2:5020/200.7";
    net.toName = "Test Sysop";
    net.toAddr = "2:5020/100";
    net.subject = "Netmail from a point";
    net.text = "Hello there\nsecond line\n";
    ASSERT_TRUE(cm.writeMessage(net));

    CrashwriteMessage pointEcho;
    pointEcho.fromName = "Pat Point";
    pointEcho.fromAddr = "2:5020/200.3";
    pointEcho.subject = "Echo from a point";
    pointEcho.area = "TEST.ECHO";
    // The extra parentheses in the origin text must not disturb the sender's address, which is
    // still expected as 2:5020/200.3 below.
    pointEcho.origin = "A point (really) here";
    pointEcho.text = "Posted from a point.\n";
    ASSERT_TRUE(cm.writeMessage(pointEcho));

    // The copy keeps the area. The sender becomes the node itself, without a point, and the
    // subject must differ because messages are looked up by subject later.
    CrashwriteMessage quote = pointEcho;
    quote.fromName = "Quinn Quote";
    quote.fromAddr = "2:5020/200";
    quote.subject = "Re: Echo from a point";
    quote.origin = "Quoting station";
    quote.text = " PP> Posted from a point.\n\nAnd my answer.\n";
    ASSERT_TRUE(cm.writeMessage(quote));

    CrashwriteMessage cyrillic = quote;
    cyrillic.fromName = "Ivan Petrov";
    cyrillic.subject = "\x8f\xe0\xa8\xa2\xa5\xe2";  // "Привет" in CP866
    cyrillic.origin = "Moscow";
    // 0x8D is the capital En of CP866 ("Настя"), not a soft return.
    cyrillic.text = "\x01" "CHRS: CP866 2\n\x8f\xe0\xa8\xa2\xa5\xe2, \x8d\xa0\xe1\xe2\xef!\n\xa2\xe1\xa5\xac \xef\n";
    ASSERT_TRUE(cm.writeMessage(cyrillic));

    // What went into the packets, to compare against what the tosser stored.
    std::map<std::string, PacketMessage> sent;
    for (const Packet& p : packetsIn(cm.packetDir()))
        for (const PacketMessage& m : p.messages) sent[m.subject] = m;
    // The map is keyed by subject, so four entries show both that one netmail and three echo
    // messages reached the packets and that no two share a subject.
    ASSERT_EQ(sent.size(), 4u);

    CrashmailRun run = cm.toss();
    ASSERT_TRUE(run.ok()) << run.program.output;
    ASSERT_NE(run.log.find("Imported messages:      4"), std::string::npos) << run.log;

    // Netmail: the header has no zone and no point; INTL, FMPT and MSGID supply them.
    std::vector<StoredMessage> netmail = readArea(cm.dir("netmail"));
    ASSERT_EQ(netmail.size(), 1u);
    const StoredMessage& n = netmail[0];
    EXPECT_EQ(n.header.from, "John Doe");
    EXPECT_EQ(n.header.to, "Test Sysop");
    EXPECT_EQ(n.header.subject, "Netmail from a point");
    // The stored date is parsed into header.written and formatted again, so this covers the whole
    // round trip against the packet's own text.
    EXPECT_EQ(formatFtsDate(n.header.written), sent[net.subject].date);
    EXPECT_EQ(n.header.orig, address(2, 5020, 200, 7));
    EXPECT_EQ(n.header.dest, address(2, 5020, 100, 0));
    EXPECT_EQ(n.header.attributes, uint32_t(AttrPrivate | AttrSent));
    // Not passed through withoutPath, unlike the echomail below: a PATH line in the stored netmail
    // would fail here.
    EXPECT_EQ(n.lines, expectedStoredLines(sent[net.subject]));
    // The literal is split because a hex escape takes in every hex digit that follows: in
    // "\x01FMPT" the F would become part of the character. INTL on the next line names the
    // destination first, then the origin.
    EXPECT_NE(std::find(n.lines.begin(), n.lines.end(), "\x01" "FMPT 7\n"), n.lines.end());
    EXPECT_NE(std::find(n.lines.begin(), n.lines.end(), "\x01" "INTL 2:5020/100 2:5020/200\n"), n.lines.end());

    std::vector<StoredMessage> echo = readArea(echoDir);
    ASSERT_EQ(echo.size(), 3u);
    for (const CrashwriteMessage* m : {&pointEcho, &quote, &cyrillic}) {
        SCOPED_TRACE(m->fromName);
        const StoredMessage* s = bySubject(echo, m->subject);
        // Fatal, so that the code after the loop can use bySubject's results for these subjects
        // without checking for null again.
        ASSERT_NE(s, nullptr);
        const PacketMessage& p = sent[m->subject];
        EXPECT_EQ(s->header.from, m->fromName);
        EXPECT_EQ(s->header.to, "All");
        EXPECT_EQ(formatFtsDate(s->header.written), p.date);
        EXPECT_EQ(s->header.attributes, uint32_t(AttrSent));
        EXPECT_EQ(withoutPath(s->lines), expectedStoredLines(p));
        ASSERT_FALSE(s->lines.empty());
        // The PATH line was kept out of the comparison above, so it is checked here: it must come
        // last and name the tossing system, 2:5020/100, without its zone.
        EXPECT_EQ(s->lines.back(), "\x01PATH: 5020/100\n");
    }
    // The point's address comes whole from MSGID (the origin line repeats it).
    EXPECT_EQ(bySubject(echo, pointEcho.subject)->header.orig, address(2, 5020, 200, 3));
    EXPECT_EQ(bySubject(echo, quote.subject)->header.orig, address(2, 5020, 200, 0));
    EXPECT_EQ(bySubject(echo, cyrillic.subject)->header.orig, address(2, 5020, 200, 0));
    const StoredMessage* q = bySubject(echo, quote.subject);
    EXPECT_NE(std::find(q->lines.begin(), q->lines.end(), " PP> Posted from a point.\n"), q->lines.end());
    const StoredMessage* c = bySubject(echo, cyrillic.subject);
    // Spelled out as bytes instead of taken from the packet: had the packet reader and the area
    // reader altered the text alike, comparing them with each other would not show it.
    EXPECT_NE(std::find(c->lines.begin(), c->lines.end(), "\x8f\xe0\xa8\xa2\xa5\xe2, \x8d\xa0\xe1\xe2\xef!\n"),
              c->lines.end());
    EXPECT_NE(std::find(c->lines.begin(), c->lines.end(), "\x01" "CHRS: CP866 2\n"), c->lines.end());
}

TEST(FidoCrashmail, LocalNetmailWrittenHereIsExportedByScan) {
    CrashmailHarness cm("2:5020/100", "2:5020/200");
    REQUIRE_CRASHMAIL(cm);
    const std::string netDir = cm.dir("netmail");

    // These must agree with the header set below: INTL carries the zones, FMPT 2 the sender's
    // point and TOPT 5 the recipient's. FLAGS DIR CFM has no counterpart in the attributes set
    // there and is checked at the end of the test.
    const std::vector<std::string> kludges = {
        "\x01INTL 2:5021/300 2:5020/100\n", "\x01" "FMPT 2\n", "\x01TOPT 5\n",
        "\x01MSGID: 2:5020/100.2 1a2b3c4d\n", "\x01PID: lectrn\n", "\x01" "FLAGS DIR CFM\n"};
    {
        // The inner block destroys this base before crashmail scans the same directory.
        FidoBase base(netDir, "lastread", 0);
        ASSERT_EQ(base.open(), 1);
        clearHeader(base.header);
        base.header.from = "Test Sysop";
        base.header.to = "Jim Point";
        base.header.subject = "Written by lectrn";
        base.header.orig = address(2, 5020, 100, 2);
        base.header.dest = address(2, 5021, 300, 5);
        // Seconds first, with the month counted from 0 and the year from 1900: 14, 10, 2, 20, 11,
        // 126 is 20 December 2026, 02:10:14, the date expected in the packet below.
        base.header.written = DateTime{14, 10, 2, 20, 11, 126};
        base.header.attributes = AttrLocal | AttrPrivate;
        for (const std::string& k : kludges) base.header.controlLines.push_back(TextLine{k});
        base.header.bodyLines = {TextLine{"Hello Jim,\n"}, TextLine{"\n"}, TextLine{"a test.\n"}};
        ASSERT_EQ(base.write(0), 1);
        ASSERT_EQ(base.relToUid(base.count()), 2);  // an empty area starts at 2.msg
        ASSERT_EQ(base.read(ReadHeader), 1);
        // AttrUnsent was not among the attributes set above, so it has to result from writing the
        // message and reading it back.
        EXPECT_TRUE(hasAttribute(base.header, AttrUnsent));
    }

    CrashmailRun run = cm.scan();
    ASSERT_TRUE(run.ok()) << run.program.output;
    // Number 2 is the file 2.msg written above.
    ASSERT_NE(run.log.find("Exporting message #2"), std::string::npos) << run.log;

    const PacketMessage* exported = nullptr;
    // Kept in a variable because exported points into it until the end of the test.
    std::vector<Packet> packets = cm.outboundPackets();
    for (const Packet& p : packets)
        for (const PacketMessage& m : p.messages)
            if (m.subject == "Written by lectrn") exported = &m;
    ASSERT_NE(exported, nullptr) << run.log;
    EXPECT_EQ(exported->from, "Test Sysop");
    EXPECT_EQ(exported->to, "Jim Point");
    EXPECT_EQ(exported->origNet, 5020);
    EXPECT_EQ(exported->origNode, 100);
    EXPECT_EQ(exported->destNet, 5021);
    EXPECT_EQ(exported->destNode, 300);
    EXPECT_EQ(exported->date, "20 Dec 26  02:10:14");
    // Packet lines come without their line end, so the final '\n' of each kludge is cut off before
    // the search.
    std::vector<std::string> lines = exported->lines();
    for (const std::string& k : kludges)
        EXPECT_NE(std::find(lines.begin(), lines.end(), k.substr(0, k.size() - 1)), lines.end()) << k;
    EXPECT_NE(std::find(lines.begin(), lines.end(), "Hello Jim,"), lines.end());
    // No Via line was written above, so this one must have been added on export.
    EXPECT_FALSE(exported->lineStartingWith("\x01Via").empty());

    // A fresh base reads the file as crashmail left it, now marked as sent.
    FidoBase base(netDir, "lastread", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), 1);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_TRUE(hasAttribute(base.header, AttrSent));
    EXPECT_FALSE(hasAttribute(base.header, AttrUnsent));
    // Zones, points and the two FLAGS attributes are expected only after the control lines have
    // been applied.
    for (const TextLine& line : base.header.bodyLines) applyControlLine(line.text, base.header);
    EXPECT_EQ(base.header.orig, address(2, 5020, 100, 2));
    EXPECT_EQ(base.header.dest, address(2, 5021, 300, 5));
    EXPECT_TRUE(hasAttribute(base.header, AttrDirect));
    EXPECT_TRUE(hasAttribute(base.header, AttrConfirmReq));
}

// The packets other software made: tossed by crashmail into *.msg areas, read
// back here line for line.
TEST(FidoCrashmail, FixturePacketsTossedAndReadBack) {
    const std::string fixtures = std::string(LECTERN_FIXTURES) + "/pkt";
    std::vector<Packet> packets = packetsIn(fixtures);
    if (packets.empty()) GTEST_SKIP() << "packet fixtures not found in " << fixtures;
    // Both fixtures are addressed to 2:4500/1.
    CrashmailHarness cm("2:4500/1", "2:4500/2");
    REQUIRE_CRASHMAIL(cm);

    std::map<std::string, std::string> areaDirs;
    size_t expected = 0;
    for (const Packet& p : packets) {
        for (const PacketMessage& m : p.messages) {
            std::string tag = m.area();
            ASSERT_FALSE(tag.empty()) << "the fixtures hold echomail only";
            if (!areaDirs.count(tag)) {
                // The right side is evaluated before areaDirs[tag] adds its entry, so the first
                // area gets "area0", the next "area1". Each tag is added to the harness once,
                // however many messages it has.
                areaDirs[tag] = cm.dir("area" + std::to_string(areaDirs.size()));
                cm.addArea(tag, AreaStore::Msg, areaDirs[tag]);
            }
            ++expected;
        }
    }
    // crashmail tosses only packets named like the ones it makes (8 hex digits).
    unsigned serial = 0;
    // The files are copied byte for byte rather than rebuilt from the parsed packets. Numbering
    // follows the directory order, which should match that of packetsIn above, because stored
    // messages are later compared with packets by position.
    DIR* d = ::opendir(fixtures.c_str());
    ASSERT_NE(d, nullptr);
    while (dirent* e = ::readdir(d)) {
        if (e->d_name[0] == '.') continue;
        char name[32];
        // The serial is raised before use, giving 00000001.pkt, 00000002.pkt and so on.
        std::snprintf(name, sizeof name, "%08x.pkt", ++serial);
        ASSERT_TRUE(writeFile(cm.packetDir() + "/" + name, readFile(fixtures + "/" + e->d_name)));
    }
    ::closedir(d);

    CrashmailRun run = cm.toss();
    ASSERT_TRUE(run.ok()) << run.program.output;
    ASSERT_NE(run.log.find("Imported messages:      " + std::to_string(expected)), std::string::npos) << run.log;

    for (const auto& [tag, directory] : areaDirs) {
        SCOPED_TRACE(tag);
        std::vector<StoredMessage> stored = readArea(directory);
        std::vector<const PacketMessage*> inPackets;
        for (const Packet& p : packets)
            for (const PacketMessage& m : p.messages)
                if (m.area() == tag) inPackets.push_back(&m);
        // Fatal, since the loop below uses one index for both lists.
        ASSERT_EQ(stored.size(), inPackets.size());
        // The tosser writes an area's messages in packet order.
        for (size_t i = 0; i < stored.size(); ++i) {
            const PacketMessage& p = *inPackets[i];
            const StoredMessage& s = stored[i];
            EXPECT_EQ(s.header.from, p.from);
            EXPECT_EQ(s.header.to, p.to);
            EXPECT_EQ(s.header.subject, p.subject);
            EXPECT_EQ(formatFtsDate(s.header.written), p.date);
            EXPECT_EQ(withoutPath(s.lines), expectedStoredLines(p));
            ASSERT_FALSE(s.lines.empty());
            EXPECT_EQ(s.lines.back().rfind("\x01PATH:", 0), 0u);
            // The line end in the search text makes the tosser's address the last one on the line
            // and keeps a longer node number such as 4500/10 from matching.
            EXPECT_NE(s.lines.back().find("4500/1\n"), std::string::npos);
            std::string origin = p.lineStartingWith(" * Origin:");
            ASSERT_FALSE(origin.empty());
            // The address parsed into the header is held against the one printed in the packet's
            // origin line.
            EXPECT_EQ(formatAddress(s.header.orig), addressInLastParentheses(origin));
        }
    }
}
