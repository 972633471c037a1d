/*
 * Converts between the little-endian records of a JAM base on disk and the structs, attribute
 * bits, dates and control lines used in memory. Nothing here touches a file: the caller passes a
 * buffer long enough for the whole record, and the two header decoders return false when the
 * signature is wrong. JamBase::scanIndex hands the raw index piece by piece to findDeletedEntries,
 * which marks deleted entries in a bit table, using the widest instructions the processor offers.
 * Attributes and control lines are translated by a function for each direction, but the two are
 * not exact mirrors: the deleted bit and the time zone line are handled on reading only.
 */
#include "msgbase/jam/jam_format.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "foundation/little_endian.h"
#include "foundation/text_utils.h"

namespace jam {

namespace {

// Opens the base header and every message header alike; the zero is part of it, so all four bytes
// are compared.
constexpr uint8_t kSignature[4] = {'J', 'A', 'M', 0};

struct BitPair {
    uint32_t jamBit;
    uint32_t attribute;
};

// Read and written the same way.
constexpr BitPair kAttributeMap[] = {
    {0x00000001u, AttrLocal},       {0x00000002u, AttrTransit},
    {0x00000004u, AttrPrivate},     {0x00000008u, AttrReceived},
    {0x00000010u, AttrSent},        {0x00000020u, AttrKillSent},
    {0x00000040u, AttrArchiveSent}, {0x00000080u, AttrHold},
    {0x00000100u, AttrCrash},       {0x00000200u, AttrImmediate},
    {0x00000400u, AttrDirect},      {0x00000800u, AttrZoneGate},
    {0x00001000u, AttrFileRequest}, {0x00002000u, AttrFileAttach},
    {0x00004000u, AttrTruncFile},   {0x00008000u, AttrKillFile},
    {0x00010000u, AttrReturnReq},   {0x00020000u, AttrIsReturn},
    {0x00040000u, AttrOrphan},      {0x40000000u, AttrLocked},
};
// Not a row of the table above because it goes one way: fromJamAttributes reports it,
// toJamAttributes does not produce it.
constexpr uint32_t kJamDeleted = 0x80000000u;

// The type bits come from the kind of area, not from the message's attributes, and have no row in
// the table, so reading drops them.
constexpr uint32_t kTypeLocal = 0x00800000u;
constexpr uint32_t kTypeEcho = 0x01000000u;
constexpr uint32_t kTypeNet = 0x02000000u;

// Days in a common year before each month, January being 0. Both date functions add the leap day
// themselves for months above 1, that is from March on.
constexpr int32_t kDaysBeforeMonth[12] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};

// The start of a control line and the subfield id that stands for it. The text is cut off before
// storing, so subfieldToLine has to put the same text back.
struct Prefix {
    const char* text;
    uint16_t id;
};
// Compared without case, in this order.
constexpr Prefix kPrefixes[] = {
    {"\x01MSGID: ", SubMsgId}, {"\x01REPLY: ", SubReplyId}, {"\x01PID: ", SubPid},
    {"\x01" "FLAGS ", SubFlags}, {"\x01PATH: ", SubPath},    {"\x01Via ", SubTrace},
    {"SEEN-BY: ", SubSeenBy},
};

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// Needs 24 readable bytes. On a wrong signature out is left as it was, and readBaseHeader turns
// the false into an open error.
bool decodeBaseHeader(const uint8_t* p, BaseHeader& out) {
    if (std::memcmp(p, kSignature, 4) != 0) return false;
    out.created = le::get32(p + 4);
    out.modCounter = le::get32(p + 8);
    out.activeCount = le::get32(p + 12);
    out.passwordCrc = le::get32(p + 16);
    out.baseNumber = le::get32(p + 20);
    return true;
}

// Clears all kBaseHeaderSize bytes first, so p must have room for them even when only the fields
// are wanted. A new base gets the zeroed rest written out; writeBaseHeader writes just the first
// 24 bytes and so leaves the reserved area on disk alone.
void encodeBaseHeader(const BaseHeader& in, uint8_t* p) {
    std::memset(p, 0, kBaseHeaderSize);
    std::memcpy(p, kSignature, 4);
    le::put32(p + 4, in.created);
    le::put32(p + 8, in.modCounter);
    le::put32(p + 12, in.activeCount);
    le::put32(p + 16, in.passwordCrc);
    le::put32(p + 20, in.baseNumber);
}

// Reads 76 bytes. Bytes 6 and 7 carry no field and are skipped, and out stays untouched when the
// signature is wrong.
bool decodeMessageHeader(const uint8_t* p, MessageHeader& out) {
    if (std::memcmp(p, kSignature, 4) != 0) return false;
    out.revision = le::get16(p + 4);
    out.subfieldLength = le::get32(p + 8);
    out.timesRead = le::get32(p + 12);
    out.msgIdCrc = le::get32(p + 16);
    out.replyCrc = le::get32(p + 20);
    out.replyTo = le::get32(p + 24);
    out.firstReply = le::get32(p + 28);
    out.nextReply = le::get32(p + 32);
    out.dateWritten = le::get32(p + 36);
    out.dateReceived = le::get32(p + 40);
    out.dateProcessed = le::get32(p + 44);
    out.messageNumber = le::get32(p + 48);
    out.attribute = le::get32(p + 52);
    out.attribute2 = le::get32(p + 56);
    out.textOffset = le::get32(p + 60);
    out.textLength = le::get32(p + 64);
    out.passwordCrc = le::get32(p + 68);
    out.cost = le::get32(p + 72);
    return true;
}

// The fields cover all 76 bytes without a gap, bytes 6 and 7 being set to zero, so the buffer
// needs no clearing beforehand.
void encodeMessageHeader(const MessageHeader& in, uint8_t* p) {
    std::memcpy(p, kSignature, 4);
    le::put16(p + 4, in.revision);
    le::put16(p + 6, 0);
    le::put32(p + 8, in.subfieldLength);
    le::put32(p + 12, in.timesRead);
    le::put32(p + 16, in.msgIdCrc);
    le::put32(p + 20, in.replyCrc);
    le::put32(p + 24, in.replyTo);
    le::put32(p + 28, in.firstReply);
    le::put32(p + 32, in.nextReply);
    le::put32(p + 36, in.dateWritten);
    le::put32(p + 40, in.dateReceived);
    le::put32(p + 44, in.dateProcessed);
    le::put32(p + 48, in.messageNumber);
    le::put32(p + 52, in.attribute);
    le::put32(p + 56, in.attribute2);
    le::put32(p + 60, in.textOffset);
    le::put32(p + 64, in.textLength);
    le::put32(p + 68, in.passwordCrc);
    le::put32(p + 72, in.cost);
}

// The addressee CRC comes first and the header offset second; an offset of kNone marks a deleted
// entry, which is what findDeletedEntries looks for.
IndexEntry decodeIndexEntry(const uint8_t* p) { return IndexEntry{le::get32(p), le::get32(p + 4)}; }

void encodeIndexEntry(const IndexEntry& in, uint8_t* p) {
    le::put32(p, in.toCrc);
    le::put32(p + 4, in.headerOffset);
}

#if defined(__x86_64__) && (defined(__GNUC__) || defined(__clang__))
#define LECTERN_JAM_AVX2 1
namespace {
// Thirty-two entries at a time where the processor has AVX2 (chosen when the
// program runs; the build itself targets the plain instruction set): their
// header-offset words side by side, compared with 0xFFFFFFFF, narrowed to one
// byte each and put in order, one mask bit each. Every open of a large area runs
// this over the whole index, so it is kept to a few instructions per entry.
__attribute__((target("avx2"))) size_t findDeletedEntriesWide(const uint8_t* entries, size_t n, uint64_t* bits) {
    const __m256i none = _mm256_set1_epi32(-1);
    // Within each half, where the narrowing left the byte of entry i.
    const __m256i inOrder = _mm256_setr_epi8(0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15,  //
                                             0, 1, 8, 9, 2, 3, 10, 11, 4, 5, 12, 13, 6, 7, 14, 15);
    size_t j = 0;
    // Only whole groups of 64 are done, so the returned j always falls on a word boundary and the
    // caller can go on from there.
    for (; j + 64 <= n; j += 64) {
        uint64_t word = 0;
        for (size_t half = 0; half < 64; half += 32) {
            const uint8_t* p = entries + (j + half) * kIndexEntrySize;
            __m256i deleted[4];
            for (int k = 0; k < 4; ++k) {
                // Eight entries of 8 bytes fill 64 bytes: a holds entries 0 to 3 and b entries 4
                // to 7. The loads are unaligned because a byte buffer promises no alignment.
                const __m256 a = _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64 * k)));
                const __m256 b =
                    _mm256_castsi256_ps(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 64 * k + 32)));
                // Offsets of entries 0 1 4 5 | 2 3 6 7 (of these eight), per 128-bit half.
                const __m256i offsets = _mm256_castps_si256(_mm256_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
                // A match gives all ones, which is -1, and the signed narrowing below keeps -1 and
                // 0 as they are.
                deleted[k] = _mm256_cmpeq_epi32(offsets, none);
            }
            // Bytes 0 1 4 5 8 9 12 13 16 17 20 21 24 25 28 29 | 2 3 6 7 ... 30 31,
            // then the middle quarters swapped and each half put in order.
            __m256i flags = _mm256_packs_epi16(_mm256_packs_epi32(deleted[0], deleted[1]),
                                               _mm256_packs_epi32(deleted[2], deleted[3]));
            // Entry 2, for example, is at byte 16 after the narrowing; the quarter swap brings it
            // to byte 8 and inOrder to byte 2.
            flags = _mm256_shuffle_epi8(_mm256_permute4x64_epi64(flags, _MM_SHUFFLE(3, 1, 2, 0)), inOrder);
            // The mask comes back as a signed int. Without the step through uint32_t a deleted
            // entry 31 would make it negative, and widening would then set the bits of entries 32
            // to 63 as well.
            word |= uint64_t(uint32_t(_mm256_movemask_epi8(flags))) << half;
        }
        bits[j / 64] = word;
    }
    return j;
}

// The processor is asked once; later calls use the kept answer.
bool haveAvx2() {
    static const bool have = __builtin_cpu_supports("avx2");
    return have;
}
}  // namespace
#endif

// Sets bit i of word w when entry w * 64 + i is deleted, so bits needs room for n / 64 words,
// rounded up. With n = 100 the second word holds 36 entries and its upper 28 bits stay 0, which
// reads as live; scanIndex masks them off for that reason.
void findDeletedEntries(const uint8_t* entries, size_t n, uint64_t* bits) {
    // Shared by the passes below: each starts at the entry where the one before it stopped.
    size_t j = 0;
#if defined(LECTERN_JAM_AVX2)
    if (haveAvx2()) j = findDeletedEntriesWide(entries, n, bits);
#endif
#if defined(__SSE2__)
    // Four entries at a time: their header-offset words side by side, compared
    // with 0xFFFFFFFF, one mask bit each. x86 is little-endian, as the file.
    const __m128i none = _mm_set1_epi32(-1);
    // After the wide pass fewer than 64 entries are left, so this loop then does nothing.
    for (; j + 64 <= n; j += 64) {
        uint64_t word = 0;
        for (size_t i = 0; i < 64; i += 4) {
            const uint8_t* p = entries + (j + i) * kIndexEntrySize;
            __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
            __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
            // Each entry is a CRC word followed by an offset word, so words 1 and 3 of both loads
            // are the four offsets, already in entry order.
            __m128i offsets = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(3, 1, 3, 1)));
            int mask = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(offsets, none)));
            word |= uint64_t(mask) << i;
        }
        bits[j / 64] = word;
    }
#endif
    // Takes the last group of fewer than 64 entries, or the whole index where no vector pass was
    // built in. Reading through le::get32 makes it independent of the machine's byte order.
    for (; j < n; j += 64) {
        uint64_t word = 0;
        size_t end = std::min<size_t>(n - j, 64);
        for (size_t i = 0; i < end; ++i)
            word |= uint64_t(le::get32(entries + (j + i) * kIndexEntrySize + 4) == kNone) << i;
        bits[j / 64] = word;
    }
}

// Reads 16 bytes. There is no signature to check; findLastRead picks the record by its userKey.
LastReadRecord decodeLastRead(const uint8_t* p) {
    return LastReadRecord{le::get32(p), le::get32(p + 4), le::get32(p + 8), le::get32(p + 12)};
}

void encodeLastRead(const LastReadRecord& in, uint8_t* p) {
    le::put32(p, in.userKey);
    le::put32(p + 4, in.userId);
    le::put32(p + 8, in.lastRead);
    le::put32(p + 12, in.highRead);
}

// Bits without a row in the table are dropped: 0x80000005 gives AttrLocal, AttrPrivate and
// AttrDeleted. A stored value taken through both functions therefore does not keep bits unknown to
// the table.
uint32_t fromJamAttributes(uint32_t jamBits) {
    uint32_t bits = 0;
    for (const BitPair& pair : kAttributeMap)
        if (jamBits & pair.jamBit) bits |= pair.attribute;
    if (jamBits & kJamDeleted) bits |= AttrDeleted;
    return bits;
}

uint32_t toJamAttributes(uint32_t attributes, int areaKind) {
    uint32_t jamBits = 0;
    for (const BitPair& pair : kAttributeMap)
        if (attributes & pair.attribute) jamBits |= pair.jamBit;
    switch (areaKind) {
        case KindLocal: jamBits |= kTypeLocal; break;
        case KindEcho: jamBits |= kTypeEcho; break;
        case KindNet: jamBits |= kTypeNet; break;
        // Any other kind of area leaves the type bits clear.
        default: break;
    }
    return jamBits;
}

// Takes years counted from 1900, months from 0 and days from 1. For 1 March 2000 (100, 2, 1) the
// sum is 30 * 365 + 31 / 4 + 59 + 0 = 11016, and the leap day of the year itself makes it 11017
// days.
uint32_t toUnixTime(const DateTime& dt) {
    int64_t year = dt.year;
    int64_t month = dt.month;
    // Keeps the table index in range; an impossible month counts as January.
    if (month < 0 || month > 11) month = 0;
    // Integer division as the day count has always been done: it truncates.
    int64_t days = (year - 70) * 365 + (year - 69) / 4 + kDaysBeforeMonth[month] + dt.day - 1;
    if (year % 4 == 0 && month > 1) ++days;
    int64_t seconds = days * 86400 + int64_t(dt.hours) * 3600 + int64_t(dt.minutes) * 60 + dt.seconds;
    // The sum is kept in 64 bits so that a date before 1970 or past the unsigned 32-bit range is
    // noticed here and becomes 0 instead of wrapping.
    if (seconds < 0 || seconds > int64_t(0xFFFFFFFFu)) return 0;
    return uint32_t(seconds);
}

DateTime fromUnixTime(uint32_t value) {
    DateTime dt;
    uint32_t days = value / 86400;
    uint32_t rest = value % 86400;
    dt.hours = int32_t(rest / 3600);
    dt.minutes = int32_t(rest / 60 % 60);
    dt.seconds = int32_t(rest % 60);
    // Count from 1 Jan 1968, the leap year before the epoch, in four-year cycles.
    uint32_t fromCycleStart = days + 731;
    // A cycle has 366 + 3 * 365 = 1461 days, and its leap year comes first.
    uint32_t cycle = fromCycleStart / 1461;
    uint32_t dayInCycle = fromCycleStart % 1461;
    uint32_t yearInCycle = 0;
    // Past the leap year the remaining years are equally long. Day 0 of the epoch is day 731 of
    // the cycle: 1 + 365 / 365 = 2 years on and day 0 of that year, so 1 January of year 70.
    if (dayInCycle >= 366) {
        yearInCycle = 1 + (dayInCycle - 366) / 365;
        dayInCycle = (dayInCycle - 366) % 365;
    }
    int32_t year = int32_t(68 + cycle * 4 + yearInCycle);
    bool leap = yearInCycle == 0;
    int32_t month = 11;
    // Goes back from December to the first month that starts on or before the day. Day 60 of a
    // leap year stops at month 2, which starts at 59 + 1, and gives 1 March.
    while (month > 0 && int32_t(dayInCycle) < kDaysBeforeMonth[month] + ((leap && month > 1) ? 1 : 0))
        --month;
    dt.year = year;
    dt.month = month;
    dt.day = int32_t(dayInCycle) - kDaysBeforeMonth[month] - ((leap && month > 1) ? 1 : 0) + 1;
    return dt;
}

SubfieldLine subfieldToLine(uint16_t id, std::string_view data) {
    SubfieldLine line;
    switch (id) {
        case SubOrigAddress:
        case SubDestAddress:
        case SubSenderName:
        case SubReceiverName:
        case SubSubject:
            // Addresses, names and the subject are not control lines, so they come back with no
            // text.
            return line;
        default:
            break;
    }
    if (data.size() > kSubfieldTextLimit) data = data.substr(0, kSubfieldTextLimit);
    // The length is given because the set begins with a zero byte, which would otherwise end it at
    // once. Cutting here keeps a subfield to a single line, whatever its data holds.
    size_t end = data.find_first_of(std::string_view("\0\r\n", 3));
    if (end != std::string_view::npos) data = data.substr(0, end);
    std::string_view prefix = "\x01";
    line.placement = Placement::Top;
    switch (id) {
        case SubMsgId: prefix = "\x01MSGID: "; break;
        case SubReplyId: prefix = "\x01REPLY: "; break;
        case SubPid: prefix = "\x01PID: "; break;
        case SubTrace: prefix = "\x01Via "; line.placement = Placement::Bottom; break;
        case SubSeenBy: prefix = "SEEN-BY: "; line.placement = Placement::Bottom; break;
        case SubPath: prefix = "\x01PATH: "; line.placement = Placement::Bottom; break;
        // The literal is split because F is a hexadecimal digit and would be read as part of the
        // \x01 escape.
        case SubFlags: prefix = "\x01" "FLAGS "; line.placement = Placement::Bottom; break;
        // Other readers keep the time zone in its own subfield; shown as the
        // control line it stands for, not as a bare "0300".
        case SubTzutc: prefix = "\x01TZUTC: "; break;
        default: break;  // 2000 and every id this program does not know: a kludge at the top
    }
    line.text.reserve(prefix.size() + data.size() + 1);
    line.text.append(prefix).append(data).push_back('\n');
    return line;
}

// Returns nothing for an empty line. Only the text before the first newline is used, so a line
// made by subfieldToLine can be passed as it is.
std::optional<SubfieldData> controlLineToSubfield(std::string_view line) {
    size_t end = line.find('\n');
    if (end != std::string_view::npos) line = line.substr(0, end);
    if (line.empty()) return std::nullopt;
    // The whole prefix must match, its closing space included; a MSGID line without that space is
    // stored as a plain kludge.
    for (const Prefix& prefix : kPrefixes) {
        std::string_view p = prefix.text;
        if (startsWithNoCase(line, p)) return SubfieldData{prefix.id, std::string(line.substr(p.size()))};
    }
    // The \x01 is not stored, since subfieldToLine puts it in front of a kludge again. A time zone
    // line has no prefix in the table and so ends up here, stored as "TZUTC: 0300" under
    // SubKludge.
    if (line.front() == '\x01') line.remove_prefix(1);
    return SubfieldData{SubKludge, std::string(line)};
}

// Adds to the end of out, so several calls in a row build the subfield block of a header. The
// length goes in front of the data, which therefore needs no terminator.
void appendSubfield(std::string& out, uint16_t id, std::string_view data) {
    uint8_t head[kSubfieldHeaderSize];
    le::put16(head, id);
    le::put16(head + 2, 0);
    le::put32(head + 4, uint32_t(data.size()));
    out.append(reinterpret_cast<const char*>(head), sizeof head);
    out.append(data);
}

}  // namespace jam
