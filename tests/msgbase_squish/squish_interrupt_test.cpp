// A writer stopped at each write of a change, as kill -9 would stop it: the
// base it leaves can be walked by any reader, opening puts it right, and every
// message is still there (the one being changed in its old or its new form).

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <set>

#include "msgbase/squish/squish_test_hooks.h"
#include "squish_test_support.h"

using namespace squish_test;
using namespace squish;

namespace {

constexpr int kKilled = 42;
const char* const kExtensions[] = {".sqd", ".sqi", ".sql"};

// What a reader that shares nothing with SquishBase needs to walk a base: both
// chains from their start reach only frames of their kind and the header's ends,
// and every counted index entry names a message frame (or none, while another
// program creates it). The first problem, or nothing.
std::string walkProblem(const std::string& path) {
    const std::string sqd = readFile(path + ".sqd");
    const std::string sqi = readFile(path + ".sqi");
    if (sqd.size() < kBaseHeaderSize) return "base header cut short";
    BaseValues v;
    parseBaseHeader(reinterpret_cast<const uint8_t*>(sqd.data()), v);
    if (sqi.size() < size_t(v.count) * kIndexEntrySize) return "index shorter than the count";
    auto frameAt = [&](uint32_t position, FrameHeader& f) {
        if (position < kBaseHeaderSize || uint64_t(position) + kFrameHeaderSize > sqd.size()) return false;
        parseFrameHeader(reinterpret_cast<const uint8_t*>(sqd.data()) + position, f);
        return f.id == kFrameId && uint64_t(position) + kFrameHeaderSize + f.frameLength <= sqd.size();
    };
    auto holdsMessage = [](const FrameHeader& f) {
        return (f.type == FrameMessage || f.type == FrameReplacing) && f.messageLength >= kXmsgSize &&
               f.messageLength <= f.frameLength && f.controlLength <= f.messageLength - kXmsgSize;
    };
    std::set<uint32_t> seen;
    for (bool free : {false, true}) {
        std::set<uint32_t> chain;
        for (uint32_t position = free ? v.firstFree : v.firstFrame; position != 0;) {
            FrameHeader f;
            if (!frameAt(position, f) || (free ? f.type != FrameFree : !holdsMessage(f)))
                return std::string(free ? "free" : "message") + " chain reaches a frame of another kind";
            if (!seen.insert(position).second) return "a chain loops or frames are in both chains";
            chain.insert(position);
            position = f.next;
        }
        const uint32_t last = free ? v.lastFree : v.lastFrame;
        if (last != 0 && !chain.count(last)) return "the header's chain end is not in its chain";
    }
    for (uint32_t k = 0; k < v.count; ++k) {
        IndexEntry e;
        parseIndexEntry(reinterpret_cast<const uint8_t*>(sqi.data()) + k * kIndexEntrySize, e);
        FrameHeader f;
        if (e.frame != 0 && !(frameAt(e.frame, f) && holdsMessage(f)))
            return "index entry " + std::to_string(k + 1) + " names a frame without a message";
    }
    return {};
}

// Bodies of all messages in index order (opening the base, which repairs it).
std::vector<std::string> bodies(const std::string& path) {
    SquishBase base(path, 0);
    if (base.open() != 1) return {"<open failed>"};
    std::vector<std::string> out;
    for (int rel = 1; rel <= base.count(); ++rel) {
        base.select(rel);
        out.push_back(readBody(base));
    }
    return out;
}

void copyBase(const std::string& from, const std::string& to) {
    for (const char* ext : kExtensions)
        std::filesystem::copy_file(from + ext, to + ext, std::filesystem::copy_options::overwrite_existing);
}

std::string body(int i) { return "message " + std::to_string(i) + "\n" + std::string(size_t(i) * 20, char('a' + i)) + "\n"; }

int replaceBody(SquishBase& base, int rel, size_t length) {
    if (base.select(rel) != 1 || base.read(ReadText) != 1) return 0;
    base.closeMessage();
    base.header.bodyLines = lines({(std::string(length, 'r') + "\n").c_str()});
    return base.write(1);
}

int removeAt(SquishBase& base, int rel) { return base.select(rel) == 1 ? base.remove() : 0; }

struct Scenario {
    const char* name;
    std::function<void(const std::string& path)> prepare;  // on the common base, before the change
    std::function<int(SquishBase&)> change;
    std::function<int(SquishBase&)> firstPart;  // a change of its own the whole one begins with
};

void PrintTo(const Scenario& s, std::ostream* os) { *os << s.name; }

void removeAll(const std::string& path, int keep) {
    SquishBase base(path, 0);
    ASSERT_EQ(base.open(), 1);
    while (base.count() > keep) ASSERT_EQ(removeAt(base, 1), 1);
}

std::vector<Scenario> scenarios() {
    auto none = [](const std::string&) {};
    return {
        {"remove the first message", none, [](SquishBase& b) { return removeAt(b, 1); }, nullptr},
        {"remove a message in the middle", none, [](SquishBase& b) { return removeAt(b, 3); }, nullptr},
        {"remove the last message", none, [](SquishBase& b) { return removeAt(b, 5); }, nullptr},
        {"remove the only message", [](const std::string& p) { removeAll(p, 1); },
         [](SquishBase& b) { return removeAt(b, 1); }, nullptr},
        {"add a message into a free frame", none,
         [](SquishBase& b) { return addMessage(b, "Copy", "copied\n") != 0 ? 1 : 0; }, nullptr},
        {"add a message at the end", none,
         [](SquishBase& b) { return addMessage(b, "Copy", std::string(3000, 'c') + "\n") != 0 ? 1 : 0; }, nullptr},
        {"add a message to an empty base", [](const std::string& p) { removeAll(p, 0); },
         [](SquishBase& b) { return addMessage(b, "Copy", "copied\n") != 0 ? 1 : 0; }, nullptr},
        {"add a message that purges the first",
         [](const std::string& p) {
             std::string sqd = readFile(p + ".sqd");
             put32(sqd, 124, 5);  // at most five messages
             writeFile(p + ".sqd", sqd);
         },
         [](SquishBase& b) { return addMessage(b, "Copy", "copied\n") != 0 ? 1 : 0; },
         [](SquishBase& b) { return removeAt(b, 1); }},
        {"replace a message by a longer one at the end", none, [](SquishBase& b) { return replaceBody(b, 3, 3000); },
         nullptr},
        {"replace a message into a free frame", none, [](SquishBase& b) { return replaceBody(b, 2, 300); }, nullptr},
        {"replace a message in its own frame",
         [](const std::string& p) {
             SquishBase base(p, 0);
             ASSERT_EQ(base.open(), 1);
             ASSERT_NE(addMessage(base, "Filler", std::string(500, 'f') + "\n"), 0);  // takes the free frame
         },
         [](SquishBase& b) { return replaceBody(b, 4, 10); }, nullptr},
    };
}

int writesBeforeStop = 0;
void stopAfterWrites() {
    if (--writesBeforeStop == 0) _exit(kKilled);
}

class SquishInterrupted : public ::testing::TestWithParam<Scenario> {
protected:
    // Five messages and a free frame (the sixth message, removed).
    void SetUp() override {
        SquishBase base(prepared(), 0);
        ASSERT_EQ(base.open(), 1);
        for (int i = 1; i <= 5; ++i) ASSERT_EQ(addMessage(base, "Someone", body(i)), i);
        ASSERT_EQ(addMessage(base, "Someone", std::string(600, 's') + "\n"), 6);
        ASSERT_EQ(removeAt(base, 6), 1);
        base.close();
        GetParam().prepare(prepared());
        ASSERT_EQ(checkBase(prepared()), "");
    }

    std::string prepared() const { return dir.file("prepared"); }

    // The messages after running `change` whole on a copy.
    std::vector<std::string> bodiesAfter(const std::function<int(SquishBase&)>& change) {
        const std::string copy = dir.file("whole");
        copyBase(prepared(), copy);
        {
            SquishBase base(copy, 0);
            EXPECT_EQ(base.open(), 1);
            EXPECT_EQ(change(base), 1) << "error " << base.lastError;
        }
        return bodies(copy);
    }

    ScratchDir dir;
};

TEST_P(SquishInterrupted, EveryStopLeavesAWalkableBaseThatOpeningRepairs) {
    const Scenario& scenario = GetParam();
    std::vector<std::vector<std::string>> allowed = {bodies(prepared()), bodiesAfter(scenario.change)};
    if (scenario.firstPart) allowed.push_back(bodiesAfter(scenario.firstPart));
    ASSERT_NE(allowed[0], allowed[1]);

    int stops = 0;
    for (int step = 1;; ++step) {
        ASSERT_LT(step, 100) << "the change never finished";
        const std::string run = dir.file("run" + std::to_string(step));
        copyBase(prepared(), run);
        const pid_t child = fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            writesBeforeStop = step;
            testHooks.afterWrite = stopAfterWrites;
            SquishBase base(run, 0);
            if (base.open() != 1) _exit(1);
            const int ok = scenario.change(base);
            base.close();
            _exit(ok == 1 ? 0 : 2);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        if (WEXITSTATUS(status) == 0) {
            EXPECT_EQ(checkBase(run), "");
            EXPECT_EQ(bodies(run), allowed[1]);
            break;
        }
        ASSERT_EQ(WEXITSTATUS(status), kKilled);
        ++stops;
        SCOPED_TRACE("stopped after write " + std::to_string(step));
        EXPECT_EQ(walkProblem(run), "") << "as the stopped writer left it";
        const std::vector<std::string> found = bodies(run);
        EXPECT_EQ(checkBase(run), "") << "after opening";
        EXPECT_NE(std::find(allowed.begin(), allowed.end(), found), allowed.end()) << "messages lost or doubled";
        // And the repaired base takes further changes.
        SquishBase base(run, 0);
        ASSERT_EQ(base.open(), 1);
        ASSERT_NE(addMessage(base, "Later", "later\n"), 0);
        base.close();
        EXPECT_EQ(checkBase(run), "");
    }
    EXPECT_GE(stops, 2);
}

INSTANTIATE_TEST_SUITE_P(Changes, SquishInterrupted, ::testing::ValuesIn(scenarios()),
                         [](const ::testing::TestParamInfo<Scenario>& info) {
                             std::string name;
                             for (const char* p = info.param.name; *p; ++p)
                                 name.push_back(std::isalnum(uint8_t(*p)) ? *p : '_');
                             return name;
                         });

// What a writer that wrote the links and the freed frame first, and the base
// header and index only at the end, leaves when it is killed in between (and a
// damaged index entry of the same kind): opening puts it right.
struct LeftOver {
    const char* name;
    int removed;  // message whose removal was cut short, 0 for none
    std::function<void(std::string& sqd, std::string& sqi)> damage;
};

void PrintTo(const LeftOver& l, std::ostream* os) { *os << l.name; }

class SquishLeftOver : public ::testing::TestWithParam<LeftOver> {
protected:
    ScratchDir dir;
};

TEST_P(SquishLeftOver, OpeningToCountRepairsIt) {
    const LeftOver& left = GetParam();
    const std::string path = dir.file("area");
    std::vector<std::string> expected;
    {
        SquishBase base(path, 0);
        ASSERT_EQ(base.open(), 1);
        for (int i = 1; i <= 4; ++i) {
            ASSERT_EQ(addMessage(base, "Someone", body(i)), i);
            if (i != left.removed) expected.push_back(body(i));
        }
        ASSERT_EQ(removeAt(base, 4), 1);  // a free chain to append to
        expected.pop_back();
    }
    std::string sqd = readFile(path + ".sqd");
    std::string sqi = readFile(path + ".sqi");
    if (left.removed != 0) {
        SquishBase base(path, 0);
        ASSERT_EQ(base.open(), 1);
        ASSERT_EQ(removeAt(base, left.removed), 1);
        base.close();
        // The frames as the removal left them; the header and the index from before.
        sqd.replace(kBaseHeaderSize, std::string::npos, readFile(path + ".sqd").substr(kBaseHeaderSize));
    }
    if (left.damage) left.damage(sqd, sqi);
    writeFile(path + ".sqd", sqd);
    writeFile(path + ".sqi", sqi);
    ASSERT_NE(checkBase(path), "") << "the fixture should be broken";

    // The start-up count already sees the base as it is once put right.
    SquishBase counted(path, 0);
    int lastRead = -1, count = -1;
    ASSERT_EQ(counted.scanCounts(&lastRead, &count), 1) << counted.lastError;
    EXPECT_EQ(count, int(expected.size()));
    EXPECT_EQ(checkBase(path), "");
    EXPECT_EQ(bodies(path), expected);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SquishLeftOver,
    ::testing::Values(LeftOver{"first", 1, nullptr}, LeftOver{"middle", 2, nullptr}, LeftOver{"last", 3, nullptr},
                      LeftOver{"index entry naming the free frame", 0,
                               [](std::string& d, std::string& i) { put32(i, 12, get32(d, 112)); }}),
    [](const ::testing::TestParamInfo<LeftOver>& info) {
        std::string name;
        for (const char* p = info.param.name; *p; ++p) name.push_back(std::isalnum(uint8_t(*p)) ? *p : '_');
        return name;
    });

// The same left-over deep inside a longer index and with no free chain before,
// so that no chain end shows it to opening: removing that message (the next
// step of the move that was cut short) puts the base right and finds it gone.
TEST(SquishLeftOverInside, RemovingTheHalfRemovedMessageFinishesIt) {
    ScratchDir dir;
    const std::string path = dir.file("area");
    {
        SquishBase base(path, 0);
        ASSERT_EQ(base.open(), 1);
        for (int i = 1; i <= 6; ++i) ASSERT_EQ(addMessage(base, "Someone", body(i)), i);
    }
    std::string sqd = readFile(path + ".sqd");
    const std::string sqi = readFile(path + ".sqi");
    {
        SquishBase base(path, 0);
        ASSERT_EQ(base.open(), 1);
        ASSERT_EQ(removeAt(base, 3), 1);
    }
    sqd.replace(kBaseHeaderSize, std::string::npos, readFile(path + ".sqd").substr(kBaseHeaderSize));
    writeFile(path + ".sqd", sqd);
    writeFile(path + ".sqi", sqi);

    SquishBase base(path, 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.uidToRel(3), 3);
    ASSERT_EQ(base.select(3), 1);
    EXPECT_EQ(base.remove(), 1) << "error " << base.lastError;
    EXPECT_EQ(base.count(), 5);
    base.close();
    EXPECT_EQ(checkBase(path), "");
    EXPECT_EQ(bodies(path), (std::vector<std::string>{body(1), body(2), body(4), body(5), body(6)}));
}

}  // namespace
