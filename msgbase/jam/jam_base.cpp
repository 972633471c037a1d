#include "msgbase/jam/jam_base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <climits>
#include <ctime>
#include <vector>

#include "foundation/little_endian.h"
#include "foundation/paths.h"

using namespace jam;

namespace {

const char* const kExtensions[4] = {".jdx", ".jhr", ".jdt", ".jlr"};

int32_t clampToInt(int64_t value) {
    if (value > INT32_MAX) return INT32_MAX;
    if (value < INT32_MIN) return INT32_MIN;
    return int32_t(value);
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
    if (file == Jhr) headerBytes_.forget();
    // Our own headers are written under the lock and the kept index follows
    // them (writeIndexEntry), so it stays current when it was before.
    const bool indexCurrent = file == Jhr && indexJhrLength_ >= 0 && fileLength(Jhr) == indexJhrLength_;
    auto* p = static_cast<const uint8_t*>(data);
    while (size > 0) {
        ssize_t put = ::pwrite(fd, p, size, off_t(offset));
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return 0;
        p += put;
        offset += uint64_t(put);
        size -= size_t(put);
    }
    if (indexCurrent) indexJhrLength_ = fileLength(Jhr);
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

int JamBase::createBase(bool withTexts) {
    // A file another program created meanwhile is used as it is, never truncated.
    // Without withTexts .jdt is neither looked at nor made (a .jlr is missing
    // beside the other files; a missing .jdt is found when a text is read).
    for (int i = 0; i < FileCount; ++i) {
        if (files_[i] || (i == Jdt && !withTexts)) continue;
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

void JamBase::closeFiles() {
    headerBytes_.forget();
    if (baseLocked && files_[Jhr]) unlockStream(files_[Jhr].get(), 0, 1);
    baseLocked = 0;
    for (int i = 0; i < FileCount; ++i) {
        files_[i].reset();
        fds_[i] = -1;
    }
}

// .jdt waits for the first text read or write: a list of headers and the
// counting scan never touch it.
int JamBase::open() { return openBase(false, false); }

int JamBase::openTexts() {
    if (fds_[Jdt] >= 0) return 1;
    bool existed = false;
    const std::string name = basePath_ + kExtensions[Jdt];
    files_[Jdt].reset(openExisting(name, existed));
    if (!files_[Jdt]) {
        // Beside a .jhr and a .jdx, a missing .jdt is a damaged base, as when
        // opening looked for it; nothing is made in its place.
        return existed ? failAt(ErrOpen, name, errno) : fail(ErrMissing);
    }
    fds_[Jdt] = fileno(files_[Jdt].get());
    return 1;
}

int JamBase::scanCounts(int* lastRead, int* messageCount) {
    counting_ = true;
    int opened = openBase(false, false);
    if (opened == 1) {
        *messageCount = count();
        *lastRead = getLastRead();
    }
    close();
    counting_ = false;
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
    // A .jdt alone is a damaged base too, not a missing one.
    if (!allOpened && !anyExisted && !withTexts)
        anyExisted = fileExists(basePath_ + kExtensions[Jdt]) || findFileNoCase(basePath_ + kExtensions[Jdt]);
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
        if (!createBase(withTexts)) {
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
    index_.clear();
    index_.shrink_to_fit();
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
    index_.clear();
    liveCount_ = 0;
    highestNumber_ = 0;
    // Taken before the index is read: a replacement while it is read shows
    // as a longer .jhr afterwards. A count reads no header, so it goes
    // without (unknown: no header offset is taken from the index).
    indexJhrLength_ = counting_ ? -1 : fileLength(Jhr);
    indexChecked_ = false;
    int64_t length = fileLength(Jdx);
    if (length < 0) return fail(ErrOpen);
    const int64_t entries = length / int64_t(kIndexEntrySize);
    const int64_t base = baseHeader_.baseNumber;
    // Every number must stay a positive 32-bit value, as the interface carries them.
    if (entries > 0 && base + entries - 1 > INT32_MAX) return fail(ErrOpen);

    // Read straight into the kept index, a piece at a time so that the pass
    // over each piece finds it still in the cache.
    constexpr int64_t kChunk = 32768;  // a multiple of 64: whole words of the bit table
    index_.resize(size_t(entries) * kIndexEntrySize);
    holes_.reserve(entries);
    uint64_t deleted[kChunk / 64];
    int64_t lastLive = -1;
    for (int64_t first = 0; first < entries; first += kChunk) {
        int64_t n = std::min(kChunk, entries - first);
        uint8_t* piece = index_.data() + size_t(first) * kIndexEntrySize;
        if (!readAt(Jdx, uint64_t(first) * kIndexEntrySize, piece, size_t(n) * kIndexEntrySize)) {
            index_.clear();  // never an index of which only a part was read
            holes_.clear();
            return fail(ErrOpen);
        }
        findDeletedEntries(piece, size_t(n), deleted);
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
