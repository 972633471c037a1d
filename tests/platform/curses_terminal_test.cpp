// The curses backend on a pseudo terminal: what reaches the terminal, what the
// terminal's bytes become, and the terminal modes around open and close.

#include "platform/curses_terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace {

class PseudoTerminal {
public:
    PseudoTerminal() {
        master = posix_openpt(O_RDWR | O_NOCTTY);
        if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return;
        slave = ::open(ptsname(master), O_RDWR | O_NOCTTY);
        winsize size{};
        size.ws_row = 25;
        size.ws_col = 80;
        ioctl(slave, TIOCSWINSZ, &size);
    }
    ~PseudoTerminal() {
        if (slave >= 0) ::close(slave);
        if (master >= 0) ::close(master);
    }
    bool ok() const { return master >= 0 && slave >= 0; }

    // Everything the program wrote so far.
    std::string drain() {
        std::string out;
        char buffer[4096];
        pollfd fd{master, POLLIN, 0};
        while (::poll(&fd, 1, 50) > 0) {
            ssize_t n = ::read(master, buffer, sizeof buffer);
            if (n <= 0) break;
            out.append(buffer, size_t(n));
        }
        return out;
    }
    void type(const std::string& bytes) { ASSERT_EQ(::write(master, bytes.data(), bytes.size()), ssize_t(bytes.size())); }

    int master = -1;
    int slave = -1;
};

CursesOptions optionsFor(int fd) {
    CursesOptions options;
    options.inputFd = fd;
    options.outputFd = fd;
    options.termType = "xterm-256color";
    options.holdStandardError = false;
    options.handleSignals = false;
    return options;
}

KeyCode nextKey(CursesTerminal& terminal) {
    for (int i = 0; i < 200; ++i)
        if (terminal.waitKey(5)) {
            KeyInput key;
            if (terminal.readKey(key)) return key.code;
        }
    return 0;
}

}  // namespace

TEST(CursesTerminal, CellsReachTheTerminalAsUnicodeNeverAsControlBytes) {
    PseudoTerminal pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo terminals here";
    CursesTerminal terminal(optionsFor(pty.slave));
    ASSERT_TRUE(terminal.open()) << terminal.lastError();
    EXPECT_EQ(terminal.columns(), 80);
    EXPECT_EQ(terminal.rows(), 25);
    EXPECT_EQ(terminal.colourCount(), 16);
    pty.drain();

    // A double corner, a bell byte, an ESC byte, a CP437 block and an umlaut.
    const Cell cells[] = {makeCell(0xC9, 0x1F), makeCell(0x07, 0x1F), makeCell(0x1B, 0x1F),
                          makeCell(0xDB, 0x1F), makeCell(0x84, 0x1F)};
    terminal.writeCells(3, 2, cells, 5);
    terminal.present();
    std::string out = pty.drain();
    EXPECT_NE(out.find("\xe2\x95\x94"), std::string::npos);  // U+2554
    EXPECT_NE(out.find("\xe2\x80\xa2"), std::string::npos);  // U+2022 for byte 07
    EXPECT_NE(out.find("\xe2\x86\x90"), std::string::npos);  // U+2190 for byte 1B
    EXPECT_NE(out.find("\xe2\x96\x88"), std::string::npos);  // U+2588
    EXPECT_NE(out.find("\xc3\xa4"), std::string::npos);      // U+00E4
    EXPECT_EQ(out.find('\x07'), std::string::npos);

    // Unchanged rows are not sent again.
    terminal.writeCells(3, 2, cells, 5);
    EXPECT_FALSE(terminal.needsPresent());
    terminal.close();
}

// One update, one write(): the output goes to a socket that keeps each
// write() apart (a terminal would run them together), so that the writes of
// an update of scattered rows can be counted.
TEST(CursesTerminal, AnUpdateOfScatteredRowsIsOneWrite) {
    PseudoTerminal pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo terminals here";
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_SEQPACKET, 0, pair), 0);
    CursesOptions options = optionsFor(pty.slave);
    options.outputFd = pair[0];
    auto writes = [&] {
        int count = 0;
        char buffer[65536];
        pollfd fd{pair[1], POLLIN, 0};
        while (::poll(&fd, 1, 50) > 0 && ::recv(pair[1], buffer, sizeof buffer, 0) > 0) ++count;
        return count;
    };
    {
        CursesTerminal terminal(options);
        ASSERT_TRUE(terminal.open()) << terminal.lastError();
        terminal.present();  // the first screen, and the cursor shown
        writes();
        for (int round = 0; round < 2; ++round) {
            for (int y = 0; y < 20; ++y) {
                const Cell cells[] = {makeCell(uint8_t('a' + round), 0x1F), makeCell(0xBA, 0x1E)};
                terminal.writeCells(y * 3 % 70, y, cells, 2);
            }
            terminal.present();
            EXPECT_EQ(writes(), 1) << "round " << round;
        }
        terminal.close();
    }
    ::close(pair[0]);
    ::close(pair[1]);
}

TEST(CursesTerminal, DecodesKeysAndKeepsRawModeWhileOpen) {
    PseudoTerminal pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo terminals here";
    termios before{};
    tcgetattr(pty.slave, &before);
    ASSERT_TRUE(before.c_lflag & ICANON);

    CursesTerminal terminal(optionsFor(pty.slave));
    ASSERT_TRUE(terminal.open()) << terminal.lastError();
    termios during{};
    tcgetattr(pty.slave, &during);
    EXPECT_FALSE(during.c_lflag & ICANON);
    EXPECT_FALSE(during.c_lflag & ISIG);   // Ctrl-C, Ctrl-Z are keys
    EXPECT_FALSE(during.c_iflag & IXON);   // Ctrl-S, Ctrl-Q are keys
    EXPECT_FALSE(during.c_lflag & ECHO);

    pty.type("\x1b[1;5Aq\x03\x13\x11\x1a");
    EXPECT_EQ(nextKey(terminal), 0x8D00);
    EXPECT_EQ(nextKey(terminal), 0x1071);
    EXPECT_EQ(nextKey(terminal), 0x2E03);
    EXPECT_EQ(nextKey(terminal), 0x1F13);
    EXPECT_EQ(nextKey(terminal), 0x1011);
    EXPECT_EQ(nextKey(terminal), 0x151A);
    // A lone ESC becomes Esc once the escape delay has passed; ESC x is Alt-X.
    pty.type("\x1b");
    EXPECT_EQ(nextKey(terminal), 0x011B);
    pty.type("\x1bx");
    EXPECT_EQ(nextKey(terminal), 0x2D00);
    // The terminal description's own sequence for Shift-F1.
    pty.type("\x1b[1;2P");
    EXPECT_EQ(nextKey(terminal), 0x5400);
    EXPECT_FALSE(terminal.waitKey(1));

    terminal.close();
    termios after{};
    tcgetattr(pty.slave, &after);
    EXPECT_TRUE(after.c_lflag & ICANON);
    EXPECT_TRUE(after.c_lflag & ECHO);
    EXPECT_EQ(after.c_iflag & IXON, before.c_iflag & IXON);
}

TEST(CursesTerminal, ColoursOnSixteenAndEightColourTerminals) {
    // Yellow on red: VGA colours 14 and 4, curses colours 11 and 1.
    const Cell cell = makeCell('Y', 0x4E);
    {
        PseudoTerminal pty;
        if (!pty.ok()) GTEST_SKIP() << "no pseudo terminals here";
        CursesTerminal terminal(optionsFor(pty.slave));
        ASSERT_TRUE(terminal.open()) << terminal.lastError();
        pty.drain();
        terminal.writeCells(0, 0, &cell, 1);
        terminal.present();
        std::string out = pty.drain();
        EXPECT_NE(out.find("\x1b[93m"), std::string::npos) << out;
        EXPECT_NE(out.find("\x1b[41m"), std::string::npos) << out;
    }
    PseudoTerminal pty;
    CursesOptions options = optionsFor(pty.slave);
    options.termType = "xterm";  // eight colours
    CursesTerminal terminal(options);
    ASSERT_TRUE(terminal.open()) << terminal.lastError();
    EXPECT_EQ(terminal.colourCount(), 8);
    pty.drain();
    terminal.writeCells(0, 0, &cell, 1);
    terminal.present();
    std::string out = pty.drain();
    EXPECT_NE(out.find("\x1b[1m\x1b[33m"), std::string::npos) << out;  // dark yellow in bold
    EXPECT_NE(out.find("\x1b[41m"), std::string::npos) << out;
}

TEST(CursesTerminal, OnAMonochromeTerminalOnlyTheSelectionIsReversed) {
    // Grey on blue (a window), black on grey (the selector), yellow on blue (a highlight).
    EXPECT_FALSE(monochromeLook(0x17).reverse);
    EXPECT_TRUE(monochromeLook(0x70).reverse);
    EXPECT_FALSE(monochromeLook(0x1E).reverse);
    EXPECT_TRUE(monochromeLook(0x1E).bold);
    EXPECT_FALSE(monochromeLook(0x17).bold);

    PseudoTerminal pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo terminals here";
    CursesOptions options = optionsFor(pty.slave);
    options.termType = "vt100";
    CursesTerminal terminal(options);
    ASSERT_TRUE(terminal.open()) << terminal.lastError();
    pty.drain();
    const Cell cells[] = {makeCell('w', 0x17), makeCell('w', 0x17), makeCell('S', 0x70), makeCell('w', 0x17)};
    terminal.writeCells(0, 0, cells, 4);
    terminal.present();
    const std::string out = pty.drain();
    // Reverse video starts once, right before the selected cell.
    const size_t reverse = out.find("7m");
    ASSERT_NE(reverse, std::string::npos) << out;
    EXPECT_EQ(out.find("7m", reverse + 2), std::string::npos) << out;
    EXPECT_LT(out.find("ww"), reverse) << out;
    EXPECT_GT(out.find('S'), reverse) << out;
}

TEST(CursesTerminal, SuspendHandsTheTerminalOverAndResumeDrawsAgain) {
    PseudoTerminal pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo terminals here";
    CursesTerminal terminal(optionsFor(pty.slave));
    ASSERT_TRUE(terminal.open()) << terminal.lastError();
    const Cell mark[] = {makeCell('M', 0x1F), makeCell('K', 0x1F)};
    terminal.writeCells(10, 3, mark, 2);
    terminal.present();
    EXPECT_NE(pty.drain().find("MK"), std::string::npos);

    terminal.suspend();
    termios mode{};
    tcgetattr(pty.slave, &mode);
    EXPECT_TRUE(mode.c_lflag & ICANON);  // the child program gets a normal terminal
    std::string left = pty.drain();
    EXPECT_NE(left.find("\x1b[?1049l"), std::string::npos);
    EXPECT_NE(left.find("\x1b[>4m"), std::string::npos) << "modifyOtherKeys left on for the child";
    terminal.resume();
    tcgetattr(pty.slave, &mode);
    EXPECT_FALSE(mode.c_lflag & ICANON);
    EXPECT_FALSE(mode.c_iflag & IXON);
    std::string out = pty.drain();
    EXPECT_NE(out.find("\x1b[?1049h"), std::string::npos);
    EXPECT_NE(out.find("MK"), std::string::npos);  // drawn again
    EXPECT_NE(out.find("\x1b[>4;2m"), std::string::npos);
    terminal.close();
    EXPECT_NE(pty.drain().find("\x1b[>4m"), std::string::npos);
}

TEST(CursesTerminal, ModifyOtherKeysOnlyForTheXtermFamily) {
    // A terminal that does not know the request could show it as text.
    for (const char* type : {"xterm-256color", "xterm", "screen", "linux"}) {
        SCOPED_TRACE(type);
        PseudoTerminal pty;
        if (!pty.ok()) GTEST_SKIP() << "no pseudo terminals here";
        CursesOptions options = optionsFor(pty.slave);
        options.termType = type;
        CursesTerminal terminal(options);
        ASSERT_TRUE(terminal.open()) << terminal.lastError();
        terminal.present();
        const bool xterm = std::string_view(type).starts_with("xterm");
        EXPECT_EQ(pty.drain().find("\x1b[>4;2m") != std::string::npos, xterm);
        terminal.close();
        EXPECT_EQ(pty.drain().find("\x1b[>4m") != std::string::npos, xterm);
    }
}

TEST(CursesTerminal, UnknownOrCursorlessTerminalTypesFailCleanly) {
    PseudoTerminal pty;
    if (!pty.ok()) GTEST_SKIP() << "no pseudo terminals here";
    CursesOptions options = optionsFor(pty.slave);
    options.termType = "no-such-terminal-type";
    CursesTerminal terminal(options);
    EXPECT_FALSE(terminal.open());
    EXPECT_NE(terminal.lastError().find("no-such-terminal-type"), std::string::npos);
    // A terminal that cannot place its cursor cannot show a screen.
    options.termType = "dumb";
    CursesTerminal dumb(options);
    EXPECT_FALSE(dumb.open());
    EXPECT_NE(dumb.lastError().find("\"dumb\" cannot place its cursor"), std::string::npos) << dumb.lastError();
}
