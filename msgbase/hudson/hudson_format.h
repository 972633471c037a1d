#pragma once
// The records of a Hudson message base, read and written field by field.
// One directory holds msginfo.bbs (counts), msgidx.bbs (number and board per
// record), msgtoidx.bbs (addressee per record), msghdr.bbs (header per record),
// msgtxt.bbs (256-byte text blocks) and, usually, lastread.bbs (400 bytes per
// user). All numbers are little-endian; strings carry a leading length byte.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "msgbase/msg_base.h"

namespace hudson {

constexpr int kBoards = 200;
constexpr size_t kInfoSize = 406;
constexpr size_t kIndexRecordSize = 3;
constexpr size_t kToIndexRecordSize = 36;
constexpr size_t kHeaderRecordSize = 187;
constexpr size_t kBlockSize = 256;
constexpr size_t kBlockTextSize = 255;
constexpr size_t kLastReadRecordSize = 400;

// Number in msgidx.bbs of a deleted record.
constexpr uint16_t kDeletedNumber = 0xFFFF;
// The highest number a new message may get: one more would be the deleted marker.
constexpr uint16_t kHighestNumber = 0xFFFE;
// Blocks are addressed by a 16-bit field, so the text file holds at most this many.
constexpr uint32_t kBlockLimit = 0x10000;

constexpr const char* kInfoName = "msginfo.bbs";
constexpr const char* kIndexName = "msgidx.bbs";
constexpr const char* kToIndexName = "msgtoidx.bbs";
constexpr const char* kHeaderName = "msghdr.bbs";
constexpr const char* kTextName = "msgtxt.bbs";
constexpr const char* kLastReadName = "lastread.bbs";

constexpr const char* kReceivedName = "* Received *";
constexpr const char* kDeletedName = "* Deleted *";

// Bits of the 16-bit attribute word (offset 24 low byte, offset 25 high byte)
// that are not message attributes: the tosser's export markers.
constexpr uint16_t kWordDeleted = 0x0001;
constexpr uint16_t kMarkNetUnmoved = 0x0002;  // netmail not yet exported
constexpr uint16_t kMarkNet = 0x0004;         // netmail
constexpr uint16_t kMarkEchoUnmoved = 0x0020; // echomail not yet exported
constexpr uint16_t kExportMarkers = kMarkNetUnmoved | kMarkNet | kMarkEchoUnmoved;
constexpr uint16_t kWordReceived = 0x0010;
constexpr uint16_t kWordSent = 0x0200;

// msginfo.bbs.
struct Info {
    uint16_t lowest = 0;
    uint16_t highest = 0;
    uint16_t total = 0;
    std::array<uint16_t, kBoards> active{};  // board 1 first
};
Info decodeInfo(const uint8_t* p);
void encodeInfo(const Info& info, uint8_t* p);

// msghdr.bbs.
struct HeaderRecord {
    uint16_t number = 0;
    uint16_t previousReply = 0;
    uint16_t nextReply = 0;
    uint16_t timesRead = 0;
    uint16_t firstBlock = 0;
    uint16_t blockCount = 0;
    int16_t destNet = 0;
    int16_t destNode = 0;
    int16_t origNet = 0;
    int16_t origNode = 0;
    uint8_t destZone = 0;
    uint8_t origZone = 0;
    uint16_t cost = 0;
    uint16_t attributeWord = 0;  // offset 24 low byte, offset 25 high byte
    uint8_t board = 0;
    std::string postTime;  // "HH:MM"
    std::string postDate;  // "MM-DD-YY"
    std::string to;
    std::string from;
    std::string subject;
};
HeaderRecord decodeHeader(const uint8_t* p);
void encodeHeader(const HeaderRecord& record, uint8_t* p);

// Attribute word <-> MsgHeader attribute bits; the export markers are left out
// both ways.
uint32_t attributesFromWord(uint16_t word);
uint16_t wordFromAttributes(uint32_t attributes);

// The export markers a new or replaced message of an area kind gets: only a local
// message that is neither sent nor received waits for export.
uint16_t exportMarkersFor(uint32_t attributes, int areaKind);
// Whether a stored message still waits for export in an area of that kind.
bool isUnsent(uint16_t word, int areaKind);

// Post date "MM-DD-YY" and time "HH:MM" into / out of a DateTime. Fields that
// are no two-digit number (or out of range) read as 0, the month as January, so
// that garbage never becomes an index past a month table.
void parsePostDateTime(std::string_view date, std::string_view time, DateTime& dt);
std::string formatPostDate(const DateTime& dt);
std::string formatPostTime(const DateTime& dt);

// Header record <-> MsgHeader (names, addresses, dates, attributes, links).
void headerFromRecord(const HeaderRecord& record, int areaKind, MsgHeader& header);
// Fills every field of record from header except number, board, blocks and markers.
void recordFromHeader(const MsgHeader& header, HeaderRecord& record);

}  // namespace hudson
