// lectrn starting in a real terminal: the start-up window, the status line,
// and configuration errors shown as message boxes over the window.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "screen_driver.h"
#include "tmux_session.h"

namespace {

const std::string kBin = LECTERN_BIN_DIR;

// The program's home directory of one test, removed with everything in it.
class Folder : public test_support::ScratchDir {
public:
    Folder() : ScratchDir("lectrn-startup") {}
    void write(const std::string& name, const std::string& text) const { test_support::writeFile(file(name), text); }
    void copyIn(const std::string& from, const std::string& name) const {
        std::ifstream in(from, std::ios::binary);
        std::ofstream(file(name), std::ios::binary) << in.rdbuf();
    }
};

// Row of the first line that contains text, -1 when none does.
int rowOf(const std::vector<std::string>& rows, const std::string& text) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find(text) != std::string::npos) return int(i);
    return -1;
}

bool startsWith(const std::string& text, const std::string& start) { return text.rfind(start, 0) == 0; }
bool endsWith(const std::string& text, const std::string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A row of the start-up window ("║" at both ends) that holds, between blanks,
// exactly left, then any number of middle, then right.
bool innerRow(const std::string& row, const std::string& left, const std::string& middle,
              const std::string& right) {
    const std::string edge = "║";
    if (!startsWith(row, edge) || !endsWith(row, edge)) return false;
    std::string inner = row.substr(edge.size(), row.size() - 2 * edge.size());
    const size_t first = inner.find_first_not_of(' '), last = inner.find_last_not_of(' ');
    if (first == std::string::npos || first == 0 || last == inner.size() - 1) return false;
    inner = inner.substr(first, last - first + 1);
    if (!startsWith(inner, left) || !endsWith(inner, right) || inner.size() < left.size() + right.size()) return false;
    std::string rest = inner.substr(left.size(), inner.size() - left.size() - right.size());
    while (!middle.empty() && startsWith(rest, middle)) rest.erase(0, middle.size());
    return middle.empty() || rest.empty();
}

// "hh:mm:ss".
bool isClock(const std::string& text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') return false;
    for (int i : {0, 1, 3, 4, 6, 7})
        if (text[size_t(i)] < '0' || text[size_t(i)] > '9') return false;
    return true;
}

}  // namespace

TEST(LectrnStartupEndToEnd, ConfigurationErrorsAreMessageBoxesOverTheStartupWindow) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    Folder dir;
    ASSERT_FALSE(dir.path().empty());
    // The language file beside the configuration, so the build's own copy keeps its colours.
    dir.copyIn(kBin + "/lectrn.lng", "lectrn.lng");
    dir.write("lectrn.cfg", "ADDRESS 2:5020/1\n"
                            "USERNAME Joe Sysop\n"
                            "RORIREVAVA " + dir.path() + "\n"
                            "AREADEF A \"Area A\" A Echo Fido " + dir.path() + "/a .\n"
                            "FROBNICATE yes\n"
                            "INCLUDE missing.cfg\n");
    TmuxSession tmux;
    ASSERT_TRUE(tmux.start({"/bin/sh", "-c", "cd '" + dir.path() + "' && exec '" + kBin + "/lectrn' -c lectrn.cfg"}))
        << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("unknown keyword FROBNICATE in line 5.")) << tmux.capture();

    std::vector<std::string> rows = screenRows(tmux.capture());
    ASSERT_EQ(rows.size(), 25u);
    // The start-up window: a double frame over rows 0 to 23, the logo, the
    // program's name and the copyright block above a dividing line.
    EXPECT_EQ(rows[0].rfind("╔", 0), 0u) << rows[0];
    EXPECT_EQ(rows[23].rfind("╚", 0), 0u) << rows[23];
    EXPECT_NE(rowOf(rows, "╦  ╔═╗╔═╗╔╦╗╔═╗╦═╗╔╗╔"), -1);
    EXPECT_NE(rowOf(rows, "║  Lectern/2 1.50.beta6"), -1);
    EXPECT_NE(rowOf(rows, "Copyright (C) The Lectern developers."), -1);
    EXPECT_NE(rowOf(rows, "╟──"), -1);
    // The status line: the program's name, language text 4 and the clock.
    std::string status = rows[24];
    while (endsWith(status, " ")) status.pop_back();
    EXPECT_TRUE(startsWith(status, " Lectern/2 1.50.beta6 │Reading configuration...   ")) << status;
    ASSERT_GE(status.size(), 8u);
    EXPECT_TRUE(isClock(status.substr(status.size() - 8))) << status;
    EXPECT_TRUE(endsWith(status.substr(0, status.size() - 8), "   │ ")) << status;

    // The message box sits inside the window, framed, in the middle.
    const int textRow = rowOf(rows, "unknown keyword");
    ASSERT_GT(textRow, 1);
    EXPECT_TRUE(innerRow(rows[size_t(textRow)], "║  lectrn.cfg: unknown keyword FROBNICATE in line 5.", " ", "║"))
        << rows[size_t(textRow)];
    EXPECT_TRUE(innerRow(rows[size_t(textRow - 2)], "╔", "═", "╗")) << rows[size_t(textRow - 2)];
    EXPECT_TRUE(innerRow(rows[size_t(textRow + 2)], "╚", "═", "╝")) << rows[size_t(textRow + 2)];

    // Other keys leave the box; Space closes it and the next report follows.
    ASSERT_TRUE(tmux.sendKeys({"x", "Tab"}));
    ASSERT_TRUE(tmux.sendKeys({"Space"}));
    ASSERT_TRUE(tmux.waitForText("Cannot open file missing.cfg.")) << tmux.capture();
    rows = screenRows(tmux.capture());
    EXPECT_EQ(rowOf(rows, "FROBNICATE"), -1);
    EXPECT_NE(rowOf(rows, "Copyright (C) The Lectern developers."), -1);  // the window is still under it

    // The last box closed, the start-up window goes and the area list opens;
    // the status row no longer says the configuration is being read.
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.waitForNoText("Copyright (C) The Lectern developers.")) << tmux.capture();
    EXPECT_TRUE(tmux.waitForText("Area A")) << tmux.capture();
    rows = screenRows(tmux.capture());
    ASSERT_EQ(rows.size(), 25u);
    EXPECT_EQ(rows[24].find("Reading configuration"), std::string::npos) << rows[24];

    // Quitting gives the terminal back, with the banner.
    ASSERT_TRUE(tmux.sendKeys({"C-q"}));
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.capture();
    const std::string after = tmux.capture();
    EXPECT_EQ(after.find("╔"), std::string::npos) << after;
    EXPECT_NE(after.find("Lectern/2 1.50.beta6"), std::string::npos) << after;
}

TEST(LectrnStartupEndToEnd, WithoutATerminalTheMessagesGoToStandardError) {
    Folder dir;
    ASSERT_FALSE(dir.path().empty());
    dir.copyIn(kBin + "/lectrn.lng", "lectrn.lng");
    dir.write("lectrn.cfg", "FROBNICATE yes\n");
    const std::string command = "cd '" + dir.path() + "' && '" + kBin +
                                "/lectrn' -c lectrn.cfg </dev/null >out.txt 2>err.txt";
    const int status = std::system(command.c_str());
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 32) << "a configuration that cannot run a session is a failure";
    std::ifstream err(dir.path() + "/err.txt");
    std::stringstream text;
    text << err.rdbuf();
    // One line each, nothing waited for a key: the unknown keyword, then the
    // missing area, address and user name that end the program after start-up.
    EXPECT_EQ(text.str(),
              "lectrn.cfg: unknown keyword FROBNICATE in line 1.\n"
              "No message area is defined.\n"
              "No ADDRESS is defined.\n"
              "No USERNAME is defined.\n");
}

TEST(LectrnStartupEndToEnd, AnUnknownTerminalTypeEndsWithAFailureCode) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    Folder dir;
    ASSERT_FALSE(dir.path().empty());
    dir.copyIn(kBin + "/lectrn.lng", "lectrn.lng");
    dir.write("lectrn.cfg", "ADDRESS 2:5020/1\n"
                            "USERNAME Joe Sysop\n"
                            "AREADEF A \"Area A\" A Echo Fido " + dir.path() + "/a .\n");
    // The shell stays on the terminal after the program has ended, so that
    // tmux has surely read the message before the pane closes.
    TmuxSession tmux;
    ASSERT_TRUE(tmux.start({"/bin/sh", "-c",
                            "cd '" + dir.path() + "' && '" + kBin + "/lectrn' -c lectrn.cfg; echo \"ended with $?\"; read x"},
                           80, 25, "foobar"))
        << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("ended with 33")) << tmux.capture();
    const std::string shown = tmux.captureWithHistory();
    EXPECT_NE(shown.find("unknown terminal type \"foobar\""), std::string::npos) << shown;
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.capture();
}
