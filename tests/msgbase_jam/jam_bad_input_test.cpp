// Damaged bases: every fault gives a clear error code, the other messages stay
// readable, and nothing in the four files is changed by opening or reading.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>

#include "foundation/little_endian.h"
#include "msgbase/jam/jam_base.h"
#include "tests/msgbase_jam/jam_test_support.h"

using namespace jamtest;

namespace {

constexpr uint32_t kUser = 1;

struct Files {
    std::string jhr, jdt, jdx, jlr;
};

Files readFiles(const std::string& path) {
    return {fileBytes(path + ".jhr"), fileBytes(path + ".jdt"), fileBytes(path + ".jdx"),
            fileBytes(path + ".jlr")};
}

void writeFiles(const std::string& path, const Files& f) {
    putFile(path + ".jhr", f.jhr);
    putFile(path + ".jdt", f.jdt);
    putFile(path + ".jdx", f.jdx);
    putFile(path + ".jlr", f.jlr);
}

void put32(std::string& bytes, size_t offset, uint32_t value) {
    ASSERT_LE(offset + 4, bytes.size());
    le::put32(reinterpret_cast<uint8_t*>(bytes.data()) + offset, value);
}

uint32_t get32(const std::string& bytes, size_t offset) {
    return le::get32(reinterpret_cast<const uint8_t*>(bytes.data()) + offset);
}

// A good base of three messages, returned as bytes so each case can damage a copy.
Files goodBase(const std::string& path) {
    {
        JamBase base(path, kUser);
        EXPECT_EQ(base.open(), 1);
        for (int i = 1; i <= 3; ++i) {
            prepareMessage(base.header, "Sender " + std::to_string(i), "Receiver", "Subject " + std::to_string(i),
                           {"Some text\n", "More text\n"});
            base.header.controlLines = linesOf({"\x01MSGID: 2:5020/1 1\n", "SEEN-BY: 5020/1\n"});
            EXPECT_EQ(base.write(0), 1);
        }
        EXPECT_EQ(base.setLastRead(2), 1);
    }
    return readFiles(path);
}

// Offset of message uid's header (base number 1).
uint32_t headerOffset(const Files& f, int uid) { return get32(f.jdx, (uid - 1) * 8 + 4); }

}  // namespace

TEST(JamBadInput, OpenRefusesDamagedBaseHeaders) {
    struct Case {
        const char* what;
        std::function<void(Files&)> damage;
    };
    const Case cases[] = {
        {"wrong base signature", [](Files& f) { f.jhr[2] = 'X'; }},
        {"header file shorter than the base header", [](Files& f) { f.jhr.resize(1000); }},
        {"empty header file", [](Files& f) { f.jhr.clear(); }},
        {"numbers beyond 32 bits", [](Files& f) { put32(f.jhr, 20, 0xFFFFFFF0u); }},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        std::string path = dir / "bad";
        Files files = goodBase(path);
        c.damage(files);
        writeFiles(path, files);
        JamBase base(path, kUser);
        EXPECT_EQ(base.open(), 0) << c.what;
        EXPECT_EQ(base.lastError, ErrOpen) << c.what;
        EXPECT_FALSE(base.isOpen());
        EXPECT_EQ(base.read(ReadText), 0) << c.what;
        EXPECT_EQ(base.write(0), 0) << c.what;
        Files after = readFiles(path);
        EXPECT_EQ(after.jhr, files.jhr) << c.what;
        EXPECT_EQ(after.jdx, files.jdx) << c.what;
        EXPECT_EQ(after.jdt, files.jdt) << c.what;
        EXPECT_EQ(after.jlr, files.jlr) << c.what;
    }
}

TEST(JamBadInput, DamagedMessagesFailAloneAndKeepTheirNumbers) {
    struct Case {
        const char* what;
        std::function<void(Files&)> damage;
        int textError;    // read(ReadText) of message 2
        int headerError;  // read(ReadHeader) of message 2
    };
    const Case cases[] = {
        {"index entry past the end of the header file",
         [](Files& f) { put32(f.jdx, 12, uint32_t(f.jhr.size() + 100)); }, ErrOpen, ErrOpen},
        {"index entry pointing into the middle of a header",
         [](Files& f) { put32(f.jdx, 12, headerOffset(f, 2) + 3); }, ErrOpen, ErrOpen},
        {"wrong message signature", [](Files& f) { f.jhr[headerOffset(f, 2) + 1] = 'x'; }, ErrOpen, ErrOpen},
        {"text file shorter than the text offset",
         [](Files& f) { put32(f.jhr, headerOffset(f, 2) + 60, uint32_t(f.jdt.size() + 10)); }, ErrOpen, 0},
        {"text running past the end of the text file",
         [](Files& f) { put32(f.jhr, headerOffset(f, 2) + 64, 0x80000000u); }, ErrOpen, 0},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        std::string path = dir / "bad";
        Files files = goodBase(path);
        c.damage(files);
        writeFiles(path, files);
        JamBase base(path, kUser);
        ASSERT_EQ(base.open(), 1) << c.what;
        EXPECT_EQ(base.count(), 3) << c.what;
        ASSERT_EQ(base.select(2), 1);
        EXPECT_EQ(base.read(ReadText), c.textError ? 0 : 1) << c.what;
        if (c.textError) {
            EXPECT_EQ(base.lastError, c.textError) << c.what;
        }
        EXPECT_EQ(base.read(ReadHeader), c.headerError ? 0 : 1) << c.what;
        if (c.headerError) {
            EXPECT_EQ(base.lastError, c.headerError) << c.what;
        } else {
            EXPECT_EQ(base.header.subject, "Subject 2") << c.what;
        }
        EXPECT_EQ(base.read(ReadToHash), 1) << c.what;  // the index alone is fine
        // Its neighbours are untouched by the damage.
        ASSERT_EQ(base.select(3), 1);
        ASSERT_EQ(base.read(ReadText), 1) << c.what;
        EXPECT_EQ(base.header.subject, "Subject 3");
        EXPECT_EQ(base.header.relNumber, 3);
        EXPECT_EQ(base.getLastRead(), 2);
        Files after = readFiles(path);
        EXPECT_EQ(after.jhr, files.jhr) << c.what;
        EXPECT_EQ(after.jdx, files.jdx) << c.what;
        EXPECT_EQ(after.jdt, files.jdt) << c.what;
    }
}

TEST(JamBadInput, OverlongSubfieldLengthsEndTheSubfieldLoop) {
    struct Case {
        const char* what;
        std::function<void(Files&)> damage;
        const char* from;
        const char* subject;
        size_t lines;  // of message 3's text: top kludge, two text lines, SEEN-BY
    };
    // Message 3 is the last header in the file. Its subfields are, in order:
    // OADDRESS, DADDRESS, SENDERNAME, RECEIVERNAME, SUBJECT, MSGID, SEEN-BY.
    const Case cases[] = {
        {"header's subfield length of 2^31", [](Files& f) { put32(f.jhr, headerOffset(f, 3) + 8, 0x80000000u); },
         "Sender 3", "Subject 3", 4},
        {"header's subfield length 8 bytes too large per subfield",
         [](Files& f) { put32(f.jhr, headerOffset(f, 3) + 8, get32(f.jhr, headerOffset(f, 3) + 8) + 7 * 8); },
         "Sender 3", "Subject 3", 4},
        {"sender name subfield of 2^31 bytes",
         [](Files& f) {
             uint32_t sender = headerOffset(f, 3) + 76 + 8 + 8 + 8 + 8;  // after two "2:5020/x" addresses
             put32(f.jhr, sender + 4, 0x80000000u);
         },
         "", "", 2},
        {"subfield running past the stated length",
         [](Files& f) {
             uint32_t at = headerOffset(f, 3);
             put32(f.jhr, at + 8, get32(f.jhr, at + 8) - 3);  // the last subfield no longer fits
         },
         "Sender 3", "Subject 3", 3},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        std::string path = dir / "bad";
        Files files = goodBase(path);
        c.damage(files);
        writeFiles(path, files);
        JamBase base(path, kUser);
        ASSERT_EQ(base.open(), 1) << c.what;
        ASSERT_EQ(base.select(3), 1);
        ASSERT_EQ(base.read(ReadText), 1) << c.what;
        EXPECT_EQ(base.header.from, c.from) << c.what;
        EXPECT_EQ(base.header.subject, c.subject) << c.what;
        EXPECT_EQ(base.header.bodyLines.size(), c.lines) << c.what;
        EXPECT_EQ(base.header.bodyLines.front().text, c.lines == 2 ? "Some text\n" : "\x01MSGID: 2:5020/1 1\n");
        ASSERT_EQ(base.read(ReadHeader), 1) << c.what;
        EXPECT_EQ(readFiles(path).jhr, files.jhr);
    }
}

TEST(JamBadInput, OverstatedSubfieldLengthStopsAtTheNextHeader) {
    // The stated length of message 2 runs into the header of message 3, which a
    // known NNTP gateway does on its own posts (8 bytes too many per subfield).
    ScratchDir dir;
    std::string path = dir / "bad";
    Files files = goodBase(path);
    uint32_t at = headerOffset(files, 2);
    put32(files.jhr, at + 8, get32(files.jhr, at + 8) + 7 * 8);
    writeFiles(path, files);
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(base.header.from, "Sender 2");
    EXPECT_EQ(base.header.subject, "Subject 2");
    EXPECT_EQ(textsOf(base.header.bodyLines),
              (std::vector<std::string>{"\x01MSGID: 2:5020/1 1\n", "Some text\n", "More text\n",
                                        "SEEN-BY: 5020/1\n"}));
}

TEST(JamBadInput, ShortIndexAndLastReadFilesAreReadUpToTheirLastWholeRecord) {
    ScratchDir dir;
    std::string path = dir / "bad";
    Files files = goodBase(path);
    files.jdx.append("\x01\x02\x03", 3);
    files.jlr.append("\x05\x06", 2);
    writeFiles(path, files);
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    EXPECT_EQ(base.count(), 3);
    EXPECT_EQ(base.getLastRead(), 2);
    // A new message takes the place of the partial entry, not a place after it.
    prepareMessage(base.header, "A", "B", "C", {"d\n"});
    ASSERT_EQ(base.write(0), 1);
    EXPECT_EQ(base.header.number, 4);
    EXPECT_EQ(fileBytes(path + ".jdx").size(), 32u);
}

TEST(JamBadInput, ReadOnlyBaseFilesAreReportedNotRecreated) {
    ScratchDir dir;
    std::string path = dir / "ro";
    Files files = goodBase(path);
    auto openFails = [&] {
        // Said as it is, with the file: not as missing files.
        JamBase base(path, kUser);
        return base.open() == 0 && base.lastError == ErrOpen &&
               base.errorDetail == path + ".jdx: Permission denied";
    };
    if (::geteuid() != 0) {
        std::filesystem::permissions(path + ".jdx", std::filesystem::perms::owner_read);
        EXPECT_TRUE(openFails());
    } else {
        // Permissions stop nothing for root: the open runs in a child as an
        // ordinary user who may write the directory and every file but the index.
        ::chmod(dir.path().c_str(), 0777);
        for (const char* ext : {".jhr", ".jdt", ".jlr"}) ::chmod((path + ext).c_str(), 0666);
        ::chmod((path + ".jdx").c_str(), 0444);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgid(65534) != 0 || ::setuid(65534) != 0) ::_exit(3);
            ::_exit(openFails() ? 0 : 1);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }
    Files after = readFiles(path);
    EXPECT_EQ(after.jdx, files.jdx);
    EXPECT_EQ(after.jhr, files.jhr);
    EXPECT_EQ(after.jlr, files.jlr);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& e : std::filesystem::directory_iterator(dir.path())) ++entries;
    EXPECT_EQ(entries, 4u);  // nothing created beside the four files
}

TEST(JamBadInput, BaseNumberZeroStillReachesItsFirstMessage) {
    // Found by the fuzzer: a base header that numbers from 0 makes the first
    // message number 0, which the interface otherwise uses for "none".
    ScratchDir dir;
    std::string path = dir / "zero";
    Files files = goodBase(path);
    put32(files.jhr, 20, 0);
    writeFiles(path, files);
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    EXPECT_EQ(base.count(), 3);
    EXPECT_EQ(base.relToUid(1), 0);
    EXPECT_EQ(base.relToUid(3), 2);
    EXPECT_EQ(base.uidToRel(2), 3);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1) << base.lastError;
    EXPECT_EQ(base.header.subject, "Subject 1");
    EXPECT_EQ(base.header.number, 0);
    ASSERT_EQ(base.lockMessage(), 1);
    ASSERT_EQ(base.unlockMessage(), 1);
    ASSERT_EQ(base.rewriteHeader(), 1);
    prepareMessage(base.header, "A", "B", "Fourth", {"d\n"});
    ASSERT_EQ(base.write(0), 1);
    EXPECT_EQ(base.header.number, 3);
    EXPECT_EQ(base.relToUid(4), 3);
}
