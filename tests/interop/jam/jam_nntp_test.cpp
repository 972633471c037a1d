// A JAM base written here, served by Debian's jamnntpd over NNTP on the
// loopback interface: the articles must carry what we wrote, and an article
// posted through jamnntpd must read back here.
//
// Facts about the peer (Debian's amd64 build) that the test works around:
// - it takes an index entry to be 16 bytes (it is 8): it counts half the
//   messages and serves article n from entry 2n - 1, so of our four messages
//   articles 1 and 2 are messages 1 and 3;
// - it presents its own Message-IDs and gives the MSGID as X-JAM-MSGID;
// - its posts state a subfield length 8 bytes too large per subfield and a
//   message number of its own counting; the index position is what counts.

#include <gtest/gtest.h>

#include <map>

#include "msgbase/jam/jam_base.h"
#include "msgbase/jam/jam_format.h"
#include "tests/interop/support/nntp_peer.h"
#include "tests/interop/support/run_program.h"
#include "tests/interop/support/temp_dir.h"

using namespace nntp_peer;

namespace {

std::vector<std::string> lineTexts(const TextLines& lines) {
    std::vector<std::string> out;
    for (const TextLine& line : lines) out.push_back(line.text);
    return out;
}

struct Written {
    const char* from;
    FtnAddress orig;
    const char* subject;
    const char* msgId;
    std::vector<std::string> body;
};

const Written kWritten[] = {
    {"Lectrn User", {2, 5020, 100, 0, ""}, "First article", "2:5020/100 0000abcd",
     {"Hello from lectrn", "", "Second paragraph", "--- lectrn", " * Origin: Test (2:5020/100)"}},
    {"Hidden One", {2, 5020, 100, 0, ""}, "Second", "2:5020/100 0000abce", {"x"}},
    {"Other User", {2, 5020, 100, 3, ""}, "Third article", "2:5020/100.3 0000abcf",
     {"Just one line", "--- lectrn", " * Origin: Test (2:5020/100.3)"}},
    {"Hidden Two", {2, 5020, 100, 0, ""}, "Fourth", "2:5020/100 0000abd0", {"y"}},
};

void writeBase(const std::string& path) {
    JamBase base(path, nameCrc("Lectrn User"));
    ASSERT_EQ(base.open(), 1) << base.lastError;
    base.setAreaKind(KindEcho);
    for (size_t i = 0; i < std::size(kWritten); ++i) {
        const Written& w = kWritten[i];
        MsgHeader& h = base.header;
        clearHeader(h);
        h.from = w.from;
        h.to = "All";
        h.subject = w.subject;
        h.orig = w.orig;
        h.written = DateTime{29, 58, 3, 28, 10, 123};  // Tue, 28 Nov 2023 03:58:29
        h.written.day += int32_t(i);
        h.attributes = AttrLocal;
        h.controlLines.push_back(TextLine{std::string("\x01MSGID: ") + w.msgId + "\n"});
        if (i == 0) h.controlLines.push_back(TextLine{"\x01TZUTC: 0300\n"});
        for (const std::string& line : w.body) h.bodyLines.push_back(TextLine{line + "\n"});
        ASSERT_EQ(base.write(0), 1) << base.lastError;
    }
}

}  // namespace

TEST(JamNntp, ServedArticlesCarryWhatWasWrittenAndPostsReadBack) {
    if (!programOnPath("jamnntpd"))
        GTEST_SKIP() << "jamnntpd is not on PATH (Debian package jamnntpd); skipping the interop test";
    TempDir dir("lectrn-jamnntpd");
    ASSERT_TRUE(dir.valid());
    const std::string path = dir / "echo";
    writeBase(path);
    if (HasFatalFailure()) return;

    NntpServer server(dir, "TEST.ECHO A 2:5020/100 " + path);
    ASSERT_TRUE(server.running()) << readFile(dir / "jamnntpd.log");
    NntpClient client(server.port());
    ASSERT_TRUE(client.connected());
    ASSERT_EQ(client.readLine().substr(0, 3), "200");
    ASSERT_EQ(client.command("GROUP TEST.ECHO"), "211 2 1 2 TEST.ECHO Group selected");

    const char* dates[] = {"Tue, 28 Nov 2023 03:58:29 +0300", "Thu, 30 Nov 2023 03:58:29 GMT"};
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE(n);
        const Written& w = kWritten[2 * n - 2];
        ASSERT_EQ(client.command("ARTICLE " + std::to_string(n)).substr(0, 3), "220");
        Article a = splitArticle(client.readBlock());
        EXPECT_EQ(a.headers["Subject"], w.subject);
        EXPECT_EQ(a.headers["From"].substr(0, std::string(w.from).size()), w.from);
        EXPECT_EQ(a.headers["X-JAM-From"], std::string(w.from) + " <" + formatAddress(w.orig) + ">");
        EXPECT_EQ(a.headers["X-JAM-To"].substr(0, 4), "All ");
        EXPECT_EQ(a.headers["Date"], dates[n - 1]);
        EXPECT_EQ(a.headers["X-JAM-MSGID"], w.msgId);
        EXPECT_FALSE(a.headers["Message-ID"].empty());
        EXPECT_EQ(a.body, w.body);
    }

    ASSERT_EQ(client.command("POST").substr(0, 3), "340");
    ASSERT_TRUE(client.send("From: Poster Person <poster@example.org>\r\nNewsgroups: TEST.ECHO\r\n"
                            "Subject: Posted here\r\n\r\nPosted line one\r\nline two\r\n.\r\n"));
    ASSERT_EQ(client.readLine().substr(0, 3), "240") << readFile(dir / "jamnntpd.log");
    client.command("QUIT");

    auto readPosted = [&](JamBase& base) {
        EXPECT_EQ(base.select(5), 1);
        EXPECT_EQ(base.read(ReadText), 1) << base.lastError;
        std::vector<std::string> lines = lineTexts(base.header.bodyLines);
        for (std::string& l : lines) {
            if (l.rfind("\x01MSGID: 2:5020/100 ", 0) == 0) l = "\x01MSGID: 2:5020/100 SERIAL\n";
            if (l.rfind("\x01TZUTC: ", 0) == 0) l = "\x01TZUTC: ZONE\n";
            if (l.rfind("\x01PID: JamNNTPd", 0) == 0) l = "\x01PID: JamNNTPd\n";
        }
        return lines;
    };
    const std::vector<std::string> expected = {
        "\x01MSGID: 2:5020/100 SERIAL\n", "\x01REPLYADDR poster@example.org\n", "\x01PID: JamNNTPd\n",
        "\x01TZUTC: ZONE\n", "Posted line one\n", "line two\n", "\n", "---\n", " * Origin:  (2:5020/100)\n"};

    JamBase base(path, nameCrc("Lectrn User"));
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), 5);
    EXPECT_EQ(readPosted(base), expected);
    EXPECT_EQ(base.header.from, "Poster Person");
    EXPECT_EQ(base.header.to, "All");
    EXPECT_EQ(base.header.subject, "Posted here");
    EXPECT_EQ(base.header.orig, (FtnAddress{2, 5020, 100, 0, ""}));
    EXPECT_EQ(base.header.number, 5);  // the index position, whatever its header says

    // With a message behind it, its overstated subfield length must still not
    // turn the next header into lines.
    MsgHeader& h = base.header;
    clearHeader(h);
    h.from = "After";
    h.to = "All";
    h.subject = "Behind the post";
    h.bodyLines.push_back(TextLine{"z\n"});
    ASSERT_EQ(base.write(0), 1);
    EXPECT_EQ(readPosted(base), expected);
    EXPECT_EQ(base.header.subject, "Posted here");
}
