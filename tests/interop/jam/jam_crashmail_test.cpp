// JAM areas shared with a real tosser: what crashmail tosses into a JAM base
// must read back exactly, and a message written here must be exported by
// crashmail SCAN and marked sent in place.
//
// Debian's crashmail misreads 32-bit JAM fields that hold a byte of 0x80 or
// more (as if each byte were signed), so the bases here stay small, its
// reply linking stays off, and every field crashmail reads back from a base of
// ours is kept below 0x80 in each byte.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <map>

#include "msgbase/jam/jam_base.h"
#include "msgbase/jam/jam_format.h"
#include "tests/interop/support/crashmail_harness.h"

namespace {

#define REQUIRE_CRASHMAIL(cm)                                                              \
    if (!(cm).ready()) GTEST_SKIP() << "crashmail and crashwrite are not on PATH (Debian " \
                                       "package crashmail); skipping the interop test"

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

// The lines as read, with what differs from run to run made fixed: the MSGID
// serial and the version in crashwrite's tear line.
std::vector<std::string> normalised(const TextLines& lines) {
    std::vector<std::string> out;
    for (const TextLine& line : lines) {
        std::string t = line.text;
        if (startsWith(t, "\x01MSGID: ") && t.size() > 10) t = t.substr(0, t.size() - 9) + "SERIAL\n";
        if (startsWith(t, "--- CrashWrite")) t = "--- CrashWrite\n";
        out.push_back(t);
    }
    return out;
}

struct Stored {
    MsgHeader header;
    std::vector<std::string> lines;
};

std::map<std::string, Stored> readBySubject(const std::string& basePath) {
    std::map<std::string, Stored> out;
    JamBase base(basePath, nameCrc("Test Sysop"));
    EXPECT_EQ(base.open(), 1) << basePath << " error " << base.lastError;
    for (int rel = 1; rel <= base.count(); ++rel) {
        EXPECT_EQ(base.select(rel), 1);
        EXPECT_EQ(base.read(ReadText), 1) << rel << " error " << base.lastError;
        out[base.header.subject] = Stored{base.header, normalised(base.header.bodyLines)};
    }
    return out;
}

CrashwriteMessage echoMessage(const std::string& from, const std::string& address, const std::string& subject,
                              const std::string& text) {
    CrashwriteMessage m;
    m.fromName = from;
    m.fromAddr = address;
    m.subject = subject;
    m.area = "TEST.ECHO";
    m.origin = "Somewhere";
    m.text = text;
    return m;
}

}  // namespace

TEST(JamCrashmail, TossedMessagesReadBackExactly) {
    CrashmailHarness cm("2:5020/100", "2:5020/200");
    REQUIRE_CRASHMAIL(cm);
    const std::string echo = cm.dir("jam") + "/test";
    const std::string netmail = cm.dir("jam") + "/netmail";
    cm.addArea("TEST.ECHO", AreaStore::Jam, echo);
    cm.setNetmail(AreaStore::Jam, netmail);
    cm.addPrefsLine("IMPORTSEENBY");

    ASSERT_TRUE(cm.writeMessage(echoMessage("John Doe", "2:5020/200.7", "Plain echo",
                                            "Hello there\nSecond line\n\nAfter a blank line\n")));
    CrashwriteMessage quote = echoMessage("Jane Roe", "2:5020/200", "Re: Plain echo",
                                          " JD> Hello there\n\nHello yourself\n");
    quote.toName = "John Doe";
    ASSERT_TRUE(cm.writeMessage(quote));
    // "Привет, мир!" in CP866.
    ASSERT_TRUE(cm.writeMessage(echoMessage("Ivan Petrov", "2:5020/200", "CP866",
                                            "\x8f\xe0\xa8\xa2\xa5\xe2, \xac\xa8\xe0!\n")));
    CrashwriteMessage mail;
    mail.fromName = "Net Sender";
    mail.fromAddr = "2:5020/200";
    mail.toName = "Test Sysop";
    mail.toAddr = "2:5020/100";
    mail.subject = "Netmail";
    mail.text = "Private words\n";
    ASSERT_TRUE(cm.writeMessage(mail));

    CrashmailRun run = cm.toss();
    ASSERT_TRUE(run.ok()) << run.program.output;
    ASSERT_NE(run.log.find("TEST.ECHO -- 3 messages"), std::string::npos) << run.log;

    // crashmail's own lower-case file names, and no last-read records yet.
    for (const char* ext : {".jhr", ".jdt", ".jdx"}) EXPECT_FALSE(readFile(echo + ext).empty()) << ext;
    EXPECT_EQ(readFile(echo + ".jlr"), "");
    EXPECT_EQ(::access((echo + ".jlr").c_str(), F_OK), 0);

    std::map<std::string, Stored> echoes = readBySubject(echo);
    ASSERT_EQ(echoes.size(), 3u);
    const std::string bottom[] = {"SEEN-BY: 5020/100 200\n", "\x01PATH: 5020/100\n"};
    struct Expected {
        const char* subject;
        const char* from;
        const char* to;
        FtnAddress orig;
        std::vector<std::string> lines;
    };
    const Expected expected[] = {
        {"Plain echo", "John Doe", "All", {2, 5020, 200, 7, ""},
         {"\x01MSGID: 2:5020/200.7 SERIAL\n", "Hello there\n", "Second line\n", "\n", "After a blank line\n",
          "--- CrashWrite\n", " * Origin: Somewhere (2:5020/200.7)\n", bottom[0], bottom[1]}},
        {"Re: Plain echo", "Jane Roe", "John Doe", {2, 5020, 200, 0, ""},
         {"\x01MSGID: 2:5020/200.0 SERIAL\n", " JD> Hello there\n", "\n", "Hello yourself\n", "--- CrashWrite\n",
          " * Origin: Somewhere (2:5020/200.0)\n", bottom[0], bottom[1]}},
        {"CP866", "Ivan Petrov", "All", {2, 5020, 200, 0, ""},
         {"\x01MSGID: 2:5020/200.0 SERIAL\n", "\x8f\xe0\xa8\xa2\xa5\xe2, \xac\xa8\xe0!\n", "--- CrashWrite\n",
          " * Origin: Somewhere (2:5020/200.0)\n", bottom[0], bottom[1]}},
    };
    for (const Expected& e : expected) {
        SCOPED_TRACE(e.subject);
        ASSERT_EQ(echoes.count(e.subject), 1u);
        const Stored& m = echoes[e.subject];
        EXPECT_EQ(m.header.from, e.from);
        EXPECT_EQ(m.header.to, e.to);
        EXPECT_EQ(m.header.orig, e.orig);
        EXPECT_EQ(m.header.dest, FtnAddress{});
        EXPECT_EQ(m.lines, e.lines);
        // Tossed mail is sent (and typed echomail, which is not an attribute here).
        EXPECT_EQ(m.header.attributes, uint32_t(AttrSent));
        EXPECT_GE(m.header.written.year, 120);
        EXPECT_EQ(m.header.arrivedValid, 1);  // from the date processed
    }

    std::map<std::string, Stored> mails = readBySubject(netmail);
    ASSERT_EQ(mails.count("Netmail"), 1u);
    const Stored& m = mails["Netmail"];
    EXPECT_EQ(m.header.from, "Net Sender");
    EXPECT_EQ(m.header.to, "Test Sysop");
    EXPECT_EQ(m.header.orig, (FtnAddress{2, 5020, 200, 0, ""}));
    EXPECT_EQ(m.header.dest, (FtnAddress{2, 5020, 100, 0, ""}));
    EXPECT_EQ(m.lines, (std::vector<std::string>{"\x01MSGID: 2:5020/200.0 SERIAL\n", "Private words\n"}));
    EXPECT_TRUE(m.header.attributes & AttrSent);

    // No last-read record yet: every message counts as read.
    JamBase base(netmail, nameCrc("Test Sysop"));
    ASSERT_EQ(base.open(), 1);
    EXPECT_EQ(base.getLastRead(), 1);
}

TEST(JamCrashmail, WrittenLocalEchomailIsExportedAndMarkedSent) {
    CrashmailHarness cm("2:5020/100", "2:5020/200");
    REQUIRE_CRASHMAIL(cm);
    const std::string echo = cm.dir("jam") + "/test";
    cm.addArea("TEST.ECHO", AreaStore::Jam, echo);
    cm.addPrefsLine("JAM_HIGHWATER");

    {
        JamBase base(echo, nameCrc("Lectrn User"));
        ASSERT_EQ(base.open(), 1) << base.lastError;
        base.setAreaKind(KindEcho);
        MsgHeader& h = base.header;
        clearHeader(h);
        h.from = "Lectrn User";
        h.to = "All";
        h.subject = "Scan me";
        h.orig = FtnAddress{2, 5020, 100, 0, ""};
        // A date whose Unix time has no byte of 0x80 or more (see above).
        h.written = jam::fromUnixTime(0x65656565u);
        h.attributes = AttrLocal;
        h.controlLines.push_back(TextLine{"\x01MSGID: 2:5020/100 12345678\n"});
        h.controlLines.push_back(TextLine{"\x01PID: lectrn\n"});
        h.bodyLines.push_back(TextLine{"Hello from lectrn\n"});
        h.bodyLines.push_back(TextLine{"--- lectrn\n"});
        h.bodyLines.push_back(TextLine{" * Origin: Test (2:5020/100)\n"});
        ASSERT_EQ(base.write(0), 1) << base.lastError;
        ASSERT_EQ(base.select(1), 1);
        ASSERT_EQ(base.read(ReadHeader), 1);
        ASSERT_TRUE(base.header.attributes & AttrUnsent);
    }

    CrashmailRun run = cm.scan();
    ASSERT_TRUE(run.ok()) << run.program.output;
    std::vector<Packet> packets = cm.outboundPackets();
    ASSERT_EQ(packets.size(), 1u) << run.log;
    ASSERT_EQ(packets[0].messages.size(), 1u) << run.log;
    const PacketMessage& out = packets[0].messages[0];
    EXPECT_EQ(out.area(), "TEST.ECHO");
    EXPECT_EQ(out.from, "Lectrn User");
    EXPECT_EQ(out.to, "All");
    EXPECT_EQ(out.subject, "Scan me");
    EXPECT_EQ(out.date, "28 Nov 23  03:58:29");
    EXPECT_EQ(out.lineStartingWith("\x01MSGID: "), "\x01MSGID: 2:5020/100 12345678");
    // crashmail exports MSGID, REPLY and PID subfields as kludges (it leaves out
    // the general kludge subfield and FLAGS, whoever wrote them).
    EXPECT_EQ(out.lineStartingWith("\x01PID: "), "\x01PID: lectrn");
    std::vector<std::string> lines = out.lines();
    auto hello = std::find(lines.begin(), lines.end(), "Hello from lectrn");
    ASSERT_NE(hello, lines.end());
    ASSERT_LE(hello + 3, lines.end());
    EXPECT_EQ(hello[1], "--- lectrn");
    EXPECT_EQ(hello[2], " * Origin: Test (2:5020/100)");
    EXPECT_EQ(out.lineStartingWith("SEEN-BY: "), "SEEN-BY: 5020/100 200");
    EXPECT_EQ(out.lineStartingWith("\x01PATH: "), "\x01PATH: 5020/100");

    // Marked sent in place, and no longer unsent here.
    JamBase base(echo, nameCrc("Lectrn User"));
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), 1);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(base.header.attributes, uint32_t(AttrLocal | AttrSent));
    EXPECT_EQ(base.header.subject, "Scan me");
    EXPECT_FALSE(readFile(echo + ".cmhw").empty()) << "crashmail keeps its high-water mark beside the base";
}
