/*
 * Checks the conversions between the fields of a stored message header and the values the program
 * works with, without opening a base. Attributes, export markers and dates are run through tables
 * of cases, with the expected result beside each input. The header record is encoded into a raw
 * buffer, compared at fixed offsets and decoded again. Damaged input is part of the checks: bad
 * digits, values out of range and length bytes that are too large must still give bounded results.
 */
#include <gtest/gtest.h>

#include <string>

#include "hudson_test_support.h"
#include "msgbase/hudson/hudson_format.h"

using namespace hudson;

// The table has one bit per row, so a swapped pair shows up in either direction. The bits it
// leaves out, 0x0002, 0x0004 and 0x0020, are the export markers, which must not turn into
// attributes.
TEST(HudsonFormat, AttributeWordMapsBothWaysAndSkipsExportMarkers) {
    struct Case {
        uint16_t word;
        uint32_t attribute;
    } cases[] = {
        {0x0001, AttrDeleted},    {0x0008, AttrPrivate},    {0x0010, AttrReceived},
        {0x0040, AttrLocal},      {0x0080, AttrHold},       {0x0100, AttrKillSent},
        {0x0200, AttrSent},       {0x0400, AttrFileAttach}, {0x0800, AttrCrash},
        {0x1000, AttrReturnReq},  {0x2000, AttrAuditReq},   {0x4000, AttrIsReturn},
        {0x8000, AttrFileRequest},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(attributesFromWord(c.word), c.attribute) << std::hex << c.word;
        EXPECT_EQ(wordFromAttributes(c.attribute), c.word) << std::hex << c.attribute;
    }
    EXPECT_EQ(attributesFromWord(kExportMarkers), 0u);
    // Attributes the format has no bit for are not stored.
    EXPECT_EQ(wordFromAttributes(AttrDirect | AttrUnsent | AttrLocked | AttrZoneGate), 0u);
}

// Only a local message that is neither sent nor received gets markers, and only in a net or echo
// area.
TEST(HudsonFormat, ExportMarkersAndUnsentByAreaKind) {
    struct Case {
        uint32_t attributes;
        int kind;
        uint16_t markers;
    } cases[] = {
        {AttrLocal, KindNet, 0x0006},
        {AttrLocal, KindEcho, 0x0020},
        {AttrLocal, KindLocal, 0},
        {AttrLocal, KindEmail, 0},
        {AttrLocal | AttrSent, KindNet, 0},
        {AttrLocal | AttrReceived, KindEcho, 0},
        {AttrPrivate, KindNet, 0},
    };
    // Joins attributes and markers into one word as it would be stored, and isUnsent must agree
    // with the markers. A local netmail gives 0x0040 | 0x0006 = 0x0046 and waits; with AttrSent it
    // gives 0x0240 and does not.
    for (const Case& c : cases) {
        uint16_t markers = exportMarkersFor(c.attributes, c.kind);
        EXPECT_EQ(markers, c.markers) << c.attributes << " kind " << c.kind;
        uint16_t word = uint16_t(wordFromAttributes(c.attributes) | markers);
        EXPECT_EQ(isUnsent(word, c.kind), c.markers != 0) << c.attributes << " kind " << c.kind;
    }
    // Netmail waits only with both of its markers; a deleted message never waits.
    EXPECT_FALSE(isUnsent(0x0040 | kMarkNet, KindNet));
    EXPECT_FALSE(isUnsent(0x0040 | kMarkNetUnmoved, KindNet));
    EXPECT_FALSE(isUnsent(0x0040 | kMarkEchoUnmoved | kWordDeleted, KindEcho));
    // The echo marker means nothing in a net area, so the kind passed in must be that of the area
    // the word came from.
    EXPECT_FALSE(isUnsent(0x0040 | kMarkEchoUnmoved, KindNet));
}

// Months count from 0 and years from 1900. Two-digit years from 80 on belong to the 1900s and
// lower ones to the 2000s, so 79 becomes 179 and 80 stays 80. A part that is no number or is out
// of range becomes 0.
TEST(HudsonFormat, PostDateAndTimeIncludingGarbage) {
    struct Case {
        const char* date;
        const char* time;
        int month, day, year, hours, minutes;
    } cases[] = {
        {"03-14-95", "09:26", 2, 14, 95, 9, 26},
        {"12-31-05", "23:59", 11, 31, 105, 23, 59},
        {"01-01-79", "00:00", 0, 1, 179, 0, 0},
        {"01-01-80", "00:00", 0, 1, 80, 0, 0},
        {"ab-cd-ef", "xx:yy", 0, 0, 100, 0, 0},
        {"13-32-05", "24:60", 0, 0, 105, 0, 0},
        {"-1--5-", "-9:-9", 0, 0, 100, 0, 0},
        {"", "", 0, 0, 100, 0, 0},
        {"1", "7", 0, 0, 100, 7, 0},
    };
    for (const Case& c : cases) {
        DateTime dt;
        // The stored time has no seconds; the 42 shows that the parser clears the field instead of
        // leaving an old value.
        dt.seconds = 42;
        parsePostDateTime(c.date, c.time, dt);
        EXPECT_EQ(dt.month, c.month) << c.date;
        EXPECT_EQ(dt.day, c.day) << c.date;
        EXPECT_EQ(dt.year, c.year) << c.date;
        EXPECT_EQ(dt.hours, c.hours) << c.time;
        EXPECT_EQ(dt.minutes, c.minutes) << c.time;
        EXPECT_EQ(dt.seconds, 0);
    }
    DateTime dt{7, 5, 8, 4, 6, 105};
    EXPECT_EQ(formatPostDate(dt), "07-04-05");
    EXPECT_EQ(formatPostTime(dt), "08:05");
    // Values from a careless caller still make a field of two digits each.
    DateTime wild{0, -3, 123, 250, -2, 2024};
    // Each value is wrapped into 0 to 99: month -2 + 1 = -1 gives 99, day 250 gives 50 and year
    // 2024 gives 24. In the time, hour 123 gives 23 and minute -3 gives 97.
    EXPECT_EQ(formatPostDate(wild), "99-50-24");
    EXPECT_EQ(formatPostTime(wild), "23:97");
}

TEST(HudsonFormat, HeaderRecordLayoutAndLengthBytesBeyondTheirField) {
    HeaderRecord r;
    r.number = 0x1234;
    r.previousReply = 7;
    r.nextReply = 9;
    r.timesRead = 3;
    r.firstBlock = 0xABCD;
    r.blockCount = 2;
    r.destNet = -2;
    r.destNode = 50;
    r.origNet = 5020;
    r.origNode = 1;
    r.destZone = 2;
    r.origZone = 3;
    r.cost = 11;
    r.attributeWord = 0x8241;
    r.board = 200;
    r.postTime = "12:34";
    r.postDate = "05-06-07";
    r.to = "To Name";
    r.from = "From Name";
    r.subject = "Subject line";
    // The buffer starts out non-zero, so a byte the encoder fails to clear would be seen in the
    // padding check at offset 50.
    std::string raw(kHeaderRecordSize, '\x55');
    encodeHeader(r, reinterpret_cast<uint8_t*>(raw.data()));
    EXPECT_EQ(hudson_test::get16(raw, 0), 0x1234);
    EXPECT_EQ(hudson_test::get16(raw, 8), 0xABCD);
    // Net -2 is stored as its 16-bit two's complement and must come back negative after decoding.
    EXPECT_EQ(hudson_test::get16(raw, 12), 0xFFFE);
    EXPECT_EQ(uint8_t(raw[20]), 2);
    EXPECT_EQ(uint8_t(raw[21]), 3);
    // The low byte comes first: 0x8241 is stored as 0x41, 0x82.
    EXPECT_EQ(uint8_t(raw[24]), 0x41);
    EXPECT_EQ(uint8_t(raw[25]), 0x82);
    EXPECT_EQ(uint8_t(raw[26]), 200);
    EXPECT_EQ(raw.substr(27, 6), std::string("\x05" "12:34", 6));
    EXPECT_EQ(raw.substr(33, 9), std::string("\x08" "05-06-07", 9));
    EXPECT_EQ(raw.substr(42, 8), std::string("\x07" "To Name"));
    EXPECT_EQ(raw[50], '\0');  // rest of the field zeroed
    EXPECT_EQ(raw.substr(114, 13), std::string("\x0C" "Subject line"));
    HeaderRecord back = decodeHeader(hudson_test::bytes(raw));
    EXPECT_EQ(back.destNet, -2);
    EXPECT_EQ(back.subject, "Subject line");
    EXPECT_EQ(back.attributeWord, 0x8241);

    // Length bytes larger than the field are cut to the field.
    raw[42] = char(200);
    raw[27] = char(255);
    raw[114] = char(250);
    back = decodeHeader(hudson_test::bytes(raw));
    // "To Name" has 7 characters, yet 35 come back: the length byte alone decides, up to the field
    // size, and the zero padding is not trimmed.
    EXPECT_EQ(back.to.size(), 35u);
    EXPECT_EQ(back.postTime.size(), 5u);
    EXPECT_EQ(back.subject.size(), 72u);
}
