// The mouse in a real terminal, on the demo setup: clicks choose an area and a
// message, the wheel scrolls the reader; and the terminal modes the program
// switches on (mouse reporting, the alternate screen) are off again after it
// quits and after SIGTERM, and on again after a stop. tmux shows its pane's
// modes; modifyOtherKeys, which tmux does not show, and the modes while the
// program is stopped are watched on a pseudo terminal by the platform tests.

#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "fresh_demo.h"
#include "screen_driver.h"
#include "tmux_session.h"

namespace {

// The modes of the pane: alternate screen, mouse reporting, its SGR form.
const char* const kModes = "#{alternate_on} #{mouse_any_flag} #{mouse_sgr_flag}";

class MouseTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_NO_FATAL_FAILURE(fresh.make());
        demo = fresh.path;
    }

    // lectrn on the demo, as the pane's own process; extra lines go into its configuration.
    void start(const std::string& extraConfig = "") {
        if (!extraConfig.empty()) {
            std::ofstream cfg(demo + "/lectrn.cfg", std::ios::app);
            cfg << extraConfig;
            ASSERT_TRUE(cfg.good());
        }
        ASSERT_TRUE(tmux.start(fresh.lectrnCommand(), 80, 24))
            << tmux.lastError();
        ASSERT_TRUE(d.shows("NETMAIL: last read 3, 7 messages"));
        pid = tmux.panePid();
        ASSERT_GT(pid, 0);
    }

    // The pane's modes once they are as expected (they change a moment
    // after the signal or key that changes them); the last seen otherwise.
    std::string modesBecome(const std::string& expected) {
        std::string modes;
        for (int i = 0; i < 300; ++i) {
            modes = tmux.paneFormat(kModes);
            if (modes == expected) break;
            // tmux has no way to wait for a mode; its screen is polled the same way.
            tmux.waitForText("\x01never", 10);
        }
        return modes;
    }
    // The screen row that shows text, -1 when none does.
    int rowOf(const std::string& text) {
        std::istringstream screen(tmux.capture());
        int y = 0;
        for (std::string line; std::getline(screen, line); ++y)
            if (line.find(text) != std::string::npos) return y;
        return -1;
    }

    // The program is stopped (state T in /proc).
    bool stopped() const {
        std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
        std::string stat;
        std::getline(in, stat);
        const size_t name = stat.rfind(')');
        return name != std::string::npos && name + 2 < stat.size() && stat[name + 2] == 'T';
    }

    FreshDemo fresh;
    TmuxSession tmux;
    ScreenDriver d{tmux};
    std::string demo;
    int pid = -1;
};

}  // namespace

TEST_F(MouseTest, ClicksChooseAnAreaAndAMessageAndTheWheelScrollsTheReader) {
    start();
    EXPECT_EQ(modesBecome("1 1 1"), "1 1 1");

    // A click on FIDOTECH's row selects it; a second click opens its message list.
    const int area = rowOf("FIDOTECH");
    ASSERT_GT(area, 0) << tmux.capture();
    ASSERT_TRUE(tmux.click(30, area));
    ASSERT_TRUE(d.shows("FIDOTECH: last read 4"));
    EXPECT_EQ(rowOf("Test, please ignore"), -1);  // still the area list
    ASSERT_TRUE(tmux.click(30, area));
    ASSERT_TRUE(d.shows("Test, please ignore"));

    // The same in the message list: the flags table is message 8.
    const int message = rowOf("Nodelist flags");
    ASSERT_GT(message, 0) << tmux.capture();
    ASSERT_TRUE(tmux.click(40, message));
    ASSERT_TRUE(tmux.click(40, message));
    ASSERT_TRUE(d.shows("Msg   8 of 9"));

    // The message is longer than the pane: two notches down reach its end,
    // two up its start again.
    ASSERT_TRUE(d.shows("Hello all,"));
    EXPECT_EQ(rowOf("* Origin: R99 Hub"), -1) << tmux.capture();
    ASSERT_TRUE(tmux.wheel(false, 40, 12));
    ASSERT_TRUE(tmux.wheel(false, 40, 12));
    ASSERT_TRUE(d.shows("* Origin: R99 Hub"));
    EXPECT_TRUE(d.gone("Hello all,"));
    ASSERT_TRUE(tmux.wheel(true, 40, 12));
    ASSERT_TRUE(tmux.wheel(true, 40, 12));
    ASSERT_TRUE(d.shows("Hello all,"));
    EXPECT_TRUE(d.gone("* Origin: R99 Hub"));

    ASSERT_TRUE(tmux.sendKeys({"C-q"}));
    EXPECT_EQ(tmux.waitForExit(15000), 0) << tmux.capture();
    EXPECT_EQ(modesBecome("0 0 0"), "0 0 0");
}

TEST_F(MouseTest, TheModesComeBackAfterAStopAndAreOffAfterSigterm) {
    start();
    EXPECT_EQ(modesBecome("1 1 1"), "1 1 1");
    // What Ctrl-Z sends in a terminal that has not been given to the program.
    // tmux continues a stopped pane at once, so the modes are only off for a
    // moment here (the pseudo-terminal tests of the platform watch that); the
    // program must switch them on again and draw its screen.
    ASSERT_EQ(::kill(pid, SIGTSTP), 0);
    ASSERT_TRUE(tmux.sendKeys({"End"}));
    // On a loaded machine tmux does not always continue the pane at once; a
    // program still stopped is continued as a shell's fg would.
    for (int attempt = 0; attempt < 10 && !tmux.waitForText("EMAIL: last read", 500); ++attempt)
        if (stopped()) ::kill(pid, SIGCONT);
    ASSERT_TRUE(d.shows("EMAIL: last read"));
    EXPECT_EQ(modesBecome("1 1 1"), "1 1 1");
    ASSERT_EQ(::kill(pid, SIGTERM), 0);
    EXPECT_EQ(tmux.waitForExit(15000), 0) << tmux.capture();
    EXPECT_EQ(modesBecome("0 0 0"), "0 0 0");
}

TEST_F(MouseTest, WithMouseOffTheTerminalKeepsTheMouse) {
    start("MOUSE no\n");
    // The alternate screen is on; mouse reporting never was.
    EXPECT_EQ(modesBecome("1 0 0"), "1 0 0");
    ASSERT_TRUE(tmux.sendKeys({"C-q"}));
    EXPECT_EQ(tmux.waitForExit(15000), 0) << tmux.capture();
}
