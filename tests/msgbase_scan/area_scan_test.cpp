/*
 * Checks what scanAreas stores in a table of areas: message count, last-read number, personal
 * count and state flags, for Fido, JAM, Squish and Hudson bases. The AreaScan fixture adds areas
 * to the table, writes real messages into them through openAreaBase, and then scans them by index
 * with the shared context. OpenCounter watches a directory to show which files the scan opened; it
 * has to be made after the messages are written, or their opens count as well. Some tests spoil or
 * leave out base files to show how the scan copes.
 */
#include <gtest/gtest.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "config/settings.h"
#include "foundation/paths.h"
#include "foundation/text_utils.h"
#include "msgbase/area_scan.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "tests/support/scratch_dir.h"

namespace {

// Counts the times files are opened in a directory (inotify IN_OPEN), to show
// which files a scan really reads.
class OpenCounter {
public:
    explicit OpenCounter(const std::string& directory) {
        // Without IN_NONBLOCK the read in count would wait for ever once the queued events are
        // used up.
        fd_ = inotify_init1(IN_NONBLOCK);
        inotify_add_watch(fd_, directory.c_str(), IN_OPEN);
    }
    ~OpenCounter() { close(fd_); }
    // Opens of names accepted by `wanted` since construction.
    template <typename Pred>
    int count(Pred wanted) {
        // The kernel packs events of varying length into the buffer and they are read in place, so
        // it needs the alignment of inotify_event.
        alignas(inotify_event) char buffer[65536];
        ssize_t n;
        while ((n = read(fd_, buffer, sizeof buffer)) > 0) {
            for (char* p = buffer; p < buffer + n;) {
                auto* e = reinterpret_cast<inotify_event*>(p);
                // len is 0 for an event on the directory itself, which carries no name. Otherwise
                // it includes the padding after the name, so header plus len reaches the next
                // event.
                if (e->len && wanted(std::string(e->name))) ++opens_;
                p += sizeof(inotify_event) + e->len;
            }
        }
        // Events are consumed as they are read, so this is a running total: a second call adds
        // only newer events and can't apply another predicate to the old ones.
        return opens_;
    }

private:
    int fd_;
    int opens_ = 0;
};

class AreaScan : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(scratch.valid());
        dir = scratch.path();
        settings.userNames = {UserName{"Joe Sysop", {}}};
        settings.hudsonPath = dir + "/hudson";
        makePath(dir + "/hudson");
        // An empty Hudson base: the reader never creates one, the BBS does.
        writeFile("msginfo.bbs", std::string(406, '\0'));
        for (const char* name : {"msgidx.bbs", "msghdr.bbs", "msgtxt.bbs", "msgtoidx.bbs", "lastread.bbs"})
            writeFile(name, "");
        context.settings = &settings;
    }
    void writeFile(const std::string& name, const std::string& bytes) {
        test_support::writeFile(dir + "/hudson/" + name, bytes);
    }

    // The returned reference points into the vector and the next addArea may move it, so set
    // fields through it before adding another area. Only a Fido area's directory is made here.
    AreaDef& addArea(const std::string& tag, int format, int board = 0) {
        AreaDef area;
        area.tag = tag;
        area.setType(format, KindEcho);
        area.board = int16_t(board);
        area.path = format == FormatHudson ? dir + "/hudson" : dir + "/" + tag;
        if (format == FormatFido) makePath(area.path);
        table.push_back(area);
        return table.back();
    }

    // Writes one message per addressee; the first `read` of them count as read.
    void fill(size_t index, const std::vector<std::string>& to, int read, bool received = false) {
        AreaDef area = table[index];
        auto base = openAreaBase(area, msgBaseConfigFor(area, settings));
        ASSERT_TRUE(base);
        ASSERT_EQ(base->open(), 1) << area.tag;
        for (const std::string& name : to) {
            clearHeader(base->header);
            base->header.from = "Somebody";
            base->header.to = name;
            base->header.subject = "Hello";
            base->header.attributes = received ? uint32_t(AttrReceived) : 0u;
            base->header.bodyLines = textToLines("Text\r");
            ASSERT_EQ(base->write(0), 1) << area.tag;
        }
        // With read at 0 no last-read pointer is stored, so the area looks as if the user had
        // never been there.
        if (read > 0) {
            ASSERT_EQ(base->setLastRead(read), 1);
        }
        base->close();
    }

    std::vector<size_t> all() const {
        std::vector<size_t> v;
        for (size_t i = 0; i < table.size(); ++i) v.push_back(i);
        return v;
    }

    test_support::ScratchDir scratch{"lectern-scan"};
    std::string dir;
    Settings settings;
    ScanContext context;
    std::vector<AreaDef> table;
};

TEST_F(AreaScan, CountsAndFlagsInEveryFormat) {
    addArea("FIDO", FormatFido);
    addArea("JAM", FormatJam);
    addArea("SQUISH", FormatSquish);
    addArea("HUD", FormatHudson, 7);
    fill(0, {"A", "B", "C"}, 3);
    fill(1, {"A", "B"}, 1);
    fill(2, {"A"}, 0);
    fill(3, {"A", "B", "C", "D"}, 2);
    scanAreas(ScanCounts, table, all(), context);
    // New mail is expected just where count exceeds lastRead: 3 of 3 read leaves it off, 1 of 2
    // sets it.
    struct Expected {
        int lastRead, count;
        bool newMail;
    } expected[] = {{3, 3, false}, {1, 2, true}, {0, 1, true}, {2, 4, true}};
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(table[i].lastRead, expected[i].lastRead) << table[i].tag;
        EXPECT_EQ(table[i].messageCount, expected[i].count) << table[i].tag;
        EXPECT_EQ((table[i].state & StateNewMail) != 0, expected[i].newMail) << table[i].tag;
        EXPECT_TRUE(table[i].state & StateScanned) << table[i].tag;
    }
}

TEST_F(AreaScan, TwoHudsonAreasOfOneBaseReadTheIndexOnce) {
    addArea("HUD1", FormatHudson, 1);
    addArea("HUD7", FormatHudson, 7);
    fill(0, {"A", "B"}, 1);
    fill(1, {"A", "B", "C"}, 0);
    OpenCounter opens(dir + "/hudson");
    scanAreas(ScanCounts, table, all(), context);
    EXPECT_EQ(table[0].messageCount, 2);
    EXPECT_EQ(table[0].lastRead, 1);
    EXPECT_EQ(table[1].messageCount, 3);
    // Both areas are boards of one base, so one open must serve both.
    EXPECT_EQ(opens.count([](const std::string& n) { return equalsNoCase(n, "msgidx.bbs"); }), 1);
}

// Hudson areas of two bases in different directories: each area gets its own
// base's counts, and each base's index is still read only once.
TEST_F(AreaScan, HudsonAreasOfTwoBasesCountFromTheirOwnBase) {
    const std::string second = dir + "/hudson2";
    makePath(second);
    test_support::writeFile(second + "/msginfo.bbs", std::string(406, '\0'));
    for (const char* name : {"msgidx.bbs", "msghdr.bbs", "msgtxt.bbs", "msgtoidx.bbs", "lastread.bbs"})
        test_support::writeFile(second + "/" + name, "");
    addArea("HUD1", FormatHudson, 1);
    // Same board number as HUD1 but another directory, so counts taken from the wrong base would
    // show: 2 against 5.
    addArea("OTHER1", FormatHudson, 1).path = second;
    // Back to the first base after the second one; a scan that kept only the latest index would
    // have to open this one twice.
    addArea("HUD2", FormatHudson, 2);
    fill(0, {"A", "B"}, 1);
    fill(1, {"A", "B", "C", "D", "E"}, 4);
    fill(2, {"A"}, 0);
    OpenCounter first(dir + "/hudson");
    OpenCounter other(second);
    scanAreas(ScanCounts, table, all(), context);
    EXPECT_EQ(table[0].messageCount, 2);
    EXPECT_EQ(table[0].lastRead, 1);
    EXPECT_EQ(table[1].messageCount, 5);
    EXPECT_EQ(table[1].lastRead, 4);
    EXPECT_EQ(table[2].messageCount, 1);
    EXPECT_EQ(table[2].lastRead, 0);
    auto index = [](const std::string& n) { return equalsNoCase(n, "msgidx.bbs"); };
    EXPECT_EQ(first.count(index), 1);
    EXPECT_EQ(other.count(index), 1);
}

TEST_F(AreaScan, PersonalMatchesByNameHashInEachFormat) {
    for (int format : {FormatFido, FormatJam, FormatSquish}) addArea("AREA" + std::to_string(format), format);
    addArea("HUD", FormatHudson, 3);
    // Letter case must not matter: messages 3 and 4 match, 2 is for someone else, and 1 is behind
    // the last-read pointer, which leaves 2.
    for (size_t i = 0; i < table.size(); ++i) fill(i, {"joe sysop", "Somebody Else", "JOE SYSOP", "Joe Sysop"}, 1);
    scanAreas(ScanPersonal, table, all(), context);
    for (const AreaDef& area : table) {
        EXPECT_EQ(area.personalCount, 2) << area.tag;  // the first one counts as read
        EXPECT_EQ(area.messageCount, 4) << area.tag;
    }
}

TEST_F(AreaScan, JamPersonalMailWithForeignIndexCrcsIsFoundByTheHeader) {
    // A tosser that writes index CRCs of its own making: none of them names
    // the user, so each new message's recipient is read from its header.
    addArea("JAM", FormatJam);
    fill(0, {"Joe Sysop", "Somebody Else", "JOE SYSOP", "Joe Sysop"}, 1);
    std::string index = test_support::readFile(table[0].path + ".jdx");
    ASSERT_EQ(index.size(), 4u * 8);
    // The first four bytes of each 8-byte index entry are the recipient's CRC; the header offset
    // after them stays, so the messages can still be found.
    for (size_t entry = 0; entry < 4; ++entry) index.replace(entry * 8, 4, "\x78\x56\x34\x12");
    test_support::writeFile(table[0].path + ".jdx", index);
    scanAreas(ScanPersonal, table, all(), context);
    EXPECT_EQ(table[0].personalCount, 2);
    EXPECT_EQ(table[0].messageCount, 4);
}

TEST_F(AreaScan, JamPersonalCountWithIndexCrcsOfBothKindsInOneBase) {
    // Our own CRCs beside a tosser's that are all one number: a message whose
    // CRC names its own recipient vouches for the others with that CRC, while
    // every message with the tosser's number is read for itself.
    addArea("JAM", FormatJam);
    fill(0, {"Joe Sysop", "All", "Joe Sysop", "All", "Somebody Else", "All", "Joe Sysop", "joe sysop", "All"}, 1);
    std::string index = test_support::readFile(table[0].path + ".jdx");
    ASSERT_EQ(index.size(), 9u * 8);
    // Entries 2 and 6 are for Joe Sysop and 4 is for Somebody Else, all now with one number, so
    // that number can't decide for them. With entry 7, whose CRC is intact, that makes 3; entry 0
    // counts as read.
    for (size_t entry : {2, 4, 6}) index.replace(entry * 8, 4, "\x78\x56\x34\x12");
    test_support::writeFile(table[0].path + ".jdx", index);
    scanAreas(ScanPersonal, table, all(), context);
    EXPECT_EQ(table[0].personalCount, 3);
    EXPECT_EQ(table[0].messageCount, 9);
}

TEST_F(AreaScan, ReceivedFidoMailIsNeverPersonal) {
    addArea("NET", FormatFido);
    // Neither message is read, so only AttrReceived can keep them out of the personal count.
    fill(0, {"Joe Sysop", "Joe Sysop"}, 0, true);
    scanAreas(ScanPersonal, table, all(), context);
    EXPECT_EQ(table[0].personalCount, 0);
    EXPECT_EQ(table[0].messageCount, 2);
}

TEST_F(AreaScan, PersonalScanAtLastReadReadsNoMessage) {
    addArea("FIDO", FormatFido);
    fill(0, {"Joe Sysop", "Joe Sysop", "Joe Sysop"}, 3);
    OpenCounter opens(table[0].path);
    scanAreas(ScanPersonal, table, all(), context);
    EXPECT_EQ(table[0].personalCount, 0);
    // The last-read pointer is at the last message, so nothing new is left to look at. The scan
    // may still open other files in the directory; only names ending in .msg count here.
    EXPECT_EQ(opens.count([](const std::string& n) { return n.size() > 4 && n.substr(n.size() - 4) == ".msg"; }), 0);
}

TEST_F(AreaScan, UnopenableAreaKeepsItsCountsAndStopEndsTheScan) {
    // Half a Squish base (the index is gone) cannot be opened.
    AreaDef& gone = addArea("GONE", FormatSquish);
    test_support::writeFile(gone.path + ".sqd", std::string(256, '\0'));
    // Values that a successful scan would overwrite, so finding them again shows that the area was
    // left alone. The reference gone must not be used after the next addArea.
    gone.messageCount = 5;
    gone.lastRead = 2;
    gone.state = StateNewMail;
    addArea("FIDO", FormatFido);
    fill(1, {"A"}, 0);
    scanAreas(ScanCounts, table, all(), context);
    EXPECT_EQ(table[0].messageCount, 5);
    // An exact comparison: the area that failed to open must not gain StateScanned either.
    EXPECT_EQ(table[0].state, StateNewMail);
    EXPECT_EQ(table[1].messageCount, 1);

    // Set back to 0, since a scan of area 1 would make it 1 again. The stop is asked for after the
    // first progress call, so seen stays 1 and area 1 is not reached.
    table[1].messageCount = 0;
    int seen = 0;
    context.progress = [&](const AreaDef&, size_t, size_t) { ++seen; };
    context.stopRequested = [&] { return seen == 1; };
    scanAreas(ScanCounts, table, all(), context);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(table[1].messageCount, 0);
}

TEST_F(AreaScan, AMissingBaseCountsAsEmptyIsMarkedAndOnlyTheFirstWriteCreatesIt) {
    for (int format : {FormatFido, FormatJam, FormatSquish}) {
        SCOPED_TRACE(format);
        table.clear();
        const std::string parent = dir + "/nonexistent-" + std::to_string(format);
        AreaDef& typo = addArea("TYPO", format);
        typo.path = parent + "/dir/foo";
        typo.messageCount = 3;
        scanAreas(ScanCounts, table, all(), context);
        scanAreas(ScanPersonal, table, all(), context);
        EXPECT_EQ(table[0].messageCount, 0);
        EXPECT_TRUE(table[0].state & StateMissing);
        EXPECT_FALSE(directoryExists(parent)) << "counting made " << parent;

        // Reading it is empty, and storing a last-read pointer makes nothing either.
        auto base = openAreaBase(table[0], msgBaseConfigFor(table[0], settings));
        // Opening a base that isn't there succeeds with missing set, so callers must look at that
        // flag to tell it from an empty one.
        ASSERT_EQ(base->open(), 1);
        EXPECT_TRUE(base->missing);
        EXPECT_EQ(base->count(), 0);
        EXPECT_EQ(base->select(1), 0);
        EXPECT_EQ(base->setLastRead(0), 1);
        base->close();
        EXPECT_FALSE(directoryExists(parent));

        // The first message written creates the base (the directory of a *.msg
        // area too; a JAM or Squish base needs its directory to be there).
        if (format != FormatFido) makePath(parent + "/dir");
        fill(0, {"A"}, 1);
        scanAreas(ScanCounts, table, all(), context);
        EXPECT_EQ(table[0].messageCount, 1);
        // The flag isn't sticky: the scan after the first write takes it away.
        EXPECT_FALSE(table[0].state & StateMissing);
    }
}

}  // namespace
