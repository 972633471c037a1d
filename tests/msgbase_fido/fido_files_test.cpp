// The directory and the last-read file: what counts as a message, last-read
// rules, damaged and hostile files, permissions, two writers at once and
// writers killed half-way.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <set>

#include "msgbase/fido/fido_base.h"
#include "tests/interop/support/temp_dir.h"
#include "tests/msgbase_fido/fido_test_support.h"
#include "tests/support/kill_points.h"

namespace {

std::vector<int> numbersOf(FidoBase& base) {
    std::vector<int> out;
    for (int rel = 1; rel <= base.count(); ++rel) out.push_back(base.relToUid(rel));
    return out;
}

std::string lastReadBytes(std::initializer_list<uint16_t> entries) {
    std::string b;
    for (uint16_t v : entries) {
        b.push_back(char(v & 0xFF));
        b.push_back(char(v >> 8));
    }
    return b;
}

TEST(FidoDirectory, OnlyNumberedFilesOfAHeaderOrMoreAreMessages) {
    TempDir d("lectrn-fido-scan");
    RawMsg m;
    for (const char* name : {"2.msg", "10.msg", "9.MSG", "007.msg", "abc.msg", "0.msg", "1a.msg", "-5.msg",
                             "+4.msg", "99999999999.msg", "5.msg.bak", "6.txt", ".8.msg"})
        writeRawMsg(d.path(), name, m);
    std::string shortFile = m.bytes().substr(0, 150);
    writeFile(d / "12.msg", shortFile);
    writeFile(d / "13.msg", m.bytes().substr(0, 190));  // a header and nothing else is a message
    ::mkdir((d / "14.msg").c_str(), 0755);
    FidoBase base(d.path(), "lastread", 0);
    ASSERT_EQ(base.open(), 1);
    EXPECT_EQ(numbersOf(base), (std::vector<int>{2, 7, 9, 10, 13}));
    // Files of other spellings read through their own names.
    ASSERT_EQ(base.select(base.uidToRel(9)), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(base.header.from, "Alice Sender");
    ASSERT_EQ(base.select(base.uidToRel(7)), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    ASSERT_EQ(base.select(base.uidToRel(13)), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(base.header.bodyLines.size(), 1u);  // no text: one empty line
    EXPECT_EQ(base.header.bodyLines.front().text, "");
}

// A pass lists without looking at each file; its reads must still find
// exactly the messages an ordinary open counts, with the same headers.
TEST(FidoDirectory, AOnePassOpenReadsExactlyTheMessagesAnOpenFinds) {
    TempDir d("lectrn-fido-pass");
    RawMsg m;
    for (const char* name : {"2.msg", "10.msg", "9.MSG", "007.msg", "6.MSG", "15.msg"}) {
        m.from = std::string("From ") + name;
        writeRawMsg(d.path(), name, m);
    }
    writeFile(d / "12.msg", m.bytes().substr(0, 150));  // a stub
    writeFile(d / "6.msg", m.bytes().substr(0, 100));   // a stub beside a message of the same number
    ::mkdir((d / "14.msg").c_str(), 0755);
    ::chmod((d / "15.msg").c_str(), 0444);  // a message another reader is editing

    FidoBase plain(d.path(), "lastread", 0);
    ASSERT_EQ(plain.open(), 1);
    const std::vector<int> messages = numbersOf(plain);
    ASSERT_EQ(messages, (std::vector<int>{2, 6, 7, 9, 10, 15}));

    FidoBase pass(d.path(), "lastread", 0);
    ASSERT_EQ(pass.openForOnePass(), 1);
    std::vector<int> read;
    for (int rel = 1; rel <= pass.count(); ++rel) {
        ASSERT_EQ(pass.select(rel), 1);
        if (pass.read(ReadHeader) != 1) {
            EXPECT_EQ(pass.lastError, ErrOpen);
            continue;
        }
        read.push_back(pass.header.number);
        ASSERT_EQ(plain.select(plain.uidToRel(pass.header.number)), 1);
        ASSERT_EQ(plain.read(ReadHeader), 1);
        EXPECT_EQ(pass.header.from, plain.header.from);
        EXPECT_EQ(pass.header.attributes, plain.header.attributes) << pass.header.number;
    }
    EXPECT_EQ(read, messages);
    EXPECT_TRUE(pass.header.attributes & AttrLocked) << "15.msg has no write permission";

    // The text too; a change opens the selected file as usual.
    ASSERT_EQ(pass.select(pass.uidToRel(10)), 1);
    ASSERT_EQ(pass.read(ReadText), 1);
    EXPECT_EQ(pass.header.bodyLines.front().text, "Hello\n");
    ASSERT_EQ(pass.select(pass.uidToRel(2)), 1);
    ASSERT_EQ(pass.read(ReadHeader), 1);
    pass.header.subject = "Changed in a pass";
    ASSERT_EQ(pass.rewriteHeader(), 1);
    ASSERT_EQ(plain.select(1), 1);
    ASSERT_EQ(plain.read(ReadHeader), 1);
    EXPECT_EQ(plain.header.subject, "Changed in a pass");
}

TEST(FidoDirectory, TheFirstMessageCreatesTheDirectoryOrFailsClearly) {
    TempDir d("lectrn-fido-open");
    FidoBase nested(d / "a/b/c", "lastread", 0);
    ASSERT_EQ(nested.open(), 1);
    EXPECT_TRUE(nested.missing);
    EXPECT_EQ(nested.count(), 0);
    EXPECT_EQ(nested.setLastRead(0), 1);
    struct stat st {};
    EXPECT_NE(::stat((d / "a").c_str(), &st), 0) << "opening made the directory";
    clearHeader(nested.header);
    ASSERT_EQ(nested.write(0), 1);
    EXPECT_FALSE(nested.missing);
    EXPECT_EQ(nested.count(), 1);
    EXPECT_EQ(::stat((d / "a/b/c").c_str(), &st), 0);

    FidoBase noPath("", "lastread", 0);
    EXPECT_EQ(noPath.open(), 0);
    EXPECT_EQ(noPath.lastError, ErrNoPath);
    FidoBase noLastRead(d.path(), "", 0);
    EXPECT_EQ(noLastRead.open(), 0);
    EXPECT_EQ(noLastRead.lastError, ErrNoPath);

    writeFile(d / "plain", "x");
    // A path through a file can never become a base: it is refused at once,
    // not counted as a base still to be made.
    FidoBase underFile(d / "plain/sub", "lastread", 0);
    EXPECT_EQ(underFile.open(), 0);
    EXPECT_EQ(underFile.lastError, ErrOpen);
    EXPECT_EQ(underFile.errorDetail, d / "plain/sub" + ": Not a directory");
    FidoBase aFile(d / "plain", "lastread", 0);
    EXPECT_EQ(aFile.open(), 0);
    EXPECT_EQ(aFile.errorDetail, d / "plain" + ": Not a directory");
}

TEST(FidoLastRead, StoredNumberBecomesARelativeNumber) {
    struct Case {
        const char* name;
        std::string file;
        int user;
        int expected;
    };
    // messages 2, 5, 9
    const Case cases[] = {
        {"absent message counts the next higher as read", lastReadBytes({4}), 0, 2},
        {"exact message", lastReadBytes({5}), 0, 2},
        {"nothing read", lastReadBytes({0}), 0, 0},
        {"above every message", lastReadBytes({40}), 0, 4},
        {"second user", lastReadBytes({9, 2}), 1, 1},
        {"entry beyond the file", lastReadBytes({9}), 3, 0},
        {"odd length cuts the last entry", lastReadBytes({9, 9}).substr(0, 3), 1, 0},
        {"negative user slot", lastReadBytes({9}), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir d("lectrn-fido-lr");
        for (int n : {2, 5, 9}) writeRawMsg(d.path(), std::to_string(n) + ".msg", RawMsg{});
        writeFile(d / "lastread", c.file);
        FidoBase base(d.path(), "lastread", c.user);
        ASSERT_EQ(base.open(), 1);
        EXPECT_EQ(base.getLastRead(), c.expected);
        EXPECT_EQ(readFile(d / "lastread"), c.file);  // reading writes nothing
    }
    TempDir d("lectrn-fido-lr-missing");
    FidoBase base(d.path(), "lastread", 0);
    ASSERT_EQ(base.open(), 1);
    EXPECT_EQ(base.getLastRead(), 0);
}

TEST(FidoLastRead, SetLastReadGrowsTheFileAndKeepsOtherUsers) {
    TempDir d("lectrn-fido-lr-set");
    for (int n : {2, 5, 9}) writeRawMsg(d.path(), std::to_string(n) + ".msg", RawMsg{});
    writeFile(d / "lastread", lastReadBytes({7, 8}));
    FidoBase base(d.path(), "lastread", 10);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.setLastRead(3), 1);
    std::string b = readFile(d / "lastread");
    ASSERT_EQ(b.size(), 22u);
    EXPECT_EQ(b.substr(0, 4), lastReadBytes({7, 8}));
    EXPECT_EQ(b.substr(4, 16), std::string(16, '\0'));
    EXPECT_EQ(word16(b, 20), 9);
    EXPECT_EQ(base.getLastRead(), 3);
    ASSERT_EQ(base.setLastRead(0), 1);  // out of range stores 0
    EXPECT_EQ(word16(readFile(d / "lastread"), 20), 0);
    ASSERT_EQ(base.setLastRead(4), 1);
    EXPECT_EQ(word16(readFile(d / "lastread"), 20), 0);

    // An odd-length file: the entry is written whole at its place.
    writeFile(d / "lastread", std::string("\x05\x00\x07", 3));
    FidoBase second(d.path(), "lastread", 1);
    ASSERT_EQ(second.open(), 1);
    ASSERT_EQ(second.setLastRead(2), 1);
    EXPECT_EQ(readFile(d / "lastread"), lastReadBytes({5, 5}));

    // Created when missing; a DOS-era upper-case name is used as it is.
    TempDir e("lectrn-fido-lr-new");
    writeRawMsg(e.path(), "2.msg", RawMsg{});
    writeFile(e / "LASTREAD", lastReadBytes({0}));
    FidoBase upper(e.path(), "lastread", 0);
    ASSERT_EQ(upper.open(), 1);
    ASSERT_EQ(upper.setLastRead(1), 1);
    EXPECT_EQ(readFile(e / "LASTREAD"), lastReadBytes({2}));
    EXPECT_EQ(directoryNames(e.path()), (std::vector<std::string>{"2.msg", "LASTREAD"}));
    FidoBase other(e.path(), "other.lr", 1);
    ASSERT_EQ(other.open(), 1);
    ASSERT_EQ(other.setLastRead(1), 1);
    EXPECT_EQ(readFile(e / "other.lr"), lastReadBytes({0, 2}));
}

TEST(FidoBadInput, DamagedMessagesFailReadAndKeepTheHeader) {
    TempDir d("lectrn-fido-bad");
    RawMsg good;
    good.subject = "good one";
    writeRawMsg(d.path(), "2.msg", good);
    RawMsg noNul;
    noNul.endWithNul = false;
    noNul.text = "no terminator";
    writeRawMsg(d.path(), "3.msg", noNul);
    writeRawMsg(d.path(), "4.msg", RawMsg{});
    writeRawMsg(d.path(), "5.msg", RawMsg{});
    FidoBase base(d.path(), "lastread", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1);

    // Text without its NUL reads to the end of the file.
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(base.header.bodyLines.front().text, "no terminator");

    // Cut below a header after the directory was read.
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadHeader), 1);
    ASSERT_EQ(base.select(3), 1);
    ASSERT_EQ(::truncate((d / "4.msg").c_str(), 100), 0);
    EXPECT_EQ(base.read(ReadText), 0);
    EXPECT_EQ(base.lastError, ErrOpen);
    EXPECT_EQ(base.header.subject, "good one");

    // A 50 MB message: the header reads, the text is refused, nothing changes on disk.
    ASSERT_EQ(::truncate((d / "5.msg").c_str(), 50L * 1024 * 1024), 0);
    ASSERT_EQ(base.select(4), 1);
    base.lastError = 0;
    EXPECT_EQ(base.read(ReadText), 0);
    EXPECT_EQ(base.lastError, ErrOpen);
    EXPECT_EQ(base.header.subject, "good one");
    ASSERT_EQ(base.read(ReadHeader), 1);
    EXPECT_EQ(base.header.subject, "Subject line");
    struct stat st {};
    ASSERT_EQ(::stat((d / "5.msg").c_str(), &st), 0);
    EXPECT_EQ(st.st_size, 50L * 1024 * 1024);

    // The file vanished between the scan and select.
    ::unlink((d / "3.msg").c_str());
    EXPECT_EQ(base.select(2), 0);
    EXPECT_EQ(base.lastError, ErrOpen);
}

TEST(FidoBadInput, ReadOnlyDirectoryRefusesWritesAndCreatesNothing) {
    TempDir d("lectrn-fido-ro");
    if (!ordinaryUserCanReach(d.path()))
        GTEST_SKIP() << "running as root and " << d.path() << " is not reachable by an unprivileged user";
    const std::string area = d / "area";
    ASSERT_EQ(::mkdir(area.c_str(), 0755), 0);
    writeRawMsg(area, "2.msg", RawMsg{});
    writeFile(area + "/lastread", lastReadBytes({2}));
    ::chmod((area + "/2.msg").c_str(), 0444);
    ::chmod((area + "/lastread").c_str(), 0444);
    ::chmod(area.c_str(), 0555);
    const std::string before = readFile(area + "/2.msg");
    bool ok = asOrdinaryUser(d.path(), [&] {
        FidoBase base(area, "lastread", 0);
        if (base.open() != 1 || base.count() != 1) return false;
        if (base.getLastRead() != 1) return false;
        clearHeader(base.header);
        if (base.write(0) != 0 || base.lastError != ErrWrite || base.count() != 1) return false;
        if (base.setLastRead(1) != 0 || base.lastError != ErrWrite) return false;
        if (base.select(1) != 1 || base.read(ReadText) != 1) return false;
        if (base.write(1) != 0 || base.lastError != ErrOpen) return false;
        if (base.rewriteHeader() != 0 || base.lastError != ErrWrite) return false;
        FidoBase missing(area + "/sub", "lastread", 0);
        clearHeader(missing.header);
        return missing.open() == 1 && missing.write(0) == 0 && missing.lastError == ErrWrite;
    });
    EXPECT_TRUE(ok);
    ::chmod(area.c_str(), 0755);
    EXPECT_EQ(directoryNames(area), (std::vector<std::string>{"2.msg", "lastread"}));
    EXPECT_EQ(readFile(area + "/2.msg"), before);
}

// Two processes adding messages to one area at the same time: every message
// lands in a file of its own, whole.
TEST(FidoConcurrency, TwoWritersNeverShareANumber) {
    TempDir d("lectrn-fido-two");
    constexpr int kEach = 40;
    auto writer = [&](const char* who) {
        FidoBase base(d.path(), "lastread", 0);
        if (base.open() != 1) return false;
        for (int i = 0; i < kEach; ++i) {
            clearHeader(base.header);
            base.header.from = who;
            base.header.subject = std::string(who) + " " + std::to_string(i);
            base.header.bodyLines = {TextLine{std::string(3000, who[0]) + "\n"}};
            if (base.write(0) != 1) return false;
        }
        return true;
    };
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) ::_exit(writer("child") ? 0 : 1);
    bool parentOk = writer("parent");
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(parentOk);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    FidoBase base(d.path(), "lastread", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), 2 * kEach);
    std::set<std::string> subjects;
    for (int rel = 1; rel <= base.count(); ++rel) {
        ASSERT_EQ(base.select(rel), 1);
        ASSERT_EQ(base.read(ReadText), 1);
        subjects.insert(base.header.subject);
        ASSERT_EQ(base.header.bodyLines.size(), 1u);
        EXPECT_EQ(base.header.bodyLines.front().text, std::string(3000, base.header.from[0]) + "\n");
    }
    EXPECT_EQ(subjects.size(), size_t(2 * kEach));
    EXPECT_EQ(directoryNames(d.path()).size(), size_t(2 * kEach));  // no temporary file left
}

// A writer killed at each change of a new message (the temporary file written,
// then given its name) leaves its temporary file behind; the next write into
// the directory removes it, and only the files of processes that are gone.
TEST(FidoConcurrency, TemporaryFilesOfKilledWritersGoWithTheNextWrite) {
    TempDir d("lectrn-fido-killed");
    writeRawMsg(d.path(), "2.msg", RawMsg{});
    auto writeOne = [&] {
        FidoBase base(d.path(), "lastread", 0);
        if (base.open() != 1) return;
        clearHeader(base.header);
        base.header.subject = "never published";
        base.header.bodyLines = {TextLine{"text\n"}};
        base.write(0);
    };
    auto temporaries = [&] {
        size_t n = 0;
        for (const std::string& name : directoryNames(d.path())) n += name.starts_with(".lectrn-") ? 1 : 0;
        return n;
    };
    int killed = 0;
    for (int n = 1;; ++n) {
        const KillOutcome outcome = runKilledAt(n, writeOne);
        ASSERT_NE(outcome, KillOutcome::Failed);
        if (outcome == KillOutcome::Finished) break;
        ++killed;
        // Its own file stays; the one of the writer killed before went with its write.
        EXPECT_EQ(temporaries(), 1u) << "killed at change " << n;
        EXPECT_EQ(directoryNames(d.path()).size(), 2u);
    }
    ASSERT_GT(killed, 0);
    EXPECT_EQ(temporaries(), 0u);
    const std::vector<std::string> names = directoryNames(d.path());
    EXPECT_EQ(names, (std::vector<std::string>{"2.msg", "3.msg"}));

    // A writer that is alive, and files that only look alike, keep their files.
    int hold[2];
    ASSERT_EQ(::pipe(hold), 0);
    const pid_t alive = ::fork();
    ASSERT_GE(alive, 0);
    if (alive == 0) {
        ::close(hold[1]);
        char c;
        while (::read(hold[0], &c, 1) < 0) {}
        ::_exit(0);
    }
    ::close(hold[0]);
    const std::string living = ".lectrn-" + std::to_string(alive) + "-1.tmp";
    for (const std::string& name : {living, std::string(".lectrn-notes.tmp"), std::string(".lectrn--1-1.tmp")})
        writeFile(d / name, "partial");

    FidoBase base(d.path(), "lastread", 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), 2);
    EXPECT_EQ(directoryNames(d.path()).size(), names.size() + 3) << "opening removes nothing";
    clearHeader(base.header);
    base.header.subject = "later";
    ASSERT_EQ(base.write(0), 1);
    EXPECT_EQ(directoryNames(d.path()),
              (std::vector<std::string>{".lectrn--1-1.tmp", living, ".lectrn-notes.tmp", "2.msg", "3.msg", "4.msg"}));
    ::close(hold[1]);
    ::waitpid(alive, nullptr, 0);
}

}  // namespace
