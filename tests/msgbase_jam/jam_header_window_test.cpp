// Headers and index entries that follow the ones just read come from the same
// reads of .jhr and .jdx; what is changed meanwhile must still be read as it is
// now: our own change at once, another program's under the base lock. A
// replacement appends a new header and leaves the old one as it was, so only a
// fresh index entry finds it.

#include <gtest/gtest.h>

#include "msgbase/jam/jam_base.h"
#include "tests/msgbase_jam/jam_test_support.h"

using namespace jamtest;

namespace {

constexpr uint32_t kUser = 7;

class JamHeaderWindowTest : public ::testing::Test {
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

TEST_F(JamHeaderWindowTest, OurOwnRewriteIsReadBackAtOnce) {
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

TEST_F(JamHeaderWindowTest, AnotherProgramsRewriteIsReadUnderTheLock) {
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
