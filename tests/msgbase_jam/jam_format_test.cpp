// Record rules of the JAM files on plain bytes: dates, attribute words, the
// control-line <-> subfield mapping and the hole-aware numbering.

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "msgbase/jam/jam_format.h"
#include "msgbase/jam/jam_numbering.h"

using namespace jam;

TEST(JamDates, KnownUnixTimes) {
    struct Case {
        DateTime dt;
        uint32_t unix;
    };
    // DateTime lists second, minute, hour, day, month and year. Months count from 0 and years from
    // 1900, so {56, 34, 12, 15, 5, 103} is 12:34:56 on 15 June 2003.
    const Case cases[] = {
        {{0, 0, 0, 1, 0, 70}, 0},                  // the epoch
        {{56, 34, 12, 15, 5, 103}, 1055680496u},   // 15 Jun 2003 12:34:56
        {{0, 0, 0, 29, 1, 104}, 1078012800u},      // leap day 2004
        {{0, 0, 0, 1, 2, 104}, 1078099200u},       // the day after it
        {{59, 59, 23, 31, 11, 99}, 946684799u},    // last second of 1999
        {{0, 0, 0, 1, 0, 100}, 946684800u},        // 1 Jan 2000
        {{7, 14, 3, 19, 0, 138}, 2147483647u},     // 19 Jan 2038 03:14:07
        {{0, 0, 0, 1, 0, 139}, 2177452800u},       // past the signed 32-bit range
    };
    for (const Case& c : cases) {
        EXPECT_EQ(toUnixTime(c.dt), c.unix) << c.unix;
        EXPECT_EQ(fromUnixTime(c.unix), c.dt) << c.unix;
    }
}

TEST(JamDates, EveryDayOfALeapCycleRoundTrips) {
    // 1484 days, a little more than the 1461 of a full four-year cycle, so 29 February 2004 and
    // the year ends on either side of it are all crossed.
    for (uint32_t day = 0; day < 4 * 366 + 20; ++day) {
        // 33 years of 365 days leave out the eight leap days from 1972 to 2000, so day 0 is 24
        // December 2002. The 3661 seconds put each time at 01:01:01, which makes a lost hour,
        // minute or second show up.
        uint32_t t = uint32_t(33) * 365 * 86400 + day * 86400 + 3661;  // from 2003 on
        DateTime dt = fromUnixTime(t);
        ASSERT_GE(dt.day, 1);
        ASSERT_LE(dt.day, 31);
        ASSERT_EQ(toUnixTime(dt), t) << "day " << day;
    }
}

// The field is an unsigned 32-bit count of seconds from 1970, which ends in February 2106. Dates
// on either side give 0 instead of wrapping to another valid date; the epoch itself is 0 too, so
// the two can't be told apart.
TEST(JamDates, DatesOutsideTheFieldBecomeNoDate) {
    EXPECT_EQ(toUnixTime(DateTime{}), 0u);                      // a cleared header
    EXPECT_EQ(toUnixTime(DateTime{0, 0, 0, 31, 11, 69}), 0u);   // 1969
    EXPECT_EQ(toUnixTime(DateTime{0, 0, 0, 1, 0, 207}), 0u);    // 2107
}

TEST(JamAttributes, EveryMappedBitBothWays) {
    struct Case {
        uint32_t jam;
        uint32_t attribute;
    };
    const Case cases[] = {
        {0x00000001, AttrLocal},      {0x00000002, AttrTransit},     {0x00000004, AttrPrivate},
        {0x00000008, AttrReceived},   {0x00000010, AttrSent},        {0x00000020, AttrKillSent},
        {0x00000040, AttrArchiveSent}, {0x00000080, AttrHold},       {0x00000100, AttrCrash},
        {0x00000200, AttrImmediate},  {0x00000400, AttrDirect},      {0x00000800, AttrZoneGate},
        {0x00001000, AttrFileRequest}, {0x00002000, AttrFileAttach}, {0x00004000, AttrTruncFile},
        {0x00008000, AttrKillFile},   {0x00010000, AttrReturnReq},   {0x00020000, AttrIsReturn},
        {0x00040000, AttrOrphan},     {0x40000000, AttrLocked},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fromJamAttributes(c.jam), c.attribute) << std::hex << c.jam;
        EXPECT_EQ(toJamAttributes(c.attribute, KindEmail), c.jam) << std::hex << c.jam;
    }
    // Reading turns the top bit into AttrDeleted, but it is not in the table above because the
    // mapping does not go back: writing AttrDeleted gives 0.
    EXPECT_EQ(fromJamAttributes(0x80000000u), uint32_t(AttrDeleted));
    // Deleted is only ever set by removing; the bits JAM has no place for vanish.
    EXPECT_EQ(toJamAttributes(AttrDeleted | AttrForward | AttrConfirmReq | AttrUpdateReq | AttrXma |
                                  AttrHub | AttrUnsent | AttrScanned,
                              KindNews),
              0u);
    // The type bits are written by area kind and ignored when read.
    EXPECT_EQ(toJamAttributes(0, KindLocal), 0x00800000u);
    EXPECT_EQ(toJamAttributes(0, KindEcho), 0x01000000u);
    EXPECT_EQ(toJamAttributes(AttrSent, KindNet), 0x02000010u);
    // 0x03800000 is the local, echo and net type bits together, so none of them may leak into the
    // attributes.
    EXPECT_EQ(fromJamAttributes(0x03800000u | kUnmappedJamBits), 0u);
}

TEST(JamSubfields, ControlLinesToSubfields) {
    struct Case {
        const char* line;
        uint16_t id;
        const char* data;
    };
    // Where a hex digit follows the control byte, as in FLAGS or CHRS, the literal is split in
    // two. A \x escape takes every hex digit after it, so an unsplit one would swallow the F or
    // the C.
    const Case cases[] = {
        {"\x01MSGID: 2:5020/1 12345678\n", SubMsgId, "2:5020/1 12345678"},
        {"\x01msgid: 2:5020/1 abc\n", SubMsgId, "2:5020/1 abc"},  // prefixes without case
        {"\x01REPLY: 2:5020/2 87654321\n", SubReplyId, "2:5020/2 87654321"},
        {"\x01PID: lectrn 1.0\n", SubPid, "lectrn 1.0"},
        {"\x01" "FLAGS HLD CFM\n", SubFlags, "HLD CFM"},
        {"\x01PATH: 5020/1 5020/9999\n", SubPath, "5020/1 5020/9999"},
        {"\x01Via 2:5020/1 @20240101.000000\n", SubTrace, "2:5020/1 @20240101.000000"},
        {"SEEN-BY: 5020/1 2 3\n", SubSeenBy, "5020/1 2 3"},
        {"\x01TZUTC: 0300\n", SubKludge, "TZUTC: 0300"},
        {"\x01" "CHRS: CP866 2\nrest", SubKludge, "CHRS: CP866 2"},  // data ends at the first '\n'
        {"\x01MSGIDX: 1\n", SubKludge, "MSGIDX: 1"},  // not the MSGID prefix: no ": " after MSGID
    };
    for (const Case& c : cases) {
        std::optional<SubfieldData> got = controlLineToSubfield(c.line);
        ASSERT_TRUE(got) << c.line;
        EXPECT_EQ(got->id, c.id) << c.line;
        EXPECT_EQ(got->data, c.data) << c.line;
    }
    // A line with nothing before its end has no data to store, so it gives no subfield rather than
    // an empty one.
    EXPECT_FALSE(controlLineToSubfield(""));
    EXPECT_FALSE(controlLineToSubfield("\n"));
}

TEST(JamSubfields, SubfieldsToLines) {
    struct Case {
        uint16_t id;
        std::string data;
        Placement placement;
        std::string line;
    };
    // SubSeenBy gives a plain line; the other rows start with the control byte. Data stops at a CR
    // or NUL and is cut at 2047 bytes, so the 3000-byte case makes a line of 2049 with the control
    // byte and the line end. The explicit length 5 keeps the NUL and what follows it in the test
    // string.
    const Case cases[] = {
        {SubMsgId, "2:5020/1 1", Placement::Top, "\x01MSGID: 2:5020/1 1\n"},
        {SubReplyId, "2:5020/2 2", Placement::Top, "\x01REPLY: 2:5020/2 2\n"},
        {SubPid, "x", Placement::Top, "\x01PID: x\n"},
        {SubKludge, "TZUTC: 0300", Placement::Top, "\x01TZUTC: 0300\n"},
        {SubTzutc, "0400", Placement::Top, "\x01TZUTC: 0400\n"},
        {1000, "binary", Placement::Top, "\x01" "binary\n"},  // ids this program does not know
        {SubTrace, "2:5020/1", Placement::Bottom, "\x01Via 2:5020/1\n"},
        {SubSeenBy, "5020/1", Placement::Bottom, "SEEN-BY: 5020/1\n"},
        {SubPath, "5020/1", Placement::Bottom, "\x01PATH: 5020/1\n"},
        {SubFlags, "HLD", Placement::Bottom, "\x01" "FLAGS HLD\n"},
        // One subfield is one line, whatever bytes it holds.
        {SubKludge, std::string("AB\rCD", 5), Placement::Top, "\x01" "AB\n"},
        {SubKludge, std::string("AB\0CD", 5), Placement::Top, "\x01" "AB\n"},
        {SubKludge, std::string(3000, 'x'), Placement::Top, "\x01" + std::string(2047, 'x') + "\n"},
    };
    for (const Case& c : cases) {
        SubfieldLine got = subfieldToLine(c.id, c.data);
        EXPECT_EQ(got.placement, c.placement) << c.id;
        EXPECT_EQ(got.text, c.line) << c.id;
    }
    for (uint16_t id : {SubOrigAddress, SubDestAddress, SubSenderName, SubReceiverName, SubSubject})
        EXPECT_EQ(subfieldToLine(id, "x").placement, Placement::Header);
}

TEST(JamRecords, MessageHeaderFieldsKeepTheirOffsets) {
    MessageHeader h;
    // Each byte of this value is different, so the checks at offsets 8 and 11 prove the order: the
    // low byte 0x44 comes first and the high byte 0x11 last.
    h.subfieldLength = 0x11223344;
    h.timesRead = 2;
    h.replyTo = 3;
    h.firstReply = 4;
    h.nextReply = 5;
    h.dateWritten = 6;
    h.messageNumber = 7;
    h.attribute = 0x81000001;
    h.textOffset = 8;
    h.textLength = 9;
    uint8_t bytes[kMessageHeaderSize];
    encodeMessageHeader(h, bytes);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(bytes), 4), std::string("JAM\0", 4));
    EXPECT_EQ(bytes[8], 0x44);
    EXPECT_EQ(bytes[11], 0x11);
    EXPECT_EQ(bytes[28], 4);
    EXPECT_EQ(bytes[48], 7);
    EXPECT_EQ(bytes[kAttributeOffset + 3], 0x81);
    EXPECT_EQ(bytes[60], 8);
    EXPECT_EQ(bytes[64], 9);
    MessageHeader back;
    ASSERT_TRUE(decodeMessageHeader(bytes, back));
    EXPECT_EQ(back.subfieldLength, h.subfieldLength);
    EXPECT_EQ(back.attribute, h.attribute);
    EXPECT_EQ(back.passwordCrc, kNone);
    // Changing only the NUL after JAM must be enough for a refusal, so the fourth signature byte
    // is checked too.
    bytes[3] = 'X';
    EXPECT_FALSE(decodeMessageHeader(bytes, back));
}

// The numbering rules written the plain way, to check the binary searches against.
int64_t walkRelToUid(const std::vector<int64_t>& holes, int64_t rel, int64_t base) {
    // Starts from the number rel would have without holes and moves up one for each hole at or
    // below it. The holes must be in ascending order, because a step can reach the next hole: with
    // base 1, holes 2 and 3 and rel 2, u goes 2, 3, 4, and message 4 is the second live one.
    int64_t u = rel + base - 1;
    for (int64_t h : holes)
        if (u >= h) ++u;
    return u;
}

TEST(JamNumbering, MatchesTheHoleWalkOnRandomBases) {
    std::mt19937 random(7);
    for (int round = 0; round < 300; ++round) {
        const int64_t base = 1 + random() % 50;
        // Sizes around the 64-bit words and 512-entry blocks of the table.
        const int entries = 1 + int(random() % (round % 3 == 0 ? 1500 : 130));
        const unsigned deletedPercent = random() % 100;
        HoleTable table;
        std::vector<int64_t> holes;
        std::vector<uint8_t> flags;
        int live = 0;
        for (int k = 0; k < entries; ++k) {
            bool deleted = random() % 100 < deletedPercent;
            flags.push_back(deleted);
            if (deleted) holes.push_back(base + k);
            else ++live;
        }
        // Fed in uneven pieces, as the index is read in chunks.
        for (size_t at = 0; at < flags.size();) {
            // Pieces of 1 to 700 flags mostly end inside a 64-bit word, so append must carry on in
            // a partly filled word and block.
            size_t n = std::min<size_t>(flags.size() - at, 1 + random() % 700);
            table.append(flags.data() + at, n);
            at += n;
        }
        ASSERT_EQ(table.size(), holes.size());
        for (int64_t rel = 1; rel <= live + 3; ++rel)  // past the table: live numbers follow
            ASSERT_EQ(base + table.positionOfLive(rel), walkRelToUid(holes, rel, base)) << round << " " << rel;
        // The range runs from one position before the table to one past its first unused position:
        // countUpTo(-1) must be 0, and contains must be false on both sides.
        for (int64_t uid = base - 1; uid <= base + entries + 1; ++uid) {
            int64_t naive = 0;
            for (int64_t h : holes) naive += h <= uid ? 1 : 0;
            ASSERT_EQ(table.countUpTo(uid - base), naive);
            ASSERT_EQ(table.contains(uid - base), std::count(holes.begin(), holes.end(), uid) == 1);
        }
    }
}

TEST(JamNumbering, IndexBitsInWholeChunksAsTheOpenReadsThem) {
    // 10 000 entries read 4096 at a time: chunks begin on block boundaries.
    std::mt19937 random(3);
    const int n = 10000;
    std::vector<uint8_t> index(n * kIndexEntrySize);
    std::vector<int64_t> holes;
    for (int i = 0; i < n; ++i) {
        bool deleted = random() % 100 < 30;
        encodeIndexEntry(deleted ? IndexEntry{kNone, kNone} : IndexEntry{uint32_t(i), 1024u + i},
                         index.data() + i * kIndexEntrySize);
        if (deleted) holes.push_back(1 + i);
    }
    HoleTable table;
    // One bit per entry, 64 words for a full chunk. The buffer is reused, and the last chunk has
    // 10000 - 8192 = 1808 entries, which fill 28 words and 16 bits of the next.
    std::vector<uint64_t> bits(4096 / 64);
    for (int first = 0; first < n; first += 4096) {
        int count = std::min(4096, n - first);
        findDeletedEntries(index.data() + first * kIndexEntrySize, size_t(count), bits.data());
        table.appendBits(bits.data(), size_t(count));
    }
    ASSERT_EQ(table.size(), holes.size());
    // Every entry's own bit: the wide pass takes eight entries out of order.
    for (int i = 0; i < n; ++i)
        ASSERT_EQ(table.contains(i), std::binary_search(holes.begin(), holes.end(), int64_t(1 + i))) << i;
    for (int64_t rel = 1; rel <= n - int64_t(holes.size()); rel += 37)
        ASSERT_EQ(1 + table.positionOfLive(rel), walkRelToUid(holes, rel, 1)) << rel;
    // With base 1, uid is position + 1: 4096 is the last entry of the first chunk, 4097 and 8193
    // the first of the second and third.
    for (int64_t uid : {int64_t(1), int64_t(4096), int64_t(4097), int64_t(8193), int64_t(n)})
        ASSERT_EQ(table.countUpTo(uid - 1), std::upper_bound(holes.begin(), holes.end(), uid) - holes.begin());
}

TEST(JamNumbering, InsertKeepsCountsAndCoversNewEntries) {
    HoleTable table;
    std::vector<uint8_t> flags(1100, 0);
    table.append(flags.data(), flags.size());
    // The inserts come out of order, 8 before 2, so counts kept for later positions must be
    // corrected and not just appended.
    EXPECT_TRUE(table.insert(8));
    EXPECT_TRUE(table.insert(2));
    EXPECT_TRUE(table.insert(600));
    // A hole already there returns false and leaves the size at 3, so a message removed twice is
    // counted once.
    EXPECT_FALSE(table.insert(600));
    EXPECT_EQ(table.size(), 3u);
    EXPECT_TRUE(table.contains(2));
    EXPECT_FALSE(table.contains(3));
    // Positions 0..1099, holes 2, 8, 600: the 598th live entry is 599, the 599th 601.
    EXPECT_EQ(table.positionOfLive(598), 599);
    EXPECT_EQ(table.positionOfLive(599), 601);
    EXPECT_EQ(table.countUpTo(1099), 3);
    // A message added after the table was built, then removed.
    EXPECT_TRUE(table.insert(1100));
    EXPECT_EQ(table.entries(), 1101u);
    EXPECT_EQ(table.countUpTo(5000), 4);
    // 1100 positions less three holes leave 1097 live ones, the last at 1099. The 1098th would be
    // 1100, but that is now a hole, so it falls on 1101, past the table.
    EXPECT_EQ(table.positionOfLive(1097), 1099);
    EXPECT_EQ(table.positionOfLive(1098), 1101);
}
