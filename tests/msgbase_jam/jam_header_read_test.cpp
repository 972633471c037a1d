// Reading headers: each from the place the index gave at opening, in one read
// with its usual subfields, the headers that follow from the same read while it
// is fresh. What is changed meanwhile must still be read as it is now: our own
// change at once, another program's deletion, moved headers or replacement
// (a new header appended, the old one left as it was) at the next read, and
// under the base lock, which reads the index again.

#include <gtest/gtest.h>

#include "foundation/little_endian.h"

#include "msgbase/jam/jam_base.h"
#include "tests/msgbase_jam/jam_test_support.h"

using namespace jamtest;

namespace {

constexpr uint32_t kUser = 7;

class JamHeaderReadTest : public ::testing::Test {
protected:
    void SetUp() override {
        JamBase base(path, kUser);
        ASSERT_EQ(base.open(), 1);
        for (int i = 1; i <= 3; ++i) {
            prepareMessage(base.header, "Sender", "All", "subject " + std::to_string(i), {"text\n"});
            ASSERT_EQ(base.write(0), 1);
        }
    }

    // Reads message rel's header; its timesRead.
    static int timesRead(JamBase& base, int rel) {
        EXPECT_EQ(base.select(rel), 1);
        EXPECT_EQ(base.read(ReadHeader), 1);
        return base.header.timesRead;
    }

    static void setTimesRead(JamBase& base, int rel, int value) {
        ASSERT_EQ(timesRead(base, rel), 0);
        base.header.timesRead = uint16_t(value);
        ASSERT_EQ(base.rewriteHeader(), 1) << base.lastError;
    }

    static void replaceSubject(JamBase& base, int rel, const std::string& subject) {
        ASSERT_EQ(base.select(rel), 1);
        ASSERT_EQ(base.read(ReadText), 1);
        base.header.subject = subject;
        ASSERT_EQ(base.write(1), 1) << base.lastError;
    }

    ScratchDir dir;
    std::string path = dir / "area";
};

}  // namespace

TEST_F(JamHeaderReadTest, OurOwnRewriteIsReadBackAtOnce) {
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    EXPECT_EQ(timesRead(base, 1), 0);  // the read that also holds messages 2 and 3
    setTimesRead(base, 2, 4);
    EXPECT_EQ(timesRead(base, 1), 0);
    EXPECT_EQ(timesRead(base, 2), 4);
    EXPECT_EQ(base.header.subject, "subject 2");
    replaceSubject(base, 3, "replaced");
    EXPECT_EQ(timesRead(base, 1), 0);
    EXPECT_EQ(timesRead(base, 3), 0);
    EXPECT_EQ(base.header.subject, "replaced");
}

TEST_F(JamHeaderReadTest, AnotherProgramsRewriteIsReadUnderTheLock) {
    JamBase mine(path, kUser);
    ASSERT_EQ(mine.open(), 1);
    EXPECT_EQ(timesRead(mine, 1), 0);
    JamBase theirs(path, kUser);
    ASSERT_EQ(theirs.open(), 1);
    setTimesRead(theirs, 2, 9);
    replaceSubject(theirs, 3, "replaced");
    ASSERT_EQ(mine.lockBase(1), 1);
    EXPECT_EQ(timesRead(mine, 2), 9);
    EXPECT_EQ(timesRead(mine, 3), 0);
    EXPECT_EQ(mine.header.subject, "replaced");
    EXPECT_EQ(mine.lockBase(0), 1);
}

TEST_F(JamHeaderReadTest, AnotherProgramsReplacementIsSeenWithoutTheLock) {
    JamBase mine(path, kUser);
    ASSERT_EQ(mine.open(), 1);
    JamBase theirs(path, kUser);
    ASSERT_EQ(theirs.open(), 1);
    replaceSubject(theirs, 2, "replaced");
    ASSERT_EQ(mine.select(2), 1);
    ASSERT_EQ(mine.read(ReadText), 1) << mine.lastError;
    EXPECT_EQ(mine.header.subject, "replaced");
    // The others stay where the index read at opening has them.
    ASSERT_EQ(mine.select(3), 1);
    ASSERT_EQ(mine.read(ReadHeader), 1);
    EXPECT_EQ(mine.header.subject, "subject 3");
}

TEST_F(JamHeaderReadTest, AnotherProgramsDeletionIsSeenWithoutTheLock) {
    JamBase mine(path, kUser);
    ASSERT_EQ(mine.open(), 1);
    JamBase theirs(path, kUser);
    ASSERT_EQ(theirs.open(), 1);
    ASSERT_EQ(theirs.select(2), 1);
    ASSERT_EQ(theirs.remove(), 1);
    // Still numbered as at opening; the header there says it is gone.
    ASSERT_EQ(mine.select(2), 1);
    EXPECT_EQ(mine.read(ReadHeader), 0);
    EXPECT_EQ(mine.lastError, ErrMissing);
    ASSERT_EQ(mine.select(3), 1);
    ASSERT_EQ(mine.read(ReadHeader), 1);
    EXPECT_EQ(mine.header.subject, "subject 3");
}

TEST_F(JamHeaderReadTest, HeadersMovedByAnotherProgramAreFoundThroughTheIndex) {
    JamBase mine(path, kUser);
    ASSERT_EQ(mine.open(), 1);
    // Another program packs the base in place with the first two headers
    // swapped, and leaves the third one's number 0, as some writers do.
    std::string jhr = fileBytes(path + ".jhr");
    std::string record[3];
    size_t at = jam::kBaseHeaderSize;
    for (std::string& r : record) {
        const size_t length = jam::kMessageHeaderSize + le::get32(reinterpret_cast<const uint8_t*>(jhr.data()) + at + 8);
        r = jhr.substr(at, length);
        at += length;
    }
    le::put32(reinterpret_cast<uint8_t*>(record[2].data()) + 48, 0);
    std::string packed = jhr.substr(0, jam::kBaseHeaderSize) + record[1] + record[0] + record[2];
    std::string jdx = fileBytes(path + ".jdx");
    auto offsetOf = [&](int k, size_t offset) {
        le::put32(reinterpret_cast<uint8_t*>(jdx.data()) + k * jam::kIndexEntrySize + 4, uint32_t(offset));
    };
    offsetOf(1, jam::kBaseHeaderSize);
    offsetOf(0, jam::kBaseHeaderSize + record[1].size());
    offsetOf(2, jam::kBaseHeaderSize + record[1].size() + record[0].size());
    putFile(path + ".jhr", packed);
    putFile(path + ".jdx", jdx);

    for (int rel = 1; rel <= 3; ++rel) {
        ASSERT_EQ(mine.select(rel), 1);
        ASSERT_EQ(mine.read(ReadText), 1) << rel << " error " << mine.lastError;
        EXPECT_EQ(mine.header.subject, "subject " + std::to_string(rel));
        EXPECT_EQ(mine.header.number, rel);
    }
}

TEST_F(JamHeaderReadTest, LongSubfieldAreasAreReadWhole) {
    // Past the first read of a lone header, and past the read-ahead of one read
    // right after another.
    const size_t lineCounts[] = {40, 700};
    {
        JamBase base(path, kUser);
        ASSERT_EQ(base.open(), 1);
        for (size_t lines : lineCounts) {
            prepareMessage(base.header, "Sender", "All", "long " + std::to_string(lines), {"text\n"});
            for (size_t i = 0; i < lines; ++i)
                base.header.controlLines.push_back(TextLine{"\x01Via 2:5020/" + std::to_string(i) + " step\n"});
            ASSERT_EQ(base.write(0), 1);
        }
    }
    JamBase base(path, kUser);
    ASSERT_EQ(base.open(), 1);
    for (int pass = 0; pass < 2; ++pass) {
        for (int k = 0; k < 2; ++k) {
            SCOPED_TRACE(lineCounts[k]);
            ASSERT_EQ(base.select(4 + k), 1);
            ASSERT_EQ(base.read(ReadText), 1) << base.lastError;
            EXPECT_EQ(base.header.subject, "long " + std::to_string(lineCounts[k]));
            const std::vector<std::string> lines = textsOf(base.header.bodyLines);
            ASSERT_EQ(lines.size(), lineCounts[k] + 1);
            EXPECT_EQ(lines[0], "text\n");
            for (size_t i = 0; i < lineCounts[k]; ++i)
                ASSERT_EQ(lines[1 + i], "\x01Via 2:5020/" + std::to_string(i) + " step\n") << i;
        }
    }
}
