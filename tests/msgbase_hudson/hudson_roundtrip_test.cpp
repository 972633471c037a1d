// Whole-base behaviour: many messages over several boards, changed and removed,
// read back after reopening; two processes appending under the base lock.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <map>
#include <set>
#include <string>

#include "hudson_test_support.h"
#include "msgbase/hudson/hudson_base.h"

using namespace hudson_test;

namespace {

// The text depends only on the arguments, so a test can call this again at read time instead of
// storing what it wrote. The filler is 0 to 899 copies of one letter: serial 4, version 0 gives
// 148 times 'e', and serial 0, version 0 gives an empty second line.
std::string textFor(int board, int serial, int version) {
    // Lengths vary around the block size so runs of 1 to 4 blocks occur.
    std::string text = "Board " + std::to_string(board) + " message " + std::to_string(serial) +
                       " version " + std::to_string(version) + "\n";
    text += std::string(size_t((serial * 37 + version * 101) % 900), char('a' + serial % 26)) + "\n";
    return text;
}

struct Expected {
    std::string text;
    std::string subject;
};

// Reads every message of the board and compares with what was written, in order.
void expectBoard(const std::string& dir, int board, const std::map<int, Expected>& messages) {
    HudsonBase base(board, dir, "", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), int(messages.size())) << "board " << board;
    int rel = 1;
    // The map is sorted by number, so walking it while rel counts up from 1 checks that relative
    // positions follow ascending message numbers. A failing ASSERT leaves only this function, and
    // the caller goes on with its next board.
    for (const auto& [number, expected] : messages) {
        ASSERT_EQ(base.relToUid(rel), number) << "board " << board << " rel " << rel;
        ASSERT_EQ(base.uidToRel(number), rel);
        ASSERT_EQ(base.select(rel), 1);
        ASSERT_EQ(base.read(ReadText), 1) << base.lastError;
        EXPECT_EQ(bodyText(base.header), expected.text) << "number " << number;
        EXPECT_EQ(base.header.subject, expected.subject);
        EXPECT_EQ(base.header.number, number);
        ++rel;
    }
}

}  // namespace

TEST(HudsonRoundTrip, TwoHundredMessagesOverThreeBoardsWithReplaceAndRemove) {
    ScratchDir dir;
    makeEmptyBase(dir.path());
    const int boards[] = {1, 50, 200};
    std::map<int, std::map<int, Expected>> expected;  // board -> number -> message
    {
        // All three objects are opened on the still empty base and then take turns writing. Each
        // write must pick up what the other two have appended: the second object saw no messages
        // when it opened, yet its first message has to get number 2.
        HudsonBase bases[] = {HudsonBase(1, dir.path(), "", 0), HudsonBase(50, dir.path(), "", 0),
                              HudsonBase(200, dir.path(), "", 0)};
        for (HudsonBase& b : bases) {
            b.setAreaKind(KindEcho);
            ASSERT_EQ(b.open(), 1);
        }
        for (int serial = 0; serial < 200; ++serial) {
            int which = serial % 3;
            HudsonBase& b = bases[which];
            std::string text = textFor(boards[which], serial, 0);
            std::string subject = "Subject " + std::to_string(serial);
            prepareMessage(b, "Reader", subject, text);
            ASSERT_EQ(b.write(0), 1) << b.lastError;
            // Numbers run through the whole base, not per board, so serial alone predicts them.
            EXPECT_EQ(b.header.number, serial + 1);
            EXPECT_EQ(b.header.toHash, serial);
            expected[boards[which]][b.header.number] = {text, subject};
        }
    }
    Info info = readInfo(dir.path());
    EXPECT_EQ(info.highest, 200);
    EXPECT_EQ(info.total, 200);
    // Dealing out 200 messages by serial % 3 gives 67, 67 and 66. The active array is indexed by
    // board - 1.
    EXPECT_EQ(info.active[0], 67);
    EXPECT_EQ(info.active[49], 67);
    EXPECT_EQ(info.active[199], 66);

    // Replace every fifth message of each board, remove every seventh.
    for (int board : boards) {
        HudsonBase b(board, dir.path(), "", 0);
        b.setAreaKind(KindEcho);
        ASSERT_EQ(b.open(), 1);
        // Going down from the top keeps the remaining positions valid, because a removal shifts
        // only those above it. Position 35 is divisible by both 7 and 5 and is removed, as that
        // test comes first. Nine messages leave each board, so 58, 58 and 57 remain.
        for (int rel = b.count(); rel >= 1; --rel) {
            int number = b.relToUid(rel);
            if (rel % 7 == 0) {
                ASSERT_EQ(b.select(rel), 1);
                ASSERT_EQ(b.remove(), 1);
                expected[board].erase(number);
            } else if (rel % 5 == 0) {
                ASSERT_EQ(b.select(rel), 1);
                ASSERT_EQ(b.read(ReadText), 1);
                // The number is one above the original serial and the version is 1, so the filler
                // is 138 characters longer than before, or 762 shorter where the remainder wraps.
                // A replacement can therefore need a different number of blocks.
                std::string text = textFor(board, number, 1);
                std::string subject = "Replaced " + std::to_string(number);
                prepareMessage(b, "Reader", subject, text);
                ASSERT_EQ(b.write(1), 1);
                EXPECT_EQ(b.header.number, number);
                expected[board][number] = {text, subject};
            }
        }
    }
    for (int board : boards) expectBoard(dir.path(), board, expected[board]);
    info = readInfo(dir.path());
    int total = 0;
    for (int board : boards) {
        EXPECT_EQ(info.active[size_t(board - 1)], expected[board].size());
        total += int(expected[board].size());
    }
    EXPECT_EQ(info.total, total);
    // Number 200 is at position 67 of board 50, which the loop neither removes nor replaces, so
    // the highest number stands.
    EXPECT_EQ(info.highest, 200);

    // New messages after the removals get numbers above every earlier one.
    HudsonBase b(50, dir.path(), "", 0);
    ASSERT_EQ(b.open(), 1);
    prepareMessage(b, "Reader", "late", "late text\n");
    ASSERT_EQ(b.write(0), 1);
    EXPECT_EQ(b.header.number, 201);
    EXPECT_EQ(b.relToUid(b.count()), 201);
}

TEST(HudsonRoundTrip, TwoProcessesAppendUnderTheLock) {
    ScratchDir dir;
    makeEmptyBase(dir.path());
    constexpr int kEach = 300;
    // Failures come back as a code, 1 for opening and 2 for writing, because a gtest failure
    // recorded in a child process would not reach the parent. The base object is built inside the
    // call, after the fork, so the processes share no open base.
    auto appendAll = [&](int board) {
        HudsonBase base(board, dir.path(), "", 0);
        base.setAreaKind(KindNet);
        if (base.open() != 1) return 1;
        for (int i = 0; i < kEach; ++i) {
            prepareMessage(base, "Peer", "p" + std::to_string(i), textFor(board, i, 0));
            if (base.write(0) != 1) return 2;
        }
        return 0;
    };
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        // Ending the child here with _exit keeps it from running the rest of the test and the
        // ScratchDir destructor, which belong to the parent.
        if (children[c] == 0) ::_exit(appendAll(3 + c));
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // WEXITSTATUS has a meaning only after a normal exit, so a child killed by a signal has to
        // fail here first.
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }

    Info info = readInfo(dir.path());
    EXPECT_EQ(info.highest, 2 * kEach);
    EXPECT_EQ(info.total, 2 * kEach);
    EXPECT_EQ(info.active[2], kEach);
    EXPECT_EQ(info.active[3], kEach);
    std::set<int> numbers;
    std::set<uint32_t> firstBlocks;
    for (int board : {3, 4}) {
        HudsonBase base(board, dir.path(), "", 0);
        ASSERT_EQ(base.open(), 1);
        ASSERT_EQ(base.count(), kEach);
        for (int rel = 1; rel <= kEach; ++rel) {
            ASSERT_EQ(base.select(rel), 1);
            ASSERT_EQ(base.read(ReadText), 1);
            // Each board has a single writer, so its messages keep their order however the two
            // processes interleave: position rel holds loop index rel - 1.
            EXPECT_EQ(bodyText(base.header), textFor(board, rel - 1, 0)) << board << " " << rel;
            EXPECT_EQ(base.header.subject, "p" + std::to_string(rel - 1));
            numbers.insert(base.header.number);
            firstBlocks.insert(headerRecordAt(dir.path(), uint32_t(base.recordOf(rel))).firstBlock);
        }
    }
    // 600 distinct numbers with 1 as the smallest and 600 as the largest mean that each number in
    // between was given out exactly once.
    EXPECT_EQ(numbers.size(), size_t(2 * kEach));
    EXPECT_EQ(*numbers.begin(), 1);
    EXPECT_EQ(*numbers.rbegin(), 2 * kEach);
    EXPECT_EQ(firstBlocks.size(), size_t(2 * kEach));  // no two texts share blocks
    EXPECT_EQ(readFile(dir.file("msgidx.bbs")).size(), size_t(2 * kEach) * kIndexRecordSize);
    EXPECT_EQ(readFile(dir.file("msghdr.bbs")).size(), size_t(2 * kEach) * kHeaderRecordSize);
    EXPECT_EQ(readFile(dir.file("msgtxt.bbs")).size() % kBlockSize, 0u);
}
