/*
 * Converts the little-endian records of a Squish base to structs and back, and message headers to
 * and from MsgHeader. The functions work on buffers at fixed offsets and check no lengths, so the
 * caller must supply a full record. What the structs do not model is carried over from the old
 * bytes: the base header through its raw copy, a message header through the previous xmsg. One
 * attribute table serves both directions and also decides which stored bits count as unknown.
 */
#include "msgbase/squish/squish_format.h"

#include <cstring>

#include "foundation/little_endian.h"
#include "msgbase/attributes.h"

namespace squish {

namespace {

// Squish bit <-> MsgHeader attribute.
constexpr StoredBit kAttributeMap[] = {
    {1u << 0, AttrPrivate},      {1u << 1, AttrCrash},        {1u << 2, AttrReceived},
    {1u << 3, AttrSent},         {1u << 4, AttrFileAttach},   {1u << 5, AttrForward},
    {1u << 6, AttrOrphan},       {1u << 7, AttrKillSent},     {1u << 8, AttrLocal},
    {1u << 9, AttrHold},         {1u << 11, AttrFileRequest}, {1u << 12, AttrReturnReq},
    {1u << 13, AttrIsReturn},    {1u << 14, AttrAuditReq},    {1u << 15, AttrUpdateReq},
    {1u << 16, AttrScanned},     {1u << 30, AttrLocked},
};

// Derived from the table, so a new row there also stops its bit from being carried over as
// unknown.
constexpr uint32_t mappedSquishBits() {
    uint32_t bits = 0;
    for (const StoredBit& b : kAttributeMap) bits |= b.stored;
    return bits;
}

// Message header offsets.
constexpr size_t kAttr = 0;
// The gaps between offsets are the field widths: 36 bytes for each name, 72 for the subject, 8 for
// an address. The nine 4-byte replies run from 178 up to the UMSGID at 214.
constexpr size_t kFrom = 4;
constexpr size_t kTo = 40;
constexpr size_t kSubject = 76;
constexpr size_t kOrig = 148;
constexpr size_t kDest = 156;
constexpr size_t kWritten = 164;
constexpr size_t kArrived = 168;
constexpr size_t kUtcOffset = 172;
constexpr size_t kReplyTo = 174;
constexpr size_t kReplies = 178;
constexpr size_t kReplyCount = 9;
constexpr size_t kUid = 214;
constexpr size_t kDateText = 218;

void getAddress(const uint8_t* p, FtnAddress& a) {
    a = FtnAddress{};
    a.zone = le::getS16(p);
    a.net = le::getS16(p + 2);
    a.node = le::getS16(p + 4);
    a.point = le::getS16(p + 6);
}

void putAddress(uint8_t* p, const FtnAddress& a) {
    le::put16(p, uint16_t(a.zone));
    le::put16(p + 2, uint16_t(a.net));
    le::put16(p + 4, uint16_t(a.node));
    le::put16(p + 6, uint16_t(a.point));
}

// Keeps a value inside its bit field so that it cannot spill into the neighbouring one when
// packed. low must not be negative, as the result is unsigned.
uint32_t clampField(int32_t value, int32_t low, int32_t high) {
    if (value < low) return uint32_t(low);
    if (value > high) return uint32_t(high);
    return uint32_t(value);
}

}  // namespace

// Compares the raw bytes, reserved areas included, and not the decoded members. A member changed
// in memory shows up here only after formatBaseHeader has refreshed raw.
bool BaseValues::sameFields(const BaseValues& o) const {
    return std::memcmp(raw, o.raw, kBaseHeaderSize) == 0;
}

void parseBaseHeader(const uint8_t* p, BaseValues& v) {
    v.headerLength = le::get16(p);
    v.count = le::get32(p + 4);
    v.highest = le::get32(p + 8);
    v.skipCount = le::get32(p + 12);
    v.highWater = le::get32(p + 16);
    v.nextUid = le::get32(p + 20);
    v.basePath = le::getText(p + 24, kBasePathField);
    v.firstFrame = le::get32(p + 104);
    v.lastFrame = le::get32(p + 108);
    v.firstFree = le::get32(p + 112);
    v.lastFree = le::get32(p + 116);
    v.endOfFile = le::get32(p + 120);
    v.maxMessages = le::get32(p + 124);
    v.keepDays = le::get16(p + 128);
    v.frameHeaderSize = le::get16(p + 130);
    std::memcpy(v.raw, p, kBaseHeaderSize);
}

void formatBaseHeader(BaseValues& v, uint8_t* p) {
    // Start from the bytes as read so the reserved areas and the stored base
    // path survive byte for byte.
    std::memcpy(p, v.raw, kBaseHeaderSize);
    le::put16(p, v.headerLength);
    le::put32(p + 4, v.count);
    le::put32(p + 8, v.highest);
    le::put32(p + 12, v.skipCount);
    le::put32(p + 16, v.highWater);
    le::put32(p + 20, v.nextUid);
    // The path is rewritten only when its text differs, so whatever else the field holds stays as
    // it was.
    if (le::getText(p + 24, kBasePathField) != v.basePath) le::putText(p + 24, kBasePathField, v.basePath);
    le::put32(p + 104, v.firstFrame);
    le::put32(p + 108, v.lastFrame);
    le::put32(p + 112, v.firstFree);
    le::put32(p + 116, v.lastFree);
    le::put32(p + 120, v.endOfFile);
    le::put32(p + 124, v.maxMessages);
    le::put16(p + 128, v.keepDays);
    le::put16(p + 130, v.frameHeaderSize);
    // Raw now matches what was produced, ready for the next format or comparison.
    std::memcpy(v.raw, p, kBaseHeaderSize);
}

// Goes through formatBaseHeader, whose bytes are dropped, so that raw agrees with the members from
// the start.
BaseValues newBaseValues(const std::string& basePath) {
    BaseValues v;
    v.basePath = basePath;
    uint8_t bytes[kBaseHeaderSize] = {};
    std::memset(v.raw, 0, sizeof v.raw);
    formatBaseHeader(v, bytes);
    return v;
}

// The sum is 64 bits wide so that nextUid 0xFFFFFFFF does not wrap to 0. With count and highest
// both 3, the lowest nextUid accepted is 2. Chain ends are only held to the end of file; 0, for an
// empty chain, passes.
bool validBaseHeader(const BaseValues& v) {
    uint64_t nextPlusOne = uint64_t(v.nextUid) + 1;
    if (v.highest < v.count) return false;
    if (nextPlusOne < v.count || nextPlusOne < v.highest) return false;
    if (v.count > kMaxMessages) return false;
    if (v.count != v.highest) return false;
    if (v.headerLength < kBaseHeaderSize || v.headerLength >= 1024) return false;
    if (v.endOfFile == 0) return false;
    for (uint32_t end : {v.firstFrame, v.lastFrame, v.firstFree, v.lastFree})
        if (v.endOfFile < end) return false;
    return true;
}

void parseFrameHeader(const uint8_t* p, FrameHeader& f) {
    f.id = le::get32(p);
    f.next = le::get32(p + 4);
    f.prev = le::get32(p + 8);
    f.frameLength = le::get32(p + 12);
    f.messageLength = le::get32(p + 16);
    f.controlLength = le::get32(p + 20);
    f.type = le::get16(p + 24);
    f.reserved = le::get16(p + 26);
}

void formatFrameHeader(const FrameHeader& f, uint8_t* p) {
    le::put32(p, f.id);
    le::put32(p + 4, f.next);
    le::put32(p + 8, f.prev);
    le::put32(p + 12, f.frameLength);
    le::put32(p + 16, f.messageLength);
    le::put32(p + 20, f.controlLength);
    le::put16(p + 24, f.type);
    le::put16(p + 26, f.reserved);
}

void parseIndexEntry(const uint8_t* p, IndexEntry& e) {
    e.frame = le::get32(p);
    e.uid = le::get32(p + 4);
    e.hash = le::get32(p + 8);
}

void formatIndexEntry(const IndexEntry& e, uint8_t* p) {
    le::put32(p, e.frame);
    le::put32(p + 4, e.uid);
    le::put32(p + 8, e.hash);
}

// The received bit is part of the hash, so a change of that attribute changes the index entry as
// well.
uint32_t indexHash(const std::string& to, uint32_t squishAttributes) {
    uint32_t hash = squishHash(to);
    if (squishAttributes & kSquishReceived) hash |= kHashReceived;
    return hash;
}

uint32_t attributesFromSquish(uint32_t squish) { return attributesFromStored(squish, kAttributeMap); }

uint32_t squishFromAttributes(uint32_t attributes) { return storedFromAttributes(attributes, kAttributeMap); }

// The UMSGID flag and the read bits are left out because headerToXmsg sets them itself; carried
// over, old read bits would survive timesRead 0.
uint32_t unmappedSquishBits(uint32_t squish) {
    return squish & ~(mappedSquishBits() | kUidValid | kReadBits);
}

// Months count from 0 in DateTime and from 1 when packed; years are stored less 80. Day 15, month
// 2, year 124 gives 15 | 3 << 5 | 44 << 9 = 0x586F, and 13:45:30 gives 15 | 45 << 5 | 13 << 11 =
// 0x6DAF, together 0x6DAF586F. Odd seconds round down.
uint32_t packDateTime(const DateTime& dt) {
    uint32_t day = clampField(dt.day, 0, 31);
    uint32_t month = clampField(dt.month + 1, 0, 15);
    uint32_t year = clampField(dt.year - 80, 0, 127);
    uint32_t date = day | (month << 5) | (year << 9);
    uint32_t time = clampField(dt.seconds / 2, 0, 31) | (clampField(dt.minutes, 0, 63) << 5) |
                    (clampField(dt.hours, 0, 31) << 11);
    return date | (time << 16);
}

DateTime unpackDateTime(uint32_t packed) {
    uint32_t date = packed & 0xFFFF;
    uint32_t time = packed >> 16;
    DateTime dt;
    dt.day = int32_t(date & 0x1F);
    int32_t month = int32_t((date >> 5) & 0x0F);
    // A stored month of 0 or 13 to 15 becomes month 0, so the result stays within 0 to 11. The day
    // is not corrected and can be 0.
    dt.month = (month >= 1 && month <= 12) ? month - 1 : 0;
    dt.year = int32_t(date >> 9) + 80;
    dt.seconds = int32_t(time & 0x1F) * 2;
    dt.minutes = int32_t((time >> 5) & 0x3F);
    dt.hours = int32_t(time >> 11);
    return dt;
}

void xmsgToHeader(const uint8_t* x, MsgHeader& h) {
    uint32_t squish = le::get32(x + kAttr);
    h.attributes = attributesFromSquish(squish);
    // The read bits only tell read from unread, so a higher count written by headerToXmsg comes
    // back as 1.
    h.timesRead = (squish & kReadBits) ? 1 : 0;
    h.from = le::getText(x + kFrom, kNameLimit + 1);
    h.to = le::getText(x + kTo, kNameLimit + 1);
    h.subject = le::getText(x + kSubject, kSubjectLimit + 1);
    getAddress(x + kOrig, h.orig);
    getAddress(x + kDest, h.dest);
    h.written = unpackDateTime(le::get32(x + kWritten));
    h.arrived = unpackDateTime(le::get32(x + kArrived));
    h.arrivedValid = 1;
    h.replyTo = le::getS32(x + kReplyTo);
    for (size_t i = 0; i < kReplyCount; ++i) h.replies[i] = le::getS32(x + kReplies + 4 * i);
    markUnsent(h);
}

// With previous given, the UTC offset and date text keep their stored bytes, as xmsgToHeader does
// not put them in MsgHeader. previous and x must not overlap, because of the memcpy.
void headerToXmsg(const MsgHeader& h, uint32_t uid, const uint8_t* previous, uint8_t* x) {
    if (previous) std::memcpy(x, previous, kXmsgSize);
    else std::memset(x, 0, kXmsgSize);
    uint32_t squish = squishFromAttributes(h.attributes) | kUidValid;
    if (h.timesRead != 0) squish |= kReadBitsWritten;
    if (previous) squish |= unmappedSquishBits(le::get32(previous + kAttr));
    le::put32(x + kAttr, squish);
    le::putText(x + kFrom, kNameLimit + 1, h.from);
    le::putText(x + kTo, kNameLimit + 1, h.to);
    le::putText(x + kSubject, kSubjectLimit + 1, h.subject);
    putAddress(x + kOrig, h.orig);
    putAddress(x + kDest, h.dest);
    le::put32(x + kWritten, packDateTime(h.written));
    le::put32(x + kArrived, packDateTime(h.arrived));
    if (!previous) {
        le::put16(x + kUtcOffset, 0);
        std::memset(x + kDateText, 0, kXmsgSize - kDateText);
    }
    le::put32(x + kReplyTo, uint32_t(h.replyTo));
    for (size_t i = 0; i < kReplyCount; ++i) le::put32(x + kReplies + 4 * i, uint32_t(h.replies[i]));
    le::put32(x + kUid, uid);
}

uint32_t xmsgAttributes(const uint8_t* x) { return le::get32(x + kAttr); }

// The UMSGID field counts only when its flag is set; 0 stands for none.
uint32_t xmsgUid(const uint8_t* x) { return (xmsgAttributes(x) & kUidValid) ? le::get32(x + kUid) : 0; }

std::string xmsgTo(const uint8_t* x) { return le::getText(x + kTo, kNameLimit + 1); }

// Replaces the whole attribute word without mapping, so the caller must pass along the UMSGID flag
// and other bits to be kept.
void setXmsgAttributes(uint8_t* x, uint32_t squish) { le::put32(x + kAttr, squish); }

}  // namespace squish
