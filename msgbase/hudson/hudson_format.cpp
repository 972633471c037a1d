/*
 * Translates the fixed records of a Hudson base to structures and back, and from there to the
 * MsgHeader shared by all formats. Reading runs decodeHeader, then headerFromRecord, which derives
 * attributes, the unsent state and the date; writing runs recordFromHeader, then encodeHeader. The
 * export markers stay outside the attribute table: exportMarkersFor produces them and isUnsent
 * interprets them, so those two must agree on the meaning of each area kind.
 */
#include "msgbase/hudson/hudson_format.h"

#include <cstdio>

#include "foundation/little_endian.h"
#include "foundation/text_utils.h"
#include "msgbase/attributes.h"

namespace hudson {

namespace {

// Bits 1, 2 and 5 are the export markers and have no attribute.
constexpr StoredBit kWordBits[] = {
    {0x0001, AttrDeleted},    {0x0008, AttrPrivate},    {0x0010, AttrReceived},
    {0x0040, AttrLocal},      {0x0080, AttrHold},       {0x0100, AttrKillSent},
    {0x0200, AttrSent},       {0x0400, AttrFileAttach}, {0x0800, AttrCrash},
    {0x1000, AttrReturnReq},  {0x2000, AttrAuditReq},   {0x4000, AttrIsReturn},
    {0x8000, AttrFileRequest},
};

// A two-character number field; anything that is not 0..99 reads as -1.
int twoDigits(std::string_view text, size_t offset) {
    // substr throws when the offset is past the end, so a short or empty field has to be caught
    // first. A field ending after one character still passes that character on.
    if (offset >= text.size()) return -1;
    std::string_view part = text.substr(offset, 2);
    bool digit = false;
    for (char c : part) digit = digit || (c >= '0' && c <= '9');
    // Text without a digit, such as "--", is refused here instead of depending on what the number
    // parser makes of it.
    if (!digit) return -1;
    long v = parseLong(part);
    return (v >= 0 && v <= 99) ? int(v) : -1;
}

int inRange(int v, int low, int high) { return (v >= low && v <= high) ? v : -1; }

// Two decimal places of any value, so the printed field always has two digits.
int lastTwoDigits(int32_t v) { return int(((v % 100) + 100) % 100); }

}  // namespace

Info decodeInfo(const uint8_t* p) {
    Info info;
    info.lowest = le::get16(p);
    info.highest = le::get16(p + 2);
    info.total = le::get16(p + 4);
    // Three words precede the counts, so board 5 (b = 4) is at offset 14, and 200 boards end at
    // byte 406.
    for (int b = 0; b < kBoards; ++b) info.active[size_t(b)] = le::get16(p + 6 + 2 * b);
    return info;
}

void encodeInfo(const Info& info, uint8_t* p) {
    le::put16(p, info.lowest);
    le::put16(p + 2, info.highest);
    le::put16(p + 4, info.total);
    for (int b = 0; b < kBoards; ++b) le::put16(p + 6 + 2 * b, info.active[size_t(b)]);
}

// The fields follow each other without gaps up to byte 187. Each text size includes the length
// byte, so the 6-byte time holds five characters ("23:05") and the 9-byte date eight ("02-14-95").
HeaderRecord decodeHeader(const uint8_t* p) {
    HeaderRecord r;
    r.number = le::get16(p);
    r.previousReply = le::get16(p + 2);
    r.nextReply = le::get16(p + 4);
    r.timesRead = le::get16(p + 6);
    r.firstBlock = le::get16(p + 8);
    r.blockCount = le::get16(p + 10);
    r.destNet = le::getS16(p + 12);
    r.destNode = le::getS16(p + 14);
    r.origNet = le::getS16(p + 16);
    r.origNode = le::getS16(p + 18);
    r.destZone = le::get8(p + 20);
    r.origZone = le::get8(p + 21);
    r.cost = le::get16(p + 22);
    // The attribute word is stored low byte first, as encodeHeader writes it.
    r.attributeWord = uint16_t(p[24] | (p[25] << 8));
    r.board = le::get8(p + 26);
    r.postTime = le::getLengthPrefixed(p + 27, 6);
    r.postDate = le::getLengthPrefixed(p + 33, 9);
    r.to = le::getLengthPrefixed(p + 42, 36);
    r.from = le::getLengthPrefixed(p + 78, 36);
    r.subject = le::getLengthPrefixed(p + 114, 73);
    return r;
}

void encodeHeader(const HeaderRecord& r, uint8_t* p) {
    le::put16(p, r.number);
    le::put16(p + 2, r.previousReply);
    le::put16(p + 4, r.nextReply);
    le::put16(p + 6, r.timesRead);
    le::put16(p + 8, r.firstBlock);
    le::put16(p + 10, r.blockCount);
    le::put16(p + 12, uint16_t(r.destNet));
    le::put16(p + 14, uint16_t(r.destNode));
    le::put16(p + 16, uint16_t(r.origNet));
    le::put16(p + 18, uint16_t(r.origNode));
    le::put8(p + 20, r.destZone);
    le::put8(p + 21, r.origZone);
    le::put16(p + 22, r.cost);
    p[24] = uint8_t(r.attributeWord);
    p[25] = uint8_t(r.attributeWord >> 8);
    le::put8(p + 26, r.board);
    le::putLengthPrefixed(p + 27, 6, r.postTime);
    le::putLengthPrefixed(p + 33, 9, r.postDate);
    le::putLengthPrefixed(p + 42, 36, r.to);
    le::putLengthPrefixed(p + 78, 36, r.from);
    le::putLengthPrefixed(p + 114, 73, r.subject);
}

uint32_t attributesFromWord(uint16_t word) { return attributesFromStored(word, kWordBits); }

// The result never has an export marker set, since the table lacks those bits; a caller that wants
// the message exported has to add them from exportMarkersFor.
uint16_t wordFromAttributes(uint32_t attributes) { return uint16_t(storedFromAttributes(attributes, kWordBits)); }

uint16_t exportMarkersFor(uint32_t attributes, int areaKind) {
    // Only a local message that is neither sent nor received is waiting for export.
    if (!(attributes & AttrLocal) || (attributes & (AttrSent | AttrReceived))) return 0;
    if (areaKind == KindEcho) return kMarkEchoUnmoved;
    if (areaKind == KindNet) return kMarkNetUnmoved | kMarkNet;
    return 0;
}

// Tells whether a message still awaits export, which takes the attributes and the markers
// together. A local message whose marker has been cleared no longer counts, and neither does a
// deleted one.
bool isUnsent(uint16_t word, int areaKind) {
    uint32_t attributes = attributesFromWord(word);
    if (!(attributes & AttrLocal) || (attributes & (AttrReceived | AttrSent | AttrDeleted)))
        return false;
    if (areaKind == KindEcho) return (word & kMarkEchoUnmoved) != 0;
    // Netmail needs both markers; one alone is not enough.
    if (areaKind == KindNet) return (word & (kMarkNet | kMarkNetUnmoved)) == (kMarkNet | kMarkNetUnmoved);
    return false;
}

// Reads "mm-dd-yy" and "hh:mm" by position, so the separators are not checked. "02-14-95" with
// "23:05" gives month 1, day 14, hour 23, minute 5. Each bad part falls back on its own without
// spoiling the others: the month to 0 (January), the day to 0, the year to that of "00".
void parsePostDateTime(std::string_view date, std::string_view time, DateTime& dt) {
    dt = DateTime{};
    int month = inRange(twoDigits(date, 0), 1, 12);
    int day = inRange(twoDigits(date, 3), 1, 31);
    int year = twoDigits(date, 6);
    int hours = inRange(twoDigits(time, 0), 0, 23);
    int minutes = inRange(twoDigits(time, 3), 0, 59);
    // Months count from 0 in DateTime but from 1 in the record; formatPostDate adds the 1 back.
    dt.month = month > 0 ? month - 1 : 0;
    dt.day = day > 0 ? day : 0;
    dt.year = yearFromTwoDigits(year >= 0 ? year : 0);
    dt.hours = hours >= 0 ? hours : 0;
    dt.minutes = minutes >= 0 ? minutes : 0;
    dt.seconds = 0;
}

std::string formatPostDate(const DateTime& dt) {
    char buffer[16];
    // lastTwoDigits keeps each number within 0..99, so the text is always eight characters and
    // fits both the buffer and the record's field. A year of 1995 is written as 95.
    std::snprintf(buffer, sizeof buffer, "%2.2i-%2.2i-%2.2i", lastTwoDigits(dt.month + 1),
                  lastTwoDigits(dt.day), lastTwoDigits(dt.year));
    return buffer;
}

std::string formatPostTime(const DateTime& dt) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%2.2i:%2.2i", lastTwoDigits(dt.hours),
                  lastTwoDigits(dt.minutes));
    return buffer;
}

// Fills only what the record knows and leaves the rest of h alone, including the address points,
// so the caller clears h beforehand.
void headerFromRecord(const HeaderRecord& r, int areaKind, MsgHeader& h) {
    h.number = r.number;
    h.replyTo = r.previousReply;
    h.replies[0] = r.nextReply;
    h.timesRead = r.timesRead;
    h.dest.net = r.destNet;
    h.dest.node = r.destNode;
    h.dest.zone = r.destZone;
    h.orig.net = r.origNet;
    h.orig.node = r.origNode;
    h.orig.zone = r.origZone;
    h.cost = r.cost;
    h.attributes = attributesFromWord(r.attributeWord);
    // AttrUnsent has no bit of its own in the word. It is worked out on each read and dropped
    // again by wordFromAttributes.
    if (isUnsent(r.attributeWord, areaKind)) h.attributes |= AttrUnsent;
    parsePostDateTime(r.postDate, r.postTime, h.written);
    h.to = cutTo(r.to, kNameLimit);
    h.from = cutTo(r.from, kNameLimit);
    h.subject = cutTo(r.subject, kSubjectLimit);  // the field has room for one more
    h.arrivedValid = 0;
}

// Leaves number, board, firstBlock and blockCount of r untouched; they belong to the message's
// place in the base and come from the caller.
void recordFromHeader(const MsgHeader& h, HeaderRecord& r) {
    r.previousReply = uint16_t(h.replyTo);
    r.nextReply = uint16_t(h.replies[0]);
    r.timesRead = h.timesRead;
    r.destNet = h.dest.net;
    r.destNode = h.dest.node;
    r.origNet = h.orig.net;
    r.origNode = h.orig.node;
    r.destZone = uint8_t(h.dest.zone);
    r.origZone = uint8_t(h.orig.zone);
    r.cost = h.cost;
    // The whole word is replaced, so export markers that r held before are gone after this and
    // must be set again if still wanted.
    r.attributeWord = wordFromAttributes(h.attributes);
    r.postTime = formatPostTime(h.written);
    r.postDate = formatPostDate(h.written);
    r.to = cutTo(h.to, kNameLimit);
    r.from = cutTo(h.from, kNameLimit);
    r.subject = cutTo(h.subject, kSubjectLimit);
}

}  // namespace hudson
