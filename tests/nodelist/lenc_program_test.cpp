// The lenc program itself: its output, exit codes and the fatal-error ending.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "nodelist/node_source.h"
#include "tests/nodelist/nodelist_test_support.h"

using namespace nodelist_test;

// Starts the built lenc binary as a child process in a scratch directory and checks its exit code,
// its standard output and the files it leaves. A test writes the nodelists and a configuration,
// calls runLencProgram, and cuts the banner off with bannerOf so that only the messages are
// compared. One test goes on to open the compiled files through openNodeSource, which ties the
// compiler to the lookup. The tests skip themselves when the binary has not been built. The
// variable declared here hands the child this process's environment.
extern char** environ;

namespace {

struct ProgramRun {
    // Stays -1 when the program could not be started or was ended by a signal. A real exit code
    // lies between 0 and 255, so the two cannot be confused.
    int exitCode = -1;
    std::string output;
};

// Blocks until the child has ended, so the output file is complete when it is read back.
ProgramRun runLencProgram(const std::string& cwd, std::vector<std::string> args) {
    const std::string program = std::string(LECTERN_BIN_DIR) + "/lenc";
    const std::string outFile = cwd + "/stdout.txt";
    // posix_spawn wants pointers to non-const char, hence the cast. The other pointers lead into
    // args, which is a copy owned by this call and must not change until the child has been
    // started.
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The file actions run in the child in the order they were added. The test process keeps its
    // own working directory.
    posix_spawn_file_actions_addchdir_np(&actions, cwd.c_str());
    // Only descriptor 1 is redirected; messages on standard error would not appear in output.
    posix_spawn_file_actions_addopen(&actions, 1, outFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid;
    ProgramRun run;
    // posix_spawn returns the error number itself, and 0 means there is a child that waitpid has
    // to collect.
    if (posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ) == 0) {
        int status = 0;
        waitpid(pid, &status, 0);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    posix_spawn_file_actions_destroy(&actions);
    run.output = readFile(outFile);
    return run;
}

// The output opens with a newline, so the search for the title's end starts at 1. The + 2 takes in
// the newline that ends the second line and the empty line after it: "\nT\nC\n\nX" has newlines at
// 2 and 4, and the first 6 characters are the banner, leaving "X".
std::string bannerOf(const std::string& output) {
    size_t copyright = output.find('\n', 1);
    return output.substr(0, output.find('\n', copyright + 1) + 2);
}

TEST(LencProgram, CompilesWithTheDefaultConfigurationFile) {
    if (::access((std::string(LECTERN_BIN_DIR) + "/lenc").c_str(), X_OK) != 0) GTEST_SKIP() << "lenc not built";
    ScratchDir dir;
    dir.write("nodelist.001", "Zone,2,Europe,Mortsel,ZC,32,9600\r\n");
    // The second list does not exist, which costs a message but leaves the exit code at 0.
    dir.write("lenc.cfg", "NODELIST nodelist.001\nNODELIST absent.001\n");
    ProgramRun run = runLencProgram(dir.path(), {});
    EXPECT_EQ(run.exitCode, 0);
    std::string banner = bannerOf(run.output);
    const std::string title = "\nLENC - Lectern Nodelistcompiler 1.50.beta6\n";
    EXPECT_EQ(banner.substr(0, title.size()), title);
    // The four backspaces move back over "100%", so on a terminal "done." is written in its place.
    EXPECT_EQ(run.output.substr(banner.size()),
              "Compiling nodelist.001... 100%\b\b\b\bdone.\nCompiling absent.001... Error opening nodelist.\n");
    // Each path follows a byte with its length, 12 and 10 here. The literal is split because the a
    // of "absent" would otherwise be read as another hex digit of \x0a.
    EXPECT_EQ(readFile(dir.file("nodelist.len")), "\x0cnodelist.001\x0a" "absent.001");
}

// What the program writes is what the lookup reads, from another directory
// than the one lenc ran in (its list holds the paths as lenc opened them).
TEST(LencProgram, TheLookupFindsWhatTheProgramCompiled) {
    if (::access((std::string(LECTERN_BIN_DIR) + "/lenc").c_str(), X_OK) != 0) GTEST_SKIP() << "lenc not built";
    ScratchDir dir;
    dir.write("nodelist.001",
              "Zone,2,Europe,Mortsel,ZC,32,9600\r\n"
              "Host,5020,Moscow,Moscow,Moscow_Host,7-095-0,9600\r\n"
              ",52,Boss_Node,Moscow,John_Q_Public,7-095-52,33600,CM,V34\r\n");
    dir.write("points.001", "Boss,2:5020/52\r\n,2,Point_Two,Moscow,Point_Sysop,-Unpublished-,9600\r\n");
    dir.write("lenc.cfg", "NODELIST nodelist.001 2\nNODELIST points.001 Boss 2\n");
    ASSERT_EQ(runLencProgram(dir.path(), {}).exitCode, 0);
    NodeSourceSettings s;
    s.kind = NodeSourceCompiled;
    // lenc was given bare file names, so the details checked below can only be found if the lookup
    // takes them relative to this directory.
    s.directory = dir.path();
    OpenedNodeSource opened = openNodeSource(s);
    ASSERT_EQ(opened.status, NodeSourceStatus::ok);
    NodeEntry e;
    // The name index is keyed by last name first, which is why "Public" finds John_Q_Public.
    ASSERT_EQ(opened.source->findName("Public", e), 1);
    EXPECT_TRUE(e.hasDetails);
    EXPECT_EQ(e.systemName, "Boss Node");
    EXPECT_EQ(e.sysopName, "John Q Public");
    EXPECT_EQ(e.flags, "CM,V34");
    // There is no point 7, so the result is 0 and the cursor stands on point 2, the nearest lower
    // one.
    EXPECT_EQ(opened.source->findAddress(FtnAddress{2, 5020, 52, 7, ""}, e), 0);
    EXPECT_EQ(formatAddress(e.address), "2:5020/52.2");
    EXPECT_EQ(e.systemName, "Point Two");
}

TEST(LencProgram, ConfigurationErrorsExitWithMinusOne) {
    if (::access((std::string(LECTERN_BIN_DIR) + "/lenc").c_str(), X_OK) != 0) GTEST_SKIP() << "lenc not built";
    ScratchDir dir;
    dir.write("bad.cfg", "NODELIST x\nWHAT now\n");
    ProgramRun run = runLencProgram(dir.path(), {"bad.cfg"});
    // Only the low 8 bits of an exit status reach the parent, so -1 arrives as 255.
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.output.substr(bannerOf(run.output).size()),
              "Using configuration file bad.cfg.\n\nUnknown keyword 'WHAT', line 2.\n");
    // Without an argument the default name lenc.cfg is tried, which this directory lacks, and the
    // "Using configuration file" line is not printed.
    ProgramRun missing = runLencProgram(dir.path(), {});
    EXPECT_EQ(missing.exitCode, 255);
    EXPECT_EQ(missing.output.substr(bannerOf(missing.output).size()), "Error opening configuration lenc.cfg.\n");
}

TEST(LencProgram, FatalIndexErrorPrintsAndExitsWithMinusOne) {
    if (::access((std::string(LECTERN_BIN_DIR) + "/lenc").c_str(), X_OK) != 0) GTEST_SKIP() << "lenc not built";
    ScratchDir dir;
    // No NODELIST line is needed to reach the fatal error, because the indexes are created in the
    // output directory, which does not exist.
    dir.write("lenc.cfg", "NODEPATH " + dir.file("no/such/directory") + "\n");
    ProgramRun run = runLencProgram(dir.path(), {});
    EXPECT_EQ(run.exitCode, 255);
    EXPECT_EQ(run.output.substr(bannerOf(run.output).size()), "\nFATAL ERROR!\nCannot open/close index.\n\n");
}

}  // namespace
