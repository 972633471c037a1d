#pragma once
// The JAM file records as this program reads and writes them: the base header
// at the start of `.jhr`, message headers with their subfields, `.jdx` index
// entries and `.jlr` last-read records; the attribute word, the Unix dates and
// the mapping between control lines and subfields. No file access here, so the
// record rules can be tested (and fuzzed) on plain bytes.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "msgbase/msg_base.h"

namespace jam {

constexpr size_t kBaseHeaderSize = 1024;
constexpr size_t kMessageHeaderSize = 76;
constexpr size_t kIndexEntrySize = 8;
constexpr size_t kLastReadSize = 16;
constexpr size_t kSubfieldHeaderSize = 8;
constexpr uint32_t kNone = 0xFFFFFFFFu;  // deleted index entry, absent CRC, no password
constexpr size_t kSubfieldTextLimit = 2047;  // a kludge line taken from a subfield
constexpr size_t kAddressReadLimit = 100;

// Subfield low ids.
enum SubfieldId : uint16_t {
    SubOrigAddress = 0,
    SubDestAddress = 1,
    SubSenderName = 2,
    SubReceiverName = 3,
    SubMsgId = 4,
    SubReplyId = 5,
    SubSubject = 6,
    SubPid = 7,
    SubTrace = 8,
    SubKludge = 2000,
    SubSeenBy = 2001,
    SubPath = 2002,
    SubFlags = 2003,
    SubTzutc = 2004,  // the writer's offset from UTC, e.g. "0300"
};

struct BaseHeader {
    uint32_t created = 0;
    uint32_t modCounter = 0;
    uint32_t activeCount = 0;
    uint32_t passwordCrc = kNone;
    uint32_t baseNumber = 1;
};
bool decodeBaseHeader(const uint8_t* bytes, BaseHeader& out);  // false: wrong signature
// Writes all 1024 bytes: signature, the five fields, a zero reserved area.
void encodeBaseHeader(const BaseHeader& in, uint8_t* bytes);

struct MessageHeader {
    uint16_t revision = 1;
    uint32_t subfieldLength = 0;
    uint32_t timesRead = 0;
    uint32_t msgIdCrc = kNone;
    uint32_t replyCrc = kNone;
    uint32_t replyTo = 0;
    uint32_t firstReply = 0;
    uint32_t nextReply = 0;
    uint32_t dateWritten = 0;
    uint32_t dateReceived = 0;
    uint32_t dateProcessed = 0;
    uint32_t messageNumber = 0;
    uint32_t attribute = 0;
    uint32_t attribute2 = 0;
    uint32_t textOffset = 0;
    uint32_t textLength = 0;
    uint32_t passwordCrc = kNone;
    uint32_t cost = 0;
};
bool decodeMessageHeader(const uint8_t* bytes, MessageHeader& out);  // false: wrong signature
void encodeMessageHeader(const MessageHeader& in, uint8_t* bytes);
// Offset of the attribute word inside a message header.
constexpr size_t kAttributeOffset = 52;

struct IndexEntry {
    uint32_t toCrc = kNone;
    uint32_t headerOffset = kNone;
    bool deleted() const { return headerOffset == kNone; }
};
IndexEntry decodeIndexEntry(const uint8_t* bytes);
void encodeIndexEntry(const IndexEntry& in, uint8_t* bytes);
// Bit j of bits (bit j % 64 of word j / 64) says whether entry j of n index
// entries is deleted; bits holds (n + 63) / 64 words, all of them written.
// Every open of a large area runs this over the whole index.
void findDeletedEntries(const uint8_t* entries, size_t n, uint64_t* bits);

struct LastReadRecord {
    uint32_t userKey = 0;
    uint32_t userId = 0;
    uint32_t lastRead = 0;
    uint32_t highRead = 0;
};
LastReadRecord decodeLastRead(const uint8_t* bytes);
void encodeLastRead(const LastReadRecord& in, uint8_t* bytes);

// Attribute word <-> attribute bits. `areaKind` adds the type bit on writing
// (local, echomail, netmail; e-mail and news none). The deleted bit is never
// produced by toJamAttributes: only removing a message sets it.
uint32_t fromJamAttributes(uint32_t jamBits);
uint32_t toJamAttributes(uint32_t attributes, int areaKind);
// The stored bits this program has no attribute for (encryption, compression,
// escaped text, the FPU marker, "do not display" and the undefined ones): a
// rewritten header carries them over instead of dropping them.
constexpr uint32_t kUnmappedJamBits = 0x00080000u | 0x00100000u | 0x00200000u | 0x00400000u |
                                      0x04000000u | 0x08000000u | 0x10000000u | 0x20000000u;

// Dates: the day count with a leap day every fourth year and no time zone.
// A date that a 32-bit Unix time cannot hold (before 1970, after 2106) is stored
// as 0, the format's "no date".
uint32_t toUnixTime(const DateTime& dt);
DateTime fromUnixTime(uint32_t seconds);

// Where a subfield read back from a header goes in the message text.
enum class Placement { Header, Top, Bottom };
struct SubfieldLine {
    Placement placement = Placement::Header;
    std::string text;  // the control line with its '\n' (empty for Header)
};
// The line made of a subfield that is not a name, address or subject. The data
// is cut to 2047 bytes and at its first NUL, CR or LF, so one subfield makes
// exactly one line.
SubfieldLine subfieldToLine(uint16_t id, std::string_view data);

// A control line written as a subfield: its id and data (the rest of the line
// after the recognised prefix, up to its first '\n'). Nothing for an empty line.
struct SubfieldData {
    uint16_t id = 0;
    std::string data;
};
std::optional<SubfieldData> controlLineToSubfield(std::string_view line);

// Appends one subfield (8-byte head and the data) to a byte string.
void appendSubfield(std::string& out, uint16_t id, std::string_view data);

}  // namespace jam
