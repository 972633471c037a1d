// Starting programs without a shell.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/process_runner.h"

namespace {

TEST(ProcessRunner, ArgumentsArriveWholeAndTheExitCodeComesBack) {
    // A shell would split these words and run the command after the ';'.
    const ProcessResult same = runProcess({"test", "a; false $(x) b", "=", "a; false $(x) b"});
    EXPECT_TRUE(same.started);
    EXPECT_EQ(same.exitStatus, 0);
    const ProcessResult differ = runProcess({"test", "a", "=", "b"});
    EXPECT_TRUE(differ.started);
    EXPECT_EQ(differ.exitStatus, 1);
}

TEST(ProcessRunner, AMissingProgramIsReportedNotStarted) {
    const ProcessResult missing = runProcess({"lectern-no-such-program-here"});
    EXPECT_FALSE(missing.started);
    EXPECT_EQ(missing.error, ENOENT);
    EXPECT_FALSE(runProcess({}).started);
}

TEST(ProcessRunner, ASignalEndingTheChildIsTold) {
    const ProcessResult killed = runProcess({"sh", "-c", "kill -TERM $$"});
    EXPECT_TRUE(killed.started);
    EXPECT_EQ(killed.exitStatus, 128 + 15);
}

TEST(ProcessRunner, InputReachesTheChildAndAChildThatStopsReadingEndsNothingHere) {
    const std::string input = std::string("line one\n\x1b\x0c\0", 12) + std::string(200000, 'x');
    const std::string copy = ::testing::TempDir() + "/lectern-runner-input";
    const ProcessResult fed = runProcess({"sh", "-c", "cat > \"$1\"", "sh", copy}, input);
    EXPECT_TRUE(fed.started);
    EXPECT_EQ(fed.exitStatus, 0);
    std::ifstream in(copy, std::ios::binary);
    const std::string arrived((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_TRUE(arrived == input) << arrived.size() << " bytes arrived";
    std::remove(copy.c_str());
    // More than a pipe holds, to a child that reads nothing: we get its exit
    // status back instead of dying of SIGPIPE.
    const ProcessResult deaf = runProcess({"sh", "-c", "exit 3"}, std::string(1 << 20, 'y'));
    EXPECT_TRUE(deaf.started);
    EXPECT_EQ(deaf.exitStatus, 3);
    EXPECT_FALSE(runProcess({"lectern-no-such-program-here"}, input).started);
}

}  // namespace
