// A JAM base written and read through the interface: creation, the subfield
// round trip, numbering around deleted messages, last-read records, replacing,
// header rewrites, removal, message locks and the base lock.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "foundation/little_endian.h"
#include "foundation/text_utils.h"
#include "msgbase/jam/jam_base.h"
#include "tests/msgbase_jam/jam_test_support.h"

using namespace jamtest;

namespace {

constexpr uint32_t kUser = 0x12345678;

uint32_t u32At(const std::string& bytes, size_t offset) {
    return le::get32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

// Appends n simple messages.
void writeMessages(JamBase& base, int n, const std::string& prefix = "msg") {
    for (int i = 1; i <= n; ++i) {
        prepareMessage(base.header, "Sender", "Receiver " + std::to_string(i), prefix + std::to_string(i),
                       {"Body line\n"});
        ASSERT_EQ(base.write(0), 1) << base.lastError;
    }
}

class JamBaseTest : public ::testing::Test {
protected:
    ScratchDir dir;
    std::string path = dir / "area";
};

}  // namespace

TEST_F(JamBaseTest, NewBaseHasFourFilesBaseNumberOneAndFirstMessageOne) {
    JamBase base(path, kUser);
    // Opening a base that does not exist makes nothing: it reads as empty.
    ASSERT_EQ(base.open(), 1) << base.lastError;
    EXPECT_TRUE(base.missing);
    for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"}) EXPECT_FALSE(exists(path + ext)) << ext;
    EXPECT_EQ(base.count(), 0);
    EXPECT_EQ(base.getLastRead(), 0);

    // The first message creates it.
    base.setAreaKind(KindEcho);
    writeMessages(base, 1);
    EXPECT_FALSE(base.missing);
    for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"}) EXPECT_TRUE(exists(path + ext)) << ext;
    EXPECT_EQ(base.header.number, 1);
    EXPECT_EQ(base.relToUid(1), 1);
    EXPECT_EQ(base.count(), 1);
    std::string jhr = fileBytes(path + ".jhr");
    EXPECT_EQ(jhr.substr(0, 4), std::string("JAM\0", 4));
    EXPECT_EQ(u32At(jhr, 8), 1u);            // modification counter
    EXPECT_EQ(u32At(jhr, 12), 1u);           // active messages
    EXPECT_EQ(u32At(jhr, 16), 0xFFFFFFFFu);  // password CRC
    EXPECT_EQ(u32At(jhr, 20), 1u);           // base message number
    EXPECT_EQ(u32At(jhr, 1024 + 48), 1u);  // message number in the message header
    std::string jdx = fileBytes(path + ".jdx");
    ASSERT_EQ(jdx.size(), 8u);
    EXPECT_EQ(u32At(jdx, 0), nameCrc("receiver 1"));
    EXPECT_EQ(u32At(jdx, 4), 1024u);
    // The current message is not moved by adding one.
    EXPECT_EQ(base.current, 0);
}

TEST_F(JamBaseTest, OneFileAlonePresentIsDamagedAndNothingIsCreated) {
    for (const char* lone : {".jhr", ".jdt", ".jdx"}) {
        SCOPED_TRACE(lone);
        const std::string contents = std::string("JAM\0", 4) + std::string(1020, '\0');
        putFile(path + lone, contents);
        JamBase base(path, kUser);
        EXPECT_EQ(base.open(), 0);
        EXPECT_EQ(base.lastError, ErrMissing);
        for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"}) {
            if (std::string(ext) == lone) continue;
            EXPECT_FALSE(exists(path + ext)) << ext;
        }
        EXPECT_EQ(fileBytes(path + lone), contents);
        std::filesystem::remove(path + lone);
    }

    JamBase noPath("", kUser);
    EXPECT_EQ(noPath.open(), 0);
    EXPECT_EQ(noPath.lastError, ErrNoPath);
}

TEST_F(JamBaseTest, AFileThatCannotBeOpenedIsNamedWithTheReason) {
    {
        JamBase base(path, kUser);
        ASSERT_EQ(base.open(), 1);
        writeMessages(base, 1);
    }
    // A directory where the text file belongs fails as a file without
    // permission would; the message says which file and why.
    std::filesystem::remove(path + ".jdt");
    std::filesystem::create_directory(path + ".jdt");
    JamBase base(path, kUser);
    // The texts are opened when the first one is read.
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(1), 1);
    EXPECT_EQ(base.read(ReadHeader), 1);
    EXPECT_EQ(base.read(ReadText), 0);
    EXPECT_EQ(base.lastError, ErrOpen);
    EXPECT_EQ(base.errorDetail, path + ".jdt: Is a directory");
    base.close();
    if (::geteuid() != 0) {
        std::filesystem::remove(path + ".jdt");
        putFile(path + ".jdt", "");
        ::chmod((path + ".jhr").c_str(), 0);
        EXPECT_EQ(base.open(), 0);
        EXPECT_EQ(base.lastError, ErrOpen);
        EXPECT_EQ(base.errorDetail, path + ".jhr: Permission denied");
    }
}

TEST_F(JamBaseTest, MissingLastReadFileAloneIsCreated) {
    {
        JamBase base(path, kUser);
        ASSERT_EQ(base.open(), 1);
        writeMessages(base, 2);
    }
    std::string jhr = fileBytes(path + ".jhr");
    std::filesystem::remove(path + ".jlr");
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1) << base.lastError;
    EXPECT_TRUE(exists(path + ".jlr"));
    EXPECT_EQ(fileBytes(path + ".jhr"), jhr);
    EXPECT_EQ(base.count(), 2);
}

TEST_F(JamBaseTest, UpperCaseFilesOfAnotherProgramAreFound) {
    {
        JamBase base(path, kUser);
        ASSERT_EQ(base.open(), 1);
        writeMessages(base, 3);
    }
    for (const char* ext : {".jhr", ".jdt", ".jdx", ".jlr"}) {
        std::string upper = ext;
        for (char& c : upper) c = upperAscii(c);
        std::filesystem::rename(path + ext, dir / ("AREA" + upper));
    }
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1) << base.lastError;
    EXPECT_EQ(base.count(), 3);
    EXPECT_FALSE(exists(path + ".jhr"));  // nothing new was made beside them
}

TEST_F(JamBaseTest, HeaderSubfieldsAndControlLinesRoundTrip) {
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    base.setAreaKind(KindEcho);
    MsgHeader& h = base.header;
    prepareMessage(h, "Ivan Petrov", "All", "Round trip", {"First line\n", "", "\n", "Second line\n"});
    h.orig = FtnAddress{2, 5020, 1, 7, ""};
    h.written = DateTime{56, 34, 12, 15, 5, 103};
    h.arrived = DateTime{0, 0, 13, 16, 5, 103};
    h.arrivedValid = 1;
    h.timesRead = 3;
    h.replyTo = 0;
    h.attributes = AttrLocal | AttrPrivate | AttrHold;
    h.controlLines = linesOf({"\x01MSGID: 2:5020/1.7 0badf00d\n", "\x01REPLY: 2:5020/2 12345678\n",
                              "\x01PID: lectrn\n", "\x01TZUTC: 0300\n", "\x01" "FLAGS HLD\n",
                              "SEEN-BY: 5020/1 2\n", "\x01PATH: 5020/1\n", "\x01Via 2:5020/1 x\n"});
    h.rfcLines = linesOf({"From: ivan@example.org\n"});
    ASSERT_EQ(base.write(0), 1) << base.lastError;

    // The control lines live in subfields only, never in the text file.
    EXPECT_EQ(fileBytes(path + ".jdt"), "From: ivan@example.org\rFirst line\r\rSecond line\r");
    std::string jhr = fileBytes(path + ".jhr");
    EXPECT_EQ(u32At(jhr, 1024 + 16), nameCrc("2:5020/1.7 0badf00d"));  // MSGID CRC
    EXPECT_EQ(u32At(jhr, 1024 + 20), nameCrc("2:5020/2 12345678"));    // REPLY CRC
    EXPECT_EQ(u32At(jhr, 1024 + 52), 0x01000085u);  // local, private, hold, echomail type
    EXPECT_EQ(u32At(jhr, 1024 + 8), jhr.size() - 1024 - 76);  // subfield length
    // The subfields as stored: id and data, in the order written.
    std::vector<std::pair<uint16_t, std::string>> stored;
    for (size_t at = 1024 + 76; at + 8 <= jhr.size();) {
        uint32_t length = u32At(jhr, at + 4);
        stored.emplace_back(uint16_t(u32At(jhr, at) & 0xFFFF), jhr.substr(at + 8, length));
        at += 8 + length;
    }
    const std::vector<std::pair<uint16_t, std::string>> expectedFields = {
        {0, "2:5020/1.7"},      {1, "2:5020/2"},    {2, "Ivan Petrov"},     {3, "All"},
        {6, "Round trip"},      {4, "2:5020/1.7 0badf00d"}, {5, "2:5020/2 12345678"},
        {7, "lectrn"},          {2000, "TZUTC: 0300"},      {2003, "HLD"},
        {2001, "5020/1 2"},     {2002, "5020/1"},           {8, "2:5020/1 x"}};
    EXPECT_EQ(stored, expectedFields);

    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1) << base.lastError;
    EXPECT_EQ(h.from, "Ivan Petrov");
    EXPECT_EQ(h.to, "All");
    EXPECT_EQ(h.subject, "Round trip");
    EXPECT_EQ(h.orig, (FtnAddress{2, 5020, 1, 7, ""}));
    EXPECT_EQ(h.dest, (FtnAddress{2, 5020, 2, 0, ""}));
    EXPECT_EQ(h.written, (DateTime{56, 34, 12, 15, 5, 103}));
    EXPECT_EQ(h.arrived, (DateTime{0, 0, 13, 16, 5, 103}));
    EXPECT_EQ(h.arrivedValid, 1);
    EXPECT_EQ(h.timesRead, 3);
    EXPECT_EQ(h.attributes, uint32_t(AttrLocal | AttrPrivate | AttrHold | AttrUnsent));
    EXPECT_EQ(h.number, 1);
    EXPECT_EQ(h.relNumber, 1);
    std::vector<std::string> expected = {
        "\x01MSGID: 2:5020/1.7 0badf00d\n",
        "\x01REPLY: 2:5020/2 12345678\n",
        "\x01PID: lectrn\n",
        "\x01TZUTC: 0300\n",
        "From: ivan@example.org\n",
        "First line\n",
        "\n",
        "Second line\n",
        "\x01" "FLAGS HLD\n",
        "SEEN-BY: 5020/1 2\n",
        "\x01PATH: 5020/1\n",
        "\x01Via 2:5020/1 x\n",
    };
    EXPECT_EQ(textsOf(h.bodyLines), expected);
    EXPECT_EQ(h.textSize, int32_t(fileBytes(path + ".jdt").size() + u32At(jhr, 1024 + 8)));
}

TEST_F(JamBaseTest, ReadFlagsReadOnlyWhatTheyAskFor) {
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    prepareMessage(base.header, "First", "Someone", "one", {"text one\n"});
    base.header.controlLines = linesOf({"\x01MSGID: 2:5020/1 1\n"});
    ASSERT_EQ(base.write(0), 1);
    prepareMessage(base.header, "Second", "Other Person", "two", {"text two\n"});
    ASSERT_EQ(base.write(0), 1);

    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadHeader), 1);
    EXPECT_EQ(base.header.from, "First");
    EXPECT_TRUE(base.header.bodyLines.empty());
    EXPECT_EQ(base.header.textSize, 0);

    // ReadToHash: the addressee's name CRC from the index, the rest untouched.
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.read(ReadToHash), 1);
    EXPECT_EQ(uint32_t(base.header.toHash), nameCrc("other person"));
    EXPECT_EQ(base.header.from, "First");
    EXPECT_EQ(base.header.subject, "one");

    // Text without ReadText: no kludge lines.
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(0), 1);
    EXPECT_EQ(textsOf(base.header.bodyLines), std::vector<std::string>{"text one\n"});
    ASSERT_EQ(base.read(ReadReplyChain), 1);
    EXPECT_TRUE(base.header.from.empty());  // 8 alone: only the reply links
}

TEST_F(JamBaseTest, NumbersAroundDeletedMessages) {
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    writeMessages(base, 3);
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.remove(), 1) << base.lastError;
    std::string jdx = fileBytes(path + ".jdx");
    EXPECT_EQ(u32At(jdx, 8), 0xFFFFFFFFu);
    EXPECT_EQ(u32At(jdx, 12), 0xFFFFFFFFu);
    std::string jhr = fileBytes(path + ".jhr");
    EXPECT_EQ(u32At(jhr, 12), 2u);  // active count

    for (JamBase* b : {&base}) {
        EXPECT_EQ(b->count(), 2);
        EXPECT_EQ(b->relToUid(2), 3);
        EXPECT_EQ(b->uidToRel(3), 2);
        EXPECT_EQ(b->uidToRel(2), 1);
    }
    // The same answers from a fresh open of the files.
    JamBase again(path, kUser);
    ASSERT_EQ(again.open(), 1);
    EXPECT_EQ(again.count(), 2);
    EXPECT_EQ(again.relToUid(1), 1);
    EXPECT_EQ(again.relToUid(2), 3);
    EXPECT_EQ(again.relToUid(0), 0);
    EXPECT_EQ(again.relToUid(3), 0);
    EXPECT_EQ(again.uidToRel(0), 0);
    EXPECT_EQ(again.uidToRel(3), 2);
    EXPECT_EQ(again.uidToRel(2), 1);
    EXPECT_EQ(again.highestNumber(), 3);
    ASSERT_EQ(again.select(2), 1);
    ASSERT_EQ(again.read(ReadHeader), 1);
    EXPECT_EQ(again.header.subject, "msg3");
    EXPECT_EQ(again.header.number, 3);

    // The removed header keeps its place and carries the deleted bit.
    EXPECT_EQ(u32At(jhr, u32At(fileBytes(path + ".jdx"), 4) + 0) , 0x004D414Au);
    EXPECT_EQ(again.select(0), 0);
    EXPECT_EQ(again.lastError, ErrRange);
    EXPECT_EQ(again.select(3), 0);
    EXPECT_EQ(again.current, 2);
}

TEST_F(JamBaseTest, RemovedMessageIsMarkedAndCannotBeRemovedTwice) {
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    writeMessages(base, 2);
    ASSERT_EQ(base.select(2), 1);
    std::string jdxBefore = fileBytes(path + ".jdx");
    uint32_t offset = u32At(jdxBefore, 12);
    ASSERT_EQ(base.remove(), 1);
    EXPECT_EQ(u32At(fileBytes(path + ".jhr"), offset + 52) & 0x80000000u, 0x80000000u);
    EXPECT_EQ(base.highestNumber(), 1);
    EXPECT_EQ(base.remove(), 0);
    EXPECT_EQ(base.lastError, ErrMissing);
    EXPECT_EQ(base.read(ReadHeader), 0);
    EXPECT_EQ(base.lastError, ErrMissing);
    // The next new message still takes the next index position.
    writeMessages(base, 1, "after");
    EXPECT_EQ(base.header.number, 3);
    EXPECT_EQ(base.count(), 2);
    EXPECT_EQ(base.relToUid(2), 3);
}

TEST_F(JamBaseTest, LastReadWithoutRecordIsCountThenARecordIsAppended) {
    {
        JamBase other(path, 0xAAAAAAAA);
        ASSERT_EQ(other.open(), 1);
        writeMessages(other, 4);
        ASSERT_EQ(other.getLastRead(), 4);
        ASSERT_EQ(other.setLastRead(2), 1);
    }
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    EXPECT_EQ(base.getLastRead(), 4);  // no record: everything counts as read
    EXPECT_EQ(base.lastReadSlot(), 1u);
    ASSERT_EQ(base.setLastRead(3), 1);
    std::string jlr = fileBytes(path + ".jlr");
    ASSERT_EQ(jlr.size(), 32u);
    EXPECT_EQ(u32At(jlr, 0), 0xAAAAAAAAu);
    EXPECT_EQ(u32At(jlr, 8), 2u);
    EXPECT_EQ(u32At(jlr, 16), kUser);
    EXPECT_EQ(u32At(jlr, 20), 1u);  // the record's own position
    EXPECT_EQ(u32At(jlr, 24), 3u);  // last read
    EXPECT_EQ(u32At(jlr, 28), 4u);  // highest number
    EXPECT_EQ(base.getLastRead(), 3);

    // Deleting the last-read message leaves the pointer on the one before it.
    ASSERT_EQ(base.select(3), 1);
    ASSERT_EQ(base.remove(), 1);
    EXPECT_EQ(base.getLastRead(), 2);
}

TEST_F(JamBaseTest, SetLastReadBeforeGetLastReadFindsItsOwnRecord) {
    {
        JamBase other(path, 0xAAAAAAAA);
        ASSERT_EQ(other.open(), 1);
        writeMessages(other, 2);
        ASSERT_EQ(other.setLastRead(2), 1);
    }
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.setLastRead(1), 1);  // must not overwrite the other user's record 0
    std::string jlr = fileBytes(path + ".jlr");
    ASSERT_EQ(jlr.size(), 32u);
    EXPECT_EQ(u32At(jlr, 0), 0xAAAAAAAAu);
    EXPECT_EQ(u32At(jlr, 8), 2u);
    EXPECT_EQ(u32At(jlr, 16), kUser);
}

TEST_F(JamBaseTest, LastReadPastTheEndIsClampedToCount) {
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    writeMessages(base, 3);
    uint8_t record[16];
    le::put32(record, kUser);
    le::put32(record + 4, 0);
    le::put32(record + 8, 500);
    le::put32(record + 12, 500);
    putFile(path + ".jlr", std::string(reinterpret_cast<char*>(record), 16));
    EXPECT_EQ(base.getLastRead(), 3);
    EXPECT_EQ(base.lastReadSlot(), 0u);
}

TEST_F(JamBaseTest, Year2003SurvivesRewriteHeader) {
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    base.setAreaKind(KindNet);
    prepareMessage(base.header, "A", "B", "dated", {"x\n"});
    base.header.written = DateTime{1, 2, 3, 4, 5, 103};
    base.header.controlLines = linesOf({"\x01MSGID: 2:5020/1 1\n"});
    ASSERT_EQ(base.write(0), 1);
    std::string before = fileBytes(path + ".jhr");

    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(base.header.written, (DateTime{1, 2, 3, 4, 5, 103}));
    base.header.attributes |= AttrReceived;
    base.header.timesRead = 1;
    ASSERT_EQ(base.rewriteHeader(), 1) << base.lastError;
    std::string after = fileBytes(path + ".jhr");
    ASSERT_EQ(after.size(), before.size());  // in place
    EXPECT_EQ(u32At(after, 8), u32At(before, 8) + 1);   // modification counter
    EXPECT_EQ(after.substr(1024 + 76), before.substr(1024 + 76));  // subfields untouched
    EXPECT_EQ(u32At(after, 1024 + 16), u32At(before, 1024 + 16));  // MSGID CRC kept
    EXPECT_EQ(u32At(after, 1024 + 12), 1u);                        // times read
    EXPECT_EQ(u32At(after, 1024 + 52), 0x02000009u);  // local, read, netmail type

    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(base.header.written, (DateTime{1, 2, 3, 4, 5, 103}));
    EXPECT_EQ(base.header.attributes, uint32_t(AttrLocal | AttrReceived));
    EXPECT_EQ(textsOf(base.header.bodyLines),
              (std::vector<std::string>{"\x01MSGID: 2:5020/1 1\n", "x\n"}));
}

TEST_F(JamBaseTest, RewriteHeaderKeepsBitsThisProgramDoesNotKnow) {
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    writeMessages(base, 1);
    std::string jhr = fileBytes(path + ".jhr");
    // Another program marked the text as escaped and hidden, and deleted it once.
    uint8_t* word = reinterpret_cast<uint8_t*>(jhr.data()) + 1024 + 52;
    le::put32(word, le::get32(word) | 0x00200000u | 0x20000000u);
    putFile(path + ".jhr", jhr);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadHeader), 1);
    ASSERT_EQ(base.rewriteHeader(), 1);
    EXPECT_EQ(u32At(fileBytes(path + ".jhr"), 1024 + 52), 0x20200001u);
}

TEST_F(JamBaseTest, ReplaceAppendsNewHeaderAndTextAndRepointsTheIndex) {
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    writeMessages(base, 2);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    size_t jhrBefore = fileBytes(path + ".jhr").size();
    size_t jdtBefore = fileBytes(path + ".jdt").size();
    std::string oldText = fileBytes(path + ".jdt");
    base.header.subject = "changed";
    base.header.bodyLines = linesOf({"new text\n"});
    ASSERT_EQ(base.write(1), 1) << base.lastError;
    EXPECT_EQ(base.header.number, 1);
    EXPECT_EQ(base.count(), 2);
    std::string jdx = fileBytes(path + ".jdx");
    EXPECT_EQ(jdx.size(), 16u);
    EXPECT_EQ(u32At(jdx, 4), jhrBefore);
    EXPECT_EQ(fileBytes(path + ".jdt").substr(0, jdtBefore), oldText);  // old text stays
    EXPECT_EQ(u32At(fileBytes(path + ".jhr"), 12), 2u);                 // active count unchanged

    JamBase again(path, kUser);
    ASSERT_EQ(again.open(), 1);
    ASSERT_EQ(again.select(1), 1);
    ASSERT_EQ(again.read(ReadText), 1);
    EXPECT_EQ(again.header.subject, "changed");
    EXPECT_EQ(textsOf(again.header.bodyLines), std::vector<std::string>{"new text\n"});
}

TEST_F(JamBaseTest, ReplyChainFillsRepliesAndKeepsTheSiblingLink) {
    // Message 1 has replies 2, 3, 4 (linked through next reply); 3's own sibling is 4.
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    writeMessages(base, 4);
    auto link = [&](int uid, int first, int next) {
        ASSERT_EQ(base.select(uid), 1);
        ASSERT_EQ(base.read(ReadHeader), 1);
        for (int32_t& r : base.header.replies) r = 0;
        base.header.nextReplyPos = 0;
        int n = 0;
        if (first) base.header.replies[n++] = first;
        if (next) {
            base.header.replies[n++] = next;
            base.header.nextReplyPos = n;
        }
        if (uid != 1) base.header.replyTo = 1;
        ASSERT_EQ(base.rewriteHeader(), 1);
    };
    link(1, 2, 0);
    link(2, 0, 3);
    link(3, 0, 4);
    std::string jhr = fileBytes(path + ".jhr");
    uint32_t offset2 = u32At(fileBytes(path + ".jdx"), 12);
    EXPECT_EQ(u32At(jhr, offset2 + 28), 0u);  // no first reply of its own
    EXPECT_EQ(u32At(jhr, offset2 + 32), 3u);  // next sibling

    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadReplyChain | ReadHeader), 1);
    EXPECT_EQ(base.header.replies[0], 2);
    EXPECT_EQ(base.header.replies[1], 3);
    EXPECT_EQ(base.header.replies[2], 4);
    EXPECT_EQ(base.header.replies[3], 0);
    EXPECT_EQ(base.header.nextReplyPos, 0);
    EXPECT_EQ(base.header.from, "Sender");

    // Without the chain flag: the first reply only; a sibling link is kept in place.
    ASSERT_EQ(base.read(ReadHeader), 1);
    EXPECT_EQ(base.header.replies[0], 2);
    EXPECT_EQ(base.header.replies[1], 0);
    ASSERT_EQ(base.select(3), 1);
    ASSERT_EQ(base.read(ReadHeader), 1);
    EXPECT_EQ(base.header.replyTo, 1);
    EXPECT_EQ(base.header.replies[0], 4);
    EXPECT_EQ(base.header.nextReplyPos, 1);
    base.header.timesRead = 5;
    ASSERT_EQ(base.rewriteHeader(), 1);  // marking it read must not turn the sibling into a reply
    uint32_t offset3 = u32At(fileBytes(path + ".jdx"), 20);
    jhr = fileBytes(path + ".jhr");
    EXPECT_EQ(u32At(jhr, offset3 + 28), 0u);
    EXPECT_EQ(u32At(jhr, offset3 + 32), 4u);
}

TEST_F(JamBaseTest, ReplyChainStopsAtSixtyThreeEntries) {
    // A loop in the links (a reply that names itself as its sibling) must end.
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    writeMessages(base, 3);
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.read(ReadHeader), 1);
    base.header.replies[0] = 2;
    base.header.nextReplyPos = 1;
    ASSERT_EQ(base.rewriteHeader(), 1);  // 2 -> next 2
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadHeader), 1);
    base.header.replies[0] = 2;
    base.header.replies[1] = 3;  // 1's own sibling
    base.header.nextReplyPos = 2;
    ASSERT_EQ(base.rewriteHeader(), 1);

    ASSERT_EQ(base.read(ReadReplyChain | ReadText), 1);
    for (int i = 0; i < 63; ++i) ASSERT_EQ(base.header.replies[i], 2) << i;
    EXPECT_EQ(base.header.replies[63], 3);
    EXPECT_EQ(base.header.nextReplyPos, 64);
    EXPECT_EQ(base.header.subject, "msg1");
}

TEST_F(JamBaseTest, LockMessageClearsLocalSetsLockedAndUnlockRestores) {
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    writeMessages(base, 2);  // both local
    auto storedAttribute = [&](int uid) {
        uint32_t offset = u32At(fileBytes(path + ".jdx"), (uid - 1) * 8 + 4);
        return u32At(fileBytes(path + ".jhr"), offset + 52);
    };
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.lockMessage(), 1);
    EXPECT_EQ(base.lockedIndex, 2);
    EXPECT_EQ(base.savedLockBits, 1);
    EXPECT_EQ(storedAttribute(2), 0x40000000u);
    ASSERT_EQ(base.lockMessage(), 1);  // twice is still one lock
    EXPECT_EQ(base.savedLockBits, 1);

    // Selecting another message changes nothing; selecting the locked one unlocks it.
    ASSERT_EQ(base.select(1), 1);
    EXPECT_EQ(storedAttribute(1), 0x00000001u);
    EXPECT_EQ(storedAttribute(2), 0x40000000u);
    ASSERT_EQ(base.select(2), 1);
    EXPECT_EQ(base.lockedIndex, 0);
    EXPECT_EQ(storedAttribute(2), 0x00000001u);

    // A message that was not local and already locked comes back the same way.
    ASSERT_EQ(base.read(ReadHeader), 1);
    base.header.attributes = AttrLocked | AttrSent;
    ASSERT_EQ(base.rewriteHeader(), 1);
    ASSERT_EQ(base.lockMessage(), 1);
    EXPECT_EQ(base.savedLockBits, 2);
    ASSERT_EQ(base.unlockMessage(), 1);
    EXPECT_EQ(storedAttribute(2), 0x40000010u);
}

TEST_F(JamBaseTest, BaseLockIsByteZeroOfTheHeaderFile) {
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    writeMessages(base, 1);
    ASSERT_EQ(base.lockBase(1), 1);
    EXPECT_EQ(base.baseLocked, 1);
    EXPECT_EQ(base.lockBase(1), 0);  // already held
    // Another open file description conflicts with it, as another process would.
    int fd = ::open((path + ".jhr").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    struct flock probe {};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    probe.l_start = 0;
    probe.l_len = 1;
    EXPECT_EQ(fcntl(fd, F_OFD_GETLK, &probe), 0);
    EXPECT_EQ(probe.l_type, F_WRLCK);
    // Changes made while the caller holds the lock neither fail nor release it.
    writeMessages(base, 1);
    EXPECT_EQ(base.baseLocked, 1);
    ASSERT_EQ(base.lockBase(0), 1);
    probe.l_type = F_WRLCK;
    probe.l_pid = 0;
    EXPECT_EQ(fcntl(fd, F_OFD_GETLK, &probe), 0);
    EXPECT_EQ(probe.l_type, F_UNLCK);
    ::close(fd);
}

TEST_F(JamBaseTest, ChangesWaitForAnotherHoldersLockAndGiveUpWithError8) {
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    writeMessages(base, 1);
    JamBase other(path, kUser);
    ASSERT_EQ(other.open(), 1);
    ASSERT_EQ(other.lockBase(1), 1);
    std::string jhr = fileBytes(path + ".jhr");
    prepareMessage(base.header, "X", "Y", "blocked", {"z\n"});
    EXPECT_EQ(base.write(0), 0);
    EXPECT_EQ(base.lastError, ErrLock);
    ASSERT_EQ(base.select(1), 1);
    EXPECT_EQ(base.remove(), 0);
    EXPECT_EQ(base.lastError, ErrLock);
    EXPECT_EQ(base.setLastRead(1), 0);
    EXPECT_EQ(base.lastError, ErrLock);
    EXPECT_EQ(fileBytes(path + ".jhr"), jhr);
    EXPECT_EQ(base.count(), 1);
    ASSERT_EQ(other.lockBase(0), 1);
}

TEST_F(JamBaseTest, ChangesByAnotherProgramAreSeenWhenTheLockIsTaken) {
    JamBase mine(path, kUser);
    ASSERT_EQ(mine.open(), 1);
    writeMessages(mine, 3);
    JamBase theirs(path, kUser);
    ASSERT_EQ(theirs.open(), 1);
    ASSERT_EQ(theirs.select(1), 1);
    ASSERT_EQ(theirs.remove(), 1);
    writeMessages(theirs, 2, "theirs");

    ASSERT_EQ(mine.select(3), 1);  // still the old view: message number 3
    EXPECT_EQ(mine.count(), 3);
    prepareMessage(mine.header, "Me", "You", "mine", {"m\n"});
    ASSERT_EQ(mine.write(0), 1);
    EXPECT_EQ(mine.header.number, 6);  // after theirs, not over them
    EXPECT_EQ(mine.count(), 5);
    EXPECT_EQ(mine.relToUid(5), 6);
    EXPECT_EQ(mine.current, 2);  // message 3 moved down by their removal
    EXPECT_EQ(mine.currentUid(), 3);
    EXPECT_EQ(u32At(fileBytes(path + ".jhr"), 12), 5u);
}

// The addressee CRCs the personal scan uses come from the index as read at
// opening; they must follow our own writes and, once the lock is taken, the
// writes of another program.
TEST_F(JamBaseTest, AddresseeCrcsFollowWritesOfOursAndOfAnotherProgram) {
    JamBase mine(path, kUser);
    ASSERT_EQ(mine.open(), 1);
    writeMessages(mine, 2);
    auto toHashOf = [&](int rel) {
        EXPECT_EQ(mine.select(rel), 1);
        EXPECT_EQ(mine.read(ReadToHash), 1) << mine.lastError;
        return uint32_t(mine.header.toHash);
    };
    EXPECT_EQ(toHashOf(2), nameCrc("Receiver 2"));

    prepareMessage(mine.header, "Me", "Joe Sysop", "new", {"m\n"});
    ASSERT_EQ(mine.write(0), 1);
    EXPECT_EQ(toHashOf(3), nameCrc("Joe Sysop"));
    ASSERT_EQ(mine.select(1), 1);
    ASSERT_EQ(mine.read(ReadText), 1);
    mine.header.to = "Somebody Else";
    ASSERT_EQ(mine.write(1), 1);
    EXPECT_EQ(toHashOf(1), nameCrc("Somebody Else"));

    JamBase theirs(path, kUser);
    ASSERT_EQ(theirs.open(), 1);
    ASSERT_EQ(theirs.select(2), 1);
    ASSERT_EQ(theirs.remove(), 1);
    prepareMessage(theirs.header, "Tosser", "Their Addressee", "theirs", {"t\n"});
    ASSERT_EQ(theirs.write(0), 1);

    ASSERT_EQ(mine.lockBase(1), 1);
    ASSERT_EQ(mine.lockBase(0), 1);
    ASSERT_EQ(mine.count(), 3);
    EXPECT_EQ(toHashOf(2), nameCrc("Joe Sysop"));
    EXPECT_EQ(toHashOf(3), nameCrc("Their Addressee"));
    const std::vector<uint32_t> wanted{nameCrc("Joe Sysop"), nameCrc("Their Addressee")};
    EXPECT_EQ(mine.countToHashes(1, wanted), 2);
    EXPECT_EQ(mine.countToHashes(3, wanted), 1);
    EXPECT_EQ(mine.countToHashes(4, wanted), 0);
    // Stopping at a hash neither wanted nor known, by relative number, the
    // deleted message's place passed over.
    MsgBase::HashOf stop;
    EXPECT_EQ(mine.countToHashes(2, {nameCrc("Joe Sysop")}, {}, &stop), 1);
    EXPECT_EQ(stop.rel, 3);
    EXPECT_EQ(stop.hash, nameCrc("Their Addressee"));
    EXPECT_EQ(mine.countToHashes(1, {nameCrc("Joe Sysop")}, {nameCrc("Somebody Else")}, &stop), 1);
    EXPECT_EQ(stop.rel, 3);
    EXPECT_EQ(mine.countToHashes(1, {nameCrc("Joe Sysop")}, {nameCrc("Somebody Else"), nameCrc("Their Addressee")},
                                 &stop),
              1);
    EXPECT_EQ(stop.rel, 0);
}

// The scan of the index CRCs 64 at a time against selecting and reading each
// message (the generic way), over a base with holes, from every first message
// on, with and without a stop at a CRC neither wanted nor known.
TEST_F(JamBaseTest, CrcCountsFromTheIndexEqualReadingEachMessage) {
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    base.setAreaKind(KindEcho);
    const std::string names[] = {"Joe Sysop", "All", "Somebody Else", "All", "All", "Other One"};
    // No "Other One" among the first 150, so that some counts run over
    // several words of 64 entries before they stop.
    for (int i = 0; i < 300; ++i) {
        prepareMessage(base.header, "Sender", names[(i * i * 7 + i / 3) % (i < 150 ? 5 : 6)], "s", {"t\n"});
        ASSERT_EQ(base.write(0), 1);
    }
    for (int rel : {290, 200, 130, 129, 128, 70, 64, 63, 3, 1}) {
        ASSERT_EQ(base.select(rel), 1);
        ASSERT_EQ(base.remove(), 1);
    }
    const std::vector<uint32_t> wanted{nameCrc("Joe Sysop")};
    const std::vector<uint32_t> known{nameCrc("All"), nameCrc("Somebody Else")};
    ASSERT_EQ(base.count(), 290);
    for (int first = 1; first <= base.count() + 1; ++first) {
        EXPECT_EQ(base.countToHashes(first, wanted), base.MsgBase::countToHashes(first, wanted)) << first;
        MsgBase::HashOf fast, slow;
        EXPECT_EQ(base.countToHashes(first, wanted, known, &fast),
                  base.MsgBase::countToHashes(first, wanted, known, &slow))
            << first;
        EXPECT_EQ(fast.rel, slow.rel) << first;
        EXPECT_EQ(fast.hash, slow.hash) << first;
    }
}

// Counting reads the header, the index and the last-read records: a base whose
// text file is gone still counts, and nothing is created for it.
TEST_F(JamBaseTest, CountingLeavesTheTextFileAlone) {
    {
        JamBase base(path, kUser);
        ASSERT_EQ(base.open(), 1);
        writeMessages(base, 3);
        ASSERT_EQ(base.setLastRead(2), 1);
    }
    ASSERT_EQ(::unlink((path + ".jdt").c_str()), 0);
    JamBase base(path, kUser);
    int lastRead = -1, count = -1;
    ASSERT_EQ(base.scanCounts(&lastRead, &count), 1) << base.lastError;
    EXPECT_EQ(count, 3);
    EXPECT_EQ(lastRead, 2);
    EXPECT_FALSE(exists(path + ".jdt"));

    // Headers still read; a text, or a new message, finds the base damaged
    // as opening it did before, and nothing is made or written.
    const std::string jhr = fileBytes(path + ".jhr"), jdx = fileBytes(path + ".jdx");
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.read(ReadHeader), 1);
    EXPECT_EQ(base.header.subject, "msg2");
    EXPECT_EQ(base.read(ReadText), 0);
    EXPECT_EQ(base.lastError, ErrMissing);
    prepareMessage(base.header, "Sender", "All", "new", {"text\n"});
    EXPECT_EQ(base.write(0), 0);
    EXPECT_EQ(base.lastError, ErrMissing);
    base.close();
    EXPECT_FALSE(exists(path + ".jdt"));
    EXPECT_EQ(fileBytes(path + ".jhr"), jhr);
    EXPECT_EQ(fileBytes(path + ".jdx"), jdx);
}
