// A real JAM echomail area written by another reader/editor (9 151 messages,
// CP866, time zones in their own subfields). Its text file is not part of the
// fixture, so an empty one stands in and only headers are read, except where a
// zero-filled text file lets the subfield lines be read around empty texts.

#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>

#include "msgbase/jam/jam_base.h"
#include "msgbase/jam/jam_format.h"
#include "tests/msgbase_jam/jam_test_support.h"

using namespace jamtest;

namespace {

constexpr uint32_t kFixtureUser = 0x5B12347C;  // the one last-read record's user key
const std::string kFixtureDir = std::string(LECTERN_FIXTURES) + "/jam";

bool copyFixture(const std::string& path) {
    namespace fs = std::filesystem;
    for (const char* ext : {".jhr", ".jdx", ".jlr"}) {
        std::error_code error;
        fs::copy_file(kFixtureDir + "/BLOG-MTW" + ext, path + ext, fs::copy_options::overwrite_existing, error);
        if (error) return false;
        fs::permissions(path + ext, fs::perms::owner_read | fs::perms::owner_write, error);
    }
    putFile(path + ".jdt", "");
    return true;
}

class JamFixture : public ::testing::Test {
protected:
    void SetUp() override {
        if (!exists(kFixtureDir + "/BLOG-MTW.jhr"))
            GTEST_SKIP() << "fixture folder " << kFixtureDir << " is absent";
        ASSERT_TRUE(copyFixture(path));
    }
    ScratchDir dir;
    std::string path = dir / "blog-mtw";
};

}  // namespace

TEST_F(JamFixture, EveryHeaderReadsAndCountsAgreeWithTheIndex) {
    std::string jhrBefore = fileBytes(path + ".jhr");
    JamBase base(path, kFixtureUser);
    ASSERT_EQ(base.open(), 1) << base.lastError;
    const int64_t indexEntries = int64_t(fileBytes(path + ".jdx").size() / 8);
    EXPECT_EQ(indexEntries, 9151);
    EXPECT_EQ(base.count(), 9151);
    EXPECT_EQ(base.highestNumber(), 9151);
    EXPECT_EQ(base.baseHeader().activeCount, 9151u);
    EXPECT_EQ(base.baseHeader().baseNumber, 1u);

    int withOrigin = 0;
    for (int rel = 1; rel <= base.count(); ++rel) {
        ASSERT_EQ(base.select(rel), 1);
        ASSERT_EQ(base.read(ReadHeader), 1) << "message " << rel << " error " << base.lastError;
        ASSERT_EQ(base.header.number, rel);
        ASSERT_FALSE(base.header.from.empty()) << rel;
        ASSERT_FALSE(base.header.to.empty()) << rel;
        ASSERT_LE(base.header.subject.size(), kSubjectLimit);
        ASSERT_NE(base.header.written.year, 0) << rel;
        if (base.header.orig.zone == 2) ++withOrigin;
        ASSERT_EQ(base.read(ReadToHash), 1);
    }
    // With ReadHeader the loop stops after the names and subject; this writer put
    // the origin address after them, so it is read only with text.
    EXPECT_EQ(withOrigin, 0);

    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadHeader), 1);
    EXPECT_EQ(base.header.from, "Mithgol the Webmaster");
    EXPECT_EQ(base.header.to, "All");
    EXPECT_EQ(base.header.written, jam::fromUnixTime(1174127000u));
    EXPECT_EQ(base.header.attributes, uint32_t(AttrLocal | AttrSent));
    // The subject is CP866 bytes, kept as they are.
    EXPECT_EQ(uint8_t(base.header.subject[0]), 0x98);

    EXPECT_EQ(base.getLastRead(), 9151);
    EXPECT_EQ(base.lastReadSlot(), 0u);
    JamBase stranger(path, 0x01020304);
    ASSERT_EQ(stranger.open(), 1);
    EXPECT_EQ(stranger.getLastRead(), 9151);
    EXPECT_EQ(stranger.lastReadSlot(), 1u);
    base.close();
    EXPECT_EQ(fileBytes(path + ".jhr"), jhrBefore);  // reading changed nothing
}

TEST_F(JamFixture, ReadingTextOfAMissingTextFileFailsClearly) {
    JamBase base(path, kFixtureUser);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(1), 1);
    EXPECT_EQ(base.read(ReadText), 0);
    EXPECT_EQ(base.lastError, ErrOpen);
}

TEST_F(JamFixture, SubfieldsBecomeControlLinesAroundTheText) {
    // Zeros where the texts were: each text reads as the one empty line of a
    // message without text, so the
    // lines around it are exactly the subfields.
    const int64_t textEnd = 11727327;  // the furthest text end any header names
    ASSERT_EQ(::truncate((path + ".jdt").c_str(), textEnd), 0);
    JamBase base(path, kFixtureUser);
    ASSERT_EQ(base.open(), 1);
    int tzutc = 0, chrs = 0, seenBy = 0, paths = 0, msgid = 0, emptyText = 0;
    for (int rel = 1; rel <= base.count(); ++rel) {
        ASSERT_EQ(base.select(rel), 1);
        ASSERT_EQ(base.read(ReadText), 1) << rel << " error " << base.lastError;
        bool inBottom = false;
        for (const TextLine& line : base.header.bodyLines) {
            const std::string& t = line.text;
            if (t.empty()) {
                ++emptyText;
                inBottom = true;
                continue;
            }
            ASSERT_EQ(t.back(), '\n');
            if (t.rfind("SEEN-BY: ", 0) == 0) ++seenBy;
            if (t.rfind("\x01PATH: ", 0) == 0) ++paths;
            bool bottom = t.rfind("SEEN-BY: ", 0) == 0 || t.rfind("\x01PATH: ", 0) == 0 ||
                          t.rfind("\x01Via ", 0) == 0 || t.rfind("\x01" "FLAGS ", 0) == 0;
            ASSERT_EQ(bottom, inBottom) << rel << ": " << t;
            if (t.rfind("\x01TZUTC: ", 0) == 0 && t.size() == 13) ++tzutc;
            if (t == "\x01" "CHRS: CP866 2\n") ++chrs;
            if (t.rfind("\x01MSGID: ", 0) == 0) ++msgid;
        }
    }
    EXPECT_EQ(emptyText, 9151);
    EXPECT_EQ(msgid, 9151);
    EXPECT_EQ(tzutc, 8177);
    EXPECT_EQ(chrs, 9140);
    EXPECT_EQ(seenBy, 29);
    EXPECT_EQ(paths, 9);

    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(base.header.orig, (FtnAddress{2, 5063, 88, 0, ""}));
    EXPECT_EQ(base.header.bodyLines.front().text, "\x01MSGID: 2:5063/88 45fb9778\n");
}
