// Reading messages of a JAM base: the index entry of a number, its header with
// the subfields after it and its text. A header costs at most one read of .jhr
// where its subfields are of the usual size (those that follow it in a list
// page come from that read, see HeaderBytes), and no read of .jdx: its place
// comes from the index as opening read it, and the header found there is
// checked to be still this message's.

#include <algorithm>
#include <bit>
#include <climits>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/little_endian.h"
#include "msgbase/jam/jam_base.h"

using namespace jam;

namespace {

constexpr uint32_t kJamDeleted = 0x80000000u;

int32_t clampToInt(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

std::string textUpToNul(const uint8_t* data, size_t length, size_t limit) {
    return le::getText(data, std::min(length, limit));
}

// Bit i set where the CRC of index entry i is one of `hashes` (count <= 64),
// four entries to an instruction where the processor has them.
uint64_t matchMask(const uint8_t* entries, size_t count, const std::vector<uint32_t>& hashes) {
    uint64_t mask = 0;
    size_t whole = 0;
#if defined(__SSE2__)
    whole = count & ~size_t(3);
    for (uint32_t h : hashes) {
        const __m128i wanted = _mm_set1_epi32(int(h));
        for (size_t i = 0; i < whole; i += 4) {
            const uint8_t* p = entries + i * kIndexEntrySize;
            const __m128 a = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
            const __m128 b = _mm_castsi128_ps(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16)));
            const __m128i crcs = _mm_castps_si128(_mm_shuffle_ps(a, b, _MM_SHUFFLE(2, 0, 2, 0)));
            const int equal = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(crcs, wanted)));
            mask |= uint64_t(unsigned(equal)) << i;
        }
    }
#endif
    for (uint32_t h : hashes)
        for (size_t i = whole; i < count; ++i) mask |= uint64_t(le::get32(entries + i * kIndexEntrySize) == h) << i;
    return mask;
}

}  // namespace

int JamBase::readIndexEntry(int64_t uid, IndexEntry& entry) {
    int64_t position = uid - int64_t(baseHeader_.baseNumber);
    if (position < 0) return fail(ErrOpen);
    uint8_t bytes[kIndexEntrySize];
    if (!readAt(Jdx, uint64_t(position) * kIndexEntrySize, bytes, sizeof bytes)) return fail(ErrOpen);
    entry = decodeIndexEntry(bytes);
    return 1;
}

int JamBase::writeIndexEntry(int64_t uid, const IndexEntry& entry) {
    int64_t position = uid - int64_t(baseHeader_.baseNumber);
    if (position < 0) return fail(ErrWrite);
    uint8_t bytes[kIndexEntrySize];
    encodeIndexEntry(entry, bytes);
    if (!writeAt(Jdx, uint64_t(position) * kIndexEntrySize, bytes, sizeof bytes)) return fail(ErrWrite);
    // Entries between the read index and this one (another program's, not
    // read yet) stay deleted in it until the index is read again.
    if (size_t(position) >= indexedEntries()) index_.resize((size_t(position) + 1) * kIndexEntrySize, 0xFF);
    std::memcpy(index_.data() + size_t(position) * kIndexEntrySize, bytes, sizeof bytes);
    return 1;
}

int JamBase::readMessageHeader(uint32_t offset, MessageHeader& stored) {
    uint8_t bytes[kMessageHeaderSize];
    if (!readAt(Jhr, offset, bytes, sizeof bytes)) return fail(ErrOpen);
    if (!decodeMessageHeader(bytes, stored)) return fail(ErrOpen);
    return 1;
}

int JamBase::readEntryAndHeader(int64_t uid, IndexEntry& entry, MessageHeader& stored) {
    if (!readIndexEntry(uid, entry)) return 0;
    if (entry.deleted()) return fail(ErrMissing);
    return readMessageHeader(entry.headerOffset, stored);
}

int JamBase::readHeaderOf(int64_t uid, MessageHeader& stored) {
    const int64_t position = uid - int64_t(baseHeader_.baseNumber);
    if (position < 0) return fail(ErrOpen);
    // The place the index gave, taken when the header there is still this
    // message: a replacement by another program that marks the old header
    // deleted, a renumbering or a purge that moved the headers all show here.
    uint64_t guessed = UINT64_MAX;
    // Under the lock every byte is read as the file has it now.
    const bool reuse = !baseLocked;
    if (size_t(position) < indexedEntries() && !holes_.contains(position) && indexStillCurrent()) {
        guessed = decodeIndexEntry(indexedEntry(size_t(position))).headerOffset;
        if (headerBytes_.read(fds_[Jhr], guessed, reuse) && decodeMessageHeader(headerBytes_.header(), stored) &&
            stored.messageNumber == uint32_t(uid) && (stored.attribute & kJamDeleted) == 0)
            return 1;
    }
    IndexEntry entry;
    if (!readIndexEntry(uid, entry)) return 0;
    if (entry.deleted()) return fail(ErrMissing);
    // The same place again: the header is as its writer left it (some leave
    // the number 0), and the bytes are already here.
    if (!headerBytes_.holds(entry.headerOffset) && !headerBytes_.read(fds_[Jhr], entry.headerOffset, reuse))
        return fail(ErrOpen);
    if (!decodeMessageHeader(headerBytes_.header(), stored)) return fail(ErrOpen);
    if (uint64_t(entry.headerOffset) != guessed && size_t(position) < indexedEntries() && !holes_.contains(position)) {
        // The next read of this message goes straight to its new place.
        encodeIndexEntry(entry, index_.data() + size_t(position) * kIndexEntrySize);
    }
    return 1;
}

bool JamBase::indexStillCurrent() {
    const auto now = std::chrono::steady_clock::now();
    if (!baseLocked && indexChecked_ && now - indexCheckedAt_ <= HeaderBytes::kFresh) return true;
    if (indexJhrLength_ < 0 || fileLength(Jhr) != indexJhrLength_) return false;
    indexChecked_ = true;
    indexCheckedAt_ = now;
    return true;
}

void JamBase::followReplyChain(const MessageHeader& stored) {
    int filled = 0;
    if (stored.firstReply != 0) header.replies[filled++] = int32_t(stored.firstReply);
    uint32_t next = stored.firstReply;
    // Siblings of the first reply; a loop in the links ends at 63 entries.
    while (next != 0 && filled < kMaxReplies - 1) {
        MessageHeader reply;
        int32_t saved = lastError;
        bool ok = readHeaderOf(next, reply);
        lastError = saved;  // a broken link ends the chain; it is not this read's failure
        if (!ok) break;
        next = reply.nextReply;
        if (next == 0) break;
        header.replies[filled++] = int32_t(next);
    }
}

void JamBase::readSubfields(const MessageHeader& stored, int flags, TextLines& top, TextLines& bottom) {
    // Neither the stated length nor the end of the file is ever passed; some
    // writers overstate the length, so a subfield that does not fit ends the loop.
    const uint64_t limit = stored.subfieldLength;
    const size_t statedEnd = size_t(std::min<uint64_t>(kMessageHeaderSize + limit, HeaderBytes::kMost));
    const bool wantLines = (flags & ReadText) != 0;
    const bool headerOnly = (flags & ReadHeader) != 0;
    bool gotFrom = false, gotTo = false, gotSubject = false;

    uint64_t pos = 0;
    while (pos + kSubfieldHeaderSize <= limit) {
        const size_t at = kMessageHeaderSize + size_t(pos);
        const uint8_t* head = headerBytes_.span(at, kSubfieldHeaderSize, statedEnd);
        if (!head) break;
        // Where the stated length runs on into the next message's header (as some
        // writers leave it), its signature is where this header's subfields end.
        if (std::memcmp(head, "JAM\0", 4) == 0) break;
        uint16_t id = le::get16(head);
        uint32_t length = le::get32(head + 4);
        if (length > limit - pos - kSubfieldHeaderSize) break;
        size_t wanted = std::min<size_t>(length, kSubfieldTextLimit);
        const uint8_t* data = wanted ? headerBytes_.span(at + kSubfieldHeaderSize, wanted, statedEnd)
                                     : reinterpret_cast<const uint8_t*>("");
        if (!data) break;
        pos += kSubfieldHeaderSize + length;

        switch (id) {
            case SubOrigAddress:
                header.orig = parseFullAddress(textUpToNul(data, wanted, kAddressReadLimit), FtnAddress{});
                break;
            case SubDestAddress:
                header.dest = parseFullAddress(textUpToNul(data, wanted, kAddressReadLimit), FtnAddress{});
                break;
            case SubSenderName:
                header.from = textUpToNul(data, wanted, kNameLimit);
                gotFrom = true;
                break;
            case SubReceiverName:
                header.to = textUpToNul(data, wanted, kNameLimit);
                gotTo = true;
                break;
            case SubSubject:
                header.subject = textUpToNul(data, wanted, kSubjectLimit);
                gotSubject = true;
                break;
            default:
                if (wantLines) {
                    SubfieldLine line = subfieldToLine(
                        id, std::string_view(reinterpret_cast<const char*>(data), wanted));
                    (line.placement == Placement::Bottom ? bottom : top).push_back(TextLine{std::move(line.text)});
                }
                break;
        }
        if (headerOnly && gotFrom && gotTo && gotSubject) break;
    }
}

int JamBase::readText(const MessageHeader& stored, TextLines& lines) {
    if (!openTexts()) return 0;
    int64_t length = fileLength(Jdt);
    uint64_t end = uint64_t(stored.textOffset) + stored.textLength;
    if (length < 0 || (stored.textLength > 0 && end > uint64_t(length))) return fail(ErrOpen);
    std::string text(stored.textLength, '\0');
    if (stored.textLength > 0 && !readAt(Jdt, stored.textOffset, text.data(), text.size()))
        return fail(ErrOpen);
    lines = textToLines(text);
    return 1;
}

// From the CRCs of the index as read at opening (or when the lock was last
// taken), as select and ReadToHash see them, 64 entries at a time.
int32_t JamBase::countToHashes(int firstRel, const std::vector<uint32_t>& hashes, const std::vector<uint32_t>& known,
                               HashOf* stop) {
    if (stop) *stop = HashOf{};
    if (!open_ || firstRel > liveCount_) return 0;
    int32_t rel = std::max(firstRel, 1);
    const size_t start = size_t(holes_.positionOfLive(rel));
    const size_t entries = indexedEntries();
    int32_t found = 0;
    for (size_t word = start / 64; word * 64 < entries; ++word) {
        const size_t first = word * 64;
        const size_t count = std::min<size_t>(64, entries - first);
        uint64_t live = ~holes_.holesInWord(word);
        if (count < 64) live &= (uint64_t(1) << count) - 1;
        if (first < start) live &= ~uint64_t(0) << (start - first);
        const uint8_t* block = indexedEntry(first);
        const uint64_t wanted = matchMask(block, count, hashes) & live;
        if (stop) {
            const uint64_t other = live & ~wanted & ~matchMask(block, count, known);
            if (other != 0) {
                const uint64_t before = (other & (~other + 1)) - 1;  // the positions ahead of the first one
                *stop = HashOf{rel + std::popcount(live & before),
                               le::get32(indexedEntry(first + size_t(std::countr_zero(other))))};
                return found + std::popcount(wanted & before);
            }
        }
        found += std::popcount(wanted);
        rel += std::popcount(live);
    }
    return found;
}

int JamBase::read(int flags) {
    if (!open_) return fail(ErrOpen);
    if (currentUid_ < 0) return fail(ErrRange);
    const int64_t position = int64_t(currentUid_) - int64_t(baseHeader_.baseNumber);
    if (flags & ReadToHash) {
        // Selecting went by the same snapshot of the index, so the number is live in it.
        if (position >= 0 && size_t(position) < indexedEntries() && !holes_.contains(position)) {
            header.toHash = int32_t(le::get32(indexedEntry(size_t(position))));
            return 1;
        }
        IndexEntry entry;
        if (!readIndexEntry(currentUid_, entry)) return 0;
        if (entry.deleted()) return fail(ErrMissing);
        header.toHash = int32_t(entry.toCrc);
        return 1;
    }
    MessageHeader stored;
    if (!readHeaderOf(currentUid_, stored)) return 0;

    clearHeader(header);
    header.replyTo = int32_t(stored.replyTo);
    header.number = currentUid_;
    header.relNumber = current;
    // The subfields first: following the reply chain reads other headers.
    const bool chainOnly = flags == ReadReplyChain;
    TextLines top;
    TextLines bottom;
    if (!chainOnly) readSubfields(stored, flags, top, bottom);
    if (flags & ReadReplyChain) {
        followReplyChain(stored);
    } else if (stored.firstReply != 0) {
        header.replies[0] = int32_t(stored.firstReply);
    }
    // This message's next sibling goes behind the replies, and nextReplyPos says
    // where, so that rewriting the header keeps the link.
    if (stored.nextReply != 0) {
        int filled = 0;
        while (filled < kMaxReplies && header.replies[filled] != 0) ++filled;
        if (filled < kMaxReplies) {
            header.replies[filled] = int32_t(stored.nextReply);
            header.nextReplyPos = filled + 1;
        }
    }
    if (chainOnly) return 1;

    if (stored.dateWritten != 0) header.written = fromUnixTime(stored.dateWritten);
    uint32_t arrived = stored.dateReceived != 0 ? stored.dateReceived : stored.dateProcessed;
    if (arrived != 0) {
        header.arrived = fromUnixTime(arrived);
        header.arrivedValid = 1;
    }
    header.timesRead = uint16_t(stored.timesRead);
    header.attributes = fromJamAttributes(stored.attribute);
    markUnsent(header);

    if ((flags & ReadHeader) == 0) {
        TextLines text;
        if (!readText(stored, text)) return 0;
        header.bodyLines.splice(header.bodyLines.end(), top);
        header.bodyLines.splice(header.bodyLines.end(), text);
        header.bodyLines.splice(header.bodyLines.end(), bottom);
        header.textSize = clampToInt(int64_t(stored.textLength) + stored.subfieldLength);
    }
    return 1;
}
