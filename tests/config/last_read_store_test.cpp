// "lectlast.dat": written at shutdown, read after the configuration.

#include "config/last_read_store.h"
#include "foundation/little_endian.h"
#include "tests/config/config_test_support.h"

namespace {

// Builds the bytes one area should occupy in the store: a 16-byte head followed by the tag without
// a terminator. Byte 0 holds the tag length, bytes 1 to 3 the flags, and offsets 4, 8 and 12 the
// little-endian 32-bit counters, so "FIDO.ONE" takes 16 + 8 = 24 bytes. The tests both compare
// written files with it and feed it to the reader, so a change of format must be made here too.
std::string record(const std::string& tag, uint8_t scanned, uint8_t newMail, uint8_t tagged, int32_t lastRead,
                   int32_t count, int32_t personal) {
    uint8_t head[16];
    head[0] = uint8_t(tag.size());
    head[1] = scanned;
    head[2] = newMail;
    head[3] = tagged;
    le::put32(head + 4, uint32_t(lastRead));
    le::put32(head + 8, uint32_t(count));
    le::put32(head + 12, uint32_t(personal));
    return std::string(reinterpret_cast<char*>(head), 16) + tag;
}

const char* kAreas =
    "AREADEF FIDO.ONE One A Echo Fido /1 .\n"
    "AREASEP A Sep\n"
    "AREADEF FIDO.TWO Two A Echo Fido /2 .\n"
    "AREADEF FIDO.NEW New A Echo Fido /3 .\n";

TEST(LastReadStore, WritesOneRecordPerAreaAndReadsItBack) {
    World w;
    w.read(kAreas);
    AreaDef& one = w.config.areas[0];
    one.state |= StateScanned | StateTagged;
    one.lastRead = 17;
    one.messageCount = 40;
    one.personalCount = 2;
    AreaDef& two = w.config.areas[2];
    two.state |= StateNewMail;
    // A negative value shows that the sign survives the trip through the unsigned 32-bit field.
    two.lastRead = -1;
    std::string path = w.dir.file("lectlast.dat");
    ASSERT_TRUE(writeLastReadStore(path, w.config.areas));
    // Three records for four entries: the separator is not written, and the areas keep their
    // configured order.
    EXPECT_EQ(w.dir.read("lectlast.dat"), record("FIDO.ONE", 1, 0, 1, 17, 40, 2) + record("FIDO.TWO", 0, 1, 0, -1, 0, 0) +
                                              record("FIDO.NEW", 0, 0, 0, 0, 0, 0));

    // A second World starts from the configuration alone, so the values checked below can only
    // come from the file.
    World next;
    next.read(kAreas);
    EXPECT_EQ(readLastReadStore(path, next.config.areas), 3);
    const AreaDef& back = next.config.areas[0];
    EXPECT_EQ(back.state & (StateScanned | StateNewMail | StateTagged), StateScanned | StateTagged);
    EXPECT_EQ(back.lastRead, 17);
    EXPECT_EQ(back.messageCount, 40);
    EXPECT_EQ(back.personalCount, 2);
    EXPECT_EQ(next.config.areas[2].lastRead, -1);
    // Positions count from 0 and ignore the separator, hence 1 for the area at index 2.
    EXPECT_EQ(next.config.areas[2].storePosition, 1);
    EXPECT_EQ(next.config.areas[3].storePosition, 2);
}

TEST(LastReadStore, UnknownLongAndTruncatedRecords) {
    World w;
    w.read(kAreas);
    // Only the third record is applied, which requires the reader to step over exactly 16 + 9 and
    // then 16 + 120 bytes to reach it. Its lower-case tag still finds FIDO.TWO. The last record
    // keeps 20 of its 24 bytes, a whole head but only "FIDO" of the tag.
    std::string data = record("GONE.AREA", 1, 1, 1, 5, 5, 5) +      // no longer configured
                       record(std::string(120, 'L'), 1, 1, 1, 9, 9, 9) +  // skipped with its tag
                       record("fido.two", 3, 0, 2, 8, 9, 1) +        // only bit 0 of the flags counts
                       record("FIDO.NEW", 1, 1, 1, 1, 1, 1).substr(0, 20);  // cut short
    std::string path = w.dir.write("lectlast.dat", data);
    // Set beforehand to show that a stored flag replaces the old state: the record's tagged byte
    // is 2, whose bit 0 is clear, so the flag must be gone afterwards.
    w.config.areas[2].state |= StateTagged;
    EXPECT_EQ(readLastReadStore(path, w.config.areas), 1);
    const AreaDef& two = w.config.areas[2];
    EXPECT_EQ(two.state & (StateScanned | StateNewMail | StateTagged), StateScanned);
    EXPECT_EQ(two.lastRead, 8);
    // Third in the file but position 0, because skipped records do not advance the position.
    EXPECT_EQ(two.storePosition, 0);
    // Areas the file does not know keep zero counters and position 0.
    EXPECT_EQ(w.config.areas[0].lastRead, 0);
    EXPECT_EQ(w.config.areas[3].lastRead, 0);
    EXPECT_EQ(w.config.areas[3].storePosition, 0);

    EXPECT_EQ(readLastReadStore(w.dir.file("missing.dat"), w.config.areas), 0);
}

TEST(LastReadStore, ALongTagIsWrittenAndSkippedOnReading) {
    World w;
    std::string longTag(120, 'T');
    w.read("AREADEF " + longTag + " Long A Echo Fido /1 .\nAREADEF AFTER After A Echo Fido /2 .\n");
    w.config.areas[0].lastRead = 3;
    w.config.areas[1].lastRead = 4;
    std::string path = w.dir.file("lectlast.dat");
    ASSERT_TRUE(writeLastReadStore(path, w.config.areas));
    EXPECT_EQ(w.dir.read("lectlast.dat").size(), 16u + 120 + 16 + 5);

    World next;
    next.read("AREADEF " + longTag + " Long A Echo Fido /1 .\nAREADEF AFTER After A Echo Fido /2 .\n");
    // The long tag is configured here, yet its record is still passed over, so that area keeps a
    // last read of 0 while AFTER gets its 4.
    EXPECT_EQ(readLastReadStore(path, next.config.areas), 1);
    EXPECT_EQ(next.config.areas[0].lastRead, 0);
    EXPECT_EQ(next.config.areas[1].lastRead, 4);
}

TEST(LastReadStore, ArrangeReadsTheStoreOnlyWithAreaKeepLast) {
    for (bool keep : {true, false}) {
        World w;
        w.read(std::string(kAreas) + "RORIREVAVA " + w.dir.path() + "\nAREALISTSORT 5\n" +
               (keep ? "" : "AREAKEEPLAST no\n"));
        // The store lists the areas in the reverse of their configured order and omits FIDO.TWO.
        // FIDO.NEW gets position 0 and FIDO.ONE position 1, so sorting must move FIDO.ONE from
        // first to last.
        std::string stored = record("FIDO.NEW", 1, 0, 0, 7, 9, 0) + record("FIDO.ONE", 1, 0, 0, 3, 4, 0);
        w.dir.write("lectlast.dat", stored);
        RecordingReporter r;
        arrangeAreas(w.config, r);
        std::vector<std::string> order;
        for (const AreaDef& a : w.config.areas.entries()) order.push_back(a.tag);
        if (keep) {
            // Sorted by the store's order; the unknown area has position 0 too.
            EXPECT_EQ(w.config.areas.findArea("FIDO.NEW")->lastRead, 7);
            EXPECT_EQ(w.config.areas.findArea("FIDO.ONE")->storePosition, 1);
            EXPECT_EQ(order.back(), "FIDO.ONE");
        } else {
            EXPECT_EQ(w.config.areas.findArea("FIDO.NEW")->lastRead, 0);
        }
        EXPECT_EQ(w.dir.read("lectlast.dat"), stored);  // reading never changes the file
        EXPECT_EQ(w.config.areas[0].number, 1);
        // The same single report is expected whether or not the store is read.
        EXPECT_EQ(r.numbers(), std::vector<int>{138});
    }
}

TEST(LastReadStore, AFileThatCannotBeCreatedWritesNothing) {
    World w;
    w.read(kAreas);
    EXPECT_FALSE(writeLastReadStore(w.dir.file("no/such/dir/lectlast.dat"), w.config.areas));
}

}  // namespace
