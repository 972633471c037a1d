#pragma once
// One open message area, whatever its storage format. Screens and the composer
// only ever go through these operations and the format-independent header.

#include <cstdint>
#include <list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "config/area_def.h"
#include "foundation/ftn_address.h"

constexpr size_t kNameLimit = 35;     // from / to
constexpr size_t kSubjectLimit = 71;  // subject
constexpr size_t kIdLimit = 99;       // msgId, replyId, rfc fields
constexpr size_t kCharsetLimit = 15;
constexpr int kMaxReplies = 64;       // replies[], ended by the first 0

// One line of message text; the text includes its trailing '\n'.
struct TextLine {
    std::string text;
    // Set by the reader on a line it shows as a kludge (a control line, or a
    // line of the RFC header block of an e-mail or news area).
    bool kludge = false;
};
using TextLines = std::list<TextLine>;

struct DateTime {
    int32_t seconds = 0;
    int32_t minutes = 0;
    int32_t hours = 0;
    int32_t day = 0;    // 1..31
    int32_t month = 0;  // 0..11
    int32_t year = 0;   // since 1900
    bool operator==(const DateTime&) const = default;
};

enum MsgAttribute : uint32_t {
    AttrPrivate = 0x00000001,
    AttrLocal = 0x00000002,
    AttrCrash = 0x00000004,
    AttrSent = 0x00000008,
    AttrKillSent = 0x00000010,
    AttrReceived = 0x00000020,
    AttrHold = 0x00000040,
    AttrDirect = 0x00000080,
    AttrImmediate = 0x00000100,
    AttrArchiveSent = 0x00000200,
    AttrXma = 0x00000400,
    AttrHub = 0x00000800,
    AttrZoneGate = 0x00001000,
    AttrFileAttach = 0x00002000,
    AttrFileRequest = 0x00004000,
    AttrTruncFile = 0x00008000,
    AttrKillFile = 0x00010000,
    AttrAuditReq = 0x00020000,
    AttrReturnReq = 0x00040000,
    AttrIsReturn = 0x00080000,
    AttrConfirmReq = 0x00100000,
    AttrForward = 0x00200000,
    AttrOrphan = 0x00400000,
    AttrUpdateReq = 0x00800000,
    AttrTransit = 0x01000000,
    AttrLocked = 0x02000000,
    AttrUnsent = 0x04000000,
    AttrDeleted = 0x08000000,
    AttrScanned = 0x10000000,
};

enum ReadFlags : int {
    ReadHeader = 1,
    ReadText = 2,
    ReadToHash = 4,
    ReadReplyChain = 8,
};

enum MsgBaseError : int32_t {
    ErrNone = 0,
    ErrOpen = 2,      // could not open/read, or contents invalid
    ErrNoPath = 3,    // no path, or out of memory
    ErrWrite = 4,     // write, truncation or creation failed
    ErrMissing = 5,   // base files missing and not creatable
    ErrRange = 6,     // number out of range, or message file already open
    ErrLock = 8,      // base lock not taken / not held
    ErrBusy = 9,      // Squish: locked by another process or being replaced
    ErrFrame = 12,    // Squish: does not fit its frame / size out of range
};

// Header information taken from the control lines and gateway header lines
// of the text; no format stores it as such.
struct DerivedFields {
    std::string msgId;
    std::string replyId;
    std::string charset;
    std::string rfcFrom;
    std::string rfcSender;
    std::string rfcReplyTo;
    std::string rfcMessageId;
    std::vector<std::string> references;
};

struct MsgHeader {
    std::string from;     // at most kNameLimit
    std::string to;
    std::string subject;  // at most kSubjectLimit
    FtnAddress orig;
    FtnAddress dest;
    DateTime written;
    DateTime arrived;
    int32_t arrivedValid = 0;
    uint32_t attributes = 0;
    uint16_t timesRead = 0;
    uint16_t cost = 0;
    int32_t replyTo = 0;
    int32_t replies[kMaxReplies] = {};
    int32_t nextReplyPos = 0;
    int32_t number = 0;
    int32_t relNumber = 0;
    int32_t toHash = 0;
    int32_t textSize = 0;
    TextLines controlLines;  // kludges to be written (filled by the composer)
    TextLines rfcLines;      // gateway header lines written at the top of the text
    TextLines bodyLines;     // the text as read, or to be written
    std::string rawControl;  // Squish readRaw
    std::string rawText;
    // Filled by the reader and the composer, never by a format.
    DerivedFields derived;
    // The base error of the read that failed (0: read), set by the screens.
    int32_t readError = 0;
};

// Resets every field a format fills, readError included; `derived` and rawText
// keep their contents. The line lists are emptied.
void clearHeader(MsgHeader& header);
inline void setAttribute(MsgHeader& h, uint32_t bit, bool on) {
    if (on) h.attributes |= bit;
    else h.attributes &= ~bit;
}
inline bool hasAttribute(const MsgHeader& h, uint32_t bit) { return (h.attributes & bit) != 0; }

// "DD Mon YY  HH:MM:SS"
void parseFtsDate(std::string_view text, DateTime& dt);
std::string formatFtsDate(const DateTime& dt);
// Two-digit years below 80 belong to the 2000s.
inline int32_t yearFromTwoDigits(int32_t yy) { return yy < 80 ? yy + 100 : yy; }

uint32_t squishHash(std::string_view name);
uint32_t nameCrc(std::string_view name);

// The common text rules. Reading: CR ends a line (stored with '\n'), LF, NUL and
// soft returns (0x8D followed by LF) are dropped, a last line without CR is kept,
// no text gives one empty line.
TextLines textToLines(std::string_view stored);
// Writing: each list in turn, '\n' becomes CR, empty lines add nothing.
void appendLinesAsText(const TextLines& lines, std::string& out);
// controlLines, rfcLines, bodyLines (for formats without a separate control area).
std::string headerText(const MsgHeader& header);
// Sets UNS when local and neither sent, received nor deleted.
void markUnsent(MsgHeader& header);

class MsgBase;
// Writing a header the caller owns. MsgBase::header is the base's buffer for
// reading, which every read overwrites; a writer (a reply written into the
// area of the message it answers, a header marked read) keeps its own value
// and hands it over here: it is copied into the buffer and written with
// write(replace) or rewriteHeader(), and the buffer's line lists are emptied
// again. Results and lastError are those of the operation.
int writeMessage(MsgBase& base, const MsgHeader& message, int replace);
// The relative number of the message with this absolute number, 0 when it no
// longer exists. (uidToRel gives the message below an absent number, which is
// right for a last-read pointer and wrong for a reply link or a bookmark.)
int relOfMessage(MsgBase& base, int32_t uid);
int rewriteMessageHeader(MsgBase& base, const MsgHeader& message);

class MsgBase {
public:
    MsgBase() = default;
    MsgBase(const MsgBase&) = delete;
    MsgBase& operator=(const MsgBase&) = delete;
    virtual ~MsgBase() = default;

    virtual int lockBase(int on);  // default: 0
    virtual int scanCounts(int* lastRead, int* count);
    virtual int open() = 0;
    // Opens the base for one pass that reads each message in turn (its header
    // or all of it) and keeps no relative number beyond the pass (a search
    // that tags its hits by absolute number). A format may then number what it
    // lists before the checks that reading a message makes anyway: a listed
    // entry that turns out not to be a message fails its read, and count() may
    // include it. The default is open().
    virtual int openForOnePass();
    virtual void close() = 0;
    virtual int setAreaKind(int kind);
    virtual int uidToRel(int uid) = 0;
    virtual int relToUid(int rel) = 0;
    virtual int select(int rel) = 0;
    virtual int closeMessage() = 0;
    virtual int readRaw(int mode);  // default: 0
    virtual int read(int flags) = 0;
    virtual int write(int replace) = 0;
    virtual int lockMessage() = 0;
    virtual int unlockMessage() = 0;
    virtual int rewriteHeader() = 0;
    virtual int remove() = 0;
    virtual int count() = 0;
    virtual int getLastRead() = 0;
    virtual int setLastRead(int rel) = 0;

    // How many messages from firstRel on have a to-name hash (as ReadToHash
    // gives it) among `hashes`. Given `stop`, the count ends at the first
    // message whose hash is in neither `hashes` nor `known`, which goes there
    // (rel 0 when no message did). The default selects and reads each one; a
    // format that holds the hashes of the whole area answers from them.
    struct HashOf {
        int32_t rel = 0;
        uint32_t hash = 0;
    };
    virtual int32_t countToHashes(int firstRel, const std::vector<uint32_t>& hashes,
                                  const std::vector<uint32_t>& known = {}, HashOf* stop = nullptr);

    const AreaDef* area = nullptr;
    MsgHeader header;
    int32_t userNumber = 0;
    int32_t current = 0;
    int32_t baseLocked = 0;
    int32_t areaKind = 0;
    int32_t lockedIndex = 0;
    int32_t savedLockBits = 0;
    int32_t lastError = 0;
    // The file and the system's reason behind lastError, when one is known
    // ("/path/area.jhr: Permission denied"); empty otherwise.
    std::string errorDetail;
    // Set by open when none of the base's files (or its directory) exist: the
    // base reads as empty and nothing is made on disk until the first message
    // is written, which creates it. A mistyped path never leaves files behind.
    bool missing = false;

protected:
    // The common start of select: range check (error 6, current unchanged) and
    // unlocking the locked message when rel is that message. False when out of range.
    bool checkSelect(int rel);
    int fail(int32_t error) {
        lastError = error;
        errorDetail.clear();
        return 0;
    }
    // fail with the path and errno's text as the detail.
    int failAt(int32_t error, const std::string& path, int errnoValue);
};
