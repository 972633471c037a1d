/*
 * Runs HudsonBase on real files in a scratch directory and checks both what the object reports and
 * which bytes reach the files. SetUp makes an empty base for each test, which then adds messages
 * through raw records or through HudsonBase itself. The usual order is open, select, read, then
 * change, with the files read back directly afterwards. The boards share one set of files, so
 * three positions must be kept apart: the relative number within a board (from 1), the message
 * number, and the record index in the files (from 0).
 */
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <string>

#include "hudson_test_support.h"
#include "msgbase/hudson/hudson_base.h"

using namespace hudson_test;

namespace {

class HudsonBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure in SetUp makes gtest skip the test body, so no test runs with an empty
        // path.
        ASSERT_FALSE(dir.path().empty());
        makeEmptyBase(dir.path());
    }
    // Writes a new message through a base of that board and kind.
    void writeMessage(int board, int kind, const std::string& text, uint32_t attributes = AttrLocal,
                      const std::string& to = "Some One") {
        // The object ends with this function, so a test that opens the base afterwards sees what
        // was stored in the files, not state kept in memory.
        HudsonBase base(board, dir.path(), "", 0);
        base.setAreaKind(kind);
        ASSERT_EQ(base.open(), 1) << base.lastError;
        prepareMessage(base, to, "subject", text, attributes);
        ASSERT_EQ(base.write(0), 1) << base.lastError;
    }
    ScratchDir dir;
};

}  // namespace

TEST_F(HudsonBaseTest, RefusesBoardsAndUsersOutsideTheFileLayout) {
    struct Case {
        int board;
        std::string path;
        int user;
    } cases[] = {{0, dir.path(), 0}, {201, dir.path(), 0}, {-3, dir.path(), 0},
                 {1, dir.path(), -1}, {1, "", 0}};
    // The last column is the user: -1 is refused, as is an empty path. Calls on a base that failed
    // to open must fail too and still report ErrNoPath, not a file error.
    for (const Case& c : cases) {
        HudsonBase base(c.board, c.path, "", c.user);
        EXPECT_EQ(base.open(), 0) << c.board << " " << c.user;
        EXPECT_EQ(base.lastError, ErrNoPath);
        EXPECT_EQ(base.getLastRead(), 0);
        EXPECT_EQ(base.lastError, ErrNoPath);
        EXPECT_EQ(base.setLastRead(1), 0);
    }
    // 200 is the highest board accepted; 201 is refused above.
    HudsonBase edge(200, dir.path(), "", 0);
    EXPECT_EQ(edge.open(), 1);
}

TEST_F(HudsonBaseTest, MissingAndShortFiles) {
    // A new directory for each name means that exactly one file is missing each time. msgtoidx.bbs
    // is not in the list because a base opens without it, as the next test shows.
    for (const char* name : {"msginfo.bbs", "msgidx.bbs", "msghdr.bbs", "msgtxt.bbs"}) {
        ScratchDir other;
        makeEmptyBase(other.path());
        std::filesystem::remove(other.file(name));
        HudsonBase base(1, other.path(), "", 0);
        EXPECT_EQ(base.open(), 0) << name;
        EXPECT_EQ(base.lastError, ErrMissing) << name;
    }
    // This file exists but is too short, so the error is ErrOpen and not ErrMissing.
    writeFile(dir.file("msginfo.bbs"), std::string(405, '\0'));
    HudsonBase shortInfo(1, dir.path(), "", 0);
    EXPECT_EQ(shortInfo.open(), 0);
    EXPECT_EQ(shortInfo.lastError, ErrOpen);
    EXPECT_FALSE(shortInfo.isOpen());
}

TEST_F(HudsonBaseTest, WithoutAddresseeIndexReadsButDoesNotChange) {
    appendRawMessage(dir.path(), 1, 5, "hello\r");
    std::filesystem::remove(dir.file("msgtoidx.bbs"));
    HudsonBase base(5, dir.path(), "", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(1), 1);
    EXPECT_EQ(base.read(ReadText), 1);
    // The CR that ends a stored line comes back as a newline.
    EXPECT_EQ(bodyText(base.header), "hello\n");
    // Only the addressee hash needs the missing index; the text read above works without it.
    EXPECT_EQ(base.read(ReadToHash), 0);
    EXPECT_EQ(base.lastError, ErrOpen);
    EXPECT_EQ(base.rewriteHeader(), 0);
    EXPECT_EQ(base.lastError, ErrWrite);
    EXPECT_EQ(base.remove(), 0);
    EXPECT_EQ(base.lastError, ErrWrite);
    EXPECT_EQ(base.write(0), 0);
    EXPECT_EQ(base.lastError, ErrWrite);
    EXPECT_EQ(base.count(), 1);
    // One index record takes 3 bytes, so the refused write and removal neither added nor dropped a
    // record.
    EXPECT_EQ(readFile(dir.file("msgidx.bbs")).size(), 3u);
    EXPECT_FALSE(std::filesystem::exists(dir.file("msgtoidx.bbs")));
    // The lock taken for each change was given back.
    EXPECT_EQ(base.baseLocked, 0);
}

// The second argument of appendRawMessage is the message number and the third the board. Board 7
// owns records 1, 2, 4 and 5, but record 2 has the number 0xFFFF and counts as deleted. That
// leaves the numbers 2, 9 and 5 at the relative positions 1, 2 and 3.
TEST_F(HudsonBaseTest, OnlyLiveRecordsOfTheBoardInFileOrder) {
    appendRawMessage(dir.path(), 1, 1, "a\r");
    appendRawMessage(dir.path(), 2, 7, "b\r");
    appendRawMessage(dir.path(), 0xFFFF, 7, "deleted\r");
    appendRawMessage(dir.path(), 4, 1, "c\r");
    appendRawMessage(dir.path(), 9, 7, "d\r");
    appendRawMessage(dir.path(), 5, 7, "e\r");  // file order, not number order
    Info info;
    info.highest = 9;
    info.total = 5;
    // active is indexed by board - 1, so slot 6 is board 7.
    info.active[6] = 17;  // wrong: the index tells the truth
    writeInfo(dir.path(), info);

    HudsonBase base(7, dir.path(), "", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), 3);
    EXPECT_EQ(base.relToUid(1), 2);
    EXPECT_EQ(base.relToUid(2), 9);
    EXPECT_EQ(base.relToUid(3), 5);
    EXPECT_EQ(base.relToUid(0), 0);
    EXPECT_EQ(base.relToUid(4), 0);
    // recordOf gives the position in the shared files: relative message 2 is number 9, in record
    // 4.
    EXPECT_EQ(base.recordOf(2), 4);
    EXPECT_EQ(base.uidToRel(5), 3);
    EXPECT_EQ(base.uidToRel(9), 2);
    EXPECT_EQ(base.uidToRel(4), 0);  // board 1
    EXPECT_EQ(base.uidToRel(0), 0);
    EXPECT_EQ(base.info().active[6], 3);
    ASSERT_EQ(base.select(3), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(bodyText(base.header), "e\n");
    EXPECT_EQ(base.header.number, 5);
    EXPECT_EQ(base.header.relNumber, 3);
    EXPECT_EQ(base.select(0), 0);
    EXPECT_EQ(base.lastError, ErrRange);
    EXPECT_EQ(base.select(4), 0);
    // The failed selects of 0 and 4 leave the earlier selection in place.
    EXPECT_EQ(base.current, 3);

    // Opening counted every board again and wrote the counts back.
    Info opened = readInfo(dir.path());
    EXPECT_EQ(opened.active[6], 3);
    EXPECT_EQ(opened.active[0], 2);
    // Six records less the deleted one.
    EXPECT_EQ(opened.total, 5);
    EXPECT_EQ(opened.highest, 9);
    prepareMessage(base, "x", "y", "z\n");
    ASSERT_EQ(base.write(0), 1);
    Info after = readInfo(dir.path());
    EXPECT_EQ(after.active[6], 4);
    EXPECT_EQ(after.total, 6);
    // The new number is the highest stored number plus one, 9 + 1 = 10, even though the last
    // record of the board holds 5.
    EXPECT_EQ(after.highest, 10);
    EXPECT_EQ(base.relToUid(4), 10);
}

TEST_F(HudsonBaseTest, ExportMarkersOfNewMessagesByAreaKind) {
    struct Case {
        int kind;
        uint32_t attributes;
        uint16_t markers;
        bool unsent;
    } cases[] = {
        {KindNet, AttrLocal, 0x0006, true},
        {KindEcho, AttrLocal, 0x0020, true},
        {KindLocal, AttrLocal, 0, false},
        {KindNet, AttrLocal | AttrSent, 0, false},
        {KindEcho, AttrPrivate, 0, false},
    };
    uint32_t record = 0;
    for (const Case& c : cases) {
        writeMessage(3, c.kind, "text\n", c.attributes);
        HeaderRecord r = headerRecordAt(dir.path(), record);
        EXPECT_EQ(r.attributeWord & kExportMarkers, c.markers) << "kind " << c.kind;
        // Outside the marker bits the stored word must be the plain translation of the attributes,
        // so a marker cannot hide a wrong attribute bit.
        EXPECT_EQ(r.attributeWord & ~kExportMarkers, wordFromAttributes(c.attributes));
        EXPECT_EQ(r.board, 3);

        HudsonBase base(3, dir.path(), "", 0);
        base.setAreaKind(c.kind);
        ASSERT_EQ(base.open(), 1);
        // Every message here goes to board 3, so record n is relative message n + 1.
        ASSERT_EQ(base.select(int(record) + 1), 1);
        ASSERT_EQ(base.read(ReadHeader), 1);
        EXPECT_EQ(hasAttribute(base.header, AttrUnsent), c.unsent) << "kind " << c.kind;
        ++record;
    }
}

// A block is one length byte followed by up to 255 bytes of text. The first message fills one
// block exactly. The second needs 256 bytes, so it takes a full block and another that holds only
// the CR. The empty message takes none, which makes three blocks in all.
TEST_F(HudsonBaseTest, TextBlocksOf255Bytes) {
    const std::string exact(254, 'a');  // + CR = 255 bytes
    const std::string over(255, 'b');   // + CR = 256 bytes
    writeMessage(1, KindLocal, exact + "\n");
    writeMessage(1, KindLocal, over + "\n");
    writeMessage(1, KindLocal, "");
    HeaderRecord first = headerRecordAt(dir.path(), 0);
    HeaderRecord second = headerRecordAt(dir.path(), 1);
    HeaderRecord third = headerRecordAt(dir.path(), 2);
    EXPECT_EQ(first.firstBlock, 0);
    EXPECT_EQ(first.blockCount, 1);
    EXPECT_EQ(second.firstBlock, 1);
    EXPECT_EQ(second.blockCount, 2);
    EXPECT_EQ(third.blockCount, 0);
    std::string text = readFile(dir.file("msgtxt.bbs"));
    ASSERT_EQ(text.size(), 3 * kBlockSize);
    EXPECT_EQ(uint8_t(text[0]), 255);
    EXPECT_EQ(text[255], '\r');
    EXPECT_EQ(uint8_t(text[256]), 255);
    // The length bytes sit at 0, 256 and 512; the third block has length 1, and its single byte is
    // the final CR.
    EXPECT_EQ(uint8_t(text[512]), 1);
    EXPECT_EQ(text[513], '\r');

    HudsonBase base(1, dir.path(), "", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(bodyText(base.header), over + "\n");
    // The size counts the line end: 255 letters and the CR.
    EXPECT_EQ(base.header.textSize, 256);
    ASSERT_EQ(base.select(3), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    // An empty text has no blocks, yet reading it gives one empty line and not an empty list.
    ASSERT_EQ(base.header.bodyLines.size(), 1u);
    EXPECT_EQ(base.header.bodyLines.front().text, "");
    // Header only: no text lines.
    ASSERT_EQ(base.select(1), 1);
    // The read of message 3 left one line in base.header, so an empty list here shows that old
    // body lines do not survive.
    ASSERT_EQ(base.read(ReadHeader | ReadReplyChain), 1);
    EXPECT_TRUE(base.header.bodyLines.empty());
    ASSERT_EQ(base.read(ReadReplyChain), 1);
    EXPECT_TRUE(base.header.bodyLines.empty());
}

// The lines are added in the order control, RFC, body, and have to come out of the stored text in
// that order.
TEST_F(HudsonBaseTest, WritesHeaderFieldsAndControlLinesFirst) {
    HudsonBase base(2, dir.path(), "", 0);
    base.setAreaKind(KindNet);
    ASSERT_EQ(base.open(), 1);
    prepareMessage(base, "Addressee Name", "A subject", "Body line\n", AttrLocal | AttrPrivate | AttrCrash);
    base.header.controlLines.push_back(TextLine{"\x01MSGID: 2:5020/1 12345678\n"});
    base.header.rfcLines.push_back(TextLine{"From: a@b\n"});
    base.header.replyTo = 77;
    base.header.replies[0] = 88;
    base.header.cost = 5;
    base.header.timesRead = 2;
    ASSERT_EQ(base.write(0), 1);
    EXPECT_EQ(base.header.number, 1);
    EXPECT_EQ(base.header.toHash, 0);  // record number
    EXPECT_EQ(base.count(), 1);
    EXPECT_EQ(base.current, 0);  // a new message does not become current

    ASSERT_EQ(base.select(1), 1);
    // Reading fills base.header from the files, so the checks below test stored values and not
    // those assigned above.
    ASSERT_EQ(base.read(ReadText), 1);
    const MsgHeader& h = base.header;
    EXPECT_EQ(h.to, "Addressee Name");
    EXPECT_EQ(h.from, "Test Writer");
    EXPECT_EQ(h.subject, "A subject");
    EXPECT_EQ(h.orig, (FtnAddress{2, 5020, 1, 0, {}}));
    EXPECT_EQ(h.dest, (FtnAddress{2, 5020, 2, 0, {}}));
    EXPECT_EQ(h.written, (DateTime{0, 26, 9, 14, 2, 95}));
    // AttrUnsent was not set by the test; it comes from the export markers that a local message
    // gets in a net area.
    EXPECT_EQ(h.attributes, AttrLocal | AttrPrivate | AttrCrash | AttrUnsent);
    EXPECT_EQ(h.replyTo, 77);
    EXPECT_EQ(h.replies[0], 88);
    EXPECT_EQ(h.cost, 5);
    EXPECT_EQ(h.timesRead, 2);
    EXPECT_EQ(h.arrivedValid, 0);
    EXPECT_EQ(bodyText(h), "\x01MSGID: 2:5020/1 12345678\nFrom: a@b\nBody line\n");
    EXPECT_EQ(toIndexAt(dir.path(), 0), "Addressee Name");
    ASSERT_EQ(base.read(ReadToHash), 1);
    // toHash has two uses: write leaves the record number in it, while a hash read puts the hash
    // of the indexed addressee there.
    EXPECT_EQ(base.header.toHash, int32_t(squishHash("Addressee Name")));
    EXPECT_EQ(base.header.subject, "A subject");  // untouched by a hash read
}

TEST_F(HudsonBaseTest, ReceivedMessagesAreIndexedAsReceived) {
    // A received message keeps its addressee in the header record, but the addressee index gets a
    // fixed text instead. A hash read therefore matches that text and not the name, as the two
    // reads below show.
    writeMessage(4, KindNet, "x\n", AttrReceived, "Real Name");
    EXPECT_EQ(toIndexAt(dir.path(), 0), "* Received *");
    HudsonBase base(4, dir.path(), "", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadToHash), 1);
    EXPECT_EQ(base.header.toHash, int32_t(squishHash("* Received *")));
    ASSERT_EQ(base.read(ReadHeader), 1);
    EXPECT_EQ(base.header.to, "Real Name");
}

TEST_F(HudsonBaseTest, LastReadPerUserAndBoard) {
    for (uint16_t n : {3, 5, 8}) appendRawMessage(dir.path(), n, 9, "t\r");
    // Each user has 400 bytes, two for each of the 200 boards. User 1 on board 9 is therefore at
    // 400 + 8 * 2 = 416.
    writeFile(dir.file("lastread.bbs"), std::string(2 * 400, '\0'));
    HudsonBase base(9, dir.path(), "", 1);
    ASSERT_EQ(base.open(), 1);
    EXPECT_EQ(base.getLastRead(), 0);  // stored 0: nothing read

    // The file stores the message number, not the relative one: relative 2 is stored as 5. A
    // relative number outside 1 to 3 stores 1, which lies below the first message, 3, and so reads
    // back as 0.
    struct Case {
        int rel;
        uint16_t stored;
        int lastRead;
    } cases[] = {{2, 5, 2}, {3, 8, 3}, {0, 1, 0}, {4, 1, 0}, {-1, 1, 0}, {1, 3, 1}};
    for (const Case& c : cases) {
        ASSERT_EQ(base.setLastRead(c.rel), 1) << c.rel;
        std::string raw = readFile(dir.file("lastread.bbs"));
        ASSERT_EQ(raw.size(), 800u);
        EXPECT_EQ(get16(raw, 400 + 8 * 2), c.stored) << c.rel;
        EXPECT_EQ(get16(raw, 8 * 2), 0);  // user 0 untouched
        EXPECT_EQ(base.getLastRead(), c.lastRead) << c.rel;
    }
    // A last-read message that was purged: the messages before it are read.
    setLastReadEntry(dir.path(), 1, 9, 6);
    EXPECT_EQ(base.getLastRead(), 2);
    setLastReadEntry(dir.path(), 1, 9, 60000);
    EXPECT_EQ(base.getLastRead(), 3);
}

TEST_F(HudsonBaseTest, LastReadFileEdgesAndItsOwnDirectory) {
    appendRawMessage(dir.path(), 1, 2, "t\r");
    ScratchDir sys;
    // The third argument sends lastread.bbs to a directory of its own, while the message files
    // stay in dir.
    HudsonBase base(2, dir.path(), sys.path(), 3);
    ASSERT_EQ(base.open(), 1);
    EXPECT_EQ(base.lastReadPath(), sys.path());
    // No lastread.bbs: neither read nor created.
    EXPECT_EQ(base.getLastRead(), 0);
    // makeEmptyBase has put a lastread.bbs beside the messages, so this failure also shows that
    // the base's own directory is not used as a fallback.
    EXPECT_EQ(base.lastError, ErrOpen);
    EXPECT_EQ(base.setLastRead(1), 0);
    EXPECT_EQ(base.lastError, ErrOpen);
    EXPECT_FALSE(std::filesystem::exists(sys.file("lastread.bbs")));

    // A user beyond the end reads 0; writing extends the file with zeros for the
    // users between.
    writeFile(sys.file("LASTREAD.BBS"), std::string(400, '\x01'));
    // The record of user 3 starts at 3 * 400 = 1200, beyond the 400 bytes that exist.
    EXPECT_EQ(base.getLastRead(), 0);
    ASSERT_EQ(base.setLastRead(1), 1);
    std::string raw = readFile(sys.file("LASTREAD.BBS"));
    // Writing user 3 makes the file four whole records long: user 0 keeps its bytes, users 1 and 2
    // are zeros, and board 2 lands at 1200 + 2.
    ASSERT_EQ(raw.size(), 1600u);
    EXPECT_EQ(raw.substr(0, 400), std::string(400, '\x01'));
    EXPECT_EQ(raw.substr(400, 800), std::string(800, '\0'));
    EXPECT_EQ(get16(raw, 1200 + 2), 1);
    EXPECT_EQ(base.getLastRead(), 1);

    // A record cut short keeps what it held.
    writeFile(sys.file("LASTREAD.BBS"), std::string(1200, '\0') + std::string(10, '\x02'));
    // The ten bytes do cover the word of board 2, 0x0202, which would count message 1 as read. The
    // result 0 shows that an incomplete record is treated as absent when reading.
    EXPECT_EQ(base.getLastRead(), 0);
    ASSERT_EQ(base.setLastRead(1), 1);
    raw = readFile(sys.file("LASTREAD.BBS"));
    ASSERT_EQ(raw.size(), 1600u);
    // Only the word at 1202 changes. The words around it keep their old bytes, and the record is
    // filled up with zeros from 1210 on.
    EXPECT_EQ(get16(raw, 1200), 0x0202);
    EXPECT_EQ(get16(raw, 1202), 1);
    EXPECT_EQ(get16(raw, 1204), 0x0202);
    EXPECT_EQ(get16(raw, 1210), 0);
}

TEST_F(HudsonBaseTest, RemoveLeavesTheRecordMarked) {
    // Board 6 gets the numbers 1 to 3 in records 0 to 2; board 8 gets number 4 in record 3.
    for (int i = 0; i < 3; ++i) writeMessage(6, KindEcho, "m" + std::to_string(i) + "\n");
    writeMessage(8, KindEcho, "other board\n");
    HudsonBase base(6, dir.path(), "", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.remove(), 1);
    EXPECT_EQ(base.count(), 2);
    // Number 3 moves up to relative 2, but its record stays where it was, because nothing is cut
    // out of the files.
    EXPECT_EQ(base.relToUid(2), 3);
    HeaderRecord r = headerRecordAt(dir.path(), 1);
    EXPECT_EQ(r.attributeWord & kWordDeleted, kWordDeleted);
    EXPECT_EQ(r.number, 2);
    // The header keeps its number and its text blocks; the deletion shows in the attribute word,
    // the addressee index and the number index.
    EXPECT_EQ(r.blockCount, 1);
    EXPECT_EQ(toIndexAt(dir.path(), 1), "* Deleted *");
    std::string idx = readFile(dir.file("msgidx.bbs"));
    // An index record is a two-byte number and a board byte, so record 1 starts at 3. Its number
    // becomes 0xFFFF while the board stays 6.
    EXPECT_EQ(get16(idx, 3), 0xFFFF);
    EXPECT_EQ(uint8_t(idx[5]), 6);
    Info info = readInfo(dir.path());
    EXPECT_EQ(info.total, 3);
    EXPECT_EQ(info.active[5], 2);
    EXPECT_EQ(info.active[7], 1);
    EXPECT_EQ(info.highest, 4);  // numbers are never reused

    // A second object has only the files to go by, so it shows that the removal was stored.
    HudsonBase again(6, dir.path(), "", 0);
    ASSERT_EQ(again.open(), 1);
    EXPECT_EQ(again.count(), 2);
    EXPECT_EQ(again.uidToRel(2), 0);
}

TEST_F(HudsonBaseTest, RewriteHeaderKeepsTextAndExportMarkers) {
    writeMessage(1, KindNet, "the text\n", AttrLocal);
    HudsonBase base(1, dir.path(), "", 0);
    base.setAreaKind(KindNet);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(1), 1);
    // Reading first fills base.header with the stored values, so the rewrite starts from the whole
    // message and not just the fields set below.
    ASSERT_EQ(base.read(ReadHeader), 1);
    base.header.subject = "changed";
    base.header.to = "New Addressee";
    base.header.timesRead = 9;
    base.header.number = 999;  // the stored number is the index's
    setAttribute(base.header, AttrPrivate, true);
    ASSERT_EQ(base.rewriteHeader(), 1);
    HeaderRecord r = headerRecordAt(dir.path(), 0);
    EXPECT_EQ(r.subject, "changed");
    EXPECT_EQ(r.number, 1);
    EXPECT_EQ(r.timesRead, 9);
    EXPECT_EQ(r.firstBlock, 0);
    EXPECT_EQ(r.blockCount, 1);
    EXPECT_EQ(r.attributeWord & kExportMarkers, kMarkNet | kMarkNetUnmoved);
    EXPECT_EQ(r.attributeWord & 0x0008, 0x0008);
    EXPECT_EQ(toIndexAt(dir.path(), 0), "New Addressee");
    // Still one block: a rewrite adds no text, and the header must go on pointing at the old
    // block.
    EXPECT_EQ(readFile(dir.file("msgtxt.bbs")).size(), kBlockSize);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(bodyText(base.header), "the text\n");
}

TEST_F(HudsonBaseTest, ReplaceGetsNewBlocksAndKeepsNumberAndRecord) {
    writeMessage(1, KindEcho, "first\n");
    writeMessage(1, KindEcho, "second\n");
    HudsonBase base(1, dir.path(), "", 0);
    base.setAreaKind(KindEcho);
    ASSERT_EQ(base.open(), 1);
    // write(1) replaces the selected message, while write(0) adds one; opening a base selects
    // nothing.
    EXPECT_EQ(base.write(1), 0);  // nothing selected
    EXPECT_EQ(base.lastError, ErrRange);
    ASSERT_EQ(base.select(1), 1);
    prepareMessage(base, "someone", "replaced", std::string(300, 'r') + "\n");
    ASSERT_EQ(base.write(1), 1);
    EXPECT_EQ(base.header.number, 1);
    EXPECT_EQ(base.header.toHash, 0);
    HeaderRecord r = headerRecordAt(dir.path(), 0);
    // 300 letters and a CR make 301 bytes, so two blocks of 255 and 46. They go after blocks 0 and
    // 1, as the old block of the replaced message is not used again.
    EXPECT_EQ(r.firstBlock, 2);
    EXPECT_EQ(r.blockCount, 2);
    EXPECT_EQ(base.count(), 2);
    Info info = readInfo(dir.path());
    // A replacement is not a new message, so neither the total nor the highest number goes up.
    EXPECT_EQ(info.total, 2);
    EXPECT_EQ(info.highest, 2);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(bodyText(base.header), std::string(300, 'r') + "\n");
    EXPECT_EQ(base.header.subject, "replaced");
}

TEST_F(HudsonBaseTest, LockMessageSetsSentAndReceivedAndPutsThemBack) {
    writeMessage(1, KindNet, "a\n", AttrLocal);
    writeMessage(1, KindNet, "b\n", AttrLocal | AttrSent);
    HudsonBase base(1, dir.path(), "", 0);
    ASSERT_EQ(base.open(), 1);
    // The words are taken from the file before any lock, so that each unlock can be compared bit
    // for bit.
    const uint16_t original0 = headerRecordAt(dir.path(), 0).attributeWord;
    const uint16_t original1 = headerRecordAt(dir.path(), 1).attributeWord;
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.lockMessage(), 1);
    EXPECT_EQ(base.lockedIndex, 1);
    // savedLockBits holds the marks the message had of its own: 0 for neither, and 1 below for a
    // message already sent.
    EXPECT_EQ(base.savedLockBits, 0);
    // The lock is stored in the file, as the sent and received bits of the header record.
    EXPECT_EQ(headerRecordAt(dir.path(), 0).attributeWord, original0 | kWordSent | kWordReceived);
    // Locking again must not take the markers it set for the message's own.
    ASSERT_EQ(base.lockMessage(), 1);
    ASSERT_EQ(base.unlockMessage(), 1);
    EXPECT_EQ(base.lockedIndex, 0);
    EXPECT_EQ(headerRecordAt(dir.path(), 0).attributeWord, original0);

    // Selecting the locked message unlocks it; selecting another does not.
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.lockMessage(), 1);
    EXPECT_EQ(base.savedLockBits, 1);
    ASSERT_EQ(base.select(1), 1);
    EXPECT_EQ(base.lockedIndex, 2);
    ASSERT_EQ(base.select(2), 1);
    EXPECT_EQ(base.lockedIndex, 0);
    // Message 2 was already sent, so unlocking must clear only the received bit; clearing both
    // would lose its own mark.
    EXPECT_EQ(headerRecordAt(dir.path(), 1).attributeWord, original1);

    // Locking a second message gives the first back.
    ASSERT_EQ(base.lockMessage(), 1);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.lockMessage(), 1);
    EXPECT_EQ(base.lockedIndex, 1);
    // Taking the lock on message 1 had to restore message 2 in the file as well, since one object
    // remembers a single locked message.
    EXPECT_EQ(headerRecordAt(dir.path(), 1).attributeWord, original1);
    // Removing a message before it keeps the lock on the same message.
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.remove(), 1);
    EXPECT_EQ(base.lockedIndex, 1);
    ASSERT_EQ(base.unlockMessage(), 1);
    EXPECT_EQ(headerRecordAt(dir.path(), 0).attributeWord, original0);
}

TEST_F(HudsonBaseTest, BaseLockIsHeldOnceAndNumbersComeFromTheFile) {
    HudsonBase first(1, dir.path(), "", 0);
    HudsonBase second(2, dir.path(), "", 0);
    ASSERT_EQ(first.open(), 1);
    ASSERT_EQ(second.open(), 1);
    // Giving back a lock that is not held fails.
    EXPECT_EQ(first.lockBase(0), 0);
    ASSERT_EQ(first.lockBase(1), 1);
    EXPECT_EQ(first.lockBase(1), 0);  // already held
    EXPECT_EQ(first.baseLocked, 1);
    // The other object waits its 16 attempts and gives up.
    prepareMessage(second, "x", "y", "blocked\n");
    EXPECT_EQ(second.write(0), 0);
    EXPECT_EQ(second.lastError, ErrLock);
    // The write that got no lock must leave no index record behind.
    EXPECT_EQ(readFile(dir.file("msgidx.bbs")).size(), 0u);
    // The holder's own changes go through under its lock, which it keeps.
    prepareMessage(first, "x", "y", "one\n");
    ASSERT_EQ(first.write(0), 1);
    EXPECT_EQ(first.baseLocked, 1);
    // The lock has to be given back here, or the write through second would fail again.
    ASSERT_EQ(first.lockBase(0), 1);

    // Opened before that message was written, the other board still gets the next number.
    prepareMessage(second, "x", "y", "two\n");
    ASSERT_EQ(second.write(0), 1);
    EXPECT_EQ(second.header.number, 2);
    // Number 2 is in record 1: both the number and the record continue from what first wrote,
    // although the boards differ.
    EXPECT_EQ(second.header.toHash, 1);
    prepareMessage(first, "x", "y", "three\n");
    ASSERT_EQ(first.write(0), 1);
    // first last wrote number 1 itself, so 3 shows that it reads the highest number from the file
    // again and does not count on from its own.
    EXPECT_EQ(first.header.number, 3);
    Info info = readInfo(dir.path());
    EXPECT_EQ(info.highest, 3);
    EXPECT_EQ(info.total, 3);
    EXPECT_EQ(info.active[0], 2);
    EXPECT_EQ(info.active[1], 1);
}

TEST_F(HudsonBaseTest, FilesOfAnotherSpellingAreFound) {
    ScratchDir upper;
    makeEmptyBase(upper.path());
    // All six files are renamed to upper case, so a lookup by the exact lower-case name would find
    // none of them.
    for (const char* name : {"msginfo.bbs", "msgidx.bbs", "msgtoidx.bbs", "msghdr.bbs", "msgtxt.bbs",
                             "lastread.bbs"}) {
        std::string upperName;
        for (const char* c = name; *c; ++c) upperName += char(std::toupper(*c));
        std::filesystem::rename(upper.file(name), upper.file(upperName));
    }
    HudsonBase base(3, upper.path(), "", 0);
    ASSERT_EQ(base.open(), 1) << base.lastError;
    EXPECT_EQ(base.count(), 0);
    prepareMessage(base, "x", "y", "written\n");
    ASSERT_EQ(base.write(0), 1);
    ASSERT_EQ(base.setLastRead(1), 1);
    // One 3-byte record in the renamed file shows that the write went there.
    EXPECT_EQ(readFile(upper.file("MSGIDX.BBS")).size(), 3u);
    // User 0, board 3: the word is at (3 - 1) * 2 = 4.
    EXPECT_EQ(get16(readFile(upper.file("LASTREAD.BBS")), 4), 1);
    // No second, lower-case index may appear beside the first. This check relies on a file system
    // that tells upper and lower case apart.
    EXPECT_FALSE(std::filesystem::exists(upper.file("msgidx.bbs")));
}
