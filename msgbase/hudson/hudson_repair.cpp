// Opening a board checks the record files against each other and msginfo.bbs
// against msgidx.bbs. A writer killed in the middle of a change leaves at most
// one message half done, because every change is made under the base lock in
// the order text, header, addressee, index, counts:
//   - a header record more than msgidx.bbs holds: the message is whole (its
//     text went first) but not indexed yet; its index records are completed
//     from the header, so that the next new message does not overwrite it;
//   - counts in msginfo.bbs that do not match msgidx.bbs: they are counted again.
// Anything else (an index shorter than the headers by more than one message,
// or longer than them) is damage this program cannot undo: the user is told
// once, and no new message is put where it would overwrite a header that the
// index lost.

#include <algorithm>

#include "config/text_ids.h"
#include "foundation/text_utils.h"
#include "msgbase/base_notices.h"
#include "msgbase/hudson/hudson_base.h"
#include "msgbase/hudson/hudson_io.h"
#include "msgbase/hudson/hudson_lock.h"

using namespace hudson;

namespace {

uint16_t clamp16(uint32_t n) { return uint16_t(std::min<uint32_t>(n, 0xFFFF)); }

// What a killed writer can leave: the files agree, or one header is not indexed.
bool repairable(uint32_t headers, uint32_t indexes) { return headers == indexes || headers == indexes + 1; }

}  // namespace

HudsonBase::RecordCounts HudsonBase::recordCounts() const {
    RecordCounts counts;
    const off_t indexSize = sizeOf(indexFile_.get());
    const off_t headerSize = sizeOf(headerFile_.get());
    const off_t textSize = sizeOf(textFile_.get());
    counts.indexes = uint32_t(std::max<off_t>(indexSize, 0) / off_t(kIndexRecordSize));
    counts.headers = uint32_t(std::max<off_t>(headerSize, 0) / off_t(kHeaderRecordSize));
    counts.textBlocks = uint64_t((std::max<off_t>(textSize, 0) + off_t(kBlockSize) - 1) / off_t(kBlockSize));
    return counts;
}

bool HudsonBase::countsAgree() const {
    if (info_.highest < tally_.highest || info_.total != clamp16(tally_.total)) return false;
    for (size_t b = 0; b < size_t(kBoards); ++b)
        if (info_.active[b] != clamp16(tally_.live[b])) return false;
    return true;
}

void HudsonBase::checkRecordFiles() {
    RecordCounts files = recordCounts();
    // Nothing at all is written to a base damaged beyond that: the tosser's
    // repair tools rebuild it from what is there.
    if (repairable(files.headers, files.indexes) && (files.headers != files.indexes || !countsAgree())) {
        // Another program holding the lock is in the middle of a change, not
        // dead: what it leaves is looked at again at the next open.
        Lock lock(*this);
        if (lock.held() && repairUnderLock()) files = recordCounts();
    }
    if (!repairable(files.headers, files.indexes))
        reportBaseNotice(basePath_, TextHudsonIndexLostRecords, basePath_, files.headers, files.indexes);
}

// Everything is read again under the lock: a writer may have finished since.
int HudsonBase::repairUnderLock() {
    if (!refreshInfo() || !loadIndex()) return 0;
    const RecordCounts files = recordCounts();
    if (!repairable(files.headers, files.indexes)) return 1;
    const bool completed = files.headers == files.indexes + 1 && completeUnindexedMessage(files.indexes);
    if (!completed && countsAgree()) return 1;
    info_.highest = std::max(info_.highest, tally_.highest);
    info_.total = clamp16(tally_.total);
    for (size_t b = 0; b < size_t(kBoards); ++b) info_.active[b] = clamp16(tally_.live[b]);
    return writeInfo();
}

// The header at record, the last one, that msgidx.bbs does not reach yet. Only
// a header that can be a message of this base is taken; anything else is left
// for the next new message to overwrite, as it would have been. The message is
// added to the counts in memory (the writer died before it counted it); the
// caller writes them.
int HudsonBase::completeUnindexedMessage(uint32_t record) {
    if (!toIndexFile_) return 0;
    HeaderRecord r;
    if (!readHeaderRecord(record, r)) return 0;
    if (r.number == 0 || r.number == kDeletedNumber || r.board < 1 || r.board > kBoards) return 0;
    if (r.blockCount > 0 && uint64_t(r.firstBlock) + r.blockCount > recordCounts().textBlocks) return 0;
    const bool deleted = (r.attributeWord & kWordDeleted) != 0;
    const std::string addressee = deleted                               ? std::string(kDeletedName)
                                  : (r.attributeWord & kWordReceived) ? std::string(kReceivedName)
                                                                      : cutTo(r.to, kNameLimit);
    if (!writeIndexRecords(record, deleted ? kDeletedNumber : r.number, r.board, addressee)) return 0;
    if (deleted) return 1;
    ++tally_.live[size_t(r.board - 1)];
    ++tally_.total;
    tally_.highest = std::max(tally_.highest, r.number);
    info_.highest = std::max(info_.highest, r.number);
    info_.total = clamp16(info_.total + 1u);
    info_.active[size_t(r.board - 1)] = clamp16(info_.active[size_t(r.board - 1)] + 1u);
    if (r.board == board_) {
        if (!index_.empty() && r.number <= index_.back().number) ascending_ = false;
        index_.push_back(Entry{r.number, record});
        highestSeen_ = std::max(highestSeen_, r.number);
    }
    return 1;
}
