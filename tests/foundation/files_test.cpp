/*
 * Tests the file, path, byte and memory helpers, the file ones on real files. Tests that need
 * files use the TempDir fixture; the lock tests also fork a child, which either holds the lock or
 * probes it from a second process. Path and byte tests compare plain values, and running out of
 * memory is checked in death tests, because there the process has to end.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>
#include <thread>

#include "foundation/crc32.h"
#include "foundation/little_endian.h"
#include "foundation/memory.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "tests/support/scratch_dir.h"

namespace {

// gtest builds a new fixture object, and with it a new ScratchDir, for each test. SetUp stops the
// test when the folder is not valid; dir holds its path for building file names.
class TempDir : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.valid());
        dir = scratch.path();
    }
    void touch(const std::string& name, const std::string& contents = "x") { scratch.write(name, contents); }
    test_support::ScratchDir scratch{"lectern-foundation"};
    std::string dir;
};

// A child process holds an exclusive lock on bytes 0..9 for `holdMs`, the parent
// tries to take it once the child has it.
bool lockAgainstChild(const std::string& file, int holdMs) {
    // The pipe carries one byte, 'y' or 'n', once the child has tried for the lock. The parent
    // waits for it, so it cannot get to the lock first.
    int ready[2];
    if (pipe(ready) != 0) return false;
    pid_t child = fork();
    // The child has to leave through _exit: returning would run the rest of the test program a
    // second time, and exit would flush stdio buffers copied from the parent.
    if (child == 0) {
        FILE* f = openShared(file, "r+b");
        bool locked = f && lockStream(f, 0, 10);
        char c = locked ? 'y' : 'n';
        (void)!write(ready[1], &c, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(holdMs));
        _exit(0);  // the lock goes with the process
    }
    // Stays 0 if nothing can be read, which then counts as "the child had no lock".
    char c = 0;
    (void)!read(ready[0], &c, 1);
    close(ready[0]);
    close(ready[1]);
    FilePtr f(openShared(file, "r+b"));
    bool got = c == 'y' && f && lockStream(f.get(), 0, 10);
    if (got) unlockStream(f.get(), 0, 10);
    // Waiting for the child even after a refusal makes sure that its lock is gone before the next
    // call uses the same file.
    int status = 0;
    waitpid(child, &status, 0);
    return got;
}

TEST_F(TempDir, LockIsObtainedOnALaterAttemptAndRefusedAfterSixteen) {
    touch("base.dat", std::string(100, 'x'));
    // A lock held for 1000 ms is released while lockStream is still trying; one held for 3000 ms
    // outlasts its attempts. Both holding times are waited out in full, so the test takes about
    // four seconds.
    EXPECT_TRUE(lockAgainstChild(dir + "/base.dat", 1000));
    EXPECT_FALSE(lockAgainstChild(dir + "/base.dat", 3000));
}

TEST_F(TempDir, LockSurvivesClosingAnotherDescriptorOfTheSameFile) {
    touch("base.dat", std::string(10, 'x'));
    FilePtr holder(openShared(dir + "/base.dat", "r+b"));
    ASSERT_TRUE(lockStream(holder.get(), 0, 1));
    // A classic fcntl lock is lost as soon as its process closes any descriptor of the file. This
    // temporary does just that, and the holder's lock must outlast it.
    FilePtr(openShared(dir + "/base.dat", "rb"));  // opened and closed again
    pid_t child = fork();
    if (child == 0) {
        FILE* f = openShared(dir + "/base.dat", "r+b");
        // F_SETLK answers at once instead of waiting. The child's exit code is 0 when the probe is
        // refused, which is the wanted result, and 1 when it gets the lock.
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0;
        probe.l_len = 1;
        // A classic fcntl lock, as other FidoNet programs take it, must conflict.
        _exit(fcntl(fileno(f), F_SETLK, &probe) == 0 ? 1 : 0);
    }
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(unlockStream(holder.get(), 0, 1));
}

TEST_F(TempDir, ExistenceTests) {
    touch("msg.txt");
    touch(".hidden");
    makePath(dir + "/sub");
    EXPECT_TRUE(fileExists(dir + "/msg.txt"));
    EXPECT_TRUE(fileExists(dir + "/*.txt"));
    EXPECT_FALSE(fileExists(dir + "/*.zip"));
    // A folder is not a file here, and a name with a leading stop is not found even when it is
    // given exactly.
    EXPECT_FALSE(fileExists(dir + "/sub"));
    EXPECT_FALSE(fileExists(dir + "/.hidden"));
    EXPECT_TRUE(directoryExists(dir + "/sub"));
    EXPECT_FALSE(directoryExists(dir + "/msg.txt"));
}

TEST_F(TempDir, MakePathCreatesEveryComponent) {
    EXPECT_TRUE(makePath(dir + "/a/b/c"));
    EXPECT_TRUE(directoryExists(dir + "/a/b/c"));
    // A path that is already there counts as success, with or without a closing slash.
    EXPECT_TRUE(makePath(dir + "/a/b/c/"));
    EXPECT_TRUE(makePath(dir + "/x/y/"));
    EXPECT_TRUE(directoryExists(dir + "/x/y"));
    EXPECT_FALSE(makePath(""));
    // A plain file in the middle of the path cannot hold a folder, so the call must report
    // failure.
    touch("file");
    EXPECT_FALSE(makePath(dir + "/file/below"));
}

TEST_F(TempDir, FindsFilesMadeOnCaseInsensitiveSystems) {
    touch("MSGINFO.BBS");
    // The result carries the name as it stands on disk, not as it was asked for.
    EXPECT_EQ(findFileNoCase(dir + "/msginfo.bbs"), dir + "/MSGINFO.BBS");
    EXPECT_EQ(findFileNoCase(dir + "/MSGINFO.BBS"), dir + "/MSGINFO.BBS");
    EXPECT_FALSE(findFileNoCase(dir + "/msgidx.bbs"));
    FilePtr f(openSharedNoCase(dir + "/MsgInfo.bbs", "rb"));
    EXPECT_TRUE(f);
    EXPECT_EQ(streamLength(f.get()), 1);
}

TEST_F(TempDir, ListDirectoryMatchesWithoutCase) {
    touch("1.msg");
    touch("2.MSG");
    touch("lastread");
    touch(".x.msg");
    auto entries = listDirectory(dir, "*.msg");
    EXPECT_EQ(entries.size(), 2u);
    // "lastread" matches "*.*" although it has no stop; with the two messages that makes 3, and
    // ".x.msg" stays out.
    EXPECT_EQ(listDirectory(dir, "*.*").size(), 3u);
}

TEST(Paths, FullPathNormalises) {
    // The working folder belongs to the whole process, so it is saved here and restored at the end
    // for the tests that follow.
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    ASSERT_EQ(chdir("/tmp"), 0);
    EXPECT_EQ(fullPath("a/./b/../c"), "/tmp/a/c");
    EXPECT_EQ(fullPath("/usr/lib/../bin/"), "/usr/bin");
    EXPECT_EQ(fullPath("/"), "/");
    EXPECT_EQ(fullPath("/.."), std::nullopt);
    // From /tmp the first ".." reaches the root and the next would leave it, which gives no path
    // at all.
    EXPECT_EQ(fullPath("../../.."), std::nullopt);
    // The limit counts the closing NUL: "/usr/bin" has 8 characters and needs 9.
    EXPECT_EQ(fullPath("/usr/bin", 9), "/usr/bin");
    EXPECT_EQ(fullPath("/usr/bin", 8), std::nullopt);  // no room for the NUL
    ASSERT_EQ(chdir(cwd), 0);
}

TEST(Paths, NamePieces) {
    EXPECT_EQ(baseName("c:\\fido/in\\x/file.pkt"), "file.pkt");
    EXPECT_EQ(baseName("c:\\fido\\file.pkt"), "file.pkt");
    EXPECT_EQ(baseName("file.pkt"), "file.pkt");
    // The closing slash is kept, so the folder and the base name joined give the path again.
    EXPECT_EQ(directoryOf("/var/fido/nodelist.362"), "/var/fido/");
    EXPECT_EQ(directoryOf("nodelist.362"), "");
    EXPECT_EQ(joinPath("/var", "x"), "/var/x");
    EXPECT_EQ(joinPath("", "x"), "x");
    std::string p = "/var/fido/";
    stripTrailingSeparator(p);
    EXPECT_EQ(p, "/var/fido");
}

TEST(Bytes, LittleEndianFields) {
    uint8_t buf[12] = {};
    // The low byte goes first: the second value fills bytes 2 to 5 with D4 C3 B2 A1. The two bytes
    // at 4 therefore read back as 0xA1B2, which is negative as a signed number.
    le::put16(buf, 0x1234);
    le::put32(buf + 2, 0xA1B2C3D4u);
    EXPECT_EQ(buf[0], 0x34);
    EXPECT_EQ(buf[5], 0xA1);
    EXPECT_EQ(le::get16(buf), 0x1234);
    EXPECT_EQ(le::get32(buf + 2), 0xA1B2C3D4u);
    EXPECT_EQ(le::getS16(buf + 4), int16_t(0xA1B2));
    // One byte of the field is kept for the NUL, so six bytes hold five letters.
    le::putText(buf, 6, "abcdefgh");
    EXPECT_EQ(le::getText(buf, 6), "abcde");
    uint8_t full[4] = {'w', 'x', 'y', 'z'};
    EXPECT_EQ(le::getText(full, 4), "wxyz");  // no NUL: cut at the field
    uint8_t pas[5] = {200, 'a', 'b', 'c', 'd'};
    EXPECT_EQ(le::getLengthPrefixed(pas, 5), "abcd");  // length byte beyond the field
}

// Allocation failure never comes back to the caller: the program's ending runs,
// and a handler that returns still ends the process with exit code 1. A failing
// new takes the same road through the new-handler.
TEST(OutOfMemoryDeathTest, TheProgramsEndingRunsAndTheProcessEnds) {
    // In this style gtest starts the test program anew for each death test, so the handlers set
    // inside never reach this process.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setOutOfMemoryHandler([] {
                std::fputs("screen restored\n", stderr);
                std::_Exit(1);
            });
            requirePointer<int>(nullptr);
        },
        ::testing::ExitedWithCode(1), "screen restored");
    // This handler returns, so exit code 1 has to come from the code that called it.
    EXPECT_EXIT(
        {
            setOutOfMemoryHandler([] { std::fputs("handler returned\n", stderr); });
            requirePointer<int>(nullptr);
        },
        ::testing::ExitedWithCode(1), "handler returned");
    // Calls the installed new-handler directly instead of using up memory. Exit code 7 would show
    // that setOutOfMemoryHandler had installed none.
    EXPECT_EXIT(
        {
            setOutOfMemoryHandler([] {
                std::fputs("through new\n", stderr);
                std::_Exit(1);
            });
            std::new_handler onFailure = std::get_new_handler();
            if (onFailure) onFailure();
            std::_Exit(7);  // no new-handler installed
        },
        ::testing::ExitedWithCode(1), "through new");

    int value = 5;
    EXPECT_EQ(requirePointer(&value), &value);
    // malloc(0) may return null, yet a size of 0 must not be taken for a failure here.
    void* block = allocOrDie(0);
    EXPECT_NE(block, nullptr);
    std::free(block);
}

TEST(Bytes, Crc32MatchesTheStandardCheckValue) {
    // crc32Update inverts neither its start value nor its result, so the caller does both.
    EXPECT_EQ(crc32Update(0xFFFFFFFFu, "123456789") ^ 0xFFFFFFFFu, 0xCBF43926u);
}

}  // namespace
