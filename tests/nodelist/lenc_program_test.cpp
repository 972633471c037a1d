// The lenc program itself: its output, exit codes and the fatal-error ending.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "tests/nodelist/nodelist_test_support.h"

using namespace nodelist_test;

extern char** environ;

namespace {

struct ProgramRun {
    int exitCode = -1;
    std::string output;
};

ProgramRun runLencProgram(const std::string& cwd, std::vector<std::string> args) {
    const std::string program = std::string(LECTERN_BIN_DIR) + "/lenc";
    const std::string outFile = cwd + "/stdout.txt";
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    ProgramRun run;
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.output = readFile(outFile);
    return run;
}

std::string bannerOf(const std::string& output) {
    size_t copyright = output.find('\n', 1);
    return output.substr(0, output.find('\n', copyright + 1) + 2);
}

TEST(LencProgram, CompilesWithTheDefaultConfigurationFile) {
    if (::access((std::string(LECTERN_BIN_DIR) + "/lenc").c_str(), X_OK) != 0) GTEST_SKIP() << "lenc not built";
    ScratchDir dir;
    dir.write("nodelist.001", "Zone,2,Europe,Mortsel,ZC,32,9600\r\n");
    dir.write("lenc.cfg", "NODELIST nodelist.001\nNODELIST absent.001\n");
    ProgramRun run = runLencProgram(dir.path(), {});
    EXPECT_EQ(run.exitCode, 0);
    std::string banner = bannerOf(run.output);
    const std::string title = "\nLENC - Lectern Nodelistcompiler 1.50.beta6\n";
    EXPECT_EQ(banner.substr(0, title.size()), title);
    EXPECT_EQ(run.output.substr(banner.size()),
              "Compiling nodelist.001... 100%\b\b\b\bdone.\nCompiling absent.001... Error opening nodelist.\n");
    EXPECT_EQ(readFile(dir.file("nodelist.len")), "\x0cnodelist.001\x0a" "absent.001");
}

TEST(LencProgram, ConfigurationErrorsExitWithMinusOne) {
    if (::access((std::string(LECTERN_BIN_DIR) + "/lenc").c_str(), X_OK) != 0) GTEST_SKIP() << "lenc not built";
    ScratchDir dir;
    dir.write("bad.cfg", "NODELIST x\nWHAT now\n");
    ProgramRun run = runLencProgram(dir.path(), {"bad.cfg"});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.output.substr(bannerOf(run.output).size()),
              "Using configuration file bad.cfg.\n\nUnknown keyword 'WHAT', line 2.\n");
    ProgramRun missing = runLencProgram(dir.path(), {});
    EXPECT_EQ(missing.exitCode, 255);
    EXPECT_EQ(missing.output.substr(bannerOf(missing.output).size()), "Error opening configuration lenc.cfg.\n");
}

TEST(LencProgram, FatalIndexErrorPrintsAndExitsWithMinusOne) {
    if (::access((std::string(LECTERN_BIN_DIR) + "/lenc").c_str(), X_OK) != 0) GTEST_SKIP() << "lenc not built";
    ScratchDir dir;
    dir.write("lenc.cfg", "NODEPATH " + dir.file("no/such/directory") + "\n");
    ProgramRun run = runLencProgram(dir.path(), {});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.output.substr(bannerOf(run.output).size()), "\nFATAL ERROR!\nCannot open/close index.\n\n");
}

}  // namespace
