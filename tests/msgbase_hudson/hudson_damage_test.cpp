// Bases as a crash, a broken packer or a hostile file leave them: every case
// gives a clear error or the part that is there, never a crash or a write that
// damages what was already stored.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "hudson_test_support.h"
#include "msgbase/hudson/hudson_base.h"

using namespace hudson_test;

namespace {

// Gives each test its own scratch directory holding a fresh empty base. The tests put records and
// damage straight into the files and then open a HudsonBase on them, so what it meets is exactly
// the bytes on disk.
class HudsonDamageTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(dir.path().empty());
        makeEmptyBase(dir.path());
    }
    // Changes one header record in place.
    template <typename Change>
    void patchHeader(uint32_t record, Change change) {
        // The record number is zero-based, so message n of a freshly filled base is record n - 1.
        // The whole file is read and written back, and bytes outside the one record stay as they
        // were. The record must lie wholly inside the file.
        std::string raw = readFile(dir.file("msghdr.bbs"));
        HeaderRecord r = decodeHeader(bytes(raw, record * kHeaderRecordSize));
        change(r);
        encodeHeader(r, reinterpret_cast<uint8_t*>(raw.data()) + record * kHeaderRecordSize);
        writeFile(dir.file("msghdr.bbs"), raw);
    }
    ScratchDir dir;
};

}  // namespace

// A block run that starts inside the text file gives the text that is there, while one that starts
// behind its end is an error. A message without blocks succeeds whatever its first block says.
TEST_F(HudsonDamageTest, BlockRunsReachingPastTheTextFile) {
    appendRawMessage(dir.path(), 1, 1, std::string(300, 'x'));  // blocks 0 and 1
    appendRawMessage(dir.path(), 2, 1, "gone");                   // block 2
    appendRawMessage(dir.path(), 3, 1, "");
    patchHeader(0, [](HeaderRecord& r) { r.blockCount = 60000; });
    patchHeader(1, [](HeaderRecord& r) { r.firstBlock = 40000; });
    patchHeader(2, [](HeaderRecord& r) { r.firstBlock = 65535; });  // no blocks: never read
    // The last block cut in the middle of its text.
    std::string text = readFile(dir.file("msgtxt.bbs"));
    // Keeps blocks 0 and 1 whole and three bytes of block 2: its length byte and "go". Message 1,
    // now claiming 60000 blocks, therefore runs on into the text of message 2 and ends with 300 +
    // 2 = 302 characters.
    text.resize(2 * kBlockSize + 3);
    writeFile(dir.file("msgtxt.bbs"), text);

    HudsonBase base(1, dir.path(), "", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    std::string expected = std::string(300, 'x');
    expected += "go";  // the 2 bytes of block 2 that are left (its length byte says 4)
    EXPECT_EQ(bodyText(base.header), expected);
    EXPECT_EQ(base.header.textSize, 302);
    ASSERT_EQ(base.select(2), 1);
    // Block 40000 lies far behind the end of the file, so there is no part to return and the read
    // has to fail.
    EXPECT_EQ(base.read(ReadText), 0);
    EXPECT_EQ(base.lastError, ErrOpen);
    EXPECT_EQ(base.read(ReadHeader), 1);  // the header alone is fine
    ASSERT_EQ(base.select(3), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(bodyText(base.header), "");
}

TEST_F(HudsonDamageTest, RecordsMissingFromTheHeaderAndAddresseeFiles) {
    appendRawMessage(dir.path(), 1, 4, "a\r");
    appendRawMessage(dir.path(), 2, 4, "b\r");
    std::string hdr = readFile(dir.file("msghdr.bbs"));
    // Leaves the first header whole and 100 bytes of the second. Both index entries remain, so
    // message 2 can still be selected but not read.
    writeFile(dir.file("msghdr.bbs"), hdr.substr(0, kHeaderRecordSize + 100));
    std::string to = readFile(dir.file("msgtoidx.bbs"));
    // 40 bytes are enough for the first addressee record but not for the second, which is why the
    // same read fails for message 2 and succeeds for message 1.
    writeFile(dir.file("msgtoidx.bbs"), to.substr(0, 40));

    HudsonBase base(4, dir.path(), "", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(2), 1);
    EXPECT_EQ(base.read(ReadText), 0);
    EXPECT_EQ(base.lastError, ErrOpen);
    EXPECT_EQ(base.read(ReadToHash), 0);
    EXPECT_EQ(base.lastError, ErrOpen);
    EXPECT_EQ(base.remove(), 0);
    EXPECT_EQ(base.lastError, ErrOpen);
    EXPECT_EQ(base.rewriteHeader(), 0);
    // A lock that fails must leave nothing behind: neither a locked message nor a locked base.
    EXPECT_EQ(base.lockMessage(), 0);
    EXPECT_EQ(base.lockedIndex, 0);
    EXPECT_EQ(base.baseLocked, 0);
    EXPECT_EQ(base.count(), 2);  // nothing was dropped on a failed remove
    EXPECT_EQ(readInfo(dir.path()).total, 0);
    ASSERT_EQ(base.select(1), 1);
    EXPECT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(base.read(ReadToHash), 1);
}

// Torn ends are treated differently by file: the index position is rounded down to whole records,
// the text position up to whole blocks.
TEST_F(HudsonDamageTest, PartialTrailingRecordsAndBlocks) {
    appendRawMessage(dir.path(), 1, 2, "kept\r");
    // Two of the three bytes of an index record: the number 7 without its board. The explicit
    // length keeps the zero byte in the string.
    appendFile(dir.file("msgidx.bbs"), std::string("\x07\x00", 2));  // a torn record
    // The literal is split because a, b and c are hex digits and would otherwise be taken into the
    // \x05 escape.
    appendFile(dir.file("msgtxt.bbs"), std::string("\x05" "abc", 4));  // a torn block
    HudsonBase base(2, dir.path(), "", 0);
    ASSERT_EQ(base.open(), 1);
    EXPECT_EQ(base.count(), 1);
    prepareMessage(base, "x", "y", "new\n");
    ASSERT_EQ(base.write(0), 1);
    // The torn index record is the new record; the new text starts behind the torn block.
    EXPECT_EQ(base.header.toHash, 1);
    // Five bytes hold one whole record, so the new one goes to record 1, over the torn bytes, and
    // ends at 2 * 3 = 6.
    EXPECT_EQ(readFile(dir.file("msgidx.bbs")).size(), 6u);
    HeaderRecord r = headerRecordAt(dir.path(), 1);
    EXPECT_EQ(r.firstBlock, 2);
    // The text file was 256 + 4 bytes long, which counts as two used blocks. The new text starts
    // at block 2 and the torn bytes stay untouched.
    EXPECT_EQ(readFile(dir.file("msgtxt.bbs")).substr(kBlockSize, 4), std::string("\x05" "abc", 4));
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(bodyText(base.header), "new\n");
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(bodyText(base.header), "kept\n");
}

// Message numbers and block numbers are 16 bits wide, and a write that would run out of either
// must be refused before a record is added.
TEST_F(HudsonDamageTest, FullNumberRangeAndBlockRangeRefuseNewMessages) {
    Info info;
    info.highest = 0xFFFE;
    writeInfo(dir.path(), info);
    HudsonBase base(1, dir.path(), "", 0);
    ASSERT_EQ(base.open(), 1);
    prepareMessage(base, "x", "y", "no room\n");
    // The next number would be 0xFFFF, which is not given to a message. The refusal also has to
    // release the base lock and leave index and text empty.
    EXPECT_EQ(base.write(0), 0);
    EXPECT_EQ(base.lastError, ErrWrite);
    EXPECT_EQ(base.baseLocked, 0);
    EXPECT_EQ(readFile(dir.file("msgidx.bbs")).size(), 0u);
    EXPECT_EQ(readFile(dir.file("msgtxt.bbs")).size(), 0u);

    // 65 535 blocks used: one more block fits, two do not.
    info.highest = 10;
    writeInfo(dir.path(), info);
    // Extends the empty file to 65535 blocks of zeros without writing them one by one. Blocks 0 to
    // 0xFFFE are then taken and only 0xFFFF is free.
    ASSERT_EQ(::truncate(dir.file("msgtxt.bbs").c_str(), off_t(0xFFFF) * 256), 0);
    HudsonBase nearlyFull(1, dir.path(), "", 0);
    ASSERT_EQ(nearlyFull.open(), 1);
    // 300 characters need two blocks, and the second would have the number 0x10000, which does not
    // fit in the header's first-block range.
    prepareMessage(nearlyFull, "x", "y", std::string(300, 'z'));
    EXPECT_EQ(nearlyFull.write(0), 0);
    EXPECT_EQ(nearlyFull.lastError, ErrWrite);
    EXPECT_EQ(readFile(dir.file("msghdr.bbs")).size(), 0u);
    prepareMessage(nearlyFull, "x", "y", "fits\n");
    ASSERT_EQ(nearlyFull.write(0), 1);
    EXPECT_EQ(headerRecordAt(dir.path(), 0).firstBlock, 0xFFFF);
    ASSERT_EQ(nearlyFull.select(1), 1);
    ASSERT_EQ(nearlyFull.read(ReadText), 1);
    EXPECT_EQ(bodyText(nearlyFull.header), "fits\n");
}

TEST_F(HudsonDamageTest, OverlongFieldsAndGarbageDatesRead) {
    appendRawMessage(dir.path(), 1, 1, "x\r");
    std::string hdr = readFile(dir.file("msghdr.bbs"));
    // Fills the time field (27 to 32) and the date field (33 to 41); the next loop fills the
    // subject text (115 to 186). The length bytes at the start of the fields are set afterwards,
    // each larger than its field can hold.
    for (int i = 27; i < 42; ++i) hdr[size_t(i)] = '?';
    for (int i = 115; i < 187; ++i) hdr[size_t(i)] = 's';
    hdr[27] = char(200);   // time
    hdr[33] = char(255);   // date
    hdr[42] = char(250);   // to
    hdr[78] = char(36);    // from
    hdr[114] = char(255);  // subject
    writeFile(dir.file("msghdr.bbs"), hdr);
    HudsonBase base(1, dir.path(), "", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(base.header.to.size(), kNameLimit);
    EXPECT_EQ(base.header.from.size(), kNameLimit);
    EXPECT_EQ(base.header.subject, std::string(kSubjectLimit, 's'));
    // The question marks are no digits, so each part reads as 0, and a two-digit year of 0 means
    // 2000, stored as 100 years after 1900.
    EXPECT_EQ(base.header.written, (DateTime{0, 0, 0, 0, 0, 100}));
}

// The index holds one message while msginfo.bbs says none. After the removal the total and the
// count of board 1, at active[0], must both be 0.
TEST_F(HudsonDamageTest, WrongCountsInMsginfoNeverGoBelowZero) {
    appendRawMessage(dir.path(), 1, 1, "x\r");
    Info info;  // says there is nothing at all
    info.highest = 1;
    writeInfo(dir.path(), info);
    HudsonBase base(1, dir.path(), "", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.remove(), 1);
    Info after = readInfo(dir.path());
    EXPECT_EQ(after.total, 0);
    EXPECT_EQ(after.active[0], 0);
}
