// Two processes append to one base at the same time, each under the base lock:
// every message of both arrives, with its own number, and reads back whole.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "msgbase/jam/jam_base.h"
#include "tests/msgbase_jam/jam_test_support.h"

using namespace jamtest;

namespace {

constexpr int kEach = 500;

// 0 when all messages were written; otherwise the failing message number.
int appendMessages(const std::string& path, const std::string& tag) {
    JamBase base(path, 7);
    if (base.open() != 1) return 1000 + base.lastError;
    base.setAreaKind(KindEcho);
    for (int i = 1; i <= kEach; ++i) {
        prepareMessage(base.header, tag, "All", tag + "-" + std::to_string(i),
                       {"Text of ", "the message\n"});
        base.header.bodyLines.back().text = tag + " body " + std::to_string(i) + "\n";
        base.header.controlLines = linesOf({"\x01MSGID: 2:5020/1 1\n"});
        if (base.write(0) != 1) return i;
        // Our own view follows the other writer: the new message is the last one.
        if (base.relToUid(base.count()) != base.header.number) return 2000 + i;
        // Outside the lock, so that the other writer gets its turns in between.
        ::usleep(1000);
    }
    return 0;
}

}  // namespace

TEST(JamTwoProcesses, BothAppendUnderTheBaseLockAndEveryMessageReadsBack) {
    ScratchDir dir;
    std::string path = dir / "shared";
    {
        // The base exists before the writers start: the first message made
        // it, and its removal leaves it empty (two changes of the counter).
        JamBase create(path, 7);
        ASSERT_EQ(create.open(), 1);
        prepareMessage(create.header, "setup", "All", "setup", {"made the base\n"});
        ASSERT_EQ(create.write(0), 1);
        ASSERT_EQ(create.select(1), 1);
        ASSERT_EQ(create.remove(), 1);
    }
    // Both start together, so their writes interleave.
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        char go = 0;
        ::close(ready[1]);
        if (::read(ready[0], &go, 1) != 1) ::_exit(99);
        ::_exit(appendMessages(path, "child"));
    }
    ::close(ready[0]);
    ASSERT_EQ(::write(ready[1], "g", 1), 1);
    ::close(ready[1]);
    int parentResult = appendMessages(path, "parent");
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(parentResult, 0);

    JamBase base(path, 7);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), 2 * kEach);
    EXPECT_EQ(base.baseHeader().activeCount, uint32_t(2 * kEach));
    EXPECT_EQ(base.baseHeader().modCounter, uint32_t(2 * kEach + 2));
    std::set<std::string> subjects;
    int lastOf[2] = {0, 0};
    int switches = 0;
    int previous = -1;
    for (int rel = 1; rel <= base.count(); ++rel) {
        ASSERT_EQ(base.select(rel), 1);
        ASSERT_EQ(base.read(ReadText), 1) << rel;
        ASSERT_EQ(base.header.number, rel + 1);  // number 1 was the setup message
        const std::string& s = base.header.subject;
        int who = s.rfind("child-", 0) == 0 ? 0 : 1;
        if (previous >= 0 && who != previous) ++switches;
        previous = who;
        int n = std::stoi(s.substr(s.find('-') + 1));
        EXPECT_EQ(n, lastOf[who] + 1) << "each writer's messages keep their order";
        lastOf[who] = n;
        EXPECT_EQ(base.header.from, who == 0 ? "child" : "parent");
        // "Text of " has no line end, so it runs into the next line of the text.
        std::vector<std::string> expected = {"\x01MSGID: 2:5020/1 1\n",
                                             "Text of " + base.header.from + " body " + std::to_string(n) + "\n"};
        EXPECT_EQ(textsOf(base.header.bodyLines), expected) << rel;
        subjects.insert(s);
    }
    EXPECT_EQ(subjects.size(), size_t(2 * kEach));
    RecordProperty("writer_switches", switches);
    EXPECT_GT(switches, 1) << "the writers never took turns, so the lock was not exercised";
}
