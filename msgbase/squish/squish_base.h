#pragma once
// A Squish message base: `.sqd` (base header and the frame chains), `.sqi`
// (12-byte index entries in message order) and `.sql` (last-read UMSGIDs).
// Other programs (tossers, readers) use the same files at the same time; every
// change is made under the lock on the first byte of `.sqd`.

#include <sys/stat.h>

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/shared_file.h"
#include "msgbase/fresh_read_ahead.h"
#include "msgbase/msg_base.h"
#include "msgbase/squish/squish_format.h"

class SquishBase : public MsgBase {
public:
    SquishBase(std::string basePath, int userNumber);
    ~SquishBase() override;

    int open() override;
    // Opens as open does; the frames that follow the one read then come from
    // the same read of .sqd while it is fresh (see squish_base.cpp).
    int openForOnePass() override;
    // Opens, counts and closes; the base is left as it is found, but for an
    // interrupted change that opening puts right.
    int scanCounts(int* lastRead, int* count) override;
    void close() override;
    int uidToRel(int uid) override;
    int relToUid(int rel) override;
    int select(int rel) override;
    int closeMessage() override;
    int readRaw(int mode) override;
    int read(int flags) override;
    int write(int replace) override;
    int lockMessage() override;
    int unlockMessage() override;
    int rewriteHeader() override;
    int remove() override;
    int count() override;
    int getLastRead() override;
    int setLastRead(int rel) override;

    const std::string& basePath() const { return basePath_; }
    bool isOpen() const { return isOpen_ != 0; }
    int lockDepth() const { return lockDepth_; }
    const squish::BaseValues& baseValues() const { return baseValues_; }

private:
    friend class SquishLock;

    struct OpenFrame {
        uint32_t position = 0;
        squish::FrameHeader frame;
    };

    // Lock on byte 0 of .sqd, nested by lockDepth; see squish_base.cpp.
    int lock();
    int unlock();
    int refreshAfterLock();
    int flushChanges();
    // Steps of a change, written at once so that their order is the order on
    // disk (squish_write.cpp); abandonChange drops what memory holds of one that failed.
    int writeBaseHeader();
    int writeHeaderIfChanged();
    int writeIndexEntries(size_t from, size_t slots);
    int writeIndexNote(const squish::IndexEntry& note);
    int abandonChange();

    // Putting right what a writer stopped half-way leaves (squish_repair.cpp).
    bool looksInterrupted();
    bool readNote(squish::IndexEntry& note);
    int repairInterrupted();

    // Index cache.
    int ensureIndex();
    // The index entry of the current message (the index loaded first); nothing, with
    // the error, when there is none. Valid until the index changes.
    const squish::IndexEntry* currentEntry();
    // The index from .sqi; `taken` is a stat of .sqi made just before, when
    // the caller has one.
    int loadIndex(const struct stat* taken = nullptr);
    void keepIndexStamp(const struct stat& st);
    void touchIndex(size_t position);
    int writeIndexChanges();
    int positionOfUid(uint32_t uid) const;  // 1-based, 0 when absent

    // Frames.
    int readFrame(uint32_t position, squish::FrameHeader& frame);
    int writeFrame(uint32_t position, const squish::FrameHeader& frame);
    int readMessageFrame(uint32_t position, squish::FrameHeader& frame);
    int checkMessageSizes(const squish::FrameHeader& frame);
    int loadCurrent(OpenFrame& open, bool whole);
    // n bytes of .sqd at position, the first read of a frame.
    int readFrameStart(uint32_t position, uint8_t* out, size_t n);
    int refreshFileSize();
    int checkFrameBounds(uint32_t position, uint32_t frameLength);

    // Changing operations, all with the lock held (squish_write.cpp).
    struct Placement {
        uint32_t position = 0;     // chosen frame
        uint32_t frameLength = 0;  // its length (kept for a reused frame)
        bool reused = false;       // taken from the free chain
        bool atEnd = false;        // placed at the end of the file
        bool oldFrame = false;     // replace: the message's own frame
    };
    int findPlacement(uint32_t needed, const OpenFrame* replacing, Placement& place);
    // The two chains of frames: messages and free frames, with their ends in the base header.
    struct Chain {
        bool (*isKind)(const squish::FrameHeader& frame);
        uint32_t& first;
        uint32_t& last;
    };
    Chain messageChain();
    Chain freeChain();
    int checkLinks(uint32_t position, const squish::FrameHeader& frame, const Chain& chain);
    int checkTail(const Chain& chain, squish::FrameHeader& last);
    int bridge(const squish::FrameHeader& frame, uint32_t after, uint32_t before, const Chain& chain);
    int linkAtEnd(uint32_t position, squish::FrameHeader& last, const Chain& chain);
    int unlinkFree(uint32_t position, const squish::FrameHeader& frame);
    int appendFree(uint32_t position, squish::FrameHeader frame);
    int checkMessageLinks(uint32_t position, const squish::FrameHeader& frame);
    int relinkMessage(const squish::FrameHeader& old, uint32_t newPosition);
    int removeAt(size_t position);
    int purgeForNew();
    int resolveTarget(uint32_t uid, OpenFrame& open);
    int waitOutReplacer(uint32_t uid, OpenFrame& open);
    int waitForCreators(uint32_t uid);
    int writeMessageBytes(uint32_t position, const squish::FrameHeader& frame, const uint8_t* xmsg,
                          const std::string& control, const std::string& text);
    int writeNew(const std::string& control, const std::string& text);
    int writeReplace(const std::string& control, const std::string& text);
    int changeAttributes(uint32_t uid, uint32_t clearBits, uint32_t setBits, uint32_t* before);

    // File access.
    int readAt(int fd, uint64_t offset, void* data, size_t size);
    int writeAt(int fd, uint64_t offset, const void* data, size_t size);
    int createBase();
    // open; a base without its files is created only when create is set.
    int openBase(bool create);
    // The write into a missing base: creates it, or opens the one another
    // program has just made.
    bool createOnFirstWrite();
    void closeFiles();

    std::string basePath_;
    int32_t isOpen_ = 0;
    FilePtr sqd_;
    FilePtr sqi_;
    FilePtr sql_;
    int sqdFd_ = -1;
    int sqiFd_ = -1;
    int sqlFd_ = -1;
    uint64_t sqdSize_ = 0;  // last known size of .sqd, refreshed when a frame seems past it

    squish::BaseValues baseValues_;
    int16_t lockDepth_ = 0;

    std::vector<squish::IndexEntry> index_;
    bool indexLoaded_ = false;
    size_t changedLow_ = SIZE_MAX;  // lowest and highest changed index positions
    size_t changedHigh_ = 0;
    bool indexCut_ = false;         // entries were removed: cut .sqi on release
    int64_t sqiStamp_[3] = {};      // size and modification time of .sqi when last in step

    int32_t messageOpen_ = 0;
    uint8_t xmsg_[squish::kXmsgSize] = {};
    std::vector<uint8_t> readBuffer_;  // frame of the message last read
    bool onePass_ = false;
    bool counting_ = false;  // opened for scanCounts: closing leaves .sqi alone
    FreshReadAhead ahead_;  // a one pass's reads of .sqd
    uint32_t currentUid_ = 0;
    uint32_t lockedUid_ = 0;
};

// Scoped base lock; `ok()` tells whether it was taken (lastError 9 when not).
class SquishLock {
public:
    explicit SquishLock(SquishBase& base) : base_(base), held_(base.lock() == 1) {}
    // A wait inside the operation may already have lost the lock (lockDepth 0).
    ~SquishLock() {
        if (held_ && base_.lockDepth_ > 0) base_.unlock();
    }
    SquishLock(const SquishLock&) = delete;
    SquishLock& operator=(const SquishLock&) = delete;
    bool ok() const { return held_; }
    // Releases early and reports whether writing the changes back succeeded.
    bool release() {
        if (!held_) return true;
        held_ = false;
        return base_.lockDepth_ > 0 && base_.unlock() == 1;
    }

private:
    SquishBase& base_;
    bool held_;
};
