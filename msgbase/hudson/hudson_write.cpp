// The changing operations of a Hudson board. Each runs under the base lock and
// writes in an order that keeps the base consistent if it stops half-way: the
// text blocks first, then the header record, then the two index records that
// make the message visible, and the counts last. A failure or a kill part-way
// leaves at most unreferenced blocks, an unindexed header record (which the
// next open or new message completes from the header) or counts one off (which
// the next open counts again).

#include <algorithm>

#include "foundation/little_endian.h"
#include "foundation/text_utils.h"
#include "msgbase/hudson/hudson_base.h"
#include "msgbase/hudson/hudson_io.h"
#include "msgbase/hudson/hudson_lock.h"

using namespace hudson;

int HudsonBase::lockBase(int on) {
    if (on) {
        if (baseLocked || !infoFile_) return 0;
        if (!lockStream(infoFile_.get(), 0, off_t(kInfoSize))) return 0;
        baseLocked = 1;
        return 1;
    }
    if (!baseLocked) return 0;
    baseLocked = 0;
    return infoFile_ && unlockStream(infoFile_.get(), 0, off_t(kInfoSize)) ? 1 : 0;
}

// Another program may have added or removed messages since open: the highest
// number and the counts are taken fresh from the file once the lock is held, so
// no number is handed out twice and no other board's count is overwritten.
int HudsonBase::refreshInfo() {
    uint8_t raw[kInfoSize];
    if (readAt(infoFile_.get(), 0, raw, kInfoSize) != kInfoSize) return fail(ErrOpen);
    info_ = decodeInfo(raw);
    int32_t corrected = int32_t(info_.active[size_t(boardSlot())]) + boardCorrection_;
    info_.active[size_t(boardSlot())] = uint16_t(std::clamp<int32_t>(corrected, 0, 0xFFFF));
    return 1;
}

int HudsonBase::writeInfo() {
    uint8_t raw[kInfoSize];
    encodeInfo(info_, raw);
    if (!writeAt(infoFile_.get(), 0, raw, kInfoSize)) return fail(ErrWrite);
    boardCorrection_ = 0;
    return 1;
}

int HudsonBase::writeHeaderRecord(uint32_t record, const HeaderRecord& r) {
    uint8_t raw[kHeaderRecordSize];
    encodeHeader(r, raw);
    if (!writeAt(headerFile_.get(), off_t(record) * off_t(kHeaderRecordSize), raw, kHeaderRecordSize))
        return fail(ErrWrite);
    return 1;
}

int HudsonBase::writeIndexRecords(uint32_t record, uint16_t number, uint8_t board, const std::string& toName) {
    uint8_t to[kToIndexRecordSize];
    le::putLengthPrefixed(to, kToIndexRecordSize, toName);
    if (!writeAt(toIndexFile_.get(), off_t(record) * off_t(kToIndexRecordSize), to, kToIndexRecordSize))
        return fail(ErrWrite);
    uint8_t idx[kIndexRecordSize];
    le::put16(idx, number);
    idx[2] = board;
    if (!writeAt(indexFile_.get(), off_t(record) * off_t(kIndexRecordSize), idx, kIndexRecordSize))
        return fail(ErrWrite);
    return 1;
}

namespace {

std::string addresseeEntry(const MsgHeader& h) {
    return (h.attributes & AttrReceived) ? std::string(kReceivedName) : cutTo(h.to, kNameLimit);
}

// The text packed into 256-byte blocks of a length byte and up to 255 bytes. The
// last block is padded to full size, so the file stays a whole number of blocks.
std::vector<uint8_t> packBlocks(const std::string& text) {
    size_t blocks = (text.size() + kBlockTextSize - 1) / kBlockTextSize;
    std::vector<uint8_t> out(blocks * kBlockSize, 0);
    for (size_t b = 0; b < blocks; ++b) {
        size_t from = b * kBlockTextSize;
        size_t n = std::min(kBlockTextSize, text.size() - from);
        out[b * kBlockSize] = uint8_t(n);
        std::copy_n(text.data() + from, n, out.begin() + long(b * kBlockSize + 1));
    }
    return out;
}

}  // namespace

int HudsonBase::write(int replace) {
    if (!isOpen()) return fail(ErrOpen);
    if (replace && !currentInRange()) return fail(ErrRange);
    Lock lock(*this);
    if (!lock.held()) return fail(ErrLock);
    if (!toIndexFile_) return fail(ErrWrite);
    if (!replace && !refreshInfo()) return 0;

    // Everything is worked out before the first byte is written.
    uint32_t record;
    uint16_t number;
    if (replace) {
        record = index_[size_t(current - 1)].record;
        number = index_[size_t(current - 1)].number;
    } else {
        if (sizeOf(indexFile_.get()) < 0) return fail(ErrOpen);
        RecordCounts files = recordCounts();
        // A writer killed since this board was opened left a message unindexed:
        // it is completed first, so that the new one does not take its record.
        if (files.headers == files.indexes + 1 && completeUnindexedMessage(files.indexes)) {
            if (!writeInfo()) return 0;
            files = recordCounts();
        }
        // Headers that msgidx.bbs lost would be overwritten by the new record:
        // nothing is added until the base is repaired. (One header left that
        // is no message is taken over, as any torn record is.)
        if (files.headers > files.indexes + 1) return fail(ErrWrite);
        record = files.indexes;
        uint16_t highest = std::max(info_.highest, highestSeen_);
        // One more would be the deleted marker (or wrap to 0): the base is full.
        if (highest >= kHighestNumber) return fail(ErrWrite);
        number = uint16_t(highest + 1);
    }
    const std::string text = headerText(header);
    const std::vector<uint8_t> blocks = packBlocks(text);
    const uint32_t blockCount = uint32_t(blocks.size() / kBlockSize);
    off_t textSize = sizeOf(textFile_.get());
    if (textSize < 0) return fail(ErrOpen);
    // A partial block at the end may belong to a message another program wrote;
    // the new text starts behind it.
    uint32_t firstBlock = uint32_t((textSize + off_t(kBlockSize) - 1) / off_t(kBlockSize));
    // Both block fields are 16 bits wide: text that would start or end beyond
    // them could not be found again.
    if (blockCount > 0 && uint64_t(firstBlock) + blockCount > kBlockLimit) return fail(ErrWrite);

    HeaderRecord r;
    recordFromHeader(header, r);
    r.number = number;
    r.board = uint8_t(board_);
    r.firstBlock = uint16_t(std::min<uint32_t>(firstBlock, 0xFFFF));  // exact whenever there are blocks
    r.blockCount = uint16_t(blockCount);
    r.attributeWord = uint16_t(r.attributeWord | exportMarkersFor(header.attributes, areaKind));

    if (!blocks.empty() &&
        !writeAt(textFile_.get(), off_t(firstBlock) * off_t(kBlockSize), blocks.data(), blocks.size()))
        return fail(ErrWrite);
    if (!writeHeaderRecord(record, r)) return 0;
    if (!writeIndexRecords(record, number, uint8_t(board_), addresseeEntry(header))) return 0;
    header.number = number;
    header.toHash = int32_t(record);
    if (!replace) {
        if (!index_.empty() && number <= index_.back().number) ascending_ = false;
        index_.push_back(Entry{number, record});
        highestSeen_ = std::max(highestSeen_, number);
        info_.highest = number;
        info_.total = uint16_t(std::min<int>(info_.total + 1, 0xFFFF));
        uint16_t& active = info_.active[size_t(boardSlot())];
        active = uint16_t(std::min<int>(active + 1, 0xFFFF));
        if (!writeInfo()) return 0;
    }
    return 1;
}

int HudsonBase::rewriteHeader() {
    if (!isOpen()) return fail(ErrOpen);
    if (!currentInRange()) return fail(ErrRange);
    Lock lock(*this);
    if (!lock.held()) return fail(ErrLock);
    if (!toIndexFile_) return fail(ErrWrite);
    const Entry entry = index_[size_t(current - 1)];
    HeaderRecord old;
    if (!readHeaderRecord(entry.record, old)) return 0;
    HeaderRecord r;
    recordFromHeader(header, r);
    r.number = entry.number;
    r.board = uint8_t(board_);
    r.firstBlock = old.firstBlock;
    r.blockCount = old.blockCount;
    r.attributeWord = uint16_t((r.attributeWord & ~kExportMarkers) | (old.attributeWord & kExportMarkers));
    if (!writeHeaderRecord(entry.record, r)) return 0;
    return writeIndexRecords(entry.record, entry.number, uint8_t(board_), addresseeEntry(header));
}

int HudsonBase::remove() {
    if (!isOpen()) return fail(ErrOpen);
    if (!currentInRange()) return fail(ErrRange);
    Lock lock(*this);
    if (!lock.held()) return fail(ErrLock);
    if (!toIndexFile_) return fail(ErrWrite);
    if (!refreshInfo()) return 0;
    const Entry entry = index_[size_t(current - 1)];
    HeaderRecord r;
    if (!readHeaderRecord(entry.record, r)) return 0;
    r.attributeWord = uint16_t(r.attributeWord | kWordDeleted);
    if (!writeHeaderRecord(entry.record, r)) return 0;
    if (!writeIndexRecords(entry.record, kDeletedNumber, uint8_t(board_), kDeletedName)) return 0;
    index_.erase(index_.begin() + (current - 1));
    // The locked message went away, or moved down by one with the others.
    if (lockedIndex == current) lockedIndex = 0;
    else if (lockedIndex > current) --lockedIndex;
    if (info_.total > 0) --info_.total;
    uint16_t& active = info_.active[size_t(boardSlot())];
    if (active > 0) --active;
    return writeInfo();
}

// Sets (locking) or restores (unlocking) the sent and received bits of message
// rel, so that no tosser exports it while it is being edited.
int HudsonBase::setLockBits(int rel, bool locking) {
    Lock lock(*this);
    if (!lock.held()) return fail(ErrLock);
    const uint32_t record = index_[size_t(rel - 1)].record;
    HeaderRecord r;
    if (!readHeaderRecord(record, r)) return 0;
    uint16_t word = r.attributeWord;
    if (locking) {
        savedLockBits = ((word & kWordSent) ? 1 : 0) | ((word & kWordReceived) ? 2 : 0);
        word = uint16_t(word | kWordSent | kWordReceived);
    } else {
        word = uint16_t(word & ~(kWordSent | kWordReceived));
        if (savedLockBits & 1) word = uint16_t(word | kWordSent);
        if (savedLockBits & 2) word = uint16_t(word | kWordReceived);
    }
    r.attributeWord = word;
    return writeHeaderRecord(record, r);
}

int HudsonBase::lockMessage() {
    if (!isOpen()) return fail(ErrOpen);
    if (!currentInRange()) return fail(ErrRange);
    // Locking again would remember our own markers as the message's: it would
    // then never be exported. One message at a time; the previous one is given back.
    if (lockedIndex == current) return 1;
    if (lockedIndex != 0 && !unlockMessage()) return 0;
    if (!setLockBits(current, true)) return 0;
    lockedIndex = current;
    return 1;
}

int HudsonBase::unlockMessage() {
    if (lockedIndex == 0) return 1;
    if (!isOpen()) return fail(ErrOpen);
    if (lockedIndex < 1 || lockedIndex > count()) {
        lockedIndex = 0;
        return fail(ErrRange);
    }
    if (!setLockBits(lockedIndex, false)) return 0;
    lockedIndex = 0;
    return 1;
}
