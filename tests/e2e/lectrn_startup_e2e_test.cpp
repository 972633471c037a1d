// lectrn starting in a real terminal: the start-up window, the status line,
// and configuration errors shown as message boxes over the window.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "tmux_session.h"

namespace {

const std::string kBin = LECTERN_BIN_DIR;

class Folder {
public:
    Folder() {
        char pattern[] = "/tmp/lectrn-startup-XXXXXX";
        if (mkdtemp(pattern)) path_ = pattern;
    }
    ~Folder() {
        if (!path_.empty()) std::system(("rm -rf '" + path_ + "'").c_str());
    }
    const std::string& path() const { return path_; }
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(path_ + "/" + name, std::ios::binary) << text;
    }
    void copyIn(const std::string& from, const std::string& name) const {
        std::ifstream in(from, std::ios::binary);
        std::ofstream(path_ + "/" + name, std::ios::binary) << in.rdbuf();
    }

private:
    std::string path_;
};

std::vector<std::string> lines(const std::string& screen) {
    std::vector<std::string> out;
    std::istringstream in(screen);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

// Row of the first line that contains text, -1 when none does.
int rowOf(const std::vector<std::string>& rows, const std::string& text) {
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i].find(text) != std::string::npos) return int(i);
    return -1;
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

    std::vector<std::string> rows = lines(tmux.capture());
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
    EXPECT_TRUE(std::regex_search(rows[24], std::regex("^ Lectern/2 1\\.50\\.beta6 │Reading configuration\\.\\.\\. +"
                                                       "│ [0-2][0-9]:[0-5][0-9]:[0-5][0-9] ?$")))
        << rows[24];

    // The message box sits inside the window, framed, in the middle.
    const int textRow = rowOf(rows, "unknown keyword");
    ASSERT_GT(textRow, 1);
    EXPECT_TRUE(std::regex_search(rows[size_t(textRow)],
                                  std::regex("^║ +║  lectrn\\.cfg: unknown keyword FROBNICATE in line 5\\. +║ +║$")))
        << rows[size_t(textRow)];
    EXPECT_TRUE(std::regex_search(rows[size_t(textRow - 2)], std::regex("^║ +╔(═)+╗ +║$"))) << rows[size_t(textRow - 2)];
    EXPECT_TRUE(std::regex_search(rows[size_t(textRow + 2)], std::regex("^║ +╚(═)+╝ +║$"))) << rows[size_t(textRow + 2)];

    // Other keys leave the box; Space closes it and the next report follows.
    ASSERT_TRUE(tmux.sendKeys({"x", "Tab"}));
    ASSERT_TRUE(tmux.sendKeys({"Space"}));
    ASSERT_TRUE(tmux.waitForText("Cannot open file missing.cfg.")) << tmux.capture();
    rows = lines(tmux.capture());
    EXPECT_EQ(rowOf(rows, "FROBNICATE"), -1);
    EXPECT_NE(rowOf(rows, "Copyright (C) The Lectern developers."), -1);  // the window is still under it

    // The last box closed, start-up ends: the terminal is given back with the banner.
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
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
    EXPECT_EQ(WEXITSTATUS(status), 0);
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
