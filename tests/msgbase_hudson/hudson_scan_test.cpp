/*
 * Builds a small base from raw records and checks the counts that a single scan takes from the
 * index and the last-read file. The scan's table is compared with fixed numbers and then with
 * scanCounts of a base object per board, so both ways of counting must agree. Further cases take
 * away the user's record, the last-read file, the index and the text file, and check the flags,
 * zeros or -1 that result.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "hudson_test_support.h"
#include "msgbase/hudson/hudson_base.h"
#include "msgbase/hudson/hudson_scan.h"

using namespace hudson_test;

namespace {

// Boards 1, 7 and 200 with deleted records and records of no valid board; user
// 2 has read up to 4 in board 1 and up to 9 (a purged number) in board 7.
void makeScanBase(const ScratchDir& dir) {
    // Room for three users means records 0 to 2. The counts in msginfo.bbs stay zero, so the
    // expected totals can come only from the records themselves.
    makeEmptyBase(dir.path(), true, 3);
    appendRawMessage(dir.path(), 1, 1, "a\r");
    appendRawMessage(dir.path(), 2, 7, "b\r");
    appendRawMessage(dir.path(), 0xFFFF, 1, "deleted\r");
    appendRawMessage(dir.path(), 4, 1, "c\r");
    appendRawMessage(dir.path(), 5, 0, "board 0\r");
    appendRawMessage(dir.path(), 6, 201, "board 201\r");
    appendRawMessage(dir.path(), 8, 7, "d\r");
    appendRawMessage(dir.path(), 10, 7, "e\r");
    appendRawMessage(dir.path(), 11, 200, "f\r");
    appendRawMessage(dir.path(), 12, 1, "g\r");
    // Board 1 holds numbers 1, 4 and 12, so an entry of 4 makes two read. Board 7 holds 2, 8 and
    // 10, so 9 also makes two, although no message has that number.
    setLastReadEntry(dir.path(), 2, 1, 4);
    setLastReadEntry(dir.path(), 2, 7, 9);
}

}  // namespace

TEST(HudsonFastScan, CountsEveryBoardInOnePassAndAgreesWithTheBase) {
    ScratchDir dir;
    makeScanBase(dir);
    HudsonScanTable table = hudsonFastScan(dir.path(), "", 2);
    EXPECT_TRUE(table.indexRead);
    EXPECT_TRUE(table.lastReadRead);
    EXPECT_EQ(table.messagesOf(1), 3);
    EXPECT_EQ(table.readOf(1), 2);
    EXPECT_EQ(table.messagesOf(7), 3);
    EXPECT_EQ(table.readOf(7), 2);
    EXPECT_EQ(table.messagesOf(200), 1);
    EXPECT_EQ(table.readOf(200), 0);
    EXPECT_EQ(table.messagesOf(0), 0);
    EXPECT_EQ(table.messagesOf(201), 0);
    int all = 0;
    for (int32_t n : table.messages) all += n;
    EXPECT_EQ(all, 7);  // the deleted record and boards 0 and 201 count nowhere

    // Board 3 has no messages and must give zero both ways. Starting from -1 shows whether
    // scanCounts really set its results.
    for (int board : {1, 7, 200, 3}) {
        HudsonBase base(board, dir.path(), "", 2);
        int lastRead = -1, count = -1;
        ASSERT_EQ(base.scanCounts(&lastRead, &count), 1);
        EXPECT_EQ(count, table.messagesOf(board)) << board;
        EXPECT_EQ(lastRead, table.readOf(board)) << board;
        EXPECT_FALSE(base.isOpen());
    }
}

TEST(HudsonFastScan, MissingFilesAndUsers) {
    ScratchDir dir;
    makeScanBase(dir);
    // A user without a record: messages counted, nothing read.
    HudsonScanTable table = hudsonFastScan(dir.path(), "", 3);
    EXPECT_FALSE(table.lastReadRead);
    EXPECT_EQ(table.messagesOf(7), 3);
    EXPECT_EQ(table.readOf(1), 0);
    EXPECT_EQ(hudsonFastScan(dir.path(), "", -1).readOf(1), 0);

    // lastread.bbs in its own directory, found in any spelling.
    ScratchDir sys;
    std::filesystem::rename(dir.file("lastread.bbs"), sys.file("LastRead.Bbs"));
    table = hudsonFastScan(dir.path(), sys.path(), 2);
    EXPECT_TRUE(table.lastReadRead);
    EXPECT_EQ(table.readOf(1), 2);
    // With an empty second argument the last-read file is looked for in the base directory.
    table = hudsonFastScan(dir.path(), "", 2);  // not in the base directory any more
    EXPECT_FALSE(table.lastReadRead);
    EXPECT_EQ(table.messagesOf(1), 3);

    std::filesystem::remove(dir.file("msgidx.bbs"));
    table = hudsonFastScan(dir.path(), sys.path(), 2);
    EXPECT_FALSE(table.indexRead);
    // The last-read file is still there with its entries, but without an index nothing may count
    // as read.
    for (int b = 1; b <= 200; ++b) {
        EXPECT_EQ(table.messagesOf(b), 0);
        EXPECT_EQ(table.readOf(b), 0);
    }
    EXPECT_FALSE(hudsonFastScan("", "", 0).indexRead);
}

TEST(HudsonFastScan, TextFileSizeForTheStartUpWarning) {
    ScratchDir dir;
    makeScanBase(dir);
    // Each of the ten raw messages, the deleted one included, has a short text that fills one
    // block of 256 bytes.
    EXPECT_EQ(hudsonTextFileSize(dir.path()), 10 * 256);
    std::filesystem::rename(dir.file("msgtxt.bbs"), dir.file("MSGTXT.BBS"));
    EXPECT_EQ(hudsonTextFileSize(dir.path()), 10 * 256);
    std::filesystem::remove(dir.file("MSGTXT.BBS"));
    EXPECT_EQ(hudsonTextFileSize(dir.path()), -1);
    EXPECT_EQ(hudsonTextFileSize(""), -1);
}
