// Two processes appending to one base at the same time, each under the base lock.

#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "squish_test_support.h"

using namespace squish_test;

namespace {

constexpr int kPerProcess = 500;

// Appends kPerProcess messages; the exit status tells how many failed.
int appendAll(const std::string& path, char who) {
    SquishBase base(path, 0);
    if (base.open() != 1) return 100;
    int failures = 0;
    for (int i = 0; i < kPerProcess; ++i) {
        std::string body = std::string("writer ") + who + " message " + std::to_string(i) + "\n" +
                           std::string(size_t(i % 300), who) + "\n";
        if (addMessage(base, std::string("To ") + who, body, std::string(1, who) + std::to_string(i)) == 0)
            ++failures;
        // A lock attempt that fails waits 100 ms; a short rest between messages
        // lets the other writer in, so the two really take turns.
        ::usleep(1000);
    }
    base.close();
    return failures > 99 ? 99 : failures;
}

TEST(SquishProcesses, TwoWritersAppendFiveHundredEachAndAllThousandAreIntact) {
    ScratchDir dir;
    const std::string path = dir.file("shared");
    {
        // The base exists before the writers start: the first message made
        // it, and its removal leaves it empty.
        SquishBase base(path, 0);
        ASSERT_EQ(base.open(), 1);
        ASSERT_EQ(addMessage(base, "setup", "made the base\n"), 1);
        ASSERT_EQ(base.select(1), 1);
        ASSERT_EQ(base.remove(), 1);
    }
    // Both writers wait at a closed-pipe barrier so that they really run together.
    int barrier[2];
    ASSERT_EQ(pipe(barrier), 0);
    pid_t children[2];
    for (int k = 0; k < 2; ++k) {
        children[k] = fork();
        ASSERT_GE(children[k], 0);
        if (children[k] == 0) {
            ::close(barrier[1]);
            char c;
            (void)!::read(barrier[0], &c, 1);
            _exit(appendAll(path, char('A' + k)));
        }
    }
    ::close(barrier[0]);
    ::close(barrier[1]);
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0);
    }
    EXPECT_EQ(squish::checkBase(path), "");

    SquishBase base(path, 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), 2 * kPerProcess);
    std::set<std::string> seen;
    int next[2] = {0, 0};
    for (int rel = 1; rel <= base.count(); ++rel) {
        ASSERT_EQ(base.select(rel), 1);
        EXPECT_EQ(base.relToUid(rel), rel + 1);  // number 1 was the setup message
        std::string body = readBody(base);
        const std::string& subject = base.header.subject;
        ASSERT_FALSE(subject.empty());
        int who = subject[0] - 'A';
        ASSERT_TRUE(who == 0 || who == 1) << subject;
        int i = std::stoi(subject.substr(1));
        EXPECT_EQ(i, next[who]++) << "each writer's messages keep their order";
        EXPECT_EQ(base.header.to, std::string("To ") + subject[0]);
        EXPECT_EQ(body, std::string("writer ") + subject[0] + " message " + std::to_string(i) + "\n" +
                            std::string(size_t(i % 300), subject[0]) + "\n");
        seen.insert(subject);
    }
    EXPECT_EQ(seen.size(), size_t(2 * kPerProcess));
}

}  // namespace
