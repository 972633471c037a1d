// lectrn asked to stop from outside, on the demo setup in a real terminal:
// SIGTERM in the reader, SIGHUP with a dialog over the message list and the
// terminal itself going away each end the program through its shutdown, so
// that the base's last-read pointer and lectlast.dat hold where the user was;
// a second SIGTERM or the time limit end a shutdown that hangs (a hang-up
// does not), and SIGQUIT ends the program at once, writing nothing.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "foundation/little_endian.h"
#include "foundation/shared_file.h"
#include "msgbase/fido/fido_base.h"
#include "msgbase/hudson/hudson_base.h"
#include "fresh_demo.h"
#include "screen_driver.h"
#include "tmux_session.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = LECTERN_BIN_DIR;

// The last-read number lectlast.dat holds for an area (16-byte head, then the tag).
std::optional<int32_t> storedLastRead(const std::string& path, const std::string& tag) {
    std::string bytes;
    if (!readWholeFile(path, bytes)) return std::nullopt;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t at = 0; at + 16 <= bytes.size();) {
        const size_t length = p[at];
        if (at + 16 + length > bytes.size()) break;
        if (bytes.compare(at + 16, length, tag) == 0) return le::getS32(p + at + 4);
        at += 16 + length;
    }
    return std::nullopt;
}

// The message number in the user's record of a JAM .jlr file (the demo has one user).
uint32_t jamLastRead(const std::string& jlr) {
    std::string bytes;
    if (!readWholeFile(jlr, bytes) || bytes.size() < 16) return 0;
    return le::get32(reinterpret_cast<const uint8_t*>(bytes.data()) + 8);
}

// Waits until the user's record of a JAM .jlr file holds number: the file is
// watched, so the wait ends as soon as the program writes it.
bool waitForJamLastRead(const std::string& jlr, uint32_t number, int timeoutMs) {
    const int fd = ::inotify_init1(IN_CLOEXEC);
    if (fd < 0) return false;
    ::inotify_add_watch(fd, jlr.c_str(), IN_MODIFY | IN_CLOSE_WRITE);
    bool written = jamLastRead(jlr) == number;
    while (!written) {
        pollfd changed{fd, POLLIN, 0};
        if (::poll(&changed, 1, timeoutMs) != 1) break;
        char events[4096];
        if (::read(fd, events, sizeof events) <= 0) break;
        written = jamLastRead(jlr) == number;
    }
    ::close(fd);
    return written;
}

// Waits for a process that is not our child to end, without polling: a pidfd
// turns readable when it does. False after the time limit.
bool waitForEnd(int pid, int timeoutMs) {
    const int fd = int(::syscall(SYS_pidfd_open, pid, 0));
    if (fd < 0) return errno == ESRCH;  // gone already
    pollfd ended{fd, POLLIN, 0};
    const bool done = ::poll(&ended, 1, timeoutMs) == 1;
    ::close(fd);
    return done;
}

class StopTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_NO_FATAL_FAILURE(fresh.make());
        demo = fresh.path;
        ASSERT_FALSE(fs::exists(store()));
        ASSERT_EQ(jamLastRead(demo + "/jam/linuxger.jlr"), 3u);
        // A shell runs the program and keeps its exit status (128 + the signal
        // when one ended it): tmux does not always collect a pane's process,
        // and then never tells how it ended. No core file from SIGQUIT.
        statusFile_ = fresh.folder.path() + "/exit-status";
        ASSERT_TRUE(tmux.start({"/bin/sh", "-c",
                                "cd '" + demo + "' && ulimit -c 0; '" + kBin + "/lectrn'; echo $? > '" + statusFile_ +
                                    "'"}))
            << tmux.lastError();
        ASSERT_TRUE(d.shows("NETMAIL: last read 3, 7 messages"));
        shell_ = tmux.panePid();
        ASSERT_GT(shell_, 0);
        std::string children;
        const std::string task = std::to_string(shell_);
        ASSERT_TRUE(readWholeFile("/proc/" + task + "/task/" + task + "/children", children));
        pid = std::atoi(children.c_str());
        ASSERT_GT(pid, 0);
    }
    std::string store() const { return demo + "/lectlast.dat"; }

    // Waits for the program to end; its exit status as the shell reports it,
    // -1 when it did not end in time.
    int exitStatus(int timeoutMs = 20000) {
        if (!waitForEnd(pid, timeoutMs) || !waitForEnd(shell_, timeoutMs)) return -1;
        std::string status;
        return readWholeFile(statusFile_, status) && !status.empty() ? std::atoi(status.c_str()) : -1;
    }

    // LINUX.GER (JAM) in the reader, two messages on from its last-read message 3.
    void readLinuxGerToMessage5() {
        ASSERT_TRUE(d.type("LINUX", "LINUX.GER: last read 3"));
        ASSERT_TRUE(d.keys({"Enter"}, "Formatierung in Mai"));
        ASSERT_TRUE(d.keys({"Enter"}, "Msg   3 of 10"));
        ASSERT_TRUE(d.keys({"Right"}, "Msg   4 of 10"));
        ASSERT_TRUE(d.keys({"Right"}, "Msg   5 of 10"));
    }

    // A stop request in the reader (first) while the shutdown cannot finish:
    // lectlast.dat is a pipe that nobody reads, so writing it waits for ever.
    void hangTheShutdown(int first) {
        readLinuxGerToMessage5();
        ASSERT_EQ(::mkfifo(store().c_str(), 0600), 0);
        const std::string jlr = demo + "/jam/linuxger.jlr";
        ASSERT_EQ(jamLastRead(jlr), 3u);
        ASSERT_EQ(::kill(pid, first), 0);
        // The visit ended on the request (it writes the pointer); the store is next.
        ASSERT_TRUE(waitForJamLastRead(jlr, 5, 20000)) << tmux.capture();
    }

    FreshDemo fresh;
    TmuxSession tmux;
    ScreenDriver d{tmux};
    std::string demo;
    int pid = -1;

private:
    std::string statusFile_;
    int shell_ = -1;
};

}  // namespace

TEST_F(StopTest, TermInTheReaderWritesTheJamPointerAndTheStore) {
    readLinuxGerToMessage5();
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(exitStatus(), 0) << tmux.capture();
    EXPECT_EQ(jamLastRead(demo + "/jam/linuxger.jlr"), 5u);
    EXPECT_EQ(storedLastRead(store(), "LINUX.GER"), 5);
    EXPECT_EQ(storedLastRead(store(), "NETMAIL"), 3);
}

TEST_F(StopTest, HangUpSignalOverADialogWritesTheHudsonPointerAndTheStore) {
    // Read on to message 3, back to the list, and the question whether to leave.
    ASSERT_TRUE(d.type("BBS.CHAT", "BBS.CHAT: last read 1"));
    ASSERT_TRUE(d.keys({"Enter"}, "Longest uptime?"));
    ASSERT_TRUE(d.keys({"Enter"}, "Msg   1 of 4"));
    ASSERT_TRUE(d.keys({"Right", "Right"}, "Msg   3 of 4"));
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(tmux.waitForNoText("Msg   3 of 4")) << tmux.capture();
    ASSERT_TRUE(d.keys({"M-x"}, "Leave Lectern?"));
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    EXPECT_EQ(exitStatus(), 0) << tmux.capture();

    HudsonBase chat(1, demo + "/hudson", "", 0);
    ASSERT_EQ(chat.open(), 1);
    EXPECT_EQ(chat.getLastRead(), 3);
    EXPECT_EQ(storedLastRead(store(), "BBS.CHAT"), 3);
}

TEST_F(StopTest, TheTerminalGoingAwayWritesTheFidoPointerAndTheStore) {
    ASSERT_TRUE(d.type("NETMAIL", "NETMAIL: last read 3"));
    ASSERT_TRUE(d.keys({"Enter"}, "AreaFix report"));
    ASSERT_TRUE(d.keys({"Enter"}, "Msg   3 of 7"));
    ASSERT_TRUE(d.keys({"Right"}, "Msg   4 of 7"));
    tmux.hangUp();
    ASSERT_TRUE(waitForEnd(pid, 20000)) << "lectrn did not end after its terminal went away";

    FidoBase netmail(demo + "/netmail", "lastread", 0);
    ASSERT_EQ(netmail.open(), 1);
    EXPECT_EQ(netmail.getLastRead(), 4);
    EXPECT_EQ(storedLastRead(store(), "NETMAIL"), 4);
}

TEST_F(StopTest, ASecondTermEndsAShutdownThatHangs) {
    hangTheShutdown(SIGHUP);
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(exitStatus(), 128 + SIGTERM) << tmux.capture();
}

TEST_F(StopTest, TheTimeLimitEndsAShutdownThatHangsAndAHangUpDoesNotHurryIt) {
    hangTheShutdown(SIGTERM);
    // The connection drops as well: still the normal way out, until the ten
    // seconds are over; then the first request ends the program.
    ASSERT_EQ(::kill(pid, SIGHUP), 0);
    EXPECT_EQ(exitStatus(30000), 128 + SIGTERM) << tmux.capture();
}

TEST_F(StopTest, QuitEndsAtOnceAndWritesNothing) {
    readLinuxGerToMessage5();
    ASSERT_EQ(::kill(pid, SIGQUIT), 0);
    EXPECT_EQ(exitStatus(), 128 + SIGQUIT);
    EXPECT_FALSE(fs::exists(store()));
    EXPECT_EQ(jamLastRead(demo + "/jam/linuxger.jlr"), 3u);
}
