// The changing operations of a Squish base: new messages (with purging and
// first-fit reuse of free frames), replacing, removing and in-place header
// changes. Each runs under the base lock. Every frame a change will touch is
// read and checked before the first byte is written, so a damaged chain gives
// an error and leaves the base as it was.

#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/little_endian.h"
#include "msgbase/squish/squish_base.h"
#include "msgbase/squish/squish_test_hooks.h"

using namespace squish;

namespace {

// One readable frame of a chain, checked to be of the expected kind.
bool isFreeKind(const FrameHeader& f) { return f.type == FrameFree; }
bool isMessageKind(const FrameHeader& f) { return f.type == FrameMessage || f.type == FrameReplacing; }

std::string controlInformation(const TextLines& lines) {
    std::string control;
    for (const TextLine& line : lines) {
        size_t end = line.text.find('\n');
        control.append(line.text, 0, end);
    }
    control.push_back('\0');
    return control;
}

std::string messageText(const MsgHeader& h) {
    std::string text;
    appendLinesAsText(h.rfcLines, text);
    appendLinesAsText(h.bodyLines, text);
    text.push_back('\0');
    return text;
}

}  // namespace

// ---- frame chains -----------------------------------------------------------------

SquishBase::Chain SquishBase::messageChain() {
    return Chain{isMessageKind, baseValues_.firstFrame, baseValues_.lastFrame};
}

SquishBase::Chain SquishBase::freeChain() { return Chain{isFreeKind, baseValues_.firstFree, baseValues_.lastFree}; }

// Checks that the neighbours of frame f at `position` point back at it, and that a
// frame without a neighbour on one side is that end of its chain.
int SquishBase::checkLinks(uint32_t position, const FrameHeader& f, const Chain& chain) {
    if (f.prev == position || f.next == position || (f.prev != 0 && f.prev == f.next)) return fail(ErrOpen);
    FrameHeader other;
    if (f.prev != 0) {
        if (!readFrame(f.prev, other) || !chain.isKind(other) || other.next != position) return fail(ErrOpen);
    } else if (chain.first != position) {
        return fail(ErrOpen);
    }
    if (f.next != 0) {
        if (!readFrame(f.next, other) || !chain.isKind(other) || other.prev != position) return fail(ErrOpen);
    } else if (chain.last != position) {
        return fail(ErrOpen);
    }
    return 1;
}

// Checks that the last frame of a chain (read into `last`) ends it; an empty chain
// has no first frame either.
int SquishBase::checkTail(const Chain& chain, FrameHeader& last) {
    if (chain.last != 0) {
        if (!readFrame(chain.last, last) || !chain.isKind(last) || last.next != 0) return fail(ErrOpen);
    } else if (chain.first != 0) {
        return fail(ErrOpen);
    }
    return 1;
}

// Where frame f stands in its chain, its neighbours now point on: the one before
// it at `after`, the one behind it at `before` (the chain's ends where it has none).
// A chain end that moves is written to the base header first, then the
// neighbours' links: an end never names a frame that has left the chain, so a
// program walking (or appending to) the chain at any moment finds only frames of
// its kind. Passing f's own neighbours takes f out of the chain.
int SquishBase::bridge(const FrameHeader& f, uint32_t after, uint32_t before, const Chain& chain) {
    if (f.prev == 0 || f.next == 0) {
        if (f.prev == 0) chain.first = after;
        if (f.next == 0) chain.last = before;
        if (!writeBaseHeader()) return 0;
    }
    FrameHeader other;
    if (f.prev != 0) {
        if (!readFrame(f.prev, other)) return 0;
        other.next = after;
        if (!writeFrame(f.prev, other)) return 0;
    }
    if (f.next != 0) {
        if (!readFrame(f.next, other)) return 0;
        other.prev = before;
        if (!writeFrame(f.next, other)) return 0;
    }
    return 1;
}

// Links the frame at `position`, already written as the new end, behind `last`
// (checked by checkTail, and read unless the chain was empty). The old end
// points on first, then the base header names the new one; in between a walk
// from the start already reaches the new frame and the header's end is still
// a frame of the chain. The header write also carries whatever else changed.
int SquishBase::linkAtEnd(uint32_t position, FrameHeader& last, const Chain& chain) {
    if (chain.last != 0) {
        last.next = position;
        if (!writeFrame(chain.last, last)) return 0;
    } else {
        chain.first = position;
    }
    chain.last = position;
    return writeBaseHeader();
}

int SquishBase::checkMessageLinks(uint32_t position, const FrameHeader& f) {
    return checkLinks(position, f, messageChain());
}

// Puts `replacement` where the message frame `old` stands in the message chain.
int SquishBase::relinkMessage(const FrameHeader& old, uint32_t replacement) {
    return bridge(old, replacement, replacement, messageChain());
}

// Takes a free frame out of the free chain.
int SquishBase::unlinkFree(uint32_t position, const FrameHeader& f) {
    const Chain chain = freeChain();
    return checkLinks(position, f, chain) && bridge(f, f.next, f.prev, chain) ? 1 : 0;
}

// Links a frame at the end of the free chain.
int SquishBase::appendFree(uint32_t position, FrameHeader f) {
    const Chain chain = freeChain();
    FrameHeader last;
    if (chain.last != 0 && chain.last == position) return fail(ErrOpen);
    if (!checkTail(chain, last)) return 0;
    f.type = FrameFree;
    f.prev = chain.last;
    f.next = 0;
    if (!writeFrame(position, f)) return 0;
    return linkAtEnd(position, last, chain);
}

// First fit: the first free frame of at least `needed` bytes; for a replaced
// message its own frame counts as the last one of the free chain; else the end
// of the file. Only reads, so nothing has changed when it fails.
int SquishBase::findPlacement(uint32_t needed, const OpenFrame* replacing, Placement& place) {
    place = Placement{};
    // Each frame takes at least its 28-byte header, so a longer walk is a loop.
    const uint64_t limit = sqdSize_ / kFrameHeaderSize + 1;
    uint64_t steps = 0;
    for (uint32_t position = baseValues_.firstFree; position != 0;) {
        if (++steps > limit) return fail(ErrOpen);
        FrameHeader f;
        if (!readFrame(position, f)) return 0;
        if (!isFreeKind(f)) return fail(ErrOpen);
        if (f.frameLength >= needed) {
            place.position = position;
            place.frameLength = f.frameLength;
            place.reused = true;
            return 1;
        }
        position = f.next;
    }
    if (replacing && replacing->frame.frameLength >= needed) {
        place.position = replacing->position;
        place.frameLength = replacing->frame.frameLength;
        place.oldFrame = true;
        return 1;
    }
    // The end of the file must lie behind the frames at the ends of both chains,
    // or a new frame there would overwrite one of them.
    const uint64_t end = baseValues_.endOfFile;
    if (end < baseValues_.headerLength) return fail(ErrOpen);
    for (uint32_t tail : {baseValues_.lastFrame, baseValues_.lastFree}) {
        if (tail == 0) continue;
        FrameHeader f;
        if (!readFrame(tail, f)) return 0;
        if (uint64_t(tail) + kFrameHeaderSize + f.frameLength > end) return fail(ErrOpen);
    }
    if (end + kFrameHeaderSize + needed > uint64_t(UINT32_MAX)) return fail(ErrFrame);
    place.position = uint32_t(end);
    place.frameLength = needed;
    place.atEnd = true;
    return 1;
}

int SquishBase::writeMessageBytes(uint32_t position, const FrameHeader& frame, const uint8_t* xmsg,
                                  const std::string& control, const std::string& text) {
    std::string bytes(kFrameHeaderSize + kXmsgSize, '\0');
    bytes.reserve(bytes.size() + control.size() + text.size());
    formatFrameHeader(frame, reinterpret_cast<uint8_t*>(bytes.data()));
    std::memcpy(bytes.data() + kFrameHeaderSize, xmsg, kXmsgSize);
    bytes += control;
    bytes += text;
    if (!writeAt(sqdFd_, position, bytes.data(), bytes.size())) return fail(ErrWrite);
    const uint64_t end = uint64_t(position) + bytes.size();
    if (end > sqdSize_) sqdSize_ = end;
    return 1;
}

// ---- removing -----------------------------------------------------------------------

// Moves the message at index position `at` (0-based) to the free chain. The
// writes go in an order that leaves, after any of them, a base that every reader
// can walk and that opening puts right (squish_repair.cpp):
//  1. the index without the entry; until the count drops, the last slot repeats
//     the one before it, so no entry names the frame and the repeat shows the
//     removal under way;
//  2. the chain ends in the base header (with the lower count), where the frame
//     was an end; then its neighbours' links past it;
//  3. the frame itself as free, behind the last free frame; the old last free
//     frame's link; the base header with the new end of the free chain.
int SquishBase::removeAt(size_t at) {
    if (at >= index_.size()) return fail(ErrRange);
    const IndexEntry removed = index_[at];
    if (removed.frame == 0) return fail(ErrBusy);
    const uint32_t position = removed.frame;
    FrameHeader f;
    if (!readMessageFrame(position, f) || !checkMessageLinks(position, f)) return 0;
    FrameHeader lastFree;
    if (baseValues_.lastFree == position || !checkTail(freeChain(), lastFree)) return fail(ErrOpen);

    const size_t slots = index_.size();
    index_.erase(index_.begin() + long(at));
    if (slots >= 2 && !writeIndexEntries(at, slots - at)) return abandonChange();
    --baseValues_.count;
    --baseValues_.highest;
    indexCut_ = true;
    if (lockedUid_ == removed.uid) {
        lockedUid_ = 0;
        lockedIndex = 0;
    }
    if (!bridge(f, f.next, f.prev, messageChain()) || !appendFree(position, f)) return abandonChange();
    return 1;
}

int SquishBase::purgeForNew() {
    const uint32_t maximum = baseValues_.maxMessages;
    if (maximum == 0) return 1;
    const uint32_t currentUid = (current >= 1 && size_t(current) <= index_.size()) ? index_[current - 1].uid : 0;
    bool purged = false;
    while (baseValues_.count >= maximum) {
        uint64_t at = uint64_t(baseValues_.skipCount);  // skip messages stay: purge from skip + 1
        if (at >= index_.size()) break;
        if (!waitForCreators(index_[size_t(at)].uid)) return 0;
        if (at >= index_.size()) break;
        if (!removeAt(size_t(at))) return 0;
        purged = true;
    }
    if (purged && currentUid != 0) {
        int position = positionOfUid(currentUid);
        current = position != 0 ? position : std::min<int>(current, int(index_.size()));
    }
    return 1;
}

int SquishBase::remove() {
    if (!isOpen_) return fail(ErrOpen);
    const IndexEntry* entry = currentEntry();
    if (!entry) return 0;
    const uint32_t uid = entry->uid;
    messageOpen_ = 0;
    SquishLock held(*this);
    if (!held.ok()) return 0;
    if (!waitForCreators(uid)) return 0;
    OpenFrame open;
    int at = resolveTarget(uid, open);
    // Another program removed it while we waited for the lock, or it was the
    // removal a killed writer left half-done, finished just now: it is gone.
    if (at == 0 && lastError == ErrRange && positionOfUid(uid) == 0) return held.release() ? 1 : 0;
    if (at == 0 || !removeAt(size_t(at - 1))) return 0;
    return held.release() ? 1 : 0;
}

// ---- other programs at work ---------------------------------------------------------

// An index entry with frame 0 is a message that another program is creating: it
// took the entry (and the count) under the lock and fills it in by its position
// under a later lock. Removing an entry in front of it would shift it, and the
// other program would fill a slot that is no longer its own. So, while such an
// entry stands at or behind the message with `uid`, give the lock back and look
// again, for as long as a lock attempt lasts; when it is still there the area is
// busy (error 9) and nothing has changed.
int SquishBase::waitForCreators(uint32_t uid) {
    for (int attempt = 0;; ++attempt) {
        if (!ensureIndex()) return 0;
        auto from = std::lower_bound(index_.begin(), index_.end(), uid,
                                     [](const IndexEntry& e, uint32_t u) { return e.uid < u; });
        if (std::none_of(from, index_.end(), [](const IndexEntry& e) { return e.frame == 0; })) return 1;
        if (attempt == kLockAttempts || lockDepth_ != 1) return fail(ErrBusy);
        if (!unlock()) return 0;
        if (testHooks.whileWaiting) testHooks.whileWaiting();
        pause(kLockPauseMs);
        if (!lock()) return 0;
    }
}

// ---- writing ----------------------------------------------------------------------

// The message with `uid` in the index as it is now (after the lock re-read):
// its 1-based position, with its frame read and checked. 0 when it is gone.
// An entry that names a freed frame is what a writer killed half-way through a
// removal leaves where opening does not look; the base is put right once and
// the message looked up again.
int SquishBase::resolveTarget(uint32_t uid, OpenFrame& open) {
    for (bool repaired = false;; repaired = true) {
        if (!ensureIndex()) return 0;
        int at = positionOfUid(uid);
        if (at == 0) return fail(ErrRange);
        open.position = index_[at - 1].frame;
        if (open.position == 0) return fail(ErrBusy);  // being created or replaced elsewhere
        if (readMessageFrame(open.position, open.frame)) return at;
        const int32_t error = lastError;
        FrameHeader f;
        if (repaired || !readFrame(open.position, f) || f.type != FrameFree) return fail(error);
        repairInterrupted();
        if (!ensureIndex() || (positionOfUid(uid) == at && index_[at - 1].frame == open.position))
            return fail(error);
    }
}

// A frame of type 3 is being replaced by a program that writes the new
// contents after giving up the lock. Let it finish: give the lock back and look
// again, for as long as a lock attempt lasts. When the frame changes meanwhile
// the other program was busy with it (error 9); when it stays as it is, its
// writer is gone and the message may be replaced.
int SquishBase::waitOutReplacer(uint32_t uid, OpenFrame& open) {
    if (lockDepth_ != 1) return fail(ErrBusy);
    const uint32_t position = open.position;
    for (int attempt = 0; attempt < kLockAttempts; ++attempt) {
        if (!unlock()) return 0;
        pause(kLockPauseMs);
        if (!lock()) return 0;
        if (!ensureIndex()) return 0;
        const int at = positionOfUid(uid);
        FrameHeader f;
        if (at == 0 || index_[at - 1].frame != position || !readFrame(position, f) ||
            f.type != FrameReplacing)
            return fail(ErrBusy);
        open.frame = f;
    }
    return 1;
}

// A new message: a reused free frame leaves the free chain first, then the
// frame is written whole, then its index entry behind the counted ones, then
// the old last frame's link, and last the base header with the count, the new
// chain end and the next UMSGID. Until that header write the message is not
// counted: a kill before the link leaves it unreachable (its space lost at
// worst), one after the link leaves it in the chain, where opening counts it in.
int SquishBase::writeNew(const std::string& control, const std::string& text) {
    if (!purgeForNew()) return 0;
    const uint32_t needed = uint32_t(kXmsgSize + control.size() + text.size());
    const uint32_t uid = baseValues_.nextUid;
    if (uid == 0 || uid == UINT32_MAX) return fail(ErrFrame);
    Placement place;
    if (!findPlacement(needed, nullptr, place)) return 0;
    const Chain messages = messageChain();
    FrameHeader last;
    if (!checkTail(messages, last)) return 0;
    FrameHeader reusedFrame;
    if (place.reused) {
        if (!readFrame(place.position, reusedFrame) || !unlinkFree(place.position, reusedFrame))
            return abandonChange();
    }
    FrameHeader frame;
    frame.prev = messages.last;
    frame.next = 0;
    frame.frameLength = place.frameLength;
    frame.messageLength = needed;
    frame.controlLength = uint32_t(control.size());
    frame.type = FrameMessage;
    uint8_t xmsg[kXmsgSize];
    headerToXmsg(header, uid, nullptr, xmsg);
    if (!writeMessageBytes(place.position, frame, xmsg, control, text)) return abandonChange();
    index_.push_back(IndexEntry{place.position, uid, indexHash(header.to, xmsgAttributes(xmsg))});
    if (!writeIndexEntries(index_.size() - 1, 1)) return abandonChange();
    if (place.atEnd) baseValues_.endOfFile = place.position + kFrameHeaderSize + needed;
    ++baseValues_.count;
    ++baseValues_.highest;
    baseValues_.nextUid = uid + 1;
    if (!linkAtEnd(place.position, last, messages)) return abandonChange();
    header.number = int32_t(uid);
    return 1;
}

int SquishBase::writeReplace(const std::string& control, const std::string& text) {
    const IndexEntry* entry = currentEntry();
    if (!entry) return 0;
    const uint32_t uid = entry->uid;
    OpenFrame open;
    if (!resolveTarget(uid, open)) return 0;
    if (open.frame.type == FrameReplacing && !waitOutReplacer(uid, open)) return 0;
    const int at = positionOfUid(uid);
    if (at == 0) return fail(ErrRange);
    if (!checkMessageLinks(open.position, open.frame)) return 0;
    const uint32_t needed = uint32_t(kXmsgSize + control.size() + text.size());
    Placement place;
    if (!findPlacement(needed, &open, place)) return 0;
    FrameHeader lastFree;
    if (!place.oldFrame && !checkTail(freeChain(), lastFree)) return 0;
    uint8_t previous[kXmsgSize];
    if (!readAt(sqdFd_, uint64_t(open.position) + kFrameHeaderSize, previous, kXmsgSize)) return fail(ErrOpen);

    uint8_t xmsg[kXmsgSize];
    headerToXmsg(header, uid, previous, xmsg);
    const IndexEntry replaced{place.position, uid, indexHash(header.to, xmsgAttributes(xmsg))};
    // A note behind the counted index entries names the frame the message is
    // going to; opening takes it from there when this stops half-way (see
    // squish_repair.cpp). Readers never look past the count; it is cut away
    // when the lock is released.
    if (!writeIndexNote(replaced)) return 0;
    // Mark the frame, so that a crash from here on leaves a readable message
    // that other programs know to be in the middle of a change.
    FrameHeader marked = open.frame;
    marked.type = FrameReplacing;
    if (!writeFrame(open.position, marked)) return abandonChange();
    // Until the index names the new frame, a failure puts the old one back as it was.
    auto undo = [&] {
        int32_t error = lastError;
        writeFrame(open.position, open.frame);
        lastError = error;
        return abandonChange();
    };

    FrameHeader frame;
    frame.prev = open.frame.prev;
    frame.next = open.frame.next;
    frame.frameLength = place.frameLength;
    frame.messageLength = needed;
    frame.controlLength = uint32_t(control.size());
    frame.type = FrameMessage;
    if (place.oldFrame) {
        if (!writeMessageBytes(open.position, frame, xmsg, control, text)) return undo();
        index_[at - 1] = replaced;
        if (!writeIndexEntries(size_t(at - 1), 1)) return abandonChange();
    } else {
        // The new frame is written whole and the index names it before the chain
        // does; only then does the old frame leave the chain for the free one. No
        // index entry ever names a free frame, and the chain holds one version
        // of the message or the other at every step.
        FrameHeader reusedFrame;
        if (place.reused) {
            if (!readFrame(place.position, reusedFrame) || !unlinkFree(place.position, reusedFrame))
                return undo();
        }
        if (!writeMessageBytes(place.position, frame, xmsg, control, text)) return undo();
        // A frame at the end is claimed in the header before anything names it,
        // so no other writer places a frame over it.
        if (place.atEnd) {
            baseValues_.endOfFile = place.position + kFrameHeaderSize + needed;
            if (!writeBaseHeader()) return undo();
        }
        index_[at - 1] = replaced;
        if (!writeIndexEntries(size_t(at - 1), 1)) return abandonChange();
        if (!relinkMessage(open.frame, place.position) || !appendFree(open.position, open.frame))
            return abandonChange();
    }
    header.number = int32_t(uid);
    return 1;
}

bool SquishBase::createOnFirstWrite() {
    // Another program may be making the same base at this moment (its files
    // appear one after the other): its base is used once it is whole.
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (openBase(true) == 1) return true;
        ::usleep(100 * 1000);
    }
    return false;
}

int SquishBase::write(int replace) {
    if (!isOpen_) return fail(ErrOpen);
    if (missing && (replace || !createOnFirstWrite())) return replace ? fail(ErrRange) : 0;
    if (!ensureIndex()) return 0;
    if (replace && (current < 1 || size_t(current) > index_.size())) return fail(ErrRange);
    const std::string control = controlInformation(header.controlLines);
    const std::string text = messageText(header);
    if (uint64_t(kXmsgSize) + control.size() + text.size() > uint64_t(INT32_MAX) - kFrameHeaderSize)
        return fail(ErrFrame);
    messageOpen_ = 0;
    SquishLock held(*this);
    if (!held.ok()) return 0;
    int ok = replace ? writeReplace(control, text) : writeNew(control, text);
    if (!ok) return 0;
    return held.release() ? 1 : 0;
}

// ---- in-place changes -------------------------------------------------------------

int SquishBase::changeAttributes(uint32_t uid, uint32_t clearBits, uint32_t setBits, uint32_t* before) {
    SquishLock held(*this);
    if (!held.ok()) return 0;
    OpenFrame open;
    if (!resolveTarget(uid, open)) return 0;
    uint8_t bytes[4];
    const uint64_t offset = uint64_t(open.position) + kFrameHeaderSize;
    if (!readAt(sqdFd_, offset, bytes, sizeof bytes)) return fail(ErrOpen);
    uint32_t squish = le::get32(bytes);
    if (before) *before = squish;
    le::put32(bytes, (squish & ~clearBits) | setBits);
    if (!writeAt(sqdFd_, offset, bytes, sizeof bytes)) return fail(ErrWrite);
    return held.release() ? 1 : 0;
}

int SquishBase::rewriteHeader() {
    if (!isOpen_) return fail(ErrOpen);
    const IndexEntry* entry = currentEntry();
    if (!entry) return 0;
    const uint32_t uid = entry->uid;
    messageOpen_ = 0;
    SquishLock held(*this);
    if (!held.ok()) return 0;
    OpenFrame open;
    const int at = resolveTarget(uid, open);
    if (at == 0) return 0;
    if (open.frame.messageLength > open.frame.frameLength) return fail(ErrFrame);
    const uint64_t offset = uint64_t(open.position) + kFrameHeaderSize;
    uint8_t previous[kXmsgSize];
    if (!readAt(sqdFd_, offset, previous, kXmsgSize)) return fail(ErrOpen);
    uint8_t xmsg[kXmsgSize];
    headerToXmsg(header, uid, previous, xmsg);
    if (!writeAt(sqdFd_, offset, xmsg, kXmsgSize)) return fail(ErrWrite);
    // The index hash follows the addressee and the received bit.
    const uint32_t hash = indexHash(header.to, xmsgAttributes(xmsg));
    if (index_[at - 1].hash != hash) {
        index_[at - 1].hash = hash;
        touchIndex(size_t(at - 1));
    }
    return held.release() ? 1 : 0;
}

int SquishBase::lockMessage() {
    if (!isOpen_) return fail(ErrOpen);
    const IndexEntry* entry = currentEntry();
    if (!entry) return 0;
    const uint32_t uid = entry->uid;
    uint32_t before = 0;
    if (!changeAttributes(uid, kSquishLocal, kSquishLocked, &before)) return 0;
    lockedIndex = current;
    lockedUid_ = uid;
    savedLockBits = ((before & kSquishLocal) ? 1 : 0) | ((before & kSquishLocked) ? 2 : 0);
    return 1;
}

int SquishBase::unlockMessage() {
    if (!isOpen_) return fail(ErrOpen);
    if (lockedIndex == 0 || lockedUid_ == 0) return 0;
    const uint32_t setBits = ((savedLockBits & 1) ? kSquishLocal : 0) | ((savedLockBits & 2) ? kSquishLocked : 0);
    const uint32_t clearBits = (savedLockBits & 2) ? 0 : kSquishLocked;
    if (!changeAttributes(lockedUid_, clearBits, setBits, nullptr)) return 0;
    lockedIndex = 0;
    lockedUid_ = 0;
    return 1;
}
