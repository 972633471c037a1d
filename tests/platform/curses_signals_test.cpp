// The terminal is given back when the program is killed, and taken back after
// a stop; SIGTERM, SIGHUP and a terminal gone away ask the program to leave,
// and a second signal or the time limit end it: each case runs the curses
// backend in a child process on a pseudo terminal and watches from outside.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "platform/curses_terminal.h"

namespace {

const std::string kEnterAlternate = "\x1b[?1049h";
const std::string kLeaveAlternate = "\x1b[?1049l";
// xterm's modifyOtherKeys and mouse reporting, on while the screen is up and
// off whenever it is not.
const std::string kModesOn = "\x1b[>4;2m\x1b[?1000h\x1b[?1006h";
const std::string kModesOff = "\x1b[>4m\x1b[?1006l\x1b[?1000l";

struct Child {
    pid_t pid = -1;
    int master = -1;
    int slave = -1;
    int errorPipe = -1;  // the child's standard error
    std::string output;  // everything it wrote to the terminal so far

    // Reads the terminal until text shows up (after `from`) or time runs out.
    bool waitFor(const std::string& text, size_t from = 0, int timeoutMs = 15000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (output.find(text, from) == std::string::npos) {
            if (std::chrono::steady_clock::now() > end) return false;
            pollfd fd{master, POLLIN, 0};
            if (::poll(&fd, 1, 20) > 0) {
                char buffer[4096];
                ssize_t n = ::read(master, buffer, sizeof buffer);
                if (n > 0) output.append(buffer, size_t(n));
            }
        }
        return true;
    }
    bool canonical() const {
        termios mode{};
        tcgetattr(slave, &mode);
        return (mode.c_lflag & ICANON) != 0;
    }
    // waitpid with a time limit; the status, or -1.
    int waitStatus(int options, int timeoutMs = 15000) {
        auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (std::chrono::steady_clock::now() < end) {
            int status = 0;
            if (waitpid(pid, &status, options | WNOHANG) == pid) return status;
            waitFor("\x01never", 0, 10);  // keep draining the terminal
        }
        return -1;
    }
    ~Child() {
        if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        for (int fd : {master, slave, errorPipe})
            if (fd >= 0) ::close(fd);
    }
};

// How the child answers a request to stop.
enum class OnStop {
    Leave,   // closes the screen and ends normally, as the program does
    Ignore,  // shows "STOPPING" and goes on, as a program stuck somewhere would
};

// Starts a child that opens the screen on the pseudo terminal, writes a note
// to standard error and "HELLO" to the screen, and reads keys: Esc closes the
// screen and ends, q calls exit(4) with the screen still open; a click shows
// where it was.
// How the child asks for the mouse: when it opens the screen, after that (as
// the program does once its configuration is read), or not at all.
enum class Mouse { AtOpen, AfterOpen, Off };

bool startChild(Child& child, OnStop onStop = OnStop::Leave, unsigned stopTimeLimit = 10,
                Mouse mouse = Mouse::AtOpen) {
    child.master = posix_openpt(O_RDWR | O_NOCTTY);
    if (child.master < 0 || grantpt(child.master) != 0 || unlockpt(child.master) != 0) return false;
    child.slave = ::open(ptsname(child.master), O_RDWR | O_NOCTTY);
    if (child.slave < 0) return false;
    winsize size{};
    size.ws_row = 10;
    size.ws_col = 40;
    ioctl(child.slave, TIOCSWINSZ, &size);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) return false;
    std::fflush(nullptr);  // the child's exit() must not repeat our buffered output
    child.pid = fork();
    if (child.pid == 0) {
        setpgid(0, 0);  // a group of its own, so that a stop signal is not discarded
        const rlimit noCore{0, 0};
        setrlimit(RLIMIT_CORE, &noCore);  // the crash cases leave no core file behind
        dup2(pipeFds[1], 2);
        ::close(child.master);  // the terminal goes away when the test closes its side
        CursesOptions options;
        options.inputFd = child.slave;
        options.outputFd = child.slave;
        options.termType = "xterm-256color";
        options.stopTimeLimitSeconds = stopTimeLimit;
        options.mouse = mouse == Mouse::AtOpen;
        CursesTerminal terminal(options);
        if (!terminal.open()) _exit(3);
        if (mouse == Mouse::AfterOpen) terminal.setMouse(true);
        const Cell hello[] = {makeCell('H', 0x1F), makeCell('E', 0x1F), makeCell('L', 0x1F),
                              makeCell('L', 0x1F), makeCell('O', 0x1F)};
        terminal.writeCells(2, 2, hello, 5);
        terminal.present();
        ::write(2, "held note\n", 10);
        bool stopShown = false;
        for (;;) {
            if (terminal.stopRequested()) {
                if (onStop == OnStop::Leave) break;
                if (!stopShown) {
                    const Cell note[] = {makeCell('S', 7), makeCell('T', 7), makeCell('O', 7), makeCell('P', 7),
                                         makeCell('P', 7), makeCell('I', 7), makeCell('N', 7), makeCell('G', 7)};
                    terminal.writeCells(2, 4, note, 8);
                    terminal.present();
                    stopShown = true;
                }
            }
            KeyInput key;
            if (!terminal.waitKey(10) || !terminal.readKey(key)) continue;
            if (key.mouse && key.report.action == MouseReport::Press) {
                const std::string where = "AT " + std::to_string(key.report.x) + "," + std::to_string(key.report.y);
                for (size_t i = 0; i < where.size(); ++i) {
                    const Cell cell = makeCell((unsigned char)where[i], 7);
                    terminal.writeCells(2 + int(i), 5, &cell, 1);
                }
                terminal.present();
                continue;
            }
            if (key.code == 0x011B) break;
            if (key.code == 0x1071) std::exit(4);  // q: a fatal error ends the process
        }
        terminal.close();
        _exit(0);
    }
    ::close(pipeFds[1]);
    child.errorPipe = pipeFds[0];
    return child.pid > 0;
}

std::string readAll(int fd) {
    std::string out;
    char buffer[1024];
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) out.append(buffer, size_t(n));
    return out;
}

}  // namespace

TEST(CursesSignals, CrashesAndQuitGiveTheTerminalBackAndEndAtOnce) {
    // A crash, an abort and SIGQUIT: each one ends the process by its own
    // signal, with the terminal given back first.
    for (int sig : {SIGSEGV, SIGABRT, SIGQUIT}) {
        SCOPED_TRACE(strsignal(sig));
        Child child;
        if (!startChild(child)) GTEST_SKIP() << "no pseudo terminals here";
        ASSERT_TRUE(child.waitFor("HELLO"));
        EXPECT_FALSE(child.canonical());
        pollfd errors{child.errorPipe, POLLIN, 0};
        EXPECT_EQ(::poll(&errors, 1, 50), 0) << "standard error reached the screen";
        size_t mark = child.output.size();
        kill(child.pid, sig);
        int status = child.waitStatus(0);
        ASSERT_NE(status, -1);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == sig);
        EXPECT_TRUE(child.waitFor(kLeaveAlternate, mark, 500));
        EXPECT_TRUE(child.waitFor(kModesOff, mark, 500));
        EXPECT_TRUE(child.canonical());
        EXPECT_EQ(readAll(child.errorPipe), "held note\n");
        child.pid = -1;
    }
}

TEST(CursesSignals, TermAndHangUpAskTheProgramToLeaveTheNormalWay) {
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(strsignal(sig));
        Child child;
        if (!startChild(child)) GTEST_SKIP() << "no pseudo terminals here";
        ASSERT_TRUE(child.waitFor("HELLO"));
        size_t mark = child.output.size();
        kill(child.pid, sig);
        int status = child.waitStatus(0);
        ASSERT_NE(status, -1);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(child.waitFor(kLeaveAlternate, mark, 500));
        EXPECT_TRUE(child.waitFor(kModesOff, mark, 500));
        EXPECT_TRUE(child.canonical());
        EXPECT_EQ(readAll(child.errorPipe), "held note\n");
        child.pid = -1;
    }
}

TEST(CursesSignals, ASecondTermOrTheTimeLimitEndsAProgramThatDoesNotLeave) {
    // The time limit is 1 s here; it ends the program by the first signal.
    struct Case {
        const char* name;
        int first;
        int second;  // 0: none
        int endingSignal;
    };
    const Case cases[] = {
        {"SIGTERM twice", SIGTERM, SIGTERM, SIGTERM},
        {"SIGTERM after SIGHUP", SIGHUP, SIGTERM, SIGTERM},
        {"SIGHUP after SIGTERM: the time limit", SIGTERM, SIGHUP, SIGTERM},
        {"no second signal: the time limit", SIGTERM, 0, SIGTERM},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Child child;
        if (!startChild(child, OnStop::Ignore, 1)) GTEST_SKIP() << "no pseudo terminals here";
        ASSERT_TRUE(child.waitFor("HELLO"));
        size_t mark = child.output.size();
        kill(child.pid, c.first);
        ASSERT_TRUE(child.waitFor("STOPPING", mark));
        mark = child.output.size();
        if (c.second) kill(child.pid, c.second);
        int status = child.waitStatus(0, 5000);
        ASSERT_NE(status, -1);
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.endingSignal) << status;
        EXPECT_TRUE(child.waitFor(kLeaveAlternate, mark, 500));
        EXPECT_TRUE(child.waitFor(kModesOff, mark, 500));
        EXPECT_TRUE(child.canonical());
        child.pid = -1;
    }
}

TEST(CursesSignals, ATerminalThatWentAwayAsksTheProgramToLeave) {
    // Not the controlling terminal, so no SIGHUP comes: only the terminal closes.
    Child child;
    if (!startChild(child)) GTEST_SKIP() << "no pseudo terminals here";
    ASSERT_TRUE(child.waitFor("HELLO"));
    ::close(child.slave);
    ::close(child.master);
    child.slave = child.master = -1;
    int status = child.waitStatus(0);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    child.pid = -1;
}

TEST(CursesSignals, StopRestoresTheTerminalAndContinueRedraws) {
    Child child;
    if (!startChild(child)) GTEST_SKIP() << "no pseudo terminals here";
    ASSERT_TRUE(child.waitFor("HELLO"));
    size_t mark = child.output.size();
    kill(child.pid, SIGTSTP);
    int status = child.waitStatus(WUNTRACED);
    ASSERT_NE(status, -1) << "the child did not stop";
    ASSERT_TRUE(WIFSTOPPED(status));
    EXPECT_TRUE(child.waitFor(kLeaveAlternate, mark, 500));
    EXPECT_TRUE(child.waitFor(kModesOff, mark, 500));
    EXPECT_TRUE(child.canonical());

    mark = child.output.size();
    kill(child.pid, SIGCONT);
    EXPECT_TRUE(child.waitFor(kEnterAlternate, mark));
    EXPECT_TRUE(child.waitFor(kModesOn, mark));
    EXPECT_TRUE(child.waitFor("HELLO", mark));  // drawn again
    EXPECT_FALSE(child.canonical());

    // Still alive and reading keys: Esc ends it normally.
    ASSERT_EQ(::write(child.master, "\x1b", 1), 1);
    status = child.waitStatus(0);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(child.canonical());
    EXPECT_EQ(readAll(child.errorPipe), "held note\n");
    child.pid = -1;
}

TEST(CursesSignals, ExitWithTheScreenOpenGivesTheTerminalBack) {
    Child child;
    if (!startChild(child)) GTEST_SKIP() << "no pseudo terminals here";
    ASSERT_TRUE(child.waitFor("HELLO"));
    size_t mark = child.output.size();
    ASSERT_EQ(::write(child.master, "q", 1), 1);
    int status = child.waitStatus(0);
    ASSERT_NE(status, -1);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 4);
    EXPECT_TRUE(child.waitFor(kLeaveAlternate, mark, 500));
    EXPECT_TRUE(child.waitFor(kModesOff, mark, 500));
    EXPECT_TRUE(child.canonical());
    EXPECT_EQ(readAll(child.errorPipe), "held note\n");
    child.pid = -1;
}

TEST(CursesSignals, ClicksArriveAsMouseReportsAndTheMouseIsSwitchedAsAsked) {
    {
        Child child;
        if (!startChild(child)) GTEST_SKIP() << "no pseudo terminals here";
        ASSERT_TRUE(child.waitFor("HELLO"));
        EXPECT_NE(child.output.find(kModesOn), std::string::npos);
        const std::string click = "\x1b[<0;31;9M\x1b[<0;31;9m";
        ASSERT_EQ(::write(child.master, click.data(), click.size()), ssize_t(click.size()));
        EXPECT_TRUE(child.waitFor("AT 30,8"));
        ASSERT_EQ(::write(child.master, "\x1b", 1), 1);
        ASSERT_NE(child.waitStatus(0), -1);
        child.pid = -1;
    }
    {
        // Switched on after the screen opened: a crash still switches it off.
        Child child;
        if (!startChild(child, OnStop::Leave, 10, Mouse::AfterOpen)) GTEST_SKIP() << "no pseudo terminals here";
        ASSERT_TRUE(child.waitFor("HELLO"));
        ASSERT_TRUE(child.waitFor("\x1b[?1000h\x1b[?1006h"));
        const size_t mark = child.output.size();
        kill(child.pid, SIGSEGV);
        ASSERT_NE(child.waitStatus(0), -1);
        child.pid = -1;
        EXPECT_TRUE(child.waitFor(kModesOff, mark, 500));
    }
    Child child;
    if (!startChild(child, OnStop::Leave, 10, Mouse::Off)) GTEST_SKIP() << "no pseudo terminals here";
    ASSERT_TRUE(child.waitFor("HELLO"));
    ASSERT_EQ(::write(child.master, "\x1b", 1), 1);
    ASSERT_NE(child.waitStatus(0), -1);
    child.pid = -1;
    EXPECT_NE(child.output.find("\x1b[>4;2m"), std::string::npos);
    EXPECT_EQ(child.output.find("\x1b[?1000h"), std::string::npos);
    EXPECT_EQ(child.output.find("\x1b[?1006l"), std::string::npos);
}
