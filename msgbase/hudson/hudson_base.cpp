/*
 * Opens one board of a shared Hudson base and reads its messages and last-read mark. open() loads
 * msginfo.bbs, then loadIndex() collects this board's entries in index_, and nearly everything
 * after that goes through it: a relative number is a position in index_ plus one, and the entry's
 * record number locates the matching record in the header and to-name files. Header records in
 * turn point to text blocks. The last-read file is opened separately for each call and needs no
 * open base, but its answers depend on the index loaded last.
 */
#include "msgbase/hudson/hudson_base.h"

#include <algorithm>
#include <array>
#include <utility>

#include "foundation/little_endian.h"
#include "foundation/paths.h"
#include "msgbase/hudson/hudson_io.h"

using namespace hudson;

HudsonBase::HudsonBase(int board, std::string baseDirectory, std::string lastReadDirectory,
                       int32_t user)
    : basePath_(std::move(baseDirectory)), lastReadPath_(std::move(lastReadDirectory)), board_(board) {
    // Must be set before valid(), which also checks the user number.
    userNumber = user;
    if (lastReadPath_.empty()) lastReadPath_ = basePath_;
    if (!valid()) lastError = ErrNoPath;
}

HudsonBase::~HudsonBase() { close(); }

int HudsonBase::open() {
    close();
    if (!valid()) return fail(ErrNoPath);
    auto openFile = [this](const char* name) {
        return FilePtr(openSharedNoCase(joinPath(basePath_, name), "r+b"));
    };
    // The files are held in locals until the required ones are open and msginfo.bbs has been read,
    // so a failure up to there closes them on return and leaves isOpen() false.
    FilePtr info = openFile(kInfoName);
    FilePtr idx = openFile(kIndexName);
    FilePtr hdr = openFile(kHeaderName);
    FilePtr txt = openFile(kTextName);
    if (!info || !idx || !hdr || !txt) return fail(ErrMissing);
    // Not among the files tested above: without it the base still opens, and only a read that
    // needs it, such as ReadToHash, fails.
    FilePtr toIdx = openFile(kToIndexName);

    uint8_t raw[kInfoSize];
    if (readAt(info.get(), 0, raw, kInfoSize) != kInfoSize) return fail(ErrOpen);
    info_ = decodeInfo(raw);
    infoFile_ = std::move(info);
    indexFile_ = std::move(idx);
    headerFile_ = std::move(hdr);
    textFile_ = std::move(txt);
    toIndexFile_ = std::move(toIdx);
    boardCorrection_ = 0;
    if (!loadIndex()) {
        close();
        return 0;
    }
    checkRecordFiles();
    // The count in msginfo.bbs may still be wrong (the repair found the base
    // locked); what the index holds is the truth, and it reaches the file with
    // the next change.
    boardCorrection_ = int32_t(index_.size()) - int32_t(info_.active[size_t(boardSlot())]);
    // The count is stored in 16 bits, so it is capped at 65535. With 12 entries found and 10
    // recorded, boardCorrection_ is 2 and the copy in memory now says 12.
    info_.active[size_t(boardSlot())] = uint16_t(std::min<size_t>(index_.size(), 0xFFFF));
    current = 0;
    return 1;
}

// One pass over msgidx.bbs, read in large pieces: the entries of this board,
// and the live messages of every board for checking msginfo.bbs.
int HudsonBase::loadIndex() {
    index_.clear();
    tally_ = IndexTally{};
    ascending_ = true;
    highestSeen_ = 0;
    off_t size = sizeOf(indexFile_.get());
    if (size < 0) return fail(ErrOpen);
    // The division drops an incomplete record at the end of the file.
    const size_t records = size_t(size) / kIndexRecordSize;
    constexpr size_t kChunkRecords = 21845;  // 64 KiB less one byte
    std::vector<uint8_t> chunk(kChunkRecords * kIndexRecordSize);
    for (size_t first = 0; first < records; first += kChunkRecords) {
        size_t n = std::min(kChunkRecords, records - first);
        size_t want = n * kIndexRecordSize;
        size_t got = readAt(indexFile_.get(), off_t(first * kIndexRecordSize), chunk.data(), want);
        if (got != want) return fail(ErrOpen);
        // Counted in locals: the bytes read may alias anything, which would
        // otherwise send every count to memory and back once per record.
        std::array<uint32_t, kBoards + 1> live{};
        // The live array has a spare slot 0, so the board byte can index it directly; the loop
        // after the records shifts the counts down to the tally, where board 1 is slot 0.
        uint32_t total = 0;
        uint16_t highest = 0;
        for (size_t i = 0; i < n; ++i) {
            const uint8_t* p = chunk.data() + i * kIndexRecordSize;
            const uint16_t number = le::get16(p);
            const uint8_t board = p[2];
            // Deleted entries and impossible board numbers are skipped before any counting, which
            // also keeps the board byte within the bounds of the live array.
            if (number == kDeletedNumber || board < 1 || board > kBoards) continue;
            ++live[board];
            ++total;
            highest = std::max(highest, number);
            if (board != board_) continue;
            // An equal number clears the flag as well, so the binary searches run only on strictly
            // ascending numbers.
            if (!index_.empty() && number <= index_.back().number) ascending_ = false;
            // The record number counts from the start of the file, not of the chunk: i = 2 in the
            // second chunk is record 21847. The same number addresses the other per-message files.
            index_.push_back(Entry{number, uint32_t(first + i)});
            highestSeen_ = std::max(highestSeen_, number);
        }
        for (size_t b = 0; b < size_t(kBoards); ++b) tally_.live[b] += live[b + 1];
        tally_.total += total;
        tally_.highest = std::max(tally_.highest, highest);
    }
    return 1;
}

void HudsonBase::close() {
    // The lock is given up while the files are still open. index_ is not emptied here, so methods
    // that touch the files must check isOpen() rather than count().
    if (baseLocked) lockBase(0);
    infoFile_.reset();
    indexFile_.reset();
    toIndexFile_.reset();
    headerFile_.reset();
    textFile_.reset();
}

int HudsonBase::count() { return int(index_.size()); }

int HudsonBase::recordOf(int rel) const {
    if (rel < 1 || rel > int(index_.size())) return -1;
    return int(index_[size_t(rel - 1)].record);
}

int HudsonBase::relToUid(int rel) {
    if (rel < 1 || rel > int(index_.size())) return 0;
    return index_[size_t(rel - 1)].number;
}

int HudsonBase::uidToRel(int uid) {
    if (uid <= 0 || uid >= kDeletedNumber) return 0;
    if (ascending_) {
        auto it = std::lower_bound(index_.begin(), index_.end(), uid,
                                   [](const Entry& e, int n) { return e.number < n; });
        return (it != index_.end() && it->number == uid) ? int(it - index_.begin()) + 1 : 0;
    }
    // With numbers out of order or repeated, the first match in file order wins.
    for (size_t i = 0; i < index_.size(); ++i)
        if (index_[i].number == uid) return int(i) + 1;
    return 0;
}

int HudsonBase::select(int rel) {
    if (!checkSelect(rel)) return 0;
    current = rel;
    return 1;
}

int HudsonBase::closeMessage() { return 1; }

int HudsonBase::readHeaderRecord(uint32_t record, HeaderRecord& out) {
    uint8_t raw[kHeaderRecordSize];
    if (readAt(headerFile_.get(), off_t(record) * off_t(kHeaderRecordSize), raw, kHeaderRecordSize) !=
        kHeaderRecordSize)
        return fail(ErrOpen);
    out = decodeHeader(raw);
    return 1;
}

int HudsonBase::read(int flags) {
    if (!isOpen()) return fail(ErrOpen);
    if (!currentInRange()) return fail(ErrRange);
    const Entry& entry = index_[size_t(current - 1)];
    if (flags & ReadToHash) {
        // This path fetches only the recipient's name and sets header.toHash; the rest of header
        // stays as it was.
        if (!toIndexFile_) return fail(ErrOpen);
        uint8_t raw[kToIndexRecordSize];
        if (readAt(toIndexFile_.get(), off_t(entry.record) * off_t(kToIndexRecordSize), raw,
                   kToIndexRecordSize) != kToIndexRecordSize)
            return fail(ErrOpen);
        header.toHash = int32_t(squishHash(le::getLengthPrefixed(raw, kToIndexRecordSize)));
        return 1;
    }
    HeaderRecord record;
    if (!readHeaderRecord(entry.record, record)) return 0;
    // The header is cleared only after the record was read, so a failed read leaves the previous
    // content. Clearing matters because headerFromRecord does not set every field, the points of
    // the addresses among them.
    clearHeader(header);
    headerFromRecord(record, areaKind, header);
    header.relNumber = current;
    // ReadHeader counts in any combination of flags, but ReadReplyChain skips the text only when
    // it is the sole flag.
    const bool headerOnly = (flags & ReadHeader) || flags == ReadReplyChain;
    if (!headerOnly) return readText(record);
    return 1;
}

// The message's run of blocks, as far as msgtxt.bbs holds it: a run that reaches
// past the end of the file ends there, and only a message of which not one block
// is left fails.
int HudsonBase::readText(const HeaderRecord& record) {
    header.textSize = 0;
    std::string text;
    // A message without blocks is valid and ends up with an empty body.
    if (record.blockCount > 0) {
        off_t size = sizeOf(textFile_.get());
        off_t start = off_t(record.firstBlock) * off_t(kBlockSize);
        if (size < 0 || start >= size) return fail(ErrOpen);
        off_t available = size - start;
        size_t want = std::min<off_t>(off_t(record.blockCount) * off_t(kBlockSize), available);
        std::vector<uint8_t> blocks(want);
        size_t got = readAt(textFile_.get(), start, blocks.data(), want);
        if (got == 0) return fail(ErrOpen);
        text.reserve(got);
        for (size_t at = 0; at < got; at += kBlockSize) {
            // Each block starts with a length byte followed by its text. The length is limited to
            // the bytes really read: if 11 bytes remain and the length byte says 40, 10 bytes are
            // taken.
            size_t length = blocks[at];
            size_t present = std::min(got - at, kBlockSize) - 1;
            if (length > present) length = present;
            text.append(reinterpret_cast<const char*>(blocks.data() + at + 1), length);
            header.textSize += int32_t(length);
        }
    }
    header.bodyLines = textToLines(text);
    return 1;
}

std::string HudsonBase::lastReadFile() const { return joinPath(lastReadPath_, kLastReadName); }

// The stored number is that of the last message read; messages at or below it
// count as read. (A purged last-read message thus leaves the next one unread.)
int HudsonBase::getLastRead() {
    if (!valid()) return fail(ErrNoPath);
    FilePtr f(openSharedNoCase(lastReadFile(), "rb"));
    if (!f) return fail(ErrOpen);
    uint8_t record[kLastReadRecordSize];
    off_t offset = off_t(userNumber) * off_t(kLastReadRecordSize);
    // A user whose record lies beyond the end of the file, or is cut short, has read nothing yet.
    if (readAt(f.get(), offset, record, kLastReadRecordSize) != kLastReadRecordSize) return 0;
    uint16_t stored = le::get16(record + 2 * boardSlot());
    if (stored == 0) return 0;
    int read = 0;
    if (ascending_) {
        // The position after the last number not above the stored one is itself the relative
        // number. With messages 3, 7, 9 and 8 stored, the result is 2.
        read = int(std::upper_bound(index_.begin(), index_.end(), stored,
                                    [](uint16_t n, const Entry& e) { return n < e.number; }) -
                   index_.begin());
    } else {
        // Out of order, the result is a count of messages at or below the mark, not necessarily a
        // position.
        for (const Entry& e : index_) read += e.number <= stored ? 1 : 0;
    }
    return read;
}

int HudsonBase::setLastRead(int rel) {
    if (!valid()) return fail(ErrNoPath);
    FilePtr f(openSharedNoCase(lastReadFile(), "r+b"));
    if (!f) return fail(ErrOpen);
    uint8_t record[kLastReadRecordSize] = {};
    off_t offset = off_t(userNumber) * off_t(kLastReadRecordSize);
    // One record holds the marks of all boards for this user, so the existing ones are fetched
    // first and written back; otherwise they would be zeroed.
    readAt(f.get(), offset, record, kLastReadRecordSize);  // what is there; zeros beyond
    // A rel outside the board's messages is stored as number 1.
    uint16_t number = (rel >= 1 && rel <= count()) ? uint16_t(relToUid(rel)) : uint16_t(1);
    le::put16(record + 2 * boardSlot(), number);
    if (!writeAt(f.get(), offset, record, kLastReadRecordSize)) return fail(ErrWrite);
    return 1;
}
