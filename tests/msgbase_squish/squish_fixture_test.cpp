// A real echomail area written by a Linux tosser: everything this base does must
// read it as it is and keep it sound after changes.

#include <sys/stat.h>

#include <filesystem>
#include <map>

#include "squish_test_support.h"

using namespace squish_test;

namespace {

constexpr const char* kArea = "ru.linux.chainik";
// The ids in this area run up to the same value as the count: the last test expects 1835 for the
// first message it adds.
constexpr int kMessages = 1834;

class SquishFixture : public ::testing::Test {
protected:
    // Each test works on its own copy in the scratch directory, so its changes do not reach the
    // stored area or another test. GTEST_SKIP returns from here, and the test body then does not
    // run.
    void SetUp() override {
        std::string source = std::string(LECTERN_FIXTURES) + "/squish";
        if (!std::filesystem::exists(source + "/" + kArea + ".sqd"))
            GTEST_SKIP() << "Squish fixture not found in " << source;
        for (const char* ext : {".sqd", ".sqi", ".sql"}) {
            std::string target = dir.file(std::string(kArea) + ext);
            // copy_file also copies the permissions, so a read-only source would give a copy that
            // cannot be changed; the chmod after it makes the copy writable for its owner.
            std::filesystem::copy_file(source + "/" + kArea + ext, target);
            ::chmod(target.c_str(), 0644);
        }
        basePath = dir.file(kArea);
    }

    // Holds copies, because base.header is overwritten when the next message is read.
    struct Seen {
        std::string from, to, subject, body;
        uint32_t attributes;
        int number;
    };

    static Seen snapshot(SquishBase& base) {
        Seen s;
        // The body comes first because this read also fills base.header; snapshot makes no other
        // read, so copying the header fields earlier would give those of the previous message. The
        // caller has to select the message beforehand.
        s.body = readBody(base);
        s.from = base.header.from;
        s.to = base.header.to;
        s.subject = base.header.subject;
        s.attributes = base.header.attributes;
        s.number = base.header.number;
        return s;
    }

    ScratchDir dir;
    std::string basePath;
};

TEST_F(SquishFixture, EveryMessageReadsWithControlLinesFirstAndSeenByAtTheEnd) {
    EXPECT_EQ(squish::checkBase(basePath), "");
    SquishBase base(basePath, 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), kMessages);

    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(base.header.from, "Denis Chernayev");
    EXPECT_EQ(base.header.to, "Kostya Pakhomov");
    // The fields run from seconds to years, with months counted from 0 and years from 1900: this
    // is 19 April 2012, 19:51:02.
    EXPECT_EQ(base.header.written, (DateTime{2, 51, 19, 19, 3, 112}));
    EXPECT_EQ(base.header.arrivedValid, 1);
    EXPECT_EQ(base.header.number, 1);
    EXPECT_EQ(base.header.relNumber, 1);
    ASSERT_FALSE(base.header.bodyLines.empty());
    EXPECT_EQ(base.header.bodyLines.front().text, "\x01REPLY: 2:4625/46 4f8dc814\n");
    EXPECT_EQ(base.header.bodyLines.back().text, "\x01PATH: 5030/830 5020/1042 4441 12000\n");
    // textSize leaves out the 238-byte message header: 1333 - 238 = 1095.
    EXPECT_EQ(base.header.textSize, 1333 - 238);

    int withSeenBy = 0;
    int lastUid = 0;
    for (int rel = 1; rel <= kMessages; ++rel) {
        ASSERT_EQ(base.select(rel), 1);
        ASSERT_EQ(base.read(ReadText), 1) << "message " << rel << " error " << base.lastError;
        const TextLines& body = base.header.bodyLines;
        ASSERT_FALSE(body.empty());
        EXPECT_EQ(body.front().text[0], '\x01') << "message " << rel;
        // Ids must rise strictly along the index. Last-read positions depend on this order, as
        // they are stored as ids and turned back into relative numbers.
        EXPECT_GT(base.header.number, lastUid);
        lastUid = base.header.number;
        // Control lines form one block at the start; once the SEEN-BY lines
        // begin, only SEEN-BY and PATH lines follow.
        bool inControl = true, sawSeenBy = false;
        for (const TextLine& line : body) {
            // An empty line would make the back() call below undefined, so this has to be an
            // ASSERT and not an EXPECT.
            ASSERT_FALSE(line.text.empty());
            ASSERT_EQ(line.text.back(), '\n');
            EXPECT_EQ(line.text.find('\r'), std::string::npos);
            bool kludge = line.text[0] == '\x01';
            bool seenBy = line.text.rfind("SEEN-BY:", 0) == 0;
            bool path = line.text.rfind("\x01PATH:", 0) == 0;
            if (!kludge) inControl = false;
            // PATH lines also start with \x01 but belong to the block at the end, so they are
            // exempt here. Any other control line after the first plain line is an error.
            if (kludge && !inControl && !path)
                ADD_FAILURE() << "message " << rel << " has a control line inside its text: " << line.text;
            if (sawSeenBy && !seenBy && !path)
                ADD_FAILURE() << "message " << rel << " has text after its SEEN-BY lines: " << line.text;
            sawSeenBy = sawSeenBy || seenBy;
        }
        if (sawSeenBy) ++withSeenBy;
        base.closeMessage();
    }
    EXPECT_EQ(withSeenBy, kMessages);
    base.close();
}

TEST_F(SquishFixture, IndexHashesAreTheAddresseeHashWithTheReceivedBit) {
    SquishBase base(basePath, 0);
    ASSERT_EQ(base.open(), 1);
    for (int rel = 1; rel <= base.count(); ++rel) {
        ASSERT_EQ(base.select(rel), 1);
        ASSERT_EQ(base.read(ReadHeader), 1);
        const std::string to = base.header.to;
        const bool rcv = hasAttribute(base.header, AttrReceived);
        // The same message is read twice: the header read supplies the name and the received flag,
        // this one the hash to compare with them. For "Kostya Pakhomov" the expected value is
        // 0x70C08876, or 0xF0C08876 once received. The comparison is unsigned because that flag is
        // the top bit.
        ASSERT_EQ(base.read(ReadToHash), 1);
        EXPECT_EQ(uint32_t(base.header.toHash), squishHash(to) | (rcv ? 0x80000000u : 0u)) << rel;
        EXPECT_EQ(base.header.to, to);  // a hash read leaves the names alone
    }
    // Test value of the hash itself, independent of the index.
    EXPECT_EQ(squishHash("Kostya Pakhomov"), 0x70C08876u);
}

TEST_F(SquishFixture, LastReadComesFromTheSqlFile) {
    SquishBase base(basePath, 0);
    ASSERT_EQ(base.open(), 1);
    // The file is an array of 32-bit message ids, one for each user number, so user 0 is at offset
    // 0.
    const uint32_t stored = get32(readFile(basePath + ".sql"), 0);
    ASSERT_EQ(stored, 965u);
    // getLastRead returns a relative number while the file stores an id. The expected value is the
    // last position whose id is not above 965, which also gives an answer if that very message no
    // longer exists.
    int expected = 0;
    for (int rel = 1; rel <= base.count(); ++rel)
        if (uint32_t(base.relToUid(rel)) <= stored) expected = rel;
    EXPECT_GT(expected, 0);
    EXPECT_EQ(base.getLastRead(), expected);
    // Another user has no entry yet.
    SquishBase other(basePath, 3);
    ASSERT_EQ(other.open(), 1);
    EXPECT_EQ(other.getLastRead(), 0);
    ASSERT_EQ(other.setLastRead(10), 1);
    EXPECT_EQ(other.getLastRead(), 10);
    // User 3 has its entry at offset 12, so the file has to reach (3 + 1) * 4 = 16 bytes.
    EXPECT_EQ(readFile(basePath + ".sql").size(), 16u);
    EXPECT_EQ(base.getLastRead(), expected);
}

TEST_F(SquishFixture, StaysSoundAfterWritingDeletingAndRewriting) {
    // Entry rel - 1 holds message rel as it was before any change.
    std::vector<Seen> before;
    {
        SquishBase base(basePath, 0);
        ASSERT_EQ(base.open(), 1);
        for (int rel = 1; rel <= base.count(); ++rel) {
            ASSERT_EQ(base.select(rel), 1);
            before.push_back(snapshot(base));
        }
        // Rewrite message 100's header, delete message 500, add a new one.
        ASSERT_EQ(base.select(100), 1);
        // rewriteHeader takes its values from base.header, so the header is read first; otherwise
        // fields of the message read last would be written over this one.
        ASSERT_EQ(base.read(ReadHeader), 1);
        base.header.subject = "Rewritten subject";
        base.header.attributes |= AttrReceived;
        ASSERT_EQ(base.rewriteHeader(), 1);
        ASSERT_EQ(base.select(500), 1);
        ASSERT_EQ(base.remove(), 1);
        // The new message gets a fresh id although the removal has just brought the count down to
        // 1833.
        EXPECT_EQ(addMessage(base, "Kostya Pakhomov", "A new message\n"), 1835);
        // And replace message 200 with a longer text.
        ASSERT_EQ(base.select(200), 1);
        ASSERT_EQ(base.read(ReadText), 1);
        base.header.bodyLines.push_back(TextLine{std::string(5000, 'x') + "\n"});
        // Here write(1) replaces the selected message instead of adding one: the count stays the
        // same, and message 200 must keep its number.
        ASSERT_EQ(base.write(1), 1);
        base.close();
    }
    EXPECT_EQ(squish::checkBase(basePath), "");
    // One removal and one addition cancel out, so the index still has 1834 entries of 12 bytes,
    // 22008 in all. A larger file would mean that a removed entry was left at its end.
    EXPECT_EQ(readFile(basePath + ".sqi").size(), size_t(kMessages) * 12);

    SquishBase base(basePath, 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), kMessages);
    for (int rel = 1; rel < kMessages; ++rel) {
        // Removing message 500 moved the later ones down by one. Position 499 still matches
        // before[498], but position 500 now holds old message 501, which is before[500];
        // before[499], the removed one, is skipped.
        const Seen& old = before[size_t(rel < 500 ? rel - 1 : rel)];
        ASSERT_EQ(base.select(rel), 1);
        Seen now = snapshot(base);
        EXPECT_EQ(now.number, old.number) << rel;
        EXPECT_EQ(now.from, old.from) << rel;
        EXPECT_EQ(now.to, old.to) << rel;
        if (rel == 100) {
            EXPECT_EQ(now.subject, "Rewritten subject");
            EXPECT_EQ(now.attributes, old.attributes | AttrReceived);
        } else {
            EXPECT_EQ(now.subject, old.subject) << rel;
            EXPECT_EQ(now.attributes, old.attributes) << rel;
        }
        if (rel == 200) EXPECT_EQ(now.body, old.body + std::string(5000, 'x') + "\n");
        else EXPECT_EQ(now.body, old.body) << rel;
    }
    // The added message is last in the index and has no earlier snapshot, so the loop stops before
    // it and it is checked here.
    ASSERT_EQ(base.select(kMessages), 1);
    EXPECT_EQ(readBody(base), "A new message\n");
    EXPECT_EQ(base.header.number, 1835);
}

}  // namespace
