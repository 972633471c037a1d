#include "msgbase/squish/squish_base.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

#include "foundation/little_endian.h"
#include "foundation/paths.h"
#include "msgbase/squish/squish_test_hooks.h"

using namespace squish;

squish::TestHooks squish::testHooks;

namespace {

constexpr size_t kTextPiece = 2048;

// Opens an existing file read-write, found without regard to case.
FILE* openExisting(const std::string& name) { return openSharedNoCase(name, "r+b"); }

// Creates a file read-write. With `exclusive` an existing file is an error, so
// a base is never created over one that another program made meanwhile;
// without it an existing file is opened as it is, never truncated.
FILE* createFile(const std::string& name, bool exclusive) {
    int flags = O_RDWR | O_CREAT | O_CLOEXEC | (exclusive ? O_EXCL : 0);
    int fd = ::open(name.c_str(), flags, 0666);
    if (fd < 0) return nullptr;
    FILE* f = ::fdopen(fd, "r+b");
    if (!f) ::close(fd);
    return f;
}

// Control information: one line per 0x01 mark, each ending with '\n'. A NUL
// ends it; line breaks inside it carry no meaning and are dropped.
void appendControlLines(const uint8_t* p, size_t size, TextLines& out) {
    std::string line;
    auto flush = [&] {
        if (!line.empty()) {
            line.push_back('\n');
            out.push_back(TextLine{std::move(line)});
            line.clear();
        }
    };
    for (size_t i = 0; i < size; ++i) {
        uint8_t c = p[i];
        if (c == 0) break;
        if (c == 1) flush();
        if (c == 13 || c == 10) continue;
        line.push_back(char(c));
    }
    flush();
}

// The stored text as the common line rule should see it: each 2048-byte piece
// ends at the first NUL inside it.
std::string effectiveText(const uint8_t* p, size_t size) {
    std::string text;
    text.reserve(size);
    for (size_t start = 0; start < size; start += kTextPiece) {
        size_t n = std::min(kTextPiece, size - start);
        const void* nul = std::memchr(p + start, 0, n);
        if (nul) n = size_t(static_cast<const uint8_t*>(nul) - (p + start));
        text.append(reinterpret_cast<const char*>(p + start), n);
    }
    return text;
}

}  // namespace

SquishBase::SquishBase(std::string basePath, int user) : basePath_(std::move(basePath)) {
    userNumber = user;
}

SquishBase::~SquishBase() { close(); }

int SquishBase::readAt(int fd, uint64_t offset, void* data, size_t size) {
    return readFullyAt(fd, off_t(offset), data, size) == size ? 1 : 0;
}

int SquishBase::writeAt(int fd, uint64_t offset, const void* data, size_t size) {
    ahead_.forget();
    const bool ok = writeFullyAt(fd, off_t(offset), data, size);
    if (testHooks.afterWrite) testHooks.afterWrite();
    return ok ? 1 : 0;
}

void SquishBase::closeFiles() {
    sqd_.reset();
    sqi_.reset();
    sql_.reset();
    sqdFd_ = sqiFd_ = sqlFd_ = -1;
}

int SquishBase::createBase() {
    const std::string names[3] = {basePath_ + ".sqd", basePath_ + ".sqi", basePath_ + ".sql"};
    FilePtr files[3];
    bool created[3] = {false, false, false};
    bool ok = true;
    for (int i = 0; i < 3 && ok; ++i) {
        // The last-read file may survive a lost base; keep it as it is.
        if (i == 2 && findFileNoCase(names[2])) {
            files[2].reset(openExisting(names[2]));
        } else {
            files[i].reset(createFile(names[i], true));
            created[i] = files[i] != nullptr;
        }
        ok = files[i] != nullptr;
    }
    BaseValues fresh = newBaseValues(basePath_);
    if (ok) {
        uint8_t bytes[kBaseHeaderSize];
        formatBaseHeader(fresh, bytes);
        ok = writeAt(fileno(files[0].get()), 0, bytes, sizeof bytes) == 1;
    }
    if (!ok) {
        for (int i = 0; i < 3; ++i) {
            files[i].reset();
            if (created[i]) ::unlink(names[i].c_str());
        }
        return fail(ErrMissing);
    }
    sqd_ = std::move(files[0]);
    sqi_ = std::move(files[1]);
    sql_ = std::move(files[2]);
    return 1;
}

int SquishBase::open() { return openBase(false); }

int SquishBase::openForOnePass() {
    const int opened = openBase(false);
    onePass_ = opened == 1;
    return opened;
}

int SquishBase::scanCounts(int* lastRead, int* messageCount) {
    counting_ = true;
    const int opened = openBase(false);
    if (opened == 1) {
        *messageCount = count();
        *lastRead = getLastRead();
    }
    close();
    counting_ = false;
    return opened;
}

int SquishBase::openBase(bool create) {
    if (isOpen_) close();
    lastError = ErrNone;
    missing = false;
    if (basePath_.empty()) return fail(ErrNoPath);
    const std::string sqdName = basePath_ + ".sqd";
    const std::string sqiName = basePath_ + ".sqi";
    const std::string sqlName = basePath_ + ".sql";

    // The usual case first: both files under the names given, opened straight
    // away; only otherwise is the directory looked through for other cases.
    sqd_.reset(openShared(sqdName, "r+b"));
    if (sqd_) sqi_.reset(openShared(sqiName, "r+b"));
    const bool openedAsNamed = sqd_ && sqi_;
    if (!openedAsNamed) closeFiles();
    const std::optional<std::string> foundSqd = openedAsNamed ? sqdName : findFileNoCase(sqdName);
    const std::optional<std::string> foundSqi = openedAsNamed ? sqiName : findFileNoCase(sqiName);
    const bool haveSqd = foundSqd.has_value();
    const bool haveSqi = foundSqi.has_value();
    if (openedAsNamed) {
        sql_.reset(openShared(sqlName, "r+b"));
        if (!sql_) {
            const std::optional<std::string> foundSql = findFileNoCase(sqlName);
            sql_.reset(foundSql ? openShared(*foundSql, "r+b") : createFile(sqlName, false));
        }
    } else if (!haveSqd && !haveSqi) {
        if (!create) {
            missing = true;
            baseValues_ = BaseValues{};
            index_.clear();
            indexLoaded_ = false;
            current = 0;
            lockedIndex = 0;
            lockedUid_ = 0;
            isOpen_ = 1;
            return 1;
        }
        if (!createBase()) return 0;
    } else if (!haveSqd || !haveSqi) {
        // Half a base: creating the missing half would make the other one
        // meaningless (or overwrite it), so leave both for the user to repair.
        return fail(ErrMissing);
    } else {
        // Opened by the names just found: no second look through the directory.
        sqd_.reset(openShared(*foundSqd, "r+b"));
        if (!sqd_) return failAt(ErrOpen, sqdName, errno);
        sqi_.reset(openShared(*foundSqi, "r+b"));
        if (!sqi_) {
            const int openErrno = errno;
            closeFiles();
            return failAt(ErrOpen, sqiName, openErrno);
        }
        const std::optional<std::string> foundSql = findFileNoCase(sqlName);
        sql_.reset(foundSql ? openShared(*foundSql, "r+b") : createFile(sqlName, false));
    }
    sqdFd_ = fileno(sqd_.get());
    sqiFd_ = fileno(sqi_.get());
    sqlFd_ = sql_ ? fileno(sql_.get()) : -1;

    uint8_t bytes[kBaseHeaderSize];
    BaseValues values;
    if (!readAt(sqdFd_, 0, bytes, sizeof bytes)) {
        closeFiles();
        return fail(ErrOpen);
    }
    parseBaseHeader(bytes, values);
    struct stat st {};
    if (!validBaseHeader(values) || ::fstat(sqiFd_, &st) != 0 ||
        uint64_t(st.st_size) < uint64_t(values.count) * kIndexEntrySize) {
        closeFiles();
        return fail(ErrOpen);
    }
    baseValues_ = values;
    refreshFileSize();
    index_.clear();
    indexLoaded_ = false;
    changedLow_ = SIZE_MAX;
    changedHigh_ = 0;
    indexCut_ = false;
    lockDepth_ = 0;
    messageOpen_ = 0;
    current = 0;
    lockedIndex = 0;
    lockedUid_ = 0;
    isOpen_ = 1;
    // Every use of an open base needs the index (counting too, for the last-read
    // message's number); read now, it also answers the look below. The stat
    // above was made before the read, so a change after it shows as a move.
    loadIndex(&st);
    // A writer stopped half-way (ours or another's) is put right now, under the
    // lock; when the lock is not to be had, the base opens as it is.
    if (looksInterrupted()) {
        SquishLock held(*this);
        if (held.ok()) {
            repairInterrupted();
            held.release();
        }
    }
    lastError = ErrNone;
    return 1;
}

void SquishBase::close() {
    if (!isOpen_) return;
    if (messageOpen_) closeMessage();
    while (lockDepth_ > 0) unlock();
    // Nothing is normally pending (every change is written back before its lock
    // is released); what is left is cutting an index file longer than its count,
    // which is done under the lock so no writer is half-way through an append.
    // A count leaves that to the next visit: it changes nothing it counts.
    struct stat st {};
    if (!counting_ && ::fstat(sqiFd_, &st) == 0 &&
        uint64_t(st.st_size) > uint64_t(baseValues_.count) * kIndexEntrySize && lock() == 1) {
        indexCut_ = true;
        unlock();
    }
    closeFiles();
    index_.clear();
    indexLoaded_ = false;
    isOpen_ = 0;
    onePass_ = false;
    ahead_.forget();
}

// ---- lock -------------------------------------------------------------------

int SquishBase::lock() {
    if (!isOpen_) return fail(ErrOpen);
    if (lockDepth_ > 0) {
        ++lockDepth_;
        return 1;
    }
    if (!lockRange(sqdFd_, 0, 1)) return fail(ErrBusy);
    lockDepth_ = 1;
    if (refreshAfterLock() != 1) {
        int32_t error = lastError;
        lockDepth_ = 0;
        unlockRange(sqdFd_, 0, 1);
        return fail(error);
    }
    return 1;
}

int SquishBase::unlock() {
    if (lockDepth_ <= 0) return fail(ErrLock);
    if (--lockDepth_ > 0) return 1;
    int ok = flushChanges();
    unlockRange(sqdFd_, 0, 1);
    return ok;
}

// Another program may have changed the base since we last looked: take its
// header, and drop the cached index when the base or the index file moved on.
int SquishBase::refreshAfterLock() {
    uint8_t bytes[kBaseHeaderSize];
    if (!readAt(sqdFd_, 0, bytes, sizeof bytes)) return fail(ErrOpen);
    BaseValues fresh;
    parseBaseHeader(bytes, fresh);
    if (!validBaseHeader(fresh)) return fail(ErrOpen);
    refreshFileSize();
    struct stat st {};
    if (::fstat(sqiFd_, &st) != 0) return fail(ErrOpen);
    int64_t stamp[3] = {int64_t(st.st_size), int64_t(st.st_mtim.tv_sec), int64_t(st.st_mtim.tv_nsec)};
    bool moved = !fresh.sameFields(baseValues_) || std::memcmp(stamp, sqiStamp_, sizeof stamp) != 0;
    baseValues_ = fresh;
    if (moved && indexLoaded_) {
        uint32_t currentUid = (current >= 1 && size_t(current) <= index_.size()) ? index_[current - 1].uid : 0;
        indexLoaded_ = false;
        if (!loadIndex(&st)) return 0;
        if (currentUid != 0) {
            int position = positionOfUid(currentUid);
            if (position != 0) current = position;
            else if (current > int(index_.size())) current = int(index_.size());
        }
        if (lockedUid_ != 0) lockedIndex = positionOfUid(lockedUid_);
    }
    return 1;
}

// Index entries first, so a reader who sees the new count also finds the
// entries; the index file is cut only after the header no longer counts them.
int SquishBase::flushChanges() {
    int ok = writeIndexChanges();
    if (!writeHeaderIfChanged()) ok = 0;
    struct stat st {};
    if (indexCut_ && ::fstat(sqiFd_, &st) == 0 &&
        uint64_t(st.st_size) > uint64_t(baseValues_.count) * kIndexEntrySize) {
        if (::ftruncate(sqiFd_, off_t(uint64_t(baseValues_.count) * kIndexEntrySize)) != 0) ok = 0;
        if (testHooks.afterWrite) testHooks.afterWrite();
    }
    indexCut_ = false;
    if (::fstat(sqiFd_, &st) == 0) keepIndexStamp(st);
    return ok ? 1 : fail(ErrWrite);
}

// The base header as it is in memory, written now: a step of a change whose
// order matters. flushChanges then finds nothing left to write.
int SquishBase::writeBaseHeader() {
    uint8_t bytes[kBaseHeaderSize];
    formatBaseHeader(baseValues_, bytes);
    return writeAt(sqdFd_, 0, bytes, sizeof bytes) ? 1 : fail(ErrWrite);
}

int SquishBase::writeHeaderIfChanged() {
    uint8_t bytes[kBaseHeaderSize];
    uint8_t before[kBaseHeaderSize];
    std::memcpy(before, baseValues_.raw, sizeof before);
    formatBaseHeader(baseValues_, bytes);
    if (std::memcmp(before, bytes, sizeof bytes) == 0) return 1;
    return writeAt(sqdFd_, 0, bytes, sizeof bytes) ? 1 : fail(ErrWrite);
}

// Writes `slots` index entries from position `from` now; slots past the cached
// entries repeat the last one (see removeAt).
int SquishBase::writeIndexEntries(size_t from, size_t slots) {
    if (slots == 0 || index_.empty()) return 1;
    std::vector<uint8_t> bytes(slots * kIndexEntrySize);
    for (size_t i = 0; i < slots; ++i)
        formatIndexEntry(index_[std::min(from + i, index_.size() - 1)], bytes.data() + i * kIndexEntrySize);
    return writeAt(sqiFd_, uint64_t(from) * kIndexEntrySize, bytes.data(), bytes.size()) ? 1 : fail(ErrWrite);
}

// The note of a message being replaced, in the slot behind the counted entries.
int SquishBase::writeIndexNote(const IndexEntry& note) {
    uint8_t bytes[kIndexEntrySize];
    formatIndexEntry(note, bytes);
    indexCut_ = true;
    return writeAt(sqiFd_, uint64_t(index_.size()) * kIndexEntrySize, bytes, sizeof bytes) ? 1 : fail(ErrWrite);
}

// A change failed after some of its writes: the files now hold what a kill at
// that point would leave, which the next open puts right. Forget what memory
// holds, so that releasing the lock writes nothing of the unfinished change.
int SquishBase::abandonChange() {
    const int32_t error = lastError;
    uint8_t bytes[kBaseHeaderSize];
    if (readAt(sqdFd_, 0, bytes, sizeof bytes)) parseBaseHeader(bytes, baseValues_);
    indexLoaded_ = false;
    index_.clear();
    changedLow_ = SIZE_MAX;
    changedHigh_ = 0;
    indexCut_ = false;
    return fail(error);
}

// ---- index cache --------------------------------------------------------------

int SquishBase::ensureIndex() {
    if (!isOpen_) return fail(ErrOpen);
    return indexLoaded_ ? 1 : loadIndex();
}

void SquishBase::keepIndexStamp(const struct stat& st) {
    sqiStamp_[0] = int64_t(st.st_size);
    sqiStamp_[1] = int64_t(st.st_mtim.tv_sec);
    sqiStamp_[2] = int64_t(st.st_mtim.tv_nsec);
}

// The stamp is taken before the entries are read: a writer who changes .sqi
// in between leaves a stamp that no longer matches, so the next lock reloads.
int SquishBase::loadIndex(const struct stat* taken) {
    struct stat st {};
    if (taken) keepIndexStamp(*taken);
    else if (::fstat(sqiFd_, &st) == 0) keepIndexStamp(st);
    const uint32_t n = baseValues_.count;
    std::vector<uint8_t> bytes(size_t(n) * kIndexEntrySize);
    if (n > 0 && !readAt(sqiFd_, 0, bytes.data(), bytes.size())) return fail(ErrOpen);
    index_.clear();
    index_.reserve(size_t(n) + 256);
    for (uint32_t i = 0; i < n; ++i) {
        IndexEntry e;
        parseIndexEntry(bytes.data() + size_t(i) * kIndexEntrySize, e);
        index_.push_back(e);
    }
    changedLow_ = SIZE_MAX;
    changedHigh_ = 0;
    indexLoaded_ = true;
    return 1;
}

void SquishBase::touchIndex(size_t position) {
    changedLow_ = std::min(changedLow_, position);
    changedHigh_ = std::max(changedHigh_, position);
}

int SquishBase::writeIndexChanges() {
    if (changedLow_ == SIZE_MAX) return 1;
    size_t low = changedLow_;
    size_t high = std::min(changedHigh_, index_.empty() ? 0 : index_.size() - 1);
    changedLow_ = SIZE_MAX;
    changedHigh_ = 0;
    if (index_.empty() || low >= index_.size()) return 1;
    std::vector<uint8_t> bytes((high - low + 1) * kIndexEntrySize);
    for (size_t i = low; i <= high; ++i) formatIndexEntry(index_[i], bytes.data() + (i - low) * kIndexEntrySize);
    return writeAt(sqiFd_, uint64_t(low) * kIndexEntrySize, bytes.data(), bytes.size());
}

int SquishBase::positionOfUid(uint32_t uid) const {
    auto it = std::lower_bound(index_.begin(), index_.end(), uid,
                               [](const IndexEntry& e, uint32_t u) { return e.uid < u; });
    if (it == index_.end() || it->uid != uid) return 0;
    return int(it - index_.begin()) + 1;
}

// ---- frames -------------------------------------------------------------------

int SquishBase::refreshFileSize() {
    struct stat st {};
    if (::fstat(sqdFd_, &st) != 0) return fail(ErrOpen);
    sqdSize_ = uint64_t(st.st_size);
    return 1;
}

int SquishBase::checkFrameBounds(uint32_t position, uint32_t frameLength) {
    uint64_t end = uint64_t(position) + kFrameHeaderSize + frameLength;
    if (end > sqdSize_) {
        refreshFileSize();
        if (end > sqdSize_) return fail(ErrOpen);
    }
    return 1;
}

int SquishBase::readFrame(uint32_t position, FrameHeader& frame) {
    if (position < kBaseHeaderSize || position < baseValues_.headerLength) return fail(ErrRange);
    if (!checkFrameBounds(position, 0)) return 0;
    uint8_t bytes[kFrameHeaderSize];
    if (!readAt(sqdFd_, position, bytes, sizeof bytes)) return fail(ErrOpen);
    parseFrameHeader(bytes, frame);
    if (frame.id != kFrameId) return fail(ErrOpen);
    return checkFrameBounds(position, frame.frameLength);
}

int SquishBase::writeFrame(uint32_t position, const FrameHeader& frame) {
    uint8_t bytes[kFrameHeaderSize];
    formatFrameHeader(frame, bytes);
    return writeAt(sqdFd_, position, bytes, sizeof bytes) ? 1 : fail(ErrWrite);
}

// A frame that holds a message: its sizes must fit inside one another.
int SquishBase::checkMessageSizes(const FrameHeader& frame) {
    if (frame.type != FrameMessage && frame.type != FrameReplacing) return fail(ErrOpen);
    if (frame.messageLength < kXmsgSize || frame.messageLength > frame.frameLength ||
        frame.messageLength > uint32_t(INT32_MAX) ||
        frame.controlLength > frame.messageLength - kXmsgSize)
        return fail(ErrFrame);
    return 1;
}

int SquishBase::readMessageFrame(uint32_t position, FrameHeader& frame) {
    return readFrame(position, frame) && checkMessageSizes(frame);
}

// Reads the frame of the current message into readBuffer_: its header and the
// message header, with `whole` also control information and text. Sequential
// reading of a big area is mostly this, so the frame header and the first
// kilobytes come in one read and only long messages need a second one.
const IndexEntry* SquishBase::currentEntry() {
    if (!ensureIndex()) return nullptr;
    if (current < 1 || size_t(current) > index_.size()) {
        fail(ErrRange);
        return nullptr;
    }
    return &index_[current - 1];
}

int SquishBase::loadCurrent(OpenFrame& open, bool whole) {
    constexpr size_t kFirstRead = 8192;
    const IndexEntry* entry = currentEntry();
    if (!entry) return 0;
    const uint32_t position = entry->frame;
    open.position = position;
    // An entry without a frame is a message another program is creating or replacing.
    if (position == 0) return fail(ErrBusy);
    if (position < kBaseHeaderSize || position < baseValues_.headerLength) return fail(ErrRange);
    if (!checkFrameBounds(position, 0)) return 0;
    const size_t first = size_t(std::min<uint64_t>(whole ? kFirstRead : kFrameHeaderSize + kXmsgSize,
                                                   sqdSize_ - position));
    readBuffer_.resize(first);
    if (!readFrameStart(position, readBuffer_.data(), first)) return fail(ErrOpen);
    parseFrameHeader(readBuffer_.data(), open.frame);
    if (open.frame.id != kFrameId) return fail(ErrOpen);
    if (!checkFrameBounds(position, open.frame.frameLength) || !checkMessageSizes(open.frame)) return 0;
    const size_t needed = kFrameHeaderSize + (whole ? open.frame.messageLength : kXmsgSize);
    if (needed > first) {
        readBuffer_.resize(needed);
        if (!readAt(sqdFd_, uint64_t(position) + first, readBuffer_.data() + first, needed - first))
            return fail(ErrOpen);
    }
    return 1;
}

// A one pass reads the messages in turn, and a tosser mostly writes their
// frames one behind the other: one read holds the frames of the next messages
// too. Under the lock, and after our own writes, every byte is read as the
// file has it now.
int SquishBase::readFrameStart(uint32_t position, uint8_t* out, size_t n) {
    constexpr size_t kReadAhead = 16384;
    if (!onePass_ || lockDepth_ > 0 || n > kReadAhead) return readAt(sqdFd_, position, out, n);
    return ahead_.read(sqdFd_, position, out, n, kReadAhead) ? 1 : 0;
}

// ---- numbering ------------------------------------------------------------------

int SquishBase::count() { return isOpen_ ? int(baseValues_.count) : 0; }

int SquishBase::relToUid(int rel) {
    if (!ensureIndex()) return 0;
    if (rel < 1 || size_t(rel) > index_.size()) {
        lastError = ErrMissing;
        return 0;
    }
    return int(index_[rel - 1].uid);
}

int SquishBase::uidToRel(int uid) {
    if (!ensureIndex()) return 0;
    int position = uid > 0 ? positionOfUid(uint32_t(uid)) : 0;
    if (position == 0) lastError = ErrMissing;
    return position;
}

int SquishBase::select(int rel) {
    if (!isOpen_) return fail(ErrOpen);
    if (!checkSelect(rel)) return 0;
    messageOpen_ = 0;
    current = rel;
    return 1;
}

int SquishBase::closeMessage() {
    if (!messageOpen_) return 0;
    messageOpen_ = 0;
    return 1;
}

// ---- reading ----------------------------------------------------------------------

int SquishBase::read(int flags) {
    if (!isOpen_) return fail(ErrOpen);
    if (flags & ReadToHash) {
        const IndexEntry* entry = currentEntry();
        if (!entry) return 0;
        header.toHash = int32_t(entry->hash);
        return 1;
    }
    clearHeader(header);
    const bool withText = !(flags & ReadHeader) && flags != ReadReplyChain;
    OpenFrame open;
    if (!loadCurrent(open, withText)) return 0;
    const uint8_t* message = readBuffer_.data() + kFrameHeaderSize;
    std::memcpy(xmsg_, message, kXmsgSize);
    xmsgToHeader(xmsg_, header);
    header.number = int32_t(index_[current - 1].uid);
    header.relNumber = current;
    const uint32_t control = open.frame.controlLength;
    const uint32_t textLength = open.frame.messageLength - kXmsgSize - control;
    header.textSize = int32_t(textLength + control);
    if (withText) {
        TextLines lines;
        appendControlLines(message + kXmsgSize, control, lines);
        const uint8_t* text = message + kXmsgSize + control;
        // Usually the only NUL is the final one, and the text can be taken as it is.
        const void* nul = std::memchr(text, 0, textLength);
        std::string cut;
        std::string_view view(reinterpret_cast<const char*>(text), textLength);
        if (nul && static_cast<const uint8_t*>(nul) != text + textLength - 1) {
            cut = effectiveText(text, textLength);
            view = cut;
        } else if (nul) {
            view.remove_suffix(1);
        }
        // A message of control lines alone gets no empty text line behind them.
        if (!(lines.size() > 0 && view.empty())) lines.splice(lines.end(), textToLines(view));
        header.bodyLines = std::move(lines);
    }
    messageOpen_ = 1;
    return 1;
}

int SquishBase::readRaw(int mode) {
    if (!isOpen_) return fail(ErrOpen);
    OpenFrame open;
    if (!loadCurrent(open, mode != 1)) return 0;
    const uint8_t* message = readBuffer_.data() + kFrameHeaderSize;
    std::memcpy(xmsg_, message, kXmsgSize);
    messageOpen_ = 1;
    if (mode == 1) return 1;
    const uint32_t control = open.frame.controlLength;
    const char* p = reinterpret_cast<const char*>(message) + kXmsgSize;
    header.rawControl.assign(p, control);
    header.rawText.assign(p + control, open.frame.messageLength - kXmsgSize - control);
    return 1;
}

// ---- last read ----------------------------------------------------------------------

int SquishBase::getLastRead() {
    if (!isOpen_ || sqlFd_ < 0 || userNumber < 0) return 0;
    uint8_t bytes[4];
    if (!readAt(sqlFd_, uint64_t(userNumber) * 4, bytes, sizeof bytes)) return 0;
    uint32_t uid = le::get32(bytes);
    if (uid == 0 || !ensureIndex()) return 0;
    // Position of the message itself, or of the last one below it when it is gone.
    auto it = std::upper_bound(index_.begin(), index_.end(), uid,
                               [](uint32_t u, const IndexEntry& e) { return u < e.uid; });
    return int(it - index_.begin());
}

int SquishBase::setLastRead(int rel) {
    // Nothing has been read in a base that does not exist; it stays unmade.
    if (isOpen_ && missing) return 1;
    if (!isOpen_ || sqlFd_ < 0 || userNumber < 0) return fail(ErrWrite);
    const uint64_t offset = uint64_t(userNumber) * 4;
    struct stat st {};
    if (::fstat(sqlFd_, &st) != 0) return fail(ErrWrite);
    // Entries of the users before this one read as 0 (none).
    if (uint64_t(st.st_size) < offset && ::ftruncate(sqlFd_, off_t(offset)) != 0) return fail(ErrWrite);
    uint8_t bytes[4];
    le::put32(bytes, uint32_t(relToUid(rel)));
    return writeAt(sqlFd_, offset, bytes, sizeof bytes) ? 1 : fail(ErrWrite);
}
