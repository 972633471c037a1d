#include "msgbase/jam/jam_base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <cerrno>
#include <chrono>
#include <climits>
#include <memory>
#include <cstring>
#include <ctime>
#include <vector>

#include "foundation/little_endian.h"
#include "foundation/paths.h"

using namespace jam;

namespace jam {

// A window over .jhr (or .jdx), so that a message header and its subfields
// come in one read however large the stated lengths are, and the headers (index
// entries) that follow it in the file come from the same read when the next
// message is read at once (a list page, a search). Bytes older than kFresh are never used: whatever
// another program changed before then is read again; a change within it is a
// race either answer of which is right. Our own writes drop the window.
class FileWindow {
public:
    explicit FileWindow(int fd) : fd_(fd) {}
    void forget() { valid_ = false; }
    // Reading of one message starts; reuse is false under the base lock, where
    // every byte must be as the file has it now.
    void startMessage(bool reuse) {
        following_ = reuse && valid_ && Clock::now() - filledAt_ <= kFresh;
        if (!following_) valid_ = false;
        reads_ = 0;
    }
    // n bytes at offset (n <= kSize), or nothing when the file ends first.
    const uint8_t* bytes(uint64_t offset, size_t n) {
        if (n > kSize) return nullptr;
        if (valid_ && offset >= start_ && offset + n <= start_ + length_) return data_ + (offset - start_);
        // A lone message mostly fits the first read with its subfields; a run of
        // messages, or a long one, takes the whole buffer.
        size_t want = following_ || reads_ > 0 ? kSize : std::max(n, kFirstRead);
        ++reads_;
        ssize_t got;
        do {
            got = ::pread(fd_, data_, want, off_t(offset));
        } while (got < 0 && errno == EINTR);
        valid_ = got > 0;
        start_ = offset;
        length_ = valid_ ? size_t(got) : 0;
        filledAt_ = Clock::now();
        return (valid_ && n <= length_) ? data_ : nullptr;
    }

private:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kFresh{10};
    static constexpr size_t kSize = 16384;
    static constexpr size_t kFirstRead = 1024;
    int fd_;
    int reads_ = 0;
    bool following_ = false;
    uint8_t data_[kSize];
    uint64_t start_ = 0;
    size_t length_ = 0;
    bool valid_ = false;
    Clock::time_point filledAt_{};
};

}  // namespace jam

namespace {

const char* const kExtensions[4] = {".jdx", ".jhr", ".jdt", ".jlr"};

int32_t clampToInt(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
}

std::string textUpToNul(const uint8_t* data, size_t length, size_t limit) {
    return le::getText(data, std::min(length, limit));
}

}  // namespace

JamBase::JamBase(std::string basePath, uint32_t userKey) : basePath_(std::move(basePath)) {
    userNumber = int32_t(userKey);
}

JamBase::~JamBase() { close(); }

// ---------------------------------------------------------------------------
// File access

int JamBase::readAt(FileId file, uint64_t offset, void* data, size_t size) {
    int fd = fds_[file];
    if (fd < 0) return 0;
    auto* p = static_cast<uint8_t*>(data);
    while (size > 0) {
        ssize_t got = ::pread(fd, p, size, off_t(offset));
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) return 0;
        p += got;
        offset += uint64_t(got);
        size -= size_t(got);
    }
    return 1;
}

int JamBase::writeAt(FileId file, uint64_t offset, const void* data, size_t size) {
    int fd = fds_[file];
    if (fd < 0) return 0;
    if (file == Jhr || file == Jdx) forgetWindow(file);
    auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t put = ::pwrite(fd, p, size, off_t(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return 0;
        p += put;
        offset += uint64_t(put);
        size -= size_t(put);
    }
    return 1;
}

int64_t JamBase::fileLength(FileId file) {
    struct stat st {};
    if (fds_[file] < 0 || ::fstat(fds_[file], &st) != 0) return -1;
    return int64_t(st.st_size);
}

// ---------------------------------------------------------------------------
// Opening and closing

// The exact name first (one system call when it is there), then a name that
// differs only in case, as DOS-era programs leave them.
FILE* JamBase::openExisting(const std::string& name, bool& existed) {
    FILE* f = openShared(name, "r+b");
    if (f || errno != ENOENT) {
        existed = f != nullptr || errno != ENOENT;
        return f;
    }
    std::optional<std::string> found = findFileNoCase(name);
    existed = found.has_value();
    return found ? openShared(*found, "r+b") : nullptr;
}

int JamBase::openFiles(bool& anyExisted, bool& allOpened, std::string& refused, int& refusedErrno,
                       bool withTexts) {
    anyExisted = false;
    allOpened = true;
    for (int i = Jdx; i <= Jdt; ++i) {
        if (i == Jdt && !withTexts) continue;
        bool existed = false;
        const std::string name = basePath_ + kExtensions[i];
        files_[i].reset(openExisting(name, existed));
        const int openErrno = errno;
        anyExisted = anyExisted || existed;
        if (files_[i]) {
            fds_[i] = fileno(files_[i].get());
        } else {
            allOpened = false;
            if (existed && refused.empty()) {
                refused = name;
                refusedErrno = openErrno;
            }
        }
    }
    return allOpened ? 1 : 0;
}

int JamBase::createBase() {
    // A file another program created meanwhile is used as it is, never truncated.
    for (int i = 0; i < FileCount; ++i) {
        if (files_[i]) continue;
        std::string name = basePath_ + kExtensions[i];
        int fd = ::open(name.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0) return 0;
        ::close(fd);
        files_[i].reset(openShared(name, "r+b"));
        if (!files_[i]) return 0;
        fds_[i] = fileno(files_[i].get());
    }
    if (!lockStream(files_[Jhr].get(), 0, 1)) return 0;
    int ok = 1;
    if (fileLength(Jhr) == 0) {
        BaseHeader fresh;
        fresh.created = uint32_t(std::time(nullptr));
        fresh.modCounter = 0;
        fresh.activeCount = 0;
        fresh.passwordCrc = kNone;
        fresh.baseNumber = 1;
        uint8_t bytes[kBaseHeaderSize];
        encodeBaseHeader(fresh, bytes);
        ok = writeAt(Jhr, 0, bytes, sizeof bytes);
    }
    unlockStream(files_[Jhr].get(), 0, 1);
    return ok;
}

void JamBase::forgetWindow(FileId file) {
    std::unique_ptr<FileWindow>& window = file == Jdx ? indexWindow_ : headerWindow_;
    if (window) window->forget();
}

FileWindow& JamBase::window(FileId file) {
    std::unique_ptr<FileWindow>& window = file == Jdx ? indexWindow_ : headerWindow_;
    if (!window) window = std::make_unique<FileWindow>(fds_[file]);
    // Under the lock every byte is read as the file has it now.
    window->startMessage(!baseLocked);
    return *window;
}

void JamBase::closeFiles() {
    headerWindow_.reset();
    indexWindow_.reset();
    if (baseLocked && files_[Jhr]) unlockStream(files_[Jhr].get(), 0, 1);
    baseLocked = 0;
    for (int i = 0; i < FileCount; ++i) {
        files_[i].reset();
        fds_[i] = -1;
    }
}

int JamBase::open() { return openBase(false, true); }

// Counting needs the base header, the index and the last-read records; the
// texts stay closed.
int JamBase::scanCounts(int* lastRead, int* messageCount) {
    int opened = openBase(false, false);
    if (opened == 1) {
        *messageCount = count();
        *lastRead = getLastRead();
    }
    close();
    return opened;
}

int JamBase::openBase(bool create, bool withTexts) {
    if (basePath_.empty()) return fail(ErrNoPath);
    if (open_) close();
    missing = false;
    bool anyExisted = false;
    bool allOpened = false;
    std::string refused;
    int refusedErrno = 0;
    openFiles(anyExisted, allOpened, refused, refusedErrno, withTexts);
    if (!allOpened) {
        if (!refused.empty()) {
            closeFiles();
            return failAt(ErrOpen, refused, refusedErrno);
        }
        if (anyExisted) {
            closeFiles();
            return fail(ErrMissing);
        }
        if (!create) {
            closeFiles();
            missing = true;
            open_ = true;
            current = 0;
            currentUid_ = kNoMessage;
            lastReadSlotKnown_ = false;
            lockedUid_ = kNoMessage;
            lockedIndex = 0;
            return 1;
        }
        for (int i = Jdx; i <= Jdt; ++i) {
            files_[i].reset();
            fds_[i] = -1;
        }
    }
    if (!files_[Jlr]) {
        bool existed = false;
        files_[Jlr].reset(openExisting(basePath_ + kExtensions[Jlr], existed));
        if (files_[Jlr]) fds_[Jlr] = fileno(files_[Jlr].get());
    }
    if (!allOpened || !files_[Jlr]) {
        if (!createBase()) {
            closeFiles();
            return fail(ErrWrite);
        }
    }
    if (!readBaseHeader(baseHeader_) || !scanIndex()) {
        closeFiles();
        return 0;
    }
    open_ = true;
    current = 0;
    currentUid_ = kNoMessage;
    lastReadSlot_ = 0;
    lastReadSlotKnown_ = false;
    lockedUid_ = kNoMessage;
    lockedIndex = 0;
    return 1;
}

void JamBase::close() {
    closeFiles();
    holes_.clear();
    toCrcs_.clear();
    toCrcs_.shrink_to_fit();
    open_ = false;
    liveCount_ = 0;
    highestNumber_ = 0;
    indexEntries_ = 0;
}

int JamBase::readBaseHeader(BaseHeader& into) {
    uint8_t bytes[kBaseHeaderSize];
    if (!readAt(Jhr, 0, bytes, sizeof bytes)) return fail(ErrOpen);
    if (!decodeBaseHeader(bytes, into)) return fail(ErrOpen);
    return 1;
}

int JamBase::writeBaseHeader() {
    // Only the fields: the reserved area stays as whoever made the base left it.
    uint8_t bytes[kBaseHeaderSize];
    encodeBaseHeader(baseHeader_, bytes);
    return writeAt(Jhr, 0, bytes, 24);
}

int JamBase::scanIndex() {
    holes_.clear();
    toCrcs_.clear();
    liveCount_ = 0;
    highestNumber_ = 0;
    int64_t length = fileLength(Jdx);
    if (length < 0) return fail(ErrOpen);
    const int64_t entries = length / int64_t(kIndexEntrySize);
    const int64_t base = baseHeader_.baseNumber;
    // Every number must stay a positive 32-bit value, as the interface carries them.
    if (entries > 0 && base + entries - 1 > INT32_MAX) return fail(ErrOpen);

    constexpr int64_t kChunk = 8192;  // a multiple of 64: whole words of the bit table
    std::unique_ptr<uint8_t[]> buffer(new uint8_t[size_t(std::min(entries, kChunk)) * kIndexEntrySize]);
    toCrcs_.resize(size_t(entries));
    uint64_t deleted[kChunk / 64];
    int64_t lastLive = -1;
    for (int64_t first = 0; first < entries; first += kChunk) {
        int64_t n = std::min(kChunk, entries - first);
        if (!readAt(Jdx, uint64_t(first) * kIndexEntrySize, buffer.get(), size_t(n) * kIndexEntrySize)) {
            toCrcs_.clear();  // never a table of which only a part was read
            return fail(ErrOpen);
        }
        splitIndexEntries(buffer.get(), size_t(n), deleted, toCrcs_.data() + first);
        for (int64_t w = (n - 1) / 64; w >= 0; --w) {
            uint64_t live = ~deleted[w];
            if (w == (n - 1) / 64 && n % 64 != 0) live &= (uint64_t(1) << (n % 64)) - 1;
            if (live != 0) {
                lastLive = first + w * 64 + (63 - std::countl_zero(live));
                break;
            }
        }
        holes_.appendBits(deleted, size_t(n));
    }
    liveCount_ = int32_t(entries - int64_t(holes_.size()));
    highestNumber_ = lastLive < 0 ? 0 : int32_t(base + lastLive);
    indexEntries_ = entries;
    return 1;
}

int JamBase::refreshUnderLock() {
    BaseHeader fresh;
    if (!readBaseHeader(fresh)) return 0;
    int64_t length = fileLength(Jdx);
    if (length < 0) return fail(ErrOpen);
    bool changed = fresh.modCounter != baseHeader_.modCounter ||
                   fresh.baseNumber != baseHeader_.baseNumber ||
                   length / int64_t(kIndexEntrySize) != indexEntries_;
    baseHeader_ = fresh;
    if (!changed) return 1;
    if (!scanIndex()) return 0;
    // Relative numbers may have moved under us; the absolute ones did not.
    auto follow = [this](int32_t uid, int32_t& rel) {
        if (uid >= 0 && uid >= int64_t(baseHeader_.baseNumber) &&
            !holes_.contains(uid - int64_t(baseHeader_.baseNumber)) && uid <= highestNumber_)
            rel = uidToRel(uid);
    };
    follow(currentUid_, current);
    follow(lockedUid_, lockedIndex);
    return 1;
}

// ---------------------------------------------------------------------------
// Numbers

int JamBase::count() { return liveCount_; }

int JamBase::uidToRel(int uid) {
    if (uid == 0) return 0;
    const int64_t position = int64_t(uid) - int64_t(baseHeader_.baseNumber);
    int64_t rel = position + 1 - holes_.countUpTo(position);
    return clampToInt(rel);
}

int JamBase::relToUid(int rel) {
    if (rel <= 0 || rel > count()) return 0;
    return clampToInt(int64_t(baseHeader_.baseNumber) + holes_.positionOfLive(rel));
}

int JamBase::select(int rel) {
    if (!checkSelect(rel)) return 0;
    current = rel;
    currentUid_ = relToUid(rel);
    return 1;
}

int JamBase::closeMessage() { return 1; }

// ---------------------------------------------------------------------------
// Reading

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
    if (size_t(position) >= toCrcs_.size()) toCrcs_.resize(size_t(position) + 1, kNone);
    toCrcs_[size_t(position)] = entry.toCrc;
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

void JamBase::followReplyChain(const MessageHeader& stored) {
    int filled = 0;
    if (stored.firstReply != 0) header.replies[filled++] = int32_t(stored.firstReply);
    uint32_t next = stored.firstReply;
    // Siblings of the first reply; a loop in the links ends at 63 entries.
    while (next != 0 && filled < kMaxReplies - 1) {
        IndexEntry entry;
        MessageHeader reply;
        int32_t saved = lastError;
        bool ok = readEntryAndHeader(next, entry, reply);
        lastError = saved;  // a broken link ends the chain; it is not this read's failure
        if (!ok) break;
        next = reply.nextReply;
        if (next == 0) break;
        header.replies[filled++] = int32_t(next);
    }
}

void JamBase::readSubfields(FileWindow& window, uint32_t headerOffset, const MessageHeader& stored, int flags,
                            TextLines& top, TextLines& bottom) {
    const uint64_t start = uint64_t(headerOffset) + kMessageHeaderSize;
    // Neither the stated length nor the end of the file is ever passed (the
    // window ends at the end of the file); some writers overstate the length,
    // so a subfield that does not fit ends the loop.
    const uint64_t limit = stored.subfieldLength;
    const bool wantLines = (flags & ReadText) != 0;
    const bool headerOnly = (flags & ReadHeader) != 0;
    bool gotFrom = false, gotTo = false, gotSubject = false;

    uint64_t pos = 0;
    while (pos + kSubfieldHeaderSize <= limit) {
        const uint8_t* head = window.bytes(start + pos, kSubfieldHeaderSize);
        if (!head) break;
        // Where the stated length runs on into the next message's header (as some
        // writers leave it), its signature is where this header's subfields end.
        if (std::memcmp(head, "JAM\0", 4) == 0) break;
        uint16_t id = le::get16(head);
        uint32_t length = le::get32(head + 4);
        if (length > limit - pos - kSubfieldHeaderSize) break;
        size_t wanted = std::min<size_t>(length, kSubfieldTextLimit);
        const uint8_t* data = wanted ? window.bytes(start + pos + kSubfieldHeaderSize, wanted)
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
    int64_t length = fileLength(Jdt);
    uint64_t end = uint64_t(stored.textOffset) + stored.textLength;
    if (length < 0 || (stored.textLength > 0 && end > uint64_t(length))) return fail(ErrOpen);
    std::string text(stored.textLength, '\0');
    if (stored.textLength > 0 && !readAt(Jdt, stored.textOffset, text.data(), text.size()))
        return fail(ErrOpen);
    lines = textToLines(text);
    return 1;
}

// From the index as read at opening (or when the lock was last taken), as
// select and ReadToHash see it: no read per message.
namespace {

// Bit i set where crcs[i] is one of `hashes` (count <= 64), four CRCs to an
// instruction where the processor has them.
uint64_t matchMask(const uint32_t* crcs, size_t count, const std::vector<uint32_t>& hashes) {
    uint64_t mask = 0;
    size_t whole = 0;
#if defined(__SSE2__)
    whole = count & ~size_t(3);
    for (uint32_t h : hashes) {
        const __m128i wanted = _mm_set1_epi32(int(h));
        for (size_t i = 0; i < whole; i += 4) {
            const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(crcs + i));
            const int equal = _mm_movemask_ps(_mm_castsi128_ps(_mm_cmpeq_epi32(four, wanted)));
            mask |= uint64_t(unsigned(equal)) << i;
        }
    }
#endif
    for (uint32_t h : hashes)
        for (size_t i = whole; i < count; ++i) mask |= uint64_t(crcs[i] == h) << i;
    return mask;
}

}  // namespace

// From the CRCs of the index as read at opening (or when the lock was last
// taken), as select and ReadToHash see them, 64 entries at a time.
int32_t JamBase::countToHashes(int firstRel, const std::vector<uint32_t>& hashes, const std::vector<uint32_t>& known,
                               HashOf* stop) {
    if (stop) *stop = HashOf{};
    if (!open_ || firstRel > liveCount_) return 0;
    int32_t rel = std::max(firstRel, 1);
    const size_t start = size_t(holes_.positionOfLive(rel));
    const size_t entries = toCrcs_.size();
    int32_t found = 0;
    for (size_t word = start / 64; word * 64 < entries; ++word) {
        const size_t first = word * 64;
        const size_t count = std::min<size_t>(64, entries - first);
        uint64_t live = ~holes_.holesInWord(word);
        if (count < 64) live &= (uint64_t(1) << count) - 1;
        if (first < start) live &= ~uint64_t(0) << (start - first);
        const uint32_t* crcs = toCrcs_.data() + first;
        const uint64_t wanted = matchMask(crcs, count, hashes) & live;
        if (stop) {
            const uint64_t other = live & ~wanted & ~matchMask(crcs, count, known);
            if (other != 0) {
                const uint64_t before = (other & (~other + 1)) - 1;  // the positions ahead of the first one
                *stop = HashOf{rel + std::popcount(live & before), crcs[std::countr_zero(other)]};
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
    if (flags & ReadToHash) {
        // Selecting went by the same snapshot of the index, so the number is live in it.
        const int64_t position = int64_t(currentUid_) - int64_t(baseHeader_.baseNumber);
        if (position >= 0 && size_t(position) < toCrcs_.size() && !holes_.contains(position)) {
            header.toHash = int32_t(toCrcs_[size_t(position)]);
            return 1;
        }
    }
    const int64_t position = int64_t(currentUid_) - int64_t(baseHeader_.baseNumber);
    const uint8_t* indexBytes =
        position < 0 ? nullptr : window(Jdx).bytes(uint64_t(position) * kIndexEntrySize, kIndexEntrySize);
    if (!indexBytes) return fail(ErrOpen);
    const IndexEntry entry = decodeIndexEntry(indexBytes);
    if (entry.deleted()) return fail(ErrMissing);
    if (flags & ReadToHash) {
        header.toHash = int32_t(entry.toCrc);
        return 1;
    }
    FileWindow& headerWindow = window(Jhr);
    const uint8_t* bytes = headerWindow.bytes(entry.headerOffset, kMessageHeaderSize);
    MessageHeader stored;
    if (!bytes || !decodeMessageHeader(bytes, stored)) return fail(ErrOpen);

    clearHeader(header);
    header.replyTo = int32_t(stored.replyTo);
    header.number = currentUid_;
    header.relNumber = current;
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
    if (flags == ReadReplyChain) return 1;

    TextLines top;
    TextLines bottom;
    readSubfields(headerWindow, entry.headerOffset, stored, flags, top, bottom);

    if (stored.dateWritten != 0) header.written = fromUnixTime(stored.dateWritten);
    uint32_t arrived = stored.dateReceived != 0 ? stored.dateReceived : stored.dateProcessed;
    if (arrived != 0) {
        header.arrived = fromUnixTime(arrived);
        header.arrivedValid = 1;
    }
    header.timesRead = uint16_t(stored.timesRead);
    header.attributes = fromJamAttributes(stored.attribute);
    markUnsent(header);

    const bool headerOnly = (flags & ReadHeader) != 0 || flags == ReadReplyChain;
    if (!headerOnly) {
        TextLines text;
        if (!readText(stored, text)) return 0;
        header.bodyLines.splice(header.bodyLines.end(), top);
        header.bodyLines.splice(header.bodyLines.end(), text);
        header.bodyLines.splice(header.bodyLines.end(), bottom);
        header.textSize = clampToInt(int64_t(stored.textLength) + stored.subfieldLength);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Last read

int JamBase::findLastRead(LastReadRecord& record, bool& found) {
    found = false;
    int64_t length = fileLength(Jlr);
    if (length < 0) return fail(ErrOpen);
    const int64_t records = length / int64_t(kLastReadSize);
    constexpr int64_t kChunk = 1024;
    std::vector<uint8_t> buffer(size_t(std::min(records, kChunk)) * kLastReadSize);
    for (int64_t first = 0; first < records; first += kChunk) {
        int64_t n = std::min(kChunk, records - first);
        if (!readAt(Jlr, uint64_t(first) * kLastReadSize, buffer.data(), size_t(n) * kLastReadSize))
            return fail(ErrOpen);
        for (int64_t k = 0; k < n; ++k) {
            LastReadRecord candidate = decodeLastRead(buffer.data() + k * kLastReadSize);
            if (candidate.userKey == uint32_t(userNumber)) {
                record = candidate;
                lastReadSlot_ = uint32_t(first + k);
                lastReadSlotKnown_ = true;
                found = true;
                return 1;
            }
        }
    }
    lastReadSlot_ = uint32_t(records);
    lastReadSlotKnown_ = true;
    return 1;
}

int JamBase::getLastRead() {
    if (!open_) return fail(ErrOpen);
    if (missing) return 0;
    LastReadRecord record;
    bool found = false;
    if (!findLastRead(record, found)) return 0;
    if (!found) return count();
    // A pointer left behind by a purge or renumbering still gives a message
    // number the screens can select.
    int rel = record.lastRead == 0 ? 0 : uidToRel(clampToInt(record.lastRead));
    return std::clamp(rel, 0, count());
}
