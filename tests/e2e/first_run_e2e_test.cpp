// The first run of an installed lectrn in an empty home: the set-up dialog
// writes ~/.config/lectern/lectrn.cfg and the area list follows; the next
// start reads that file without asking, and what the program writes lands in
// the per-user directory, never under the prefix.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "tests/support/scratch_dir.h"
#include "tmux_session.h"

using test_support::readFile;
using test_support::ScratchDir;

namespace {

// Builds a throwaway installation and an empty home, then drives the copied program in two ways:
// through a terminal session that answers the set-up dialog, and through a plain pipe where no
// dialog can be shown. Both tests call makePrefix first, which fills the tree with copyFile from
// the build directory named here. The dialog test runs one command twice over the same home, so
// its second session depends on the files the first one left.
const std::string kBin = LECTERN_BIN_DIR;

// The mode is set by chmod after the write, so the umask of the test run has no say in it.
bool copyFile(const std::string& from, const std::string& to, mode_t mode) {
    return test_support::writeFile(to, readFile(from)) && ::chmod(to.c_str(), mode) == 0;
}

// bin/lectrn and share/lectern as an installation lays them out.
bool makePrefix(const std::string& prefix) {
    // Parents come before children because mkdir makes one level at a time. The empty entry makes
    // the prefix itself, so the prefix must not exist beforehand.
    for (const char* dir : {"", "/bin", "/share", "/share/lectern"})
        if (::mkdir((prefix + dir).c_str(), 0755) != 0) return false;
    bool ok = copyFile(kBin + "/lectrn", prefix + "/bin/lectrn", 0755);
    // Once ok is false the remaining copies are skipped, and the first failure decides the result.
    for (const char* name : {"lectrn.lng", "lectrn.hlp", "readmaps.dat", "writmaps.dat"})
        ok = ok && copyFile(kBin + "/" + name, prefix + "/share/lectern/" + name, 0644);
    return ok;
}

}  // namespace

TEST(FirstRun, DialogWritesTheStarterConfigurationAndTheAreaListFollows) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    ScratchDir scratch("lectrn-first-run");
    const std::string prefix = scratch.file("usr"), home = scratch.file("home"), work = scratch.file("work");
    ASSERT_TRUE(makePrefix(prefix));
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    ASSERT_EQ(::mkdir(work.c_str(), 0755), 0);
    const std::string user = home + "/.config/lectern";
    // env -C starts the program in the empty work directory, and setting XDG_CONFIG_HOME here
    // overrides whatever the tester's own session exports.
    const std::vector<std::string> run = {"/usr/bin/env", "-C", work, "HOME=" + home, "XDG_CONFIG_HOME=",
                                          prefix + "/bin/lectrn"};

    {
        TmuxSession tmux;
        ASSERT_TRUE(tmux.start(run, 80, 25)) << tmux.lastError();
        ASSERT_TRUE(tmux.waitForText("No configuration was found.", 10000)) << tmux.capture();
        EXPECT_TRUE(tmux.waitForText(user + "/lectrn.cfg")) << tmux.capture();
        ASSERT_TRUE(tmux.sendKeys({"Enter"}));
        ASSERT_TRUE(tmux.waitForText("Your name")) << tmux.capture();
        ASSERT_TRUE(tmux.sendText("Jane Doe"));
        ASSERT_TRUE(tmux.sendKeys({"Enter"}));
        ASSERT_TRUE(tmux.waitForText("Your FidoNet address")) << tmux.capture();
        // A half address is refused and asked again.
        ASSERT_TRUE(tmux.sendText("240/1"));
        ASSERT_TRUE(tmux.sendKeys({"Enter"}));
        ASSERT_TRUE(tmux.waitForText("Give an address as")) << tmux.capture();
        ASSERT_TRUE(tmux.sendKeys({"Enter"}));
        ASSERT_TRUE(tmux.waitForText("Your FidoNet address")) << tmux.capture();
        // The refused text is kept for mending: take it back.
        ASSERT_TRUE(tmux.sendKeys({"BSpace", "BSpace", "BSpace", "BSpace", "BSpace"}));
        // The five backspaces match the five characters of 240/1; with fewer, the leftover would
        // stand in front of this address.
        ASSERT_TRUE(tmux.sendText("2:240/1.5"));
        ASSERT_TRUE(tmux.sendKeys({"Enter"}));
        ASSERT_TRUE(tmux.waitForText("Import areas")) << tmux.capture();
        ASSERT_TRUE(tmux.sendKeys({"Enter"}));
        ASSERT_TRUE(tmux.waitForText("LOCAL", 10000)) << tmux.capture();
        ASSERT_TRUE(tmux.waitForText("Local messages")) << tmux.capture();
        ASSERT_TRUE(tmux.sendKeys({"C-q"}));
        // The files are read only after the exit, so what the program writes while quitting is
        // included.
        EXPECT_EQ(tmux.waitForExit(10000), 0) << tmux.capture();
    }
    // Kept for the comparison after the second run, which must leave the file byte for byte the
    // same.
    const std::string config = readFile(user + "/lectrn.cfg");
    EXPECT_NE(config.find("USERNAME Jane Doe\n"), std::string::npos) << config;
    EXPECT_NE(config.find("ADDRESS  2:240/1.5\n"), std::string::npos) << config;
    EXPECT_NE(config.find("AREADEF LOCAL \"Local messages\" L Local Fido " + user + "/local .\n"), std::string::npos)
        << config;
    struct stat st {};
    ASSERT_EQ(::stat(user.c_str(), &st), 0);
    // The test made only the home directory, so this mode comes from the program; the mask drops
    // the file type bits.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(readFile(user + "/lectrn.lng").size(), readFile(prefix + "/share/lectern/lectrn.lng").size());
    EXPECT_FALSE(readFile(user + "/lectlast.dat").empty());

    {
        TmuxSession tmux;
        ASSERT_TRUE(tmux.start(run, 80, 25)) << tmux.lastError();
        ASSERT_TRUE(tmux.waitForText("Local messages", 10000)) << tmux.capture();
        // The area list is already up here, so a dialog before it would have held the wait above.
        EXPECT_EQ(tmux.capture().find("No configuration"), std::string::npos);
        ASSERT_TRUE(tmux.sendKeys({"C-q"}));
        EXPECT_EQ(tmux.waitForExit(10000), 0) << tmux.capture();
    }
    EXPECT_EQ(readFile(user + "/lectrn.cfg"), config);
    // Nothing was added beside the installed program or its data.
    for (const std::string& dir : {prefix + "/bin", prefix + "/share/lectern"})
        for (const char* name : {"lectrn.cfg", "lectlast.dat", "areafile.inc", "lectrn.lng.tmp"})
            EXPECT_NE(::access((dir + "/" + name).c_str(), F_OK), 0) << dir << "/" << name;
}

TEST(FirstRun, WithoutATerminalItSaysWhereItLooked) {
    ScratchDir scratch("lectrn-first-run");
    const std::string prefix = scratch.file("usr"), home = scratch.file("home");
    ASSERT_TRUE(makePrefix(prefix));
    ASSERT_EQ(::mkdir(home.c_str(), 0700), 0);
    // Standard input is /dev/null and both outputs go into the pipe, so the message is caught
    // whichever stream it uses.
    const std::string command = "cd '" + home + "' && HOME='" + home + "' XDG_CONFIG_HOME= '" + prefix +
                                "/bin/lectrn' </dev/null 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string output;
    char buffer[4096];
    // Reads until end of file before pclose, appending exactly n bytes since the buffer has no
    // terminator.
    for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) output.append(buffer, n);
    const int status = ::pclose(pipe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << output;
    // The order is part of the check: current directory, installed share directory, then the
    // per-user one. The first path lies in home because the command changes there.
    EXPECT_NE(output.find("No configuration was found. Looked for:\n  " + home + "/lectrn.cfg\n  " + prefix +
                          "/share/lectern/lectrn.cfg\n  " + home + "/.config/lectern/lectrn.cfg\n"),
              std::string::npos)
        << output;
    EXPECT_NE(output.find("lectrn.cfg(5)"), std::string::npos) << output;
}
