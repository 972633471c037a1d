// Putting right a Squish base whose writer stopped half-way through a change
// (killed, or a write that failed). The changes of this program write in an
// order that leaves a walkable base at every step (squish_write.cpp); what is
// left over is what this takes in: a last index slot that repeats the one
// before it (a removal under way), a chain end whose link goes on or a chain
// start whose frame still has a predecessor, a free chain that runs past the
// header's end, an index entry that names a freed frame or a header end that
// names one (as an older writer could leave them).
//
// The messages of the base are those the index counts (less entries that name
// free frames) together with those the message chain reaches from its start; a
// message in either is kept, so nothing written whole is lost. Anything that
// does not fit that picture is damage, not an interrupted change: it is left
// exactly as it is, for the operations to report.

#include <algorithm>
#include <cstring>
#include <map>
#include <vector>
#include <set>

#include "msgbase/squish/squish_base.h"

using namespace squish;

namespace {

bool sameEntry(const IndexEntry& a, const IndexEntry& b) {
    return a.frame == b.frame && a.uid == b.uid && a.hash == b.hash;
}

bool isMessageFrame(const FrameHeader& f) { return f.type == FrameMessage || f.type == FrameReplacing; }

struct KeptMessage {
    uint32_t position = 0;
    uint32_t hash = 0;
    FrameHeader frame;  // as it is to be, links aside
    uint16_t onDisk = FrameMessage;  // its type in the file
};

}  // namespace

// A handful of reads: the chain ends, and the first and last counted index
// entries. Read without the lock, so a change another program is making can look
// like an interrupted one; repairInterrupted looks again under the lock.
bool SquishBase::looksInterrupted() {
    // The same frame comes up more than once (the first message's is also the
    // first index entry's): each is read once.
    struct Seen {
        uint32_t position;
        FrameHeader frame;
    };
    std::vector<Seen> seen;
    auto frameAt = [&](uint32_t position, FrameHeader& f) {
        for (const Seen& s : seen)
            if (s.position == position) {
                f = s.frame;
                return true;
            }
        if (!readFrame(position, f)) return false;
        seen.push_back(Seen{position, f});
        return true;
    };
    auto endsWrong = [&](uint32_t first, uint32_t last, bool free) {
        if (first == 0 || last == 0) return false;  // one end without the other is damage
        FrameHeader f;
        if (!frameAt(first, f)) return false;
        if ((f.type == FrameFree) != free || f.prev != 0) return true;
        if (!frameAt(last, f)) return false;
        return (f.type == FrameFree) != free || f.next != 0;
    };
    const BaseValues& v = baseValues_;
    if (endsWrong(v.firstFrame, v.lastFrame, false) || endsWrong(v.firstFree, v.lastFree, true)) return true;

    const uint32_t n = v.count;
    IndexEntry slots[3];
    const uint32_t at[3] = {0, n >= 2 ? n - 2 : 0, n >= 1 ? n - 1 : 0};
    const bool inMemory = indexLoaded_ && index_.size() == n;
    for (int i = 0; i < 3 && n > 0; ++i) {
        if (inMemory) {
            slots[i] = index_[at[i]];
        } else {
            uint8_t bytes[kIndexEntrySize];
            if (!readAt(sqiFd_, uint64_t(at[i]) * kIndexEntrySize, bytes, sizeof bytes)) return false;
            parseIndexEntry(bytes, slots[i]);
        }
        FrameHeader f;
        if (slots[i].frame != 0 && frameAt(slots[i].frame, f) && f.type == FrameFree) return true;
    }
    if (n >= 2 && sameEntry(slots[1], slots[2])) return true;
    // The note slot lies behind the counted entries: an index file that had no
    // room for it when the entries were read holds none.
    if (inMemory && uint64_t(sqiStamp_[0]) < (uint64_t(n) + 1) * kIndexEntrySize) return false;
    IndexEntry note;
    return readNote(note) && (n == 0 || note.uid <= slots[2].uid);
}

// The slot behind the counted entries, where a replacement leaves its note.
bool SquishBase::readNote(IndexEntry& note) {
    uint8_t bytes[kIndexEntrySize];
    if (!readAt(sqiFd_, uint64_t(baseValues_.count) * kIndexEntrySize, bytes, sizeof bytes)) return false;
    parseIndexEntry(bytes, note);
    return true;
}

// With the lock held. Writes only what differs from the picture above; on a sound
// base it writes nothing. Returns 1 also when it leaves a damaged base alone.
int SquishBase::repairInterrupted() {
    const int32_t errorBefore = lastError;
    auto leaveAlone = [&] {
        lastError = errorBefore;
        return 1;
    };
    if (!ensureIndex()) return leaveAlone();
    std::vector<IndexEntry> entries = index_;
    // A removal repeats an entry until the count drops; another writer may have
    // appended behind the repeat since.
    entries.erase(std::unique(entries.begin(), entries.end(), sameEntry), entries.end());
    // Another program is filling in a message it reserved; its frame is not linked yet.
    for (const IndexEntry& e : entries)
        if (e.frame == 0) return leaveAlone();

    std::map<uint32_t, KeptMessage> messages;  // by UMSGID, which is the message order
    std::map<uint32_t, uint32_t> uidAt;        // frame position -> UMSGID
    uint32_t previousUid = 0;
    for (const IndexEntry& e : entries) {
        FrameHeader f;
        if (!readFrame(e.frame, f)) return leaveAlone();
        if (f.type == FrameFree) continue;  // removed; the index was not told yet
        if (!isMessageFrame(f) || !checkMessageSizes(f) || e.uid <= previousUid || uidAt.count(e.frame))
            return leaveAlone();
        previousUid = e.uid;
        messages[e.uid] = KeptMessage{e.frame, e.hash, f, f.type};
        uidAt[e.frame] = e.uid;
    }

    // A replacement that stopped half-way left a note of the frame it writes the
    // message to: once that frame holds the message whole, it is the message;
    // until then the old frame is, no longer marked as being replaced.
    IndexEntry note;
    if (readNote(note) && messages.count(note.uid)) {
        KeptMessage& m = messages[note.uid];
        FrameHeader f;
        uint8_t xmsg[kXmsgSize];
        if (note.frame != 0 && (note.frame == m.position || !uidAt.count(note.frame)) &&
            readFrame(note.frame, f) && isMessageFrame(f) && checkMessageSizes(f) &&
            readAt(sqdFd_, uint64_t(note.frame) + kFrameHeaderSize, xmsg, sizeof xmsg) &&
            xmsgUid(xmsg) == note.uid) {
            uidAt.erase(m.position);
            m = KeptMessage{note.frame, indexHash(xmsgTo(xmsg), xmsgAttributes(xmsg)), f, f.type};
            uidAt[note.frame] = note.uid;
        }
        m.frame.type = FrameMessage;
    }

    // The message chain from its start, up to a frame that has been freed.
    const uint64_t limit = sqdSize_ / kFrameHeaderSize + 1;
    std::set<uint32_t> seen;
    std::vector<uint32_t> toFree;  // old versions of replaced messages
    for (uint32_t position = baseValues_.firstFrame; position != 0;) {
        FrameHeader f;
        if (!readFrame(position, f)) return leaveAlone();
        if (f.type == FrameFree) break;
        if (!seen.insert(position).second || seen.size() > limit) return leaveAlone();
        if (!isMessageFrame(f) || !checkMessageSizes(f)) return leaveAlone();
        if (!uidAt.count(position)) {
            uint8_t xmsg[kXmsgSize];
            if (!readAt(sqdFd_, uint64_t(position) + kFrameHeaderSize, xmsg, sizeof xmsg)) return leaveAlone();
            const uint32_t uid = xmsgUid(xmsg);
            if (uid == 0) return leaveAlone();
            auto known = messages.find(uid);
            if (known == messages.end()) {
                messages[uid] = KeptMessage{position, indexHash(xmsgTo(xmsg), xmsgAttributes(xmsg)), f, f.type};
                uidAt[position] = uid;
            } else if (f.type == FrameReplacing) {
                toFree.push_back(position);  // the index already names the new version
            } else {
                return leaveAlone();
            }
        }
        position = f.next;
    }

    // The free chain from its start.
    std::vector<std::pair<uint32_t, FrameHeader>> freeFrames;
    for (uint32_t position = baseValues_.firstFree; position != 0;) {
        if (!seen.insert(position).second || seen.size() > limit || uidAt.count(position)) return leaveAlone();
        FrameHeader f;
        if (!readFrame(position, f) || f.type != FrameFree) return leaveAlone();
        freeFrames.emplace_back(position, f);
        position = f.next;
    }
    for (uint32_t position : toFree) {
        FrameHeader f;
        if (!readFrame(position, f)) return leaveAlone();
        freeFrames.emplace_back(position, f);
    }

    // Everything is read and fits: write what differs. The index first, so no
    // entry names a frame that is freed below; slots the count still covers
    // repeat the last entry, as a removal leaves them.
    std::vector<IndexEntry> rebuilt;
    rebuilt.reserve(messages.size() + 256);
    uint64_t endOfFile = baseValues_.endOfFile;
    for (const auto& [uid, m] : messages) {
        rebuilt.push_back(IndexEntry{m.position, uid, m.hash});
        endOfFile = std::max<uint64_t>(endOfFile, uint64_t(m.position) + kFrameHeaderSize + m.frame.frameLength);
    }
    for (const auto& [position, f] : freeFrames)
        endOfFile = std::max<uint64_t>(endOfFile, uint64_t(position) + kFrameHeaderSize + f.frameLength);
    if (endOfFile > UINT32_MAX) return leaveAlone();

    const size_t oldSlots = index_.size();
    size_t differ = 0;
    while (differ < rebuilt.size() && differ < oldSlots && sameEntry(rebuilt[differ], index_[differ])) ++differ;
    index_ = std::move(rebuilt);
    const size_t slots = std::max(index_.size(), oldSlots);
    if (differ < slots && !index_.empty() && !writeIndexEntries(differ, slots - differ)) return abandonChange();
    indexCut_ = true;  // also takes away a replacement's note

    // The header with the count and the message chain's ends, then the links.
    baseValues_.count = baseValues_.highest = uint32_t(index_.size());
    baseValues_.firstFrame = index_.empty() ? 0 : index_.front().frame;
    baseValues_.lastFrame = index_.empty() ? 0 : index_.back().frame;
    if (!index_.empty()) baseValues_.nextUid = std::max(baseValues_.nextUid, index_.back().uid + 1);
    baseValues_.endOfFile = uint32_t(endOfFile);
    if (!writeHeaderIfChanged()) return abandonChange();
    for (size_t i = 0; i < index_.size(); ++i) {
        const KeptMessage& m = messages[index_[i].uid];
        FrameHeader f = m.frame;
        f.prev = i > 0 ? index_[i - 1].frame : 0;
        f.next = i + 1 < index_.size() ? index_[i + 1].frame : 0;
        if (f.prev == m.frame.prev && f.next == m.frame.next && f.type == m.onDisk) continue;
        if (!writeFrame(index_[i].frame, f)) return abandonChange();
    }

    // The free chain: its frames linked in order, the old versions behind them.
    for (size_t i = 0; i < freeFrames.size(); ++i) {
        FrameHeader f = freeFrames[i].second;
        const uint32_t prev = i > 0 ? freeFrames[i - 1].first : 0;
        const uint32_t next = i + 1 < freeFrames.size() ? freeFrames[i + 1].first : 0;
        if (f.prev == prev && f.next == next && f.type == FrameFree) continue;
        f.prev = prev;
        f.next = next;
        f.type = FrameFree;
        if (!writeFrame(freeFrames[i].first, f)) return abandonChange();
    }
    baseValues_.firstFree = freeFrames.empty() ? 0 : freeFrames.front().first;
    baseValues_.lastFree = freeFrames.empty() ? 0 : freeFrames.back().first;
    if (!writeHeaderIfChanged()) return abandonChange();
    lastError = errorBefore;
    return 1;
}
