// Starting programs without a shell.

#include <gtest/gtest.h>

#include <cerrno>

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

}  // namespace
