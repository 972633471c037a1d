#pragma once
// A JAM message base: `.jhr` (base header, then message headers with their
// subfields), `.jdt` (texts), `.jdx` (one index entry per message number) and
// `.jlr` (last-read records). Tossers and other readers use the same files at
// the same time; every change is made under the lock on the first byte of
// `.jhr`, and the base header is read again after the lock is taken.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "foundation/shared_file.h"
#include "msgbase/jam/jam_format.h"
#include "msgbase/jam/jam_header_bytes.h"
#include "msgbase/jam/jam_numbering.h"
#include "msgbase/msg_base.h"

class JamBase : public MsgBase {
public:
    // basePath without extension; userKey is nameCrc of the user's name.
    JamBase(std::string basePath, uint32_t userKey);
    ~JamBase() override;

    int lockBase(int on) override;
    int open() override;
    int scanCounts(int* lastRead, int* count) override;
    void close() override;
    int uidToRel(int uid) override;
    int relToUid(int rel) override;
    int select(int rel) override;
    int closeMessage() override;
    int read(int flags) override;
    int write(int replace) override;
    int lockMessage() override;
    int unlockMessage() override;
    int rewriteHeader() override;
    int remove() override;
    int count() override;
    int getLastRead() override;
    int setLastRead(int rel) override;
    int32_t countToHashes(int firstRel, const std::vector<uint32_t>& hashes, const std::vector<uint32_t>& known = {},
                          HashOf* stop = nullptr) override;

    const std::string& basePath() const { return basePath_; }
    bool isOpen() const { return open_; }
    int32_t highestNumber() const { return highestNumber_; }
    int32_t currentUid() const { return currentUid_; }
    uint32_t lastReadSlot() const { return lastReadSlot_; }
    const jam::BaseHeader& baseHeader() const { return baseHeader_; }

private:
    friend class JamLock;

    enum FileId { Jdx, Jhr, Jdt, Jlr, FileCount };

    FILE* openExisting(const std::string& name, bool& existed);
    // refused: the first file that exists but could not be opened, and why;
    // .jdt is left closed unless withTexts.
    int openFiles(bool& anyExisted, bool& allOpened, std::string& refused, int& refusedErrno, bool withTexts);
    // .jdt, opened by the first read or write of a text: error 5 (damaged)
    // when it is missing beside the other files, as opening gave before.
    int openTexts();
    // open; a base without any file is created only when create is set.
    int openBase(bool create, bool withTexts);
    // The write into a missing base: creates it, or opens the one another
    // program has just made.
    bool createOnFirstWrite();
    int createBase(bool withTexts);
    void closeFiles();
    // Reads the base header (error 2 when short or wrong) into `into`.
    int readBaseHeader(jam::BaseHeader& into);
    int writeBaseHeader();
    // Builds holes, liveCount and highestNumber from the whole index.
    int scanIndex();
    // After taking the lock: the base header again, and the index again when
    // another program changed the base since we last looked.
    int refreshUnderLock();

    int readIndexEntry(int64_t uid, jam::IndexEntry& entry);
    int writeIndexEntry(int64_t uid, const jam::IndexEntry& entry);
    int readMessageHeader(uint32_t offset, jam::MessageHeader& header);
    // The index entry (error 2, error 5 when deleted) and header of a number,
    // both as the file has them now: for changing them.
    int readEntryAndHeader(int64_t uid, jam::IndexEntry& entry, jam::MessageHeader& header);
    // The header of a number for reading, with its subfields in headerBytes_:
    // one read at the place the index gave when it was read, or, when the
    // header there is no longer this message's, at the index entry as the
    // file has it now (error 2, error 5 when deleted).
    int readHeaderOf(int64_t uid, jam::MessageHeader& header);
    // Whether the kept index still gives every header's place: .jhr has not
    // grown since it was read, as it does when another program replaces a
    // message (the new header appended, the old one left as it was). Looked
    // at once per freshness span of the header bytes, every time under the lock.
    bool indexStillCurrent();
    void readSubfields(const jam::MessageHeader& stored, int flags, TextLines& top, TextLines& bottom);
    int readText(const jam::MessageHeader& stored, TextLines& lines);
    void followReplyChain(const jam::MessageHeader& stored);
    // Header fields taken from `header` on write and rewriteHeader.
    void fillStoredFields(jam::MessageHeader& stored, uint32_t number, uint32_t oldAttribute) const;
    int changeLockBits(int64_t uid, bool local, bool locked, int32_t* before);
    // The record of this user in .jlr: its slot, or the number of records.
    int findLastRead(jam::LastReadRecord& record, bool& found);

    int readAt(FileId file, uint64_t offset, void* data, size_t size);
    int writeAt(FileId file, uint64_t offset, const void* data, size_t size);
    int64_t fileLength(FileId file);

    std::string basePath_;
    FilePtr files_[FileCount];
    int fds_[FileCount] = {-1, -1, -1, -1};
    bool open_ = false;
    // The header read last and its subfields.
    jam::HeaderBytes headerBytes_;

    jam::BaseHeader baseHeader_;
    int64_t indexEntries_ = 0;  // entries of .jdx when the index was last scanned
    int64_t indexJhrLength_ = -1;  // length of .jhr when the kept index was read
    bool counting_ = false;        // opened for scanCounts, which reads no header
    std::chrono::steady_clock::time_point indexCheckedAt_{};
    bool indexChecked_ = false;
    // The index as read at opening (or when the lock was last taken), entries
    // as in the file: its addressee CRCs answer the personal scan without a
    // read per message, its header offsets spare a read of .jdx for each header
    // read. Kept up to date by our own index writes and read again with
    // the index; an offset is only a first guess (see readHeaderOf).
    // Filled from the file at once, so not zeroed first (100 000 messages:
    // 800 KB written twice otherwise).
    template <typename T>
    struct LeftUnset : std::allocator<T> {
        template <typename U>
        struct rebind {
            using other = LeftUnset<U>;
        };
        template <typename U>
        void construct(U* place) noexcept {
            ::new (static_cast<void*>(place)) U;
        }
        template <typename U, typename... Args>
        void construct(U* place, Args&&... args) {
            ::new (static_cast<void*>(place)) U(std::forward<Args>(args)...);
        }
    };
    std::vector<uint8_t, LeftUnset<uint8_t>> index_;
    size_t indexedEntries() const { return index_.size() / jam::kIndexEntrySize; }
    const uint8_t* indexedEntry(size_t position) const { return index_.data() + position * jam::kIndexEntrySize; }
    int32_t highestNumber_ = 0;
    int32_t liveCount_ = 0;
    jam::HoleTable holes_;
    // Absolute numbers of the selected and the locked message; kNoMessage when
    // none (0 is a message number of its own in a base that starts at 0).
    static constexpr int32_t kNoMessage = -1;
    int32_t currentUid_ = kNoMessage;
    uint32_t lastReadSlot_ = 0;
    bool lastReadSlotKnown_ = false;
    int32_t lockedUid_ = kNoMessage;
};

// Holds the base lock for one change. Nested use (the caller already holds the
// lock through lockBase) neither takes nor drops it again.
class JamLock {
public:
    explicit JamLock(JamBase& base);
    ~JamLock();
    JamLock(const JamLock&) = delete;
    JamLock& operator=(const JamLock&) = delete;
    bool ok() const { return ok_; }

private:
    JamBase& base_;
    bool ok_ = false;
    bool took_ = false;
};
