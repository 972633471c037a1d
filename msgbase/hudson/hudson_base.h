#pragma once
// One board of a Hudson message base. Up to 200 boards share the five files of
// one directory with the tosser and other readers; every change is made while
// holding the region lock on the 406 bytes of msginfo.bbs.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "foundation/shared_file.h"
#include "msgbase/hudson/hudson_format.h"
#include "msgbase/msg_base.h"

class HudsonBase : public MsgBase {
public:
    // board: 1..200; baseDirectory: the five base files; lastReadDirectory: where
    // lastread.bbs is (HUDSONSYSPATH; empty means the base directory); user: the
    // record in lastread.bbs (HUDSONUSERNO). A board outside 1..200, a negative
    // user or no base directory leave the object unable to open (error 3), so no
    // file offset is ever computed from them.
    HudsonBase(int board, std::string baseDirectory, std::string lastReadDirectory,
               int32_t user);
    ~HudsonBase() override;

    int lockBase(int on) override;
    int open() override;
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

    int board() const { return board_; }
    const std::string& basePath() const { return basePath_; }
    const std::string& lastReadPath() const { return lastReadPath_; }
    bool isOpen() const { return infoFile_ != nullptr; }
    // The copy of msginfo.bbs as this object last read or wrote it.
    const hudson::Info& info() const { return info_; }
    // Record number (position in msgidx.bbs) of relative message rel; -1 when none.
    int recordOf(int rel) const;

private:
    struct Entry {
        uint16_t number;
        uint32_t record;
    };
    class Lock;
    // What the last pass over msgidx.bbs counted, for every board.
    struct IndexTally {
        std::array<uint32_t, hudson::kBoards> live{};  // board 1 first
        uint32_t total = 0;
        uint16_t highest = 0;  // highest number of a live message
    };
    // Whole records in msgidx.bbs and msghdr.bbs, and the blocks of msgtxt.bbs.
    struct RecordCounts {
        uint32_t indexes = 0;
        uint32_t headers = 0;
        uint64_t textBlocks = 0;
    };

    bool valid() const { return board_ >= 1 && board_ <= hudson::kBoards && !basePath_.empty() && userNumber >= 0; }
    bool currentInRange() const { return current >= 1 && current <= int(index_.size()); }
    int boardSlot() const { return board_ - 1; }

    int loadIndex();
    // The checks and repairs of open (hudson_repair.cpp).
    void checkRecordFiles();
    int repairUnderLock();
    int completeUnindexedMessage(uint32_t record);
    bool countsAgree() const;
    RecordCounts recordCounts() const;
    int refreshInfo();
    int writeInfo();
    int readHeaderRecord(uint32_t record, hudson::HeaderRecord& out);
    int writeHeaderRecord(uint32_t record, const hudson::HeaderRecord& record_);
    int writeIndexRecords(uint32_t record, uint16_t number, uint8_t board, const std::string& toName);
    int readText(const hudson::HeaderRecord& record);
    int setLockBits(int rel, bool locking);
    std::string lastReadFile() const;

    std::string basePath_;
    std::string lastReadPath_;
    int board_ = 0;
    FilePtr infoFile_;
    FilePtr indexFile_;
    FilePtr toIndexFile_;  // may be missing: the base still opens for reading
    FilePtr headerFile_;
    FilePtr textFile_;
    hudson::Info info_;
    // Live messages found at open minus what msginfo.bbs said for this board: the
    // correction that reaches the file with the next change of the counts.
    int32_t boardCorrection_ = 0;
    std::vector<Entry> index_;
    IndexTally tally_;
    bool ascending_ = true;      // numbers in file order ascend (binary search is safe)
    uint16_t highestSeen_ = 0;   // highest number of this board's messages
};
