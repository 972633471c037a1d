#pragma once
// The on-disk records of a Squish base (.sqd base header, frame headers, the
// 238-byte message header, .sqi entries) and their conversion to and from the
// format-independent MsgHeader. Everything is read and written field by field.

#include <cstddef>
#include <cstdint>
#include <string>

#include "msgbase/msg_base.h"

namespace squish {

constexpr uint32_t kBaseHeaderSize = 256;
constexpr uint32_t kFrameHeaderSize = 28;
constexpr uint32_t kXmsgSize = 238;
constexpr uint32_t kIndexEntrySize = 12;
constexpr uint32_t kFrameId = 0xAFAE4453u;
constexpr uint32_t kMaxMessages = 1000000;
constexpr size_t kBasePathField = 80;

enum FrameType : uint16_t { FrameMessage = 0, FrameFree = 1, FrameReplacing = 3 };

// Squish attribute bits that have no MsgHeader attribute of their own.
constexpr uint32_t kUidValid = 1u << 17;  // offset 214 carries the UMSGID
constexpr uint32_t kReadBits = (1u << 10) | (1u << 19) | (1u << 31);
constexpr uint32_t kReadBitsWritten = (1u << 19) | (1u << 31);
constexpr uint32_t kSquishLocal = 1u << 8;
constexpr uint32_t kSquishLocked = 1u << 30;
constexpr uint32_t kSquishReceived = 1u << 2;
constexpr uint32_t kHashReceived = 0x80000000u;

// The fields of the 256-byte base header that the base works with; the
// reserved areas are kept verbatim so that rewriting the header changes only
// what this program maintains.
struct BaseValues {
    uint16_t headerLength = kBaseHeaderSize;
    uint32_t count = 0;
    uint32_t highest = 0;
    uint32_t skipCount = 0;
    uint32_t highWater = 0;
    uint32_t nextUid = 1;
    std::string basePath;
    uint32_t firstFrame = 0;
    uint32_t lastFrame = 0;
    uint32_t firstFree = 0;
    uint32_t lastFree = 0;
    uint32_t endOfFile = kBaseHeaderSize;
    uint32_t maxMessages = 0;
    uint16_t keepDays = 0;
    uint16_t frameHeaderSize = kFrameHeaderSize;
    uint8_t raw[kBaseHeaderSize] = {};  // the bytes as last read or written

    bool sameFields(const BaseValues& other) const;
};

void parseBaseHeader(const uint8_t* p, BaseValues& v);
void formatBaseHeader(BaseValues& v, uint8_t* p);  // also refreshes v.raw
BaseValues newBaseValues(const std::string& basePath);
// The consistency rules a header must meet before the base is used.
bool validBaseHeader(const BaseValues& v);

struct FrameHeader {
    uint32_t id = kFrameId;
    uint32_t next = 0;
    uint32_t prev = 0;
    uint32_t frameLength = 0;    // space after the 28-byte frame header
    uint32_t messageLength = 0;  // used part: 238 + control + text
    uint32_t controlLength = 0;
    uint16_t type = FrameMessage;
    uint16_t reserved = 0;
};

void parseFrameHeader(const uint8_t* p, FrameHeader& f);
void formatFrameHeader(const FrameHeader& f, uint8_t* p);

struct IndexEntry {
    uint32_t frame = 0;
    uint32_t uid = 0;
    uint32_t hash = 0;
};

void parseIndexEntry(const uint8_t* p, IndexEntry& e);
void formatIndexEntry(const IndexEntry& e, uint8_t* p);

// Index hash of a message: the addressee's name hash, bit 31 for received mail.
uint32_t indexHash(const std::string& to, uint32_t squishAttributes);

// Attribute word <-> MsgHeader attributes and timesRead.
uint32_t attributesFromSquish(uint32_t squish);
uint32_t squishFromAttributes(uint32_t attributes);
// Squish bits that neither the attribute map nor the read counter covers; kept
// when an existing message header is rewritten.
uint32_t unmappedSquishBits(uint32_t squish);

// Packed DOS date and time (date in the low half, time in the high half).
uint32_t packDateTime(const DateTime& dt);
DateTime unpackDateTime(uint32_t packed);

// The 238-byte message header.
void xmsgToHeader(const uint8_t* xmsg, MsgHeader& h);
// Builds a message header from h; `previous` (may be null) supplies the bytes
// that MsgHeader does not carry (UTC offset, date text, unmapped attribute bits)
// when an existing message is rewritten.
void headerToXmsg(const MsgHeader& h, uint32_t uid, const uint8_t* previous, uint8_t* xmsg);
uint32_t xmsgAttributes(const uint8_t* xmsg);
// The UMSGID a message header carries, 0 when its bit 17 says it has none.
uint32_t xmsgUid(const uint8_t* xmsg);
std::string xmsgTo(const uint8_t* xmsg);
void setXmsgAttributes(uint8_t* xmsg, uint32_t squish);

}  // namespace squish
