/*
 * Translates between the stored *.msg header record and MsgHeader. decodeFidoHeader and
 * encodeFidoHeader mirror each other through one set of byte offsets, and both attribute
 * conversions use one bit table, so a change to either serves both directions. The caller supplies
 * a buffer of at least kFidoHeaderSize bytes and keeps ownership of it.
 */
#include "msgbase/fido/fido_header.h"

#include <cstring>

#include "foundation/little_endian.h"
#include "msgbase/attributes.h"

namespace {

// Stored word bit <-> attribute.
constexpr StoredBit kWordBits[] = {
    {1u << 0, AttrPrivate},    {1u << 1, AttrCrash},     {1u << 2, AttrReceived},    {1u << 3, AttrSent},
    {1u << 4, AttrFileAttach}, {1u << 5, AttrForward},   {1u << 6, AttrOrphan},      {1u << 7, AttrKillSent},
    {1u << 8, AttrLocal},      {1u << 9, AttrHold},      {1u << 10, AttrDirect},     {1u << 11, AttrFileRequest},
    {1u << 12, AttrReturnReq}, {1u << 13, AttrIsReturn}, {1u << 14, AttrAuditReq},   {1u << 15, AttrUpdateReq},
};

// The fields lie back to back. Two offsets missing here are in the header because the base uses
// them too: 36, between sender and subject, and 186, between the reply links at 184 and 188.
constexpr size_t kFromOffset = 0;
constexpr size_t kSubjectOffset = 72;
constexpr size_t kDateOffset = 144;
constexpr size_t kDateSize = 20;
constexpr size_t kTimesReadOffset = 164;
constexpr size_t kDestNodeOffset = 166;
constexpr size_t kOrigNodeOffset = 168;
constexpr size_t kCostOffset = 170;
constexpr size_t kOrigNetOffset = 172;
constexpr size_t kDestNetOffset = 174;
constexpr size_t kStampOffset = 176;
constexpr size_t kArrivalDateOffset = 180;
constexpr size_t kArrivalTimeOffset = 182;
constexpr size_t kReplyToOffset = 184;
constexpr size_t kNextReplyOffset = 188;

}  // namespace

uint32_t fidoWordToAttributes(uint16_t word) { return attributesFromStored(word, kWordBits); }

uint16_t attributesToFidoWord(uint32_t attributes) { return uint16_t(storedFromAttributes(attributes, kWordBits)); }

void decodeFidoHeader(const uint8_t* raw, MsgHeader& h) {
    h.from = le::getText(raw + kFromOffset, 36);
    h.to = le::getText(raw + kFidoToOffset, 36);
    h.subject = le::getText(raw + kSubjectOffset, 72);
    parseFtsDate(le::getText(raw + kDateOffset, kDateSize), h.written);
    h.timesRead = le::get16(raw + kTimesReadOffset);
    // Net and node are signed here and written back through uint16_t, which keeps the bits: -1 is
    // stored as 0xFFFF and reads as -1 again.
    h.dest.node = le::getS16(raw + kDestNodeOffset);
    h.orig.node = le::getS16(raw + kOrigNodeOffset);
    h.cost = le::get16(raw + kCostOffset);
    h.orig.net = le::getS16(raw + kOrigNetOffset);
    h.dest.net = le::getS16(raw + kDestNetOffset);

    // The arrival stamp is carried through as stored; this format never shows it.
    uint16_t date = le::get16(raw + kArrivalDateOffset);
    uint16_t time = le::get16(raw + kArrivalTimeOffset);
    // Day, month and year take 5, 4 and 7 bits from the bottom up. 0x1E4E gives day 14, month 2 -
    // 1 = 1 and year 15, with no base year added. A stored month of 0 becomes -1, which the
    // encoder turns back into 0.
    h.arrived.day = date & 0x1F;
    h.arrived.month = int32_t((date >> 5) & 0x0F) - 1;
    h.arrived.year = date >> 9;
    h.arrived.seconds = time & 0x1F;
    h.arrived.minutes = (time >> 5) & 0x3F;
    h.arrived.hours = time >> 11;
    h.arrivedValid = 0;

    h.replyTo = le::get16(raw + kReplyToOffset);
    h.attributes = fidoWordToAttributes(le::get16(raw + kFidoAttributeOffset));
    h.replies[0] = le::get16(raw + kNextReplyOffset);
}

void encodeFidoHeader(const MsgHeader& h, uint8_t* raw) {
    // Clearing the whole record first keeps the buffer's former content out of any byte the fields
    // below do not fill.
    std::memset(raw, 0, kFidoHeaderSize);
    le::putText(raw + kFromOffset, 36, h.from);
    le::putText(raw + kFidoToOffset, 36, h.to);
    le::putText(raw + kSubjectOffset, 72, h.subject);
    le::putText(raw + kDateOffset, kDateSize, formatFtsDate(h.written));
    le::put16(raw + kTimesReadOffset, h.timesRead);
    le::put16(raw + kDestNodeOffset, uint16_t(h.dest.node));
    le::put16(raw + kOrigNodeOffset, uint16_t(h.orig.node));
    le::put16(raw + kCostOffset, h.cost);
    le::put16(raw + kOrigNetOffset, uint16_t(h.orig.net));
    le::put16(raw + kDestNetOffset, uint16_t(h.dest.net));
    le::put32(raw + kStampOffset, 0);
    // Each mask confines a value to its own bits, so an out-of-range day cannot spill into the
    // month. Day 14, month 1, year 15 packs to 0x1E4E again.
    uint32_t date = uint32_t(h.arrived.day & 0x1F) | (uint32_t((h.arrived.month + 1) & 0x0F) << 5) |
                    (uint32_t(h.arrived.year & 0x7F) << 9);
    // 13:45 packs to (45 << 5) | (13 << 11) = 28064; the low five bits stay zero.
    uint32_t time = (uint32_t(h.arrived.minutes & 0x3F) << 5) | (uint32_t(h.arrived.hours & 0x1F) << 11);
    le::put16(raw + kArrivalDateOffset, uint16_t(date));
    le::put16(raw + kArrivalTimeOffset, uint16_t(time));
    le::put16(raw + kReplyToOffset, uint16_t(h.replyTo));
    le::put16(raw + kFidoAttributeOffset, attributesToFidoWord(h.attributes));
    le::put16(raw + kNextReplyOffset, uint16_t(h.replies[0]));
}
