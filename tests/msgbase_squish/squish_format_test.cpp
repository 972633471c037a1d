// The record conversions: attribute map, read counter bits, packed dates and
// the 238-byte message header.

#include <gtest/gtest.h>

#include <cstring>

#include "foundation/little_endian.h"
#include "msgbase/squish/squish_format.h"

using namespace squish;

TEST(SquishFormat, AttributeMapBothWays) {
    struct Case {
        int bit;
        uint32_t attribute;
    } cases[] = {
        {0, AttrPrivate},      {1, AttrCrash},        {2, AttrReceived},  {3, AttrSent},
        {4, AttrFileAttach},   {5, AttrForward},      {6, AttrOrphan},    {7, AttrKillSent},
        {8, AttrLocal},        {9, AttrHold},         {11, AttrFileRequest}, {12, AttrReturnReq},
        {13, AttrIsReturn},    {14, AttrAuditReq},    {15, AttrUpdateReq}, {16, AttrScanned},
        {30, AttrLocked},
    };
    // Setting a single bit at a time shows that each pair maps to exactly one bit and back, with
    // no side effect on others. Bit 10 is not in the table because it belongs to the read counter.
    for (const Case& c : cases) {
        EXPECT_EQ(attributesFromSquish(1u << c.bit), c.attribute) << "bit " << c.bit;
        EXPECT_EQ(squishFromAttributes(c.attribute), 1u << c.bit) << "bit " << c.bit;
    }
    // Attributes Squish cannot store are not written; UNS is never stored.
    EXPECT_EQ(squishFromAttributes(AttrDirect | AttrImmediate | AttrUnsent | AttrDeleted), 0u);
}

TEST(SquishFormat, ReadCounterBitsAndTheUidBit) {
    uint8_t x[kXmsgSize] = {};
    // Each of the three bits alone reads as one reading and must not show up as an attribute.
    for (uint32_t bit : {1u << 10, 1u << 19, 1u << 31}) {
        setXmsgAttributes(x, bit);
        MsgHeader h;
        xmsgToHeader(x, h);
        EXPECT_EQ(h.timesRead, 1) << std::hex << bit;
        EXPECT_EQ(h.attributes, 0u);
    }
    MsgHeader h;
    h.timesRead = 3;
    headerToXmsg(h, 77, nullptr, x);
    // A count of 3 is written as bits 19 and 31 only; bit 10 is understood on reading but not set
    // here. kUidValid goes with the id stored at offset 214.
    EXPECT_EQ(xmsgAttributes(x), kUidValid | (1u << 19) | (1u << 31));
    EXPECT_EQ(le::get32(x + 214), 77u);
    h.timesRead = 0;
    headerToXmsg(h, 77, nullptr, x);
    EXPECT_EQ(xmsgAttributes(x), kUidValid);
}

TEST(SquishFormat, LocalUnsentMessageGetsTheUnsentMarker) {
    uint8_t x[kXmsgSize] = {};
    struct Case {
        uint32_t squish;
        // A local message (bit 8) counts as unsent only while neither sent (bit 3) nor received
        // (bit 2) is set.
        bool unsent;
    } cases[] = {{1u << 8, true}, {(1u << 8) | (1u << 3), false}, {(1u << 8) | (1u << 2), false}, {0, false}};
    for (const Case& c : cases) {
        setXmsgAttributes(x, c.squish);
        MsgHeader h;
        xmsgToHeader(x, h);
        EXPECT_EQ(hasAttribute(h, AttrUnsent), c.unsent) << std::hex << c.squish;
    }
}

TEST(SquishFormat, PackedDatesKeepEverythingButOddSeconds) {
    // 2107 is the last year that fits, as seven bits count from 1980. Seconds are kept in units of
    // two, so 59 comes back as 58.
    DateTime dt{59, 59, 23, 31, 11, 2107 - 1900};
    DateTime back = unpackDateTime(packDateTime(dt));
    EXPECT_EQ(back, (DateTime{58, 59, 23, 31, 11, 207}));
    // 19 Apr 2012 19:51:02 as a real tosser stores it.
    EXPECT_EQ(unpackDateTime(0x9E614093u), (DateTime{2, 51, 19, 19, 3, 112}));
    // The low half, 0x4093, is the date: year 32 after 1980, month 4, day 19. The high half,
    // 0x9E61, is the time: hour 19, minute 51, and 1 * 2 seconds.
    EXPECT_EQ(packDateTime(DateTime{2, 51, 19, 19, 3, 112}), 0x9E614093u);
    // Years before 1980 cannot be stored; they become 1980 rather than wrapping.
    EXPECT_EQ(unpackDateTime(packDateTime(DateTime{0, 0, 0, 1, 0, 70})).year, 80);
}

TEST(SquishFormat, RewritingAHeaderKeepsWhatMsgHeaderDoesNotCarry) {
    uint8_t previous[kXmsgSize] = {};
    const uint32_t foreign = (1u << 20) | (1u << 25);  // bits of other programs
    // Bits 10 and 8 have counterparts in MsgHeader, so the new header decides about them and they
    // must disappear; the foreign bits must survive.
    setXmsgAttributes(previous, foreign | (1u << 10) | (1u << 8));
    le::put16(previous + 172, 120);                      // UTC offset
    std::memcpy(previous + 218, "19 Apr 12  19:51:02", 20);  // date text
    MsgHeader h;
    h.from = std::string(50, 'f');  // longer than the field
    h.subject = "s";
    h.attributes = AttrPrivate;
    h.replies[8] = 9;
    h.replies[9] = 10;  // beyond the nine stored replies
    uint8_t x[kXmsgSize];
    headerToXmsg(h, 5, previous, x);
    EXPECT_EQ(xmsgAttributes(x), foreign | kUidValid | 1u);
    EXPECT_EQ(le::get16(x + 172), 120);
    EXPECT_EQ(std::memcmp(x + 218, "19 Apr 12  19:51:02", 20), 0);
    // The field has 36 bytes, of which the last is kept for the terminator, so 35 characters
    // remain.
    EXPECT_EQ(le::getText(x + 4, 36), std::string(35, 'f'));
    // The ninth reply is at 178 + 8 * 4 = 210. A tenth would land on 214, over the message id
    // checked next.
    EXPECT_EQ(le::get32(x + 178 + 32), 9u);
    EXPECT_EQ(le::get32(x + 214), 5u);
    MsgHeader back;
    xmsgToHeader(x, back);
    EXPECT_EQ(back.replies[8], 9);
    EXPECT_EQ(back.replies[9], 0);
    EXPECT_EQ(back.attributes, AttrPrivate);
}
