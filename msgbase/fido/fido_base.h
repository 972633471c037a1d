#pragma once
// A Fido *.msg area: one message per file "N.msg" in a directory, each a
// 190-byte stored-message header followed by carriage-return separated text
// ended by a NUL, plus a last-read file of 16-bit message numbers per user.
// There is no base lock; a message being edited is protected by taking away
// its file's write permission. A message is written to a hidden temporary file
// first and then given its name; temporary files that a writer killed on the
// way left behind are removed when the directory is next written.

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "foundation/shared_file.h"
#include "msgbase/fido/number_table.h"
#include "msgbase/msg_base.h"

// Texts longer than this are refused by read (error 2) rather than loaded: a
// hostile file of millions of carriage returns would otherwise become millions
// of lines in memory, and a cut text saved back would lose the rest.
constexpr long kFidoTextLimit = 8L * 1024 * 1024;

class FidoBase : public MsgBase {
public:
    // directory: the message directory; lastReadName: the last-read file inside it
    // (FIDOLASTREAD); user: the slot in that file (FIDOUSERNO).
    FidoBase(std::string directory, std::string lastReadName, int32_t user);
    ~FidoBase() override;

    int open() override;
    // Lists the directory without looking at each file: a file of this
    // program's spelling counts as found until it is read, which checks the
    // size the listing would have. Each message is then read from its file
    // opened for reading alone, and closed again.
    int openForOnePass() override;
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

    // Renames the messages to 1.msg, 2.msg ... in their order. A message whose
    // rename fails keeps its number. Last-read files and reply links stay as they
    // are. Returns 1 when every message got its new number.
    int renumber();

    const std::string& directory() const { return dirPath; }
    // The file of message uid (its own spelling when another program made it).
    std::string messagePath(int32_t uid) const;

private:
    int openDirectory(bool onePass);
    bool scanDirectory();
    // The header (and, withText, the text) of the message in the open file fd,
    // with the file's status.
    int readMessageFile(int fd, bool withText, uint8_t* raw, struct stat& st, std::string& text);
    // The selected message's file, opened now when a pass left it closed.
    bool selectedFileOpen();
    std::string lastReadPath();
    std::string canonicalPath(int32_t uid) const;
    // The name of message uid's file in the directory.
    std::string messageName(int32_t uid) const;
    // Next free number for a new message: above every message, at least 2.
    bool nameTaken(int32_t uid) const;
    int writeNew(const std::string& contents);
    int writeReplace(const std::string& contents);
    bool writeTemporary(const std::string& contents, std::string& tempPath, mode_t mode);
    bool openMessageFile(int32_t uid);
    void removeTemporariesOfDeadWriters();

    std::string dirPath;
    std::string lastReadName;
    std::string lastReadFile;  // its path as found, once per open
    NumberTable numbers;
    // Numbers whose file is not spelled "N.msg" (N.MSG, 007.msg ...): the name
    // of the file counted for that number.
    std::unordered_map<int32_t, std::string> oddNames;
    // Every number that has a file of another spelling, message or not.
    std::unordered_set<int32_t> oddTaken;
    // Temporary files of other processes found by the last scan, with their
    // writer's process id.
    std::vector<std::pair<std::string, pid_t>> foreignTemporaries;
    // The open message's stream buffer: given, so that opening each message
    // costs no look at the file's size just to pick one (declared first: it
    // outlives the stream).
    char messageBuffer_[4096];
    FilePtr messageFile;
    // lockMessage took the write permission itself (unlockMessage gives it back
    // only then, so a message someone else protected stays protected).
    bool lockApplied = false;
    // Opened by openForOnePass: the directory as listed (its messages are
    // opened relative to it), and the message selected, whose file is kept
    // open only when it is to be changed.
    bool onePass_ = false;
    int directoryFd_ = -1;
    int32_t passSelected_ = 0;
};
