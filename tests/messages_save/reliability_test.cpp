// Saving when the world fights back: a file-size limit in the middle of a
// save, and MSGID serials of two instances at once.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <dirent.h>

#include <algorithm>
#include <set>

#include "msgbase/msgid_store.h"
#include "tests/messages_save/save_world.h"

using namespace save_test;

namespace {

// The soft file-size limit, lowered for one save and raised again when the
// text is offered to be kept (the user has made room by then).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        previousHandler_ = ::signal(SIGXFSZ, SIG_IGN);  // a write past the limit fails with EFBIG instead
        struct rlimit lowered = saved_;
        // Only the soft limit is lowered. A process without privileges cannot raise a hard limit
        // once it has gone down, and lift() would then fail.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    void lift() { ::setrlimit(RLIMIT_FSIZE, &saved_); }
    // The limit goes up before the old handler returns; in the other order a write in between
    // could meet SIGXFSZ with its default action, which ends the process. lift() may have run
    // already, and setting the saved values twice changes nothing.
    ~FileSizeLimit() {
        lift();
        ::signal(SIGXFSZ, previousHandler_);
    }

private:
    struct rlimit saved_ {};
    sighandler_t previousHandler_;
};

class LiftingInteraction : public ScriptedInteraction {
public:
    // The limit has to go up before the answer is given, since the text to be kept is over 40,000
    // bytes long and goes to a file under the same limit.
    bool offerKeepText(const std::string&) override {
        if (limit) limit->lift();
        return true;
    }
    // Not owned. It is set in the block where the limit lives; the save after that block runs
    // through SaveWorld's own context and ui, so the pointer is not followed then.
    FileSizeLimit* limit = nullptr;
};

// Walks the tree with a stack of pending directories and returns a size in bytes. Directories that
// do not open and entries that stat refuses are skipped, so an empty or unreadable tree gives 0.
off_t largestFile(const std::string& directory) {
    off_t largest = 0;
    std::vector<std::string> pending{directory};
    while (!pending.empty()) {
        std::string d = pending.back();
        pending.pop_back();
        DIR* dir = ::opendir(d.c_str());
        if (!dir) continue;
        while (dirent* e = ::readdir(dir)) {
            std::string name = e->d_name;
            // Following "." would queue the same directory without end, and ".." would lead out of
            // the tree.
            if (name == "." || name == "..") continue;
            struct stat st {};
            if (::stat((d + "/" + name).c_str(), &st) != 0) continue;
            if (S_ISDIR(st.st_mode)) pending.push_back(d + "/" + name);
            else largest = std::max(largest, st.st_size);
        }
        ::closedir(dir);
    }
    return largest;
}

}  // namespace

TEST(SaveReliability, FileSizeLimitInTheMiddleOfASaveLeavesTheBaseWhole) {
    for (int format : {FormatFido, FormatHudson, FormatJam, FormatSquish}) {
        SaveWorld w;
        LiftingInteraction ui;
        // A context of its own is needed to pass in the lifting ui. It draws serials from the same
        // counter as w.context, so messages saved through either one get different numbers.
        SaveContext context(w.config.settings, w.config.areas, w.reporter, ui);
        context.nextSerial = [&w] { return w.serial.next(); };
        context.keepDirectory = w.dir.path();
        context.notes = w.context.notes;
        const int local = w.addArea("LOCAL", format, KindLocal);
        for (int i = 0; i < 3; ++i) {
            SaveMessage m = w.message(local);
            m.header.subject = "Before " + std::to_string(i);
            ASSERT_EQ(w.save(m, lines({("Kept text " + std::to_string(i) + "\n").c_str()})).written, 1);
        }

        std::string big(40000, 'x');
        big += "\n";
        SaveMessage m = w.message(local);
        m.header.subject = "Too big";
        auto prepared = prepareForSaving(context, lines({big.c_str()}), m);
        ASSERT_TRUE(prepared);
        auto base = w.open(local);
        SaveResult result;
        {
            // The limit counts from the start of a file, so each existing file can still grow by
            // at least 200 bytes: a largest file of 1,000 bytes gives a limit of 1,200. The base
            // is opened and the message prepared before this, which leaves only the writing to
            // fail.
            FileSizeLimit limit(rlim_t(largestFile(w.dir.path()) + 200));
            ui.limit = &limit;
            result = writeMessage(context, m, *prepared, *base, w.written, false);
        }
        EXPECT_EQ(result.written, 0) << format;
        EXPECT_EQ(result.failed, 1) << format;
        ASSERT_FALSE(w.reporter.reports.empty()) << format;
        EXPECT_EQ(w.reporter.reports[0].number, 9) << format;
        EXPECT_EQ(w.reporter.reports[0].args[0], "LOCAL") << format;
        EXPECT_EQ(result.keptIn, w.dir.file(kKeptTextName)) << format;
        EXPECT_NE(w.dir.read(kKeptTextName).find(big), std::string::npos) << format;
        base.reset();

        std::vector<Stored> stored = w.readAll(local);
        ASSERT_EQ(stored.size(), 3u) << format;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(stored[size_t(i)].header.subject, "Before " + std::to_string(i)) << format;
            EXPECT_NE(std::find(stored[size_t(i)].lines.begin(), stored[size_t(i)].lines.end(),
                                "Kept text " + std::to_string(i) + "\n"),
                      stored[size_t(i)].lines.end())
                << format;
        }
        // The base takes the next message as if nothing had happened.
        SaveMessage after = w.message(local);
        ASSERT_EQ(w.save(after, lines({"After\n"})).written, 1) << format;
        EXPECT_EQ(w.readAll(local).size(), 4u) << format;
    }
}

TEST(SaveReliability, MsgidSerialsOfTwoInstancesStartedTogetherNeverMeet) {
    test_support::ScratchDir dir;
    const std::string store = dir.file(kMsgIdStoreName);
    constexpr int kPerInstance = 300;
    pid_t children[2];
    for (int c = 0; c < 2; ++c) {
        children[c] = ::fork();
        ASSERT_GE(children[c], 0);
        // The child shares nothing but the store file with its sibling. It leaves through _exit,
        // so it neither runs on into the parent's checks nor destroys its copy of dir.
        if (children[c] == 0) {
            MsgIdSerial local(0x12345000);  // both started in the same second
            SharedMsgIdSerial serials(local, store);
            std::string out;
            for (int i = 0; i < kPerInstance; ++i) out += std::to_string(serials.next()) + "\n";
            test_support::writeFile(dir.file("serials" + std::to_string(c)), out);
            ::_exit(0);
        }
    }
    for (pid_t child : children) {
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    std::set<std::string> seen;
    for (int c = 0; c < 2; ++c) {
        std::string all = dir.read("serials" + std::to_string(c));
        size_t start = 0, count = 0;
        // Cuts the file at its newlines. The set spans both files, so insert fails for a serial
        // repeated within one instance as well as for one that both instances took.
        for (size_t end; (end = all.find('\n', start)) != std::string::npos; start = end + 1, ++count)
            EXPECT_TRUE(seen.insert(all.substr(start, end - start)).second) << all.substr(start, end - start);
        EXPECT_EQ(count, size_t(kPerInstance));
    }

    // A later run whose clock is behind still goes on past what was taken.
    MsgIdSerial behind(0x100);
    SharedMsgIdSerial later(behind, store);
    // The 600 serials taken run from 0x12345001 to 0x12345258, so the next is 0x12345259. Counting
    // from its own start value would have given 0x101.
    EXPECT_EQ(later.next(), 0x12345000u + 2 * kPerInstance + 1);
}
