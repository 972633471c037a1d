// The changing operations of a JAM base. Each runs under the base lock (first
// byte of .jhr), and each writes the new data before the index entry and the
// base header that make it visible, so that a failure part-way leaves the old
// state readable for everyone.

#include <unistd.h>

#include <climits>

#include "foundation/little_endian.h"
#include "foundation/text_utils.h"
#include "msgbase/jam/jam_base.h"

using namespace jam;

namespace {

constexpr uint32_t kJamLocal = 0x00000001u;
constexpr uint32_t kJamLocked = 0x40000000u;
constexpr uint32_t kJamDeleted = 0x80000000u;

}  // namespace

// ---------------------------------------------------------------------------
// Base lock

int JamBase::lockBase(int on) {
    if (on) {
        if (!open_ || baseLocked) return fail(ErrLock);
        if (!lockStream(files_[Jhr].get(), 0, 1)) return fail(ErrLock);
        baseLocked = 1;
        // Another program may have written since we last looked.
        if (!refreshUnderLock()) {
            unlockStream(files_[Jhr].get(), 0, 1);
            baseLocked = 0;
            return 0;
        }
        return 1;
    }
    if (!baseLocked) return 0;
    baseLocked = 0;
    return unlockStream(files_[Jhr].get(), 0, 1) ? 1 : fail(ErrLock);
}

JamLock::JamLock(JamBase& base) : base_(base) {
    if (base_.baseLocked) {
        ok_ = true;
        return;
    }
    ok_ = base_.lockBase(1) == 1;
    took_ = ok_;
}

JamLock::~JamLock() {
    if (took_) {
        int32_t saved = base_.lastError;
        base_.lockBase(0);
        base_.lastError = saved;
    }
}

// ---------------------------------------------------------------------------
// Writing messages

void JamBase::fillStoredFields(MessageHeader& stored, uint32_t number, uint32_t oldAttribute) const {
    stored.revision = 1;
    stored.timesRead = header.timesRead;
    stored.replyTo = uint32_t(header.replyTo);
    // Entries in front of nextReplyPos are replies; when the sibling link is the
    // first entry there are none.
    stored.firstReply = header.nextReplyPos == 1 ? 0 : uint32_t(header.replies[0]);
    stored.nextReply = (header.nextReplyPos >= 1 && header.nextReplyPos <= kMaxReplies)
                           ? uint32_t(header.replies[header.nextReplyPos - 1])
                           : 0;
    stored.dateWritten = toUnixTime(header.written);
    stored.dateReceived = header.arrivedValid == 1 ? toUnixTime(header.arrived) : 0;
    stored.messageNumber = number;
    stored.attribute = toJamAttributes(header.attributes, areaKind) | (oldAttribute & kUnmappedJamBits);
    stored.passwordCrc = kNone;
}

bool JamBase::createOnFirstWrite() {
    // Another program may be making the same base at this moment (its files
    // appear one after the other): its base is used once it is whole.
    constexpr int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (openBase(true, true) == 1) return true;
        ::usleep(100 * 1000);
    }
    return false;
}

int JamBase::write(int replace) {
    if (!open_) return fail(ErrOpen);
    if (missing && (replace || !createOnFirstWrite())) return replace ? fail(ErrRange) : 0;
    if (replace && currentUid_ < 0) return fail(ErrRange);
    // Before anything is written: a base without its .jdt takes no message.
    if (!openTexts()) return 0;
    JamLock lock(*this);
    if (!lock.ok()) return 0;

    const int64_t jhrLength = fileLength(Jhr);
    const int64_t jdtLength = fileLength(Jdt);
    const int64_t jdxLength = fileLength(Jdx);
    if (jhrLength < int64_t(kBaseHeaderSize) || jdtLength < 0 || jdxLength < 0) return fail(ErrOpen);

    const int64_t base = baseHeader_.baseNumber;
    int64_t number = replace ? currentUid_ : jdxLength / int64_t(kIndexEntrySize) + base;
    if (number > INT32_MAX) return fail(ErrWrite);
    MessageHeader stored;
    uint32_t oldAttribute = 0;
    if (replace) {
        // The message must still be there: another program may have deleted it.
        IndexEntry old;
        MessageHeader oldHeader;
        if (!readEntryAndHeader(number, old, oldHeader)) return 0;
        oldAttribute = oldHeader.attribute;
        stored.dateProcessed = oldHeader.dateProcessed;
    }

    std::string subfields;
    appendSubfield(subfields, SubOrigAddress, formatAddress(header.orig));
    appendSubfield(subfields, SubDestAddress, formatAddress(header.dest));
    appendSubfield(subfields, SubSenderName, cutTo(header.from, kNameLimit));
    appendSubfield(subfields, SubReceiverName, cutTo(header.to, kNameLimit));
    appendSubfield(subfields, SubSubject, cutTo(header.subject, kSubjectLimit));
    for (const TextLine& line : header.controlLines) {
        std::optional<SubfieldData> field = controlLineToSubfield(line.text);
        if (!field) continue;
        if (field->id == SubMsgId) stored.msgIdCrc = nameCrc(field->data);
        if (field->id == SubReplyId) stored.replyCrc = nameCrc(field->data);
        appendSubfield(subfields, field->id, field->data);
    }
    std::string text;
    appendLinesAsText(header.rfcLines, text);
    appendLinesAsText(header.bodyLines, text);

    // Offsets and lengths are 32-bit in the files.
    const uint64_t kLimit = 0xFFFFFFFFu;
    if (uint64_t(jdtLength) + text.size() > kLimit ||
        uint64_t(jhrLength) + kMessageHeaderSize + subfields.size() > kLimit)
        return fail(ErrWrite);

    fillStoredFields(stored, uint32_t(number), oldAttribute);
    stored.subfieldLength = uint32_t(subfields.size());
    stored.textOffset = uint32_t(jdtLength);
    stored.textLength = uint32_t(text.size());

    std::string record(kMessageHeaderSize, '\0');
    encodeMessageHeader(stored, reinterpret_cast<uint8_t*>(record.data()));
    record += subfields;

    auto undo = [&] {
        // Nothing refers to the new bytes yet; give the space back.
        if (::ftruncate(fds_[Jdt], off_t(jdtLength)) != 0) { /* left unreferenced */ }
        if (::ftruncate(fds_[Jhr], off_t(jhrLength)) != 0) { /* left unreferenced */ }
        headerBytes_.forget();
    };
    if (!text.empty() && !writeAt(Jdt, uint64_t(jdtLength), text.data(), text.size())) {
        undo();
        return fail(ErrWrite);
    }
    if (!writeAt(Jhr, uint64_t(jhrLength), record.data(), record.size())) {
        undo();
        return fail(ErrWrite);
    }
    IndexEntry entry{nameCrc(header.to), uint32_t(jhrLength)};
    if (!writeIndexEntry(number, entry)) {
        undo();
        return 0;
    }
    if (!replace) {
        ++baseHeader_.activeCount;
        ++liveCount_;
        highestNumber_ = int32_t(number);
        indexEntries_ = number - base + 1;
    }
    ++baseHeader_.modCounter;
    if (!writeBaseHeader()) return fail(ErrWrite);
    header.number = int32_t(number);
    return 1;
}

int JamBase::rewriteHeader() {
    if (!open_) return fail(ErrOpen);
    if (currentUid_ < 0) return fail(ErrRange);
    JamLock lock(*this);
    if (!lock.ok()) return 0;
    IndexEntry entry;
    MessageHeader stored;
    if (!readEntryAndHeader(currentUid_, entry, stored)) return 0;
    // Subfield length, CRCs, text, date processed, password and cost stay.
    fillStoredFields(stored, uint32_t(currentUid_), stored.attribute);
    uint8_t bytes[kMessageHeaderSize];
    encodeMessageHeader(stored, bytes);
    if (!writeAt(Jhr, entry.headerOffset, bytes, sizeof bytes)) return fail(ErrWrite);
    ++baseHeader_.modCounter;
    if (!writeBaseHeader()) return fail(ErrWrite);
    return 1;
}

int JamBase::remove() {
    if (!open_) return fail(ErrOpen);
    if (currentUid_ < 0) return fail(ErrRange);
    IndexEntry entry;
    if (!readIndexEntry(currentUid_, entry)) return 0;
    if (entry.deleted()) return fail(ErrMissing);
    JamLock lock(*this);
    if (!lock.ok()) return 0;
    const int32_t uid = currentUid_;
    MessageHeader stored;
    if (!readEntryAndHeader(uid, entry, stored)) return 0;
    uint8_t word[4];
    le::put32(word, stored.attribute | kJamDeleted);
    if (!writeAt(Jhr, uint64_t(entry.headerOffset) + kAttributeOffset, word, sizeof word))
        return fail(ErrWrite);
    if (!writeIndexEntry(uid, IndexEntry{kNone, kNone})) return 0;
    ++baseHeader_.modCounter;
    if (baseHeader_.activeCount > 0) --baseHeader_.activeCount;
    if (!writeBaseHeader()) return fail(ErrWrite);
    holes_.insert(int64_t(uid) - int64_t(baseHeader_.baseNumber));
    --liveCount_;
    if (uid == highestNumber_) highestNumber_ = liveCount_ > 0 ? relToUid(liveCount_) : 0;
    if (lockedUid_ == uid) {
        lockedUid_ = kNoMessage;
        lockedIndex = 0;
    } else if (lockedUid_ >= 0) {
        lockedIndex = uidToRel(lockedUid_);
    }
    return 1;
}

// ---------------------------------------------------------------------------
// Protecting a message while it is edited

int JamBase::changeLockBits(int64_t uid, bool local, bool locked, int32_t* before) {
    IndexEntry entry;
    MessageHeader stored;
    if (!readEntryAndHeader(uid, entry, stored)) return 0;
    if (before)
        *before = ((stored.attribute & kJamLocal) ? 1 : 0) | ((stored.attribute & kJamLocked) ? 2 : 0);
    uint32_t attribute = stored.attribute;
    if (before) {
        // Locking: the tosser must neither export nor touch it.
        attribute = (attribute & ~kJamLocal) | kJamLocked;
    } else {
        if (local) attribute |= kJamLocal;
        attribute = locked ? (attribute | kJamLocked) : (attribute & ~kJamLocked);
    }
    // Only the attribute word is written: no base lock is held here, and the
    // rest of the header may be changing under another program's lock.
    uint8_t word[4];
    le::put32(word, attribute);
    if (!writeAt(Jhr, uint64_t(entry.headerOffset) + kAttributeOffset, word, sizeof word))
        return fail(ErrWrite);
    return 1;
}

int JamBase::lockMessage() {
    if (!open_) return fail(ErrOpen);
    if (currentUid_ < 0) return fail(ErrRange);
    // Locking twice would remember the locked state as the original one.
    if (lockedUid_ == currentUid_) return 1;
    if (lockedUid_ >= 0) unlockMessage();
    int32_t before = 0;
    if (!changeLockBits(currentUid_, false, false, &before)) return 0;
    savedLockBits = before;
    lockedUid_ = currentUid_;
    lockedIndex = current;
    return 1;
}

int JamBase::unlockMessage() {
    const int32_t uid = lockedUid_;
    lockedUid_ = kNoMessage;
    lockedIndex = 0;
    if (uid < 0) return 1;
    if (!open_) return fail(ErrOpen);
    return changeLockBits(uid, (savedLockBits & 1) != 0, (savedLockBits & 2) != 0, nullptr);
}

// ---------------------------------------------------------------------------
// Last read

int JamBase::setLastRead(int rel) {
    if (!open_) return fail(ErrOpen);
    // Nothing has been read in a base that does not exist; it stays unmade.
    if (missing) return 1;
    // The caller's numbering, taken before the lock may refresh the index.
    const uint32_t uid = uint32_t(relToUid(rel));
    JamLock lock(*this);
    if (!lock.ok()) return 0;
    // The slot again, under the lock: another user's record may have been
    // appended where ours would go, or getLastRead was never called.
    LastReadRecord record;
    bool found = false;
    if (!findLastRead(record, found)) return 0;
    LastReadRecord fresh{uint32_t(userNumber), lastReadSlot_, uid, uint32_t(highestNumber_)};
    uint8_t bytes[kLastReadSize];
    encodeLastRead(fresh, bytes);
    if (!writeAt(Jlr, uint64_t(lastReadSlot_) * kLastReadSize, bytes, sizeof bytes)) return fail(ErrWrite);
    return 1;
}
