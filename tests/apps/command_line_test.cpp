/*
 * Tests the command line from two sides. Some tests run the built lectrn through a shell and
 * compare its output and exit code with usageText, which is also called here directly; others call
 * parseCommandLine on a prepared StartupState and look at the fields it filled. The last two check
 * the exit code bits and the shell prompt without any process.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "apps/lectrn/command_line.h"

namespace {

struct RunResult {
    std::string output;
    // Stays -1 when popen fails or the shell does not exit normally, so such a run cannot pass for
    // one that ended with 255.
    int exitCode = -1;
};

// Runs lectrn with the arguments, in `directory` when one is given.
RunResult runLectrn(const std::string& args, const std::string& directory = "") {
    // The arguments reach the shell unquoted and are split there. Input from /dev/null keeps the
    // program from waiting for keys, and only standard output is collected.
    std::string command = std::string(LECTERN_BIN_DIR) + "/lectrn " + args + " </dev/null 2>/dev/null";
    // With && a failed cd means that lectrn does not run at all, rather than in the wrong
    // directory.
    if (!directory.empty()) command = "cd '" + directory + "' && " + command;
    RunResult r;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return r;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) r.output.append(buffer, n);
    int status = pclose(p);
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    return r;
}

StartupState parsed(std::vector<const char*> args, CommandLineResult& result) {
    // The program name takes the place of argv[0], as in a real start, so the options begin at
    // index 1.
    args.insert(args.begin(), "lectrn");
    StartupState state;
    state.configPath = "lectrn.cfg";
    result = parseCommandLine(int(args.size()), args.data(), state);
    return state;
}

TEST(CommandLine, HelpAndBadLinesPrintUsageAndExit255) {
    // The first four ask for help in different spellings; -sw and -c lack their value, and -x is
    // no option. All must end alike.
    for (const char* args : {"-h", "/H", "--help", "/-help", "-sw", "-x", "-c"}) {
        RunResult r = runLectrn(args);
        EXPECT_EQ(r.exitCode, 255) << args;
        EXPECT_NE(r.output.find("\n\rUsage: LECTRN.EXE <options>\n\r\n\r"), std::string::npos) << args;
    }
}

TEST(CommandLine, UsageShowsTheGivenConfigFileByteForByte) {
    RunResult r = runLectrn("-c foo.cfg -h");
    EXPECT_EQ(r.exitCode, 255);
    EXPECT_EQ(r.output, usageText("foo.cfg"));
    // 24 is the length of the expected head: 2 line-end characters, 20 of text and 2 more.
    EXPECT_EQ(usageText("foo.cfg").substr(0, 24), "\n\rLectern/2 1.50.beta6\n\r");
    EXPECT_NE(r.output.find("       -c <file>, --config    read config file [foo.cfg]\n\r"),
              std::string::npos);
    EXPECT_NE(r.output.find("       -sh, --screenheight    set screen height\n\r"), std::string::npos);
}

// Without -c the configuration is "lectrn.cfg" of the current directory when it
// is there, else the one beside the program; the usage text shows which.
TEST(CommandLine, ConfigFileOfTheCurrentDirectoryElseOfTheProgramDirectory) {
    // A writable array, because mkdtemp replaces the X characters in place.
    char pattern[] = "/tmp/lectrn-cfgpath-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string home = std::filesystem::canonical(LECTERN_BIN_DIR).string();

    // The new directory is still empty, so this run has to fall back to the program's own
    // directory.
    RunResult away = runLectrn("-h", dir);
    EXPECT_EQ(away.exitCode, 255);
    EXPECT_EQ(away.output, usageText(home + "/lectrn.cfg"));

    std::ofstream(dir + "/lectrn.cfg") << "USERNAME Here\n";
    RunResult here = runLectrn("-h", dir);
    EXPECT_EQ(here.output, usageText("lectrn.cfg"));
    EXPECT_EQ(runLectrn("-c other.cfg -h", dir).output, usageText("other.cfg"));
    std::filesystem::remove_all(dir);
}

TEST(CommandLine, OptionsAndValues) {
    CommandLineResult result;
    // Prefix and case vary on purpose. The stray word does not end the parsing: -W after it still
    // takes effect.
    StartupState s = parsed({"/SW", "132", "-sh", "50", "--CONFIG", "/etc/x.cfg", "ignored", "-W"}, result);
    EXPECT_EQ(result, CommandLineResult::Run);
    EXPECT_EQ(s.screenColumns, 132);
    EXPECT_EQ(s.screenRows, 50);
    // The options bound the screen also after a resize; without them nothing does.
    EXPECT_EQ(s.columnsLimit, 132);
    EXPECT_EQ(s.rowsLimit, 50);
    EXPECT_EQ(parsed({"-sh", "30"}, result).columnsLimit, 0);
    EXPECT_EQ(s.configPath, "/etc/x.cfg");
    EXPECT_TRUE(s.writeAreaFileOnly);
    EXPECT_TRUE(s.noSession);
    // A value is consumed and never read as an option.
    s = parsed({"-c", "-h"}, result);
    EXPECT_EQ(result, CommandLineResult::Run);
    EXPECT_EQ(s.configPath, "-h");
}

TEST(ExitCodeBits, KindsOfMailWritten) {
    ExitCode code;
    code.addKind(2);  // netmail
    code.addKind(1);  // echomail
    EXPECT_EQ(code.value(), 3);
    code.addKind(1);
    code.addKind(3);
    code.addKind(4);
    code.addKind(5);
    // Five kinds fill five bits: 1 + 2 + 4 + 8 + 16 = 31. Adding kind 1 twice changes nothing, so
    // the bits are combined and not summed.
    EXPECT_EQ(code.value(), 31);
}

TEST(StartupValues, ShellPrompt) {
    EXPECT_EQ(makeShellPrompt("$P$G"), "PROMPT=[Type 'EXIT' to return to Lectern]\n\r$P$G");
    EXPECT_EQ(makeShellPrompt(nullptr), "PROMPT=[Type 'EXIT' to return to Lectern]\n\r");
    // The fixed text with its line end is 43 characters long; of the 300 given ones only 100 are
    // kept.
    EXPECT_EQ(makeShellPrompt(std::string(300, 'p').c_str()).size(), 43u + 100u);
}

}  // namespace
