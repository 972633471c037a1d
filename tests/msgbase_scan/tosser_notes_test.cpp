/*
 * Checks what noteForTosser leaves behind for a tosser after a message is written: bits in a mask,
 * semaphore files, and side files whose name and layout depend on the format and kind of the area.
 * The fixture points the configured paths into one scratch directory, calls noteForTosser through
 * a stub base, and reads the files back. The last test calls appendLocked directly from two
 * processes.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <sstream>

#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "msgbase/tosser_notes.h"
#include "tests/support/scratch_dir.h"

namespace {

// A base that only carries what noteForTosser looks at.
class NotedBase : public MsgBase {
public:
    int open() override { return 1; }
    void close() override {}
    int uidToRel(int) override { return 0; }
    int relToUid(int) override { return 0; }
    int select(int) override { return 0; }
    int closeMessage() override { return 1; }
    int read(int) override { return 0; }
    int write(int) override { return 0; }
    int lockMessage() override { return 0; }
    int unlockMessage() override { return 0; }
    int rewriteHeader() override { return 0; }
    int remove() override { return 0; }
    int count() override { return 0; }
    int getLastRead() override { return 0; }
    int setLastRead(int) override { return 0; }
};

// The mask in kinds is never reset by the helper, so it collects bits over the calls of one test.
// GoogleTest builds a new fixture for each test, which starts it at 0 again.
class TosserNotes : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.valid());
        dir = scratch.path();
        config.hudsonSysPath = dir;
        config.jamPath = dir;
        config.echoTossFile = dir + "/echotoss.log";
        config.netScanSemaphores = {dir + "/netscan.now"};
        config.echoScanSemaphores = {dir + "/echoscan.now"};
    }
    std::string contents(const std::string& name) { return scratch.read(name); }
    // Hudson notes take their value from record, passed through toHash, while JAM notes use
    // number. The base holds a pointer to the local area, so neither may outlive this call.
    void note(int format, int kind, const std::string& tag, int32_t number, int32_t record = 0) {
        AreaDef area;
        area.tag = tag;
        area.path = "/fido/" + tag;
        area.setType(format, kind);
        NotedBase base;
        base.area = &area;
        base.setAreaKind(kind);
        base.header.number = number;
        base.header.toHash = record;
        ASSERT_TRUE(noteForTosser(base, config, kinds));
    }
    test_support::ScratchDir scratch{"lectern-notes"};
    std::string dir;
    TosserNoteConfig config;
    uint32_t kinds = 0;
};

TEST_F(TosserNotes, ExitBitsAndSemaphores) {
    note(FormatFido, KindNet, "NETMAIL", 2);
    EXPECT_TRUE(fileExists(dir + "/netscan.now"));
    EXPECT_FALSE(fileExists(dir + "/echoscan.now"));
    note(FormatJam, KindEcho, "FIDO.GER", 17);
    EXPECT_TRUE(fileExists(dir + "/echoscan.now"));
    // Netmail and echomail have each added their own bit: 1 + 2 = 3.
    EXPECT_EQ(kinds, 3u);
    note(FormatJam, KindLocal, "LOCAL", 1);
    note(FormatJam, KindEmail, "MAIL", 1);
    note(FormatJam, KindNews, "NEWS", 1);
    // Five kinds give five separate bits, 1 + 2 + 4 + 8 + 16 = 31.
    EXPECT_EQ(kinds, 31u);
}

TEST_F(TosserNotes, SideFilesByFormat) {
    note(FormatJam, KindEcho, "FIDO.GER", 17);
    note(FormatJam, KindNet, "NETJAM", 3);
    note(FormatJam, KindLocal, "LOCALJAM", 4);  // local mail needs no note
    EXPECT_EQ(contents("echomail.jam"), "/fido/FIDO.GER 17\n");
    EXPECT_EQ(contents("netmail.jam"), "/fido/NETJAM 3\n");
    note(FormatHudson, KindEcho, "HUD", 0, 0x1234);
    note(FormatHudson, KindEcho, "HUD", 0, 7);
    // Each record is a 16-bit number, low byte first, so 0x1234 is stored as 34 12 and 7 as 07 00.
    // The explicit length of 4 is needed because the last byte is zero.
    EXPECT_EQ(contents("echomail.bbs"), std::string("\x34\x12\x07\x00", 4));
    note(FormatSquish, KindEcho, "LINUX", 1);
    note(FormatFido, KindEcho, "linux", 1);  // same tag, other case: no second line
    note(FormatFido, KindEcho, "OTHER", 1);
    // Netmail in a *.msg area adds no tag, so the file below holds just the two echo tags.
    note(FormatFido, KindNet, "NETMAIL", 1);
    EXPECT_EQ(contents("echotoss.log"), "LINUX\nOTHER\n");
}

TEST_F(TosserNotes, TwoWritersNeverInterleaveRecords) {
    const std::string file = dir + "/echomail.jam";
    auto writer = [&](char c) {
        for (int i = 0; i < 200; ++i) appendLocked(file, std::string(300, c) + "\n");
    };
    pid_t child = fork();
    if (child == 0) {
        writer('b');
        // _exit ends the child without running destructors or the test runner's own exit work,
        // which belong to the parent.
        _exit(0);
    }
    writer('a');
    int status = 0;
    // The child must be finished before the file is read, or its last lines could be missing.
    waitpid(child, &status, 0);
    std::istringstream lines(contents("echomail.jam"));
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        ++count;
        ASSERT_EQ(line.size(), 300u);
        // A line must consist of one repeated letter; an "a" among "b"s would mean that two
        // appends were mixed. The size check before it ensures that line[0] exists.
        EXPECT_EQ(line.find_first_not_of(line[0]), std::string::npos);
    }
    // Two writers with 200 lines each; a smaller count would mean that one append overwrote
    // another.
    EXPECT_EQ(count, 400);
}

}  // namespace
