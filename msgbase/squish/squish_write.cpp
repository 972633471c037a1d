// The changing operations of a Squish base: new messages (with purging and
// first-fit reuse of free frames), replacing, removing and in-place header
// changes. Each runs under the base lock. Every frame a change will touch is
// read and checked before the first byte is written, so a damaged chain gives
// an error and leaves the base as it was.

#include <algorithm>
#include <climits>
#include <cstring>

#include "foundation/little_endian.h"
#include "msgbase/squish/squish_base.h"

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
int SquishBase::bridge(const FrameHeader& f, uint32_t after, uint32_t before, const Chain& chain) {
    FrameHeader other;
    if (f.prev != 0) {
        if (!readFrame(f.prev, other)) return 0;
        other.next = after;
        if (!writeFrame(f.prev, other)) return 0;
    } else {
        chain.first = after;
    }
    if (f.next != 0) {
        if (!readFrame(f.next, other)) return 0;
        other.prev = before;
        if (!writeFrame(f.next, other)) return 0;
    } else {
        chain.last = before;
    }
    return 1;
}

// Links the frame at `position`, already written as the new end, behind `last`
// (checked by checkTail, and read unless the chain was empty).
int SquishBase::linkAtEnd(uint32_t position, FrameHeader& last, const Chain& chain) {
    if (chain.last != 0) {
        last.next = position;
        if (!writeFrame(chain.last, last)) return 0;
    } else {
        chain.first = position;
    }
    chain.last = position;
    return 1;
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

// Moves the message at index position `at` (0-based) to the free chain.
int SquishBase::removeAt(size_t at) {
    if (at >= index_.size()) return fail(ErrRange);
    const uint32_t position = index_[at].frame;
    FrameHeader f;
    if (!readMessageFrame(position, f) || !checkMessageLinks(position, f)) return 0;
    FrameHeader lastFree;
    if (!checkTail(freeChain(), lastFree)) return 0;
    if (!bridge(f, f.next, f.prev, messageChain())) return 0;
    if (!appendFree(position, f)) return 0;
    const uint32_t uid = index_[at].uid;
    index_.erase(index_.begin() + long(at));
    touchIndex(at);
    touchIndex(index_.size());
    indexCut_ = true;
    --baseValues_.count;
    --baseValues_.highest;
    if (lockedUid_ == uid) {
        lockedUid_ = 0;
        lockedIndex = 0;
    }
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
    OpenFrame open;
    int at = resolveTarget(uid, open);
    if (at == 0 || !removeAt(size_t(at - 1))) return 0;
    return held.release() ? 1 : 0;
}

// ---- writing ----------------------------------------------------------------------

// The message with `uid` in the index as it is now (after the lock re-read):
// its 1-based position, with its frame read and checked. 0 when it is gone.
int SquishBase::resolveTarget(uint32_t uid, OpenFrame& open) {
    if (!ensureIndex()) return 0;
    int at = positionOfUid(uid);
    if (at == 0) return fail(ErrRange);
    open.position = index_[at - 1].frame;
    if (!readMessageFrame(open.position, open.frame)) return 0;
    return at;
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
        if (!readFrame(place.position, reusedFrame) || !unlinkFree(place.position, reusedFrame)) return 0;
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
    if (!writeMessageBytes(place.position, frame, xmsg, control, text)) return 0;
    if (place.atEnd) baseValues_.endOfFile = place.position + kFrameHeaderSize + needed;
    if (!linkAtEnd(place.position, last, messages)) return 0;
    index_.push_back(IndexEntry{place.position, uid, indexHash(header.to, xmsgAttributes(xmsg))});
    touchIndex(index_.size() - 1);
    ++baseValues_.count;
    ++baseValues_.highest;
    baseValues_.nextUid = uid + 1;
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

    // Mark the frame, so that a crash from here on leaves a readable message
    // that other programs know to be in the middle of a change.
    FrameHeader marked = open.frame;
    marked.type = FrameReplacing;
    if (!writeFrame(open.position, marked)) return 0;
    // Until the new frame is linked, a failure puts the old one back as it was.
    auto undo = [&] {
        int32_t error = lastError;
        writeFrame(open.position, open.frame);
        return fail(error);
    };

    uint8_t xmsg[kXmsgSize];
    headerToXmsg(header, uid, previous, xmsg);
    FrameHeader frame;
    frame.prev = open.frame.prev;
    frame.next = open.frame.next;
    frame.frameLength = place.frameLength;
    frame.messageLength = needed;
    frame.controlLength = uint32_t(control.size());
    frame.type = FrameMessage;
    if (place.oldFrame) {
        if (!writeMessageBytes(open.position, frame, xmsg, control, text)) return undo();
    } else {
        FrameHeader reusedFrame;
        if (place.reused) {
            if (!readFrame(place.position, reusedFrame) || !unlinkFree(place.position, reusedFrame))
                return undo();
        }
        if (!writeMessageBytes(place.position, frame, xmsg, control, text)) return undo();
        if (place.atEnd) baseValues_.endOfFile = place.position + kFrameHeaderSize + needed;
        if (!relinkMessage(open.frame, place.position)) return 0;
        if (!appendFree(open.position, open.frame)) return 0;
    }
    index_[at - 1] = IndexEntry{place.position, uid, indexHash(header.to, xmsgAttributes(xmsg))};
    touchIndex(size_t(at - 1));
    header.number = int32_t(uid);
    return 1;
}

int SquishBase::write(int replace) {
    if (!isOpen_) return fail(ErrOpen);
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
