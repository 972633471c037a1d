#include "msgbase/fido/fido_base.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <optional>
#include <string_view>
#include <vector>

#include "foundation/little_endian.h"
#include "foundation/paths.h"
#include "foundation/text_utils.h"
#include "msgbase/fido/fido_header.h"

namespace {

struct ParsedName {
    int32_t number = 0;
    bool canonical = false;  // exactly "N.msg" as this program writes it
};

// "123.msg" in any case; the number is the decimal value of the name. Names
// that are not a plain positive number (no digits, signs, overflow) are not
// messages of this base.
std::optional<ParsedName> parseMessageName(const char* name) {
    size_t digits = 0;
    int64_t value = 0;
    while (name[digits] >= '0' && name[digits] <= '9') {
        value = value * 10 + (name[digits] - '0');
        if (value > INT32_MAX) return std::nullopt;
        ++digits;
    }
    if (digits == 0 || value == 0) return std::nullopt;
    std::string_view rest(name + digits);
    if (!equalsNoCase(rest, ".msg")) return std::nullopt;
    return ParsedName{int32_t(value), rest == ".msg" && name[0] != '0'};
}

// Temporary files of writers: ".lectrn-PID-N.tmp". The process id of a name of
// that form, 0 for any other name.
constexpr std::string_view kTemporaryStart = ".lectrn-";
constexpr std::string_view kTemporaryEnd = ".tmp";

pid_t temporaryWriterOf(std::string_view name) {
    if (!name.starts_with(kTemporaryStart) || !name.ends_with(kTemporaryEnd)) return 0;
    name.remove_prefix(kTemporaryStart.size());
    int64_t pid = 0;
    size_t digits = 0;
    while (digits < name.size() && name[digits] >= '0' && name[digits] <= '9' && pid <= INT32_MAX)
        pid = pid * 10 + (name[digits++] - '0');
    if (digits == 0 || digits >= name.size() || name[digits] != '-' || pid <= 0 || pid > INT32_MAX) return 0;
    return pid_t(pid);
}

bool processGone(pid_t pid) { return ::kill(pid, 0) != 0 && errno == ESRCH; }

std::string temporaryName(unsigned sequence) {
    return std::string(kTemporaryStart) + std::to_string(::getpid()) + "-" + std::to_string(sequence) +
           std::string(kTemporaryEnd);
}

bool isWritableMode(mode_t mode) { return (mode & S_IWUSR) != 0; }

// By position, not through the stream: no seek first, and the stream's own
// position (writes seek before they write) does not matter.
bool readRawHeader(FILE* f, uint8_t* raw) {
    return f && readFullyAt(::fileno(f), 0, raw, kFidoHeaderSize) == kFidoHeaderSize;
}

bool writeRawHeader(FILE* f, const uint8_t* raw) {
    return f && std::fseek(f, 0, SEEK_SET) == 0 &&
           std::fwrite(raw, 1, kFidoHeaderSize, f) == kFidoHeaderSize && std::fflush(f) == 0;
}

void setLocalBit(uint8_t* raw, bool on) {
    uint16_t word = le::get16(raw + kFidoAttributeOffset);
    word = on ? uint16_t(word | kFidoWordLocal) : uint16_t(word & ~kFidoWordLocal);
    le::put16(raw + kFidoAttributeOffset, word);
}

// Moves a finished file to its final name without ever replacing a file that
// exists (another program may be creating the same number right now).
// 0 on success, else the errno of the failure (EEXIST: the name is taken).
int publishNoReplace(const std::string& from, const std::string& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // File systems without RENAME_NOREPLACE: a hard link fails on an existing name too.
    if (::link(from.c_str(), to.c_str()) != 0) return errno;
    ::unlink(from.c_str());
    return 0;
}

}  // namespace

FidoBase::FidoBase(std::string directory, std::string lastRead, int32_t user)
    : dirPath(std::move(directory)), lastReadName(std::move(lastRead)) {
    userNumber = user;
}

FidoBase::~FidoBase() { close(); }

std::string FidoBase::canonicalPath(int32_t uid) const {
    return dirPath + "/" + std::to_string(uint32_t(uid)) + ".msg";
}

std::string FidoBase::messageName(int32_t uid) const {
    if (auto it = oddNames.find(uid); it != oddNames.end()) return it->second;
    return std::to_string(uint32_t(uid)) + ".msg";
}

std::string FidoBase::messagePath(int32_t uid) const { return dirPath + "/" + messageName(uid); }

std::string FidoBase::lastReadPath() {
    // Looked up once per open: a missing file would otherwise cost a scan of the
    // whole directory on every call.
    if (lastReadFile.empty()) {
        std::string path = dirPath + "/" + lastReadName;
        std::optional<std::string> found = findFileNoCase(path);
        lastReadFile = found ? *found : path;
    }
    return lastReadFile;
}

int FidoBase::open() { return openDirectory(false); }

int FidoBase::openForOnePass() { return openDirectory(true); }

int FidoBase::openDirectory(bool onePass) {
    if (dirPath.empty() || lastReadName.empty()) return fail(ErrNoPath);
    close();
    current = 0;
    onePass_ = onePass;
    // Only a directory that is not there at all is a base still to be made;
    // a path through a file, or one we may not look into, is an error.
    struct stat st {};
    if (::stat(dirPath.c_str(), &st) != 0) {
        if (errno != ENOENT) return failAt(ErrOpen, dirPath, errno);
        missing = true;
        return 1;
    }
    if (!S_ISDIR(st.st_mode)) return failAt(ErrOpen, dirPath, ENOTDIR);
    missing = false;
    if (!scanDirectory()) return failAt(ErrOpen, dirPath, errno);
    return 1;
}

bool FidoBase::scanDirectory() {
    DIR* dir = ::opendir(dirPath.c_str());
    if (!dir) return false;
    const int fd = ::dirfd(dir);
    if (onePass_) {
        directoryFd_ = ::fcntl(fd, F_DUPFD_CLOEXEC, 0);
        if (directoryFd_ < 0) {
            ::closedir(dir);
            return false;
        }
    }
    std::vector<int32_t> found;
    while (dirent* entry = ::readdir(dir)) {
        if (entry->d_type == DT_DIR) continue;
        if (pid_t writer = temporaryWriterOf(entry->d_name); writer != 0) {
            if (writer != ::getpid()) foreignTemporaries.emplace_back(entry->d_name, writer);
            continue;
        }
        std::optional<ParsedName> parsed = parseMessageName(entry->d_name);
        if (!parsed) continue;
        if (!parsed->canonical) oddTaken.insert(parsed->number);
        // The read that follows checks the size: a stub fails it there.
        if (onePass_ && parsed->canonical && entry->d_type == DT_REG) {
            found.push_back(parsed->number);
            continue;
        }
        struct stat st {};
        if (::fstatat(fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode)) continue;
        // Anything shorter than a header is not a message (a crashed writer, a stub).
        if (st.st_size < off_t(kFidoHeaderSize)) continue;
        if (!parsed->canonical) {
            // Two spellings of one number: the one this program would write wins.
            auto [it, added] = oddNames.emplace(parsed->number, entry->d_name);
            (void)it;
            if (!added) continue;
        }
        found.push_back(parsed->number);
    }
    ::closedir(dir);
    // A canonical file of the same number is preferred over an odd spelling.
    for (auto it = oddNames.begin(); it != oddNames.end();) {
        struct stat st {};
        std::string canonical = canonicalPath(it->first);
        if (::stat(canonical.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size >= off_t(kFidoHeaderSize))
            it = oddNames.erase(it);
        else
            ++it;
    }
    numbers.assign(std::move(found));
    return true;
}

// A writer killed between creating its temporary file and giving it the
// message's name leaves the file behind; nobody else ever removes it.
void FidoBase::removeTemporariesOfDeadWriters() {
    for (const auto& [name, writer] : foreignTemporaries)
        if (processGone(writer)) ::unlink((dirPath + "/" + name).c_str());
    foreignTemporaries.clear();
}

void FidoBase::close() {
    messageFile.reset();
    if (directoryFd_ >= 0) ::close(directoryFd_);
    directoryFd_ = -1;
    onePass_ = false;
    passSelected_ = 0;
    foreignTemporaries.clear();
    lastReadFile.clear();
    numbers.clear();
    oddNames.clear();
    oddTaken.clear();
}

int FidoBase::count() { return numbers.count(); }

int FidoBase::relToUid(int rel) { return numbers.at(rel); }

int FidoBase::uidToRel(int uid) { return numbers.rankOf(uid); }

bool FidoBase::openMessageFile(int32_t uid) {
    std::string path = messagePath(uid);
    FILE* f = openShared(path, "r+b");
    if (!f) f = openShared(path, "rb");
    if (f) std::setvbuf(f, messageBuffer_, _IOFBF, sizeof messageBuffer_);
    messageFile.reset(f);
    return f != nullptr;
}

int FidoBase::select(int rel) {
    if (!checkSelect(rel)) return 0;
    messageFile.reset();
    passSelected_ = 0;
    if (onePass_) passSelected_ = numbers.at(rel);
    else if (!openMessageFile(numbers.at(rel))) return fail(ErrOpen);
    current = rel;
    return 1;
}

int FidoBase::closeMessage() {
    const bool wasOpen = messageFile || passSelected_ != 0;
    messageFile.reset();
    passSelected_ = 0;
    return wasOpen ? 1 : 0;
}

bool FidoBase::selectedFileOpen() {
    if (!messageFile && passSelected_ != 0) openMessageFile(passSelected_);
    return messageFile != nullptr;
}

// Anything shorter than a header is not a message, as at listing.
int FidoBase::readMessageFile(int fd, bool withText, uint8_t* raw, struct stat& st, std::string& text) {
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size < off_t(kFidoHeaderSize)) return fail(ErrOpen);
    if (!withText) return readFullyAt(fd, 0, raw, kFidoHeaderSize) == kFidoHeaderSize ? 1 : fail(ErrOpen);
    // Header and text in one read, the size as the file has it now.
    const long size = long(st.st_size) - long(kFidoHeaderSize);
    if (size > kFidoTextLimit) return fail(ErrOpen);
    std::string whole(kFidoHeaderSize + size_t(size), '\0');
    errno = 0;
    const size_t got = readFullyAt(fd, 0, whole.data(), whole.size());
    // A file that shrank meanwhile gives what it has; a failed read is an error.
    if (got < kFidoHeaderSize || (got < whole.size() && errno != 0)) return fail(ErrOpen);
    std::memcpy(raw, whole.data(), kFidoHeaderSize);
    text.assign(whole, kFidoHeaderSize, got - kFidoHeaderSize);
    return 1;
}

int FidoBase::read(int flags) {
    const bool withText = !(flags & ReadHeader) && flags != ReadReplyChain;
    uint8_t raw[kFidoHeaderSize];
    struct stat st {};
    std::string text;
    if (passSelected_ != 0 && !messageFile && !(flags & ReadToHash)) {
        const int fd = ::openat(directoryFd_, messageName(passSelected_).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return fail(ErrOpen);
        const int got = readMessageFile(fd, withText, raw, st, text);
        ::close(fd);
        if (!got) return 0;
    } else {
        if (!selectedFileOpen()) return fail(ErrOpen);
        FILE* f = messageFile.get();
        if (flags & ReadToHash) {
            if (!readRawHeader(f, raw)) return fail(ErrOpen);
            uint16_t word = le::get16(raw + kFidoAttributeOffset);
            header.toHash = (word & kFidoWordReceived) ? -1
                                                       : int32_t(squishHash(le::getText(raw + kFidoToOffset, 36)));
            return 1;
        }
        if (!readMessageFile(::fileno(f), withText, raw, st, text)) return 0;
    }

    clearHeader(header);
    decodeFidoHeader(raw, header);
    header.relNumber = current;
    header.number = numbers.at(current);
    if (!isWritableMode(st.st_mode)) header.attributes |= AttrLocked;
    markUnsent(header);
    if (withText) {
        header.textSize = int32_t(text.size());
        header.bodyLines = textToLines(text);
    }
    return 1;
}

int FidoBase::write(int replace) {
    if (missing) {
        if (replace) return fail(ErrRange);
        if (!makePath(dirPath)) return failAt(ErrWrite, dirPath, errno);
        if (open() != 1) return 0;
    }
    removeTemporariesOfDeadWriters();
    std::string contents(kFidoHeaderSize, '\0');
    encodeFidoHeader(header, reinterpret_cast<uint8_t*>(contents.data()));
    contents += headerText(header);
    contents.push_back('\0');
    return replace ? writeReplace(contents) : writeNew(contents);
}

bool FidoBase::writeTemporary(const std::string& contents, std::string& tempPath, mode_t mode) {
    // A hidden name that no *.msg scan picks up; the sequence keeps two writers
    // of the same process apart, the pid those of different processes.
    static unsigned sequence = 0;
    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        tempPath = dirPath + "/" + temporaryName(++sequence);
        fd = ::open(tempPath.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno != EEXIST) return false;
    }
    if (fd < 0) return false;
    bool ok = true;
    size_t done = 0;
    while (ok && done < contents.size()) {
        ssize_t n = ::write(fd, contents.data() + done, contents.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) ok = false;
        else done += size_t(n);
    }
    if (::close(fd) != 0) ok = false;
    if (!ok) ::unlink(tempPath.c_str());
    return ok;
}

bool FidoBase::nameTaken(int32_t uid) const {
    if (oddTaken.count(uid)) return true;
    // DOS-era programs write upper-case names; those count as taken too.
    std::string upper = dirPath + "/" + std::to_string(uint32_t(uid)) + ".MSG";
    struct stat st {};
    return ::lstat(upper.c_str(), &st) == 0;
}

int FidoBase::writeNew(const std::string& contents) {
    std::string tempPath;
    if (!writeTemporary(contents, tempPath, 0666)) return fail(ErrWrite);
    int64_t candidate = int64_t(numbers.highest()) + 1;
    if (candidate < 2) candidate = 2;
    for (;; ++candidate) {
        if (candidate > INT32_MAX) break;
        if (nameTaken(int32_t(candidate))) continue;
        int error = publishNoReplace(tempPath, canonicalPath(int32_t(candidate)));
        if (error == 0) {
            numbers.append(int32_t(candidate));
            current = numbers.count();
            passSelected_ = 0;
            openMessageFile(int32_t(candidate));
            return 1;
        }
        if (error != EEXIST) break;
    }
    ::unlink(tempPath.c_str());
    return fail(ErrWrite);
}

int FidoBase::writeReplace(const std::string& contents) {
    int32_t uid = numbers.at(current);
    if (uid == 0) return fail(ErrOpen);
    std::string path = messagePath(uid);
    // As writable as before: a message another program protected stays refused.
    int probe = ::open(path.c_str(), O_RDWR | O_CLOEXEC);
    if (probe < 0) return fail(ErrOpen);
    struct stat st {};
    bool known = ::fstat(probe, &st) == 0;
    ::close(probe);
    if (!known) return fail(ErrOpen);

    // The new text goes to a file of its own first and then takes the old one's
    // place, so a failing disk leaves the old message whole.
    std::string tempPath;
    if (writeTemporary(contents, tempPath, st.st_mode & 07777)) {
        ::chmod(tempPath.c_str(), st.st_mode & 07777);
        messageFile.reset();
        if (::rename(tempPath.c_str(), path.c_str()) == 0) {
            openMessageFile(uid);
            return 1;
        }
        ::unlink(tempPath.c_str());
        openMessageFile(uid);
        return fail(ErrWrite);
    }
    // A directory we may not create files in: rewrite the file in place.
    messageFile.reset(openShared(path, "r+b"));
    if (!messageFile) return fail(ErrOpen);
    if (::ftruncate(::fileno(messageFile.get()), 0) != 0) return fail(ErrWrite);
    if (std::fwrite(contents.data(), 1, contents.size(), messageFile.get()) != contents.size() ||
        std::fflush(messageFile.get()) != 0)
        return fail(ErrWrite);
    return 1;
}

int FidoBase::rewriteHeader() {
    uint8_t raw[kFidoHeaderSize];
    encodeFidoHeader(header, raw);
    if (!selectedFileOpen() || !writeRawHeader(messageFile.get(), raw)) return fail(ErrWrite);
    return 1;
}

int FidoBase::remove() {
    int32_t uid = numbers.at(current);
    if (uid == 0) return fail(ErrRange);
    messageFile.reset();
    passSelected_ = 0;
    if (::unlink(messagePath(uid).c_str()) != 0) return fail(ErrOpen);
    numbers.removeAt(current);
    oddNames.erase(uid);
    if (lockedIndex == current) {
        lockedIndex = 0;
        lockApplied = false;
    } else if (lockedIndex > current) {
        --lockedIndex;
    }
    return 1;
}

int FidoBase::getLastRead() {
    FilePtr f(openShared(lastReadPath(), "rb"));
    if (!f || userNumber < 0) return 0;
    uint8_t entry[2];
    if (std::fseek(f.get(), long(userNumber) * 2, SEEK_SET) != 0 || std::fread(entry, 1, 2, f.get()) != 2)
        return 0;
    uint16_t stored = le::get16(entry);
    if (stored == 0) return 0;
    return 1 + numbers.countBelow(stored);
}

int FidoBase::setLastRead(int rel) {
    if (userNumber < 0) return fail(ErrWrite);
    // Nothing has been read in a directory that does not exist; it stays unmade.
    if (missing) return 1;
    std::string path = lastReadPath();
    // Opened without truncation even when created, so a file another reader makes
    // at the same moment keeps its entries.
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) return fail(ErrWrite);
    FilePtr f(::fdopen(fd, "r+b"));
    if (!f) {
        ::close(fd);
        return fail(ErrWrite);
    }
    const long offset = long(userNumber) * 2;
    long length = streamLength(f.get());
    if (length < 0) return fail(ErrWrite);
    // Growing by truncation fills with zeros without holding them in memory.
    if (length < offset + 2 && ::ftruncate(::fileno(f.get()), off_t(offset) + 2) != 0) return fail(ErrWrite);
    // Numbers above the 16-bit field are kept as its highest value rather than
    // wrapping around to an old message.
    int32_t uid = numbers.at(rel);
    uint8_t entry[2];
    le::put16(entry, uint16_t(uid > 0xFFFF ? 0xFFFF : uid));
    if (std::fseek(f.get(), offset, SEEK_SET) != 0 || std::fwrite(entry, 1, 2, f.get()) != 2 ||
        std::fflush(f.get()) != 0)
        return fail(ErrWrite);
    return 1;
}

int FidoBase::lockMessage() {
    int32_t uid = numbers.at(current);
    if (uid == 0) return fail(ErrRange);
    std::string path = messagePath(uid);
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return fail(ErrOpen);
    if (!isWritableMode(st.st_mode)) {
        // Already protected (by us earlier, or by someone else): leave it so.
        lockedIndex = current;
        lockApplied = false;
        return 1;
    }
    messageFile.reset(openShared(path, "r+b"));
    uint8_t raw[kFidoHeaderSize];
    if (!readRawHeader(messageFile.get(), raw)) return fail(ErrOpen);
    bool wasLocal = (le::get16(raw + kFidoAttributeOffset) & kFidoWordLocal) != 0;
    setLocalBit(raw, false);
    if (!writeRawHeader(messageFile.get(), raw)) return fail(ErrWrite);
    if (::fchmod(::fileno(messageFile.get()), st.st_mode & ~mode_t(S_IWUSR | S_IWGRP | S_IWOTH)) != 0) {
        setLocalBit(raw, wasLocal);
        writeRawHeader(messageFile.get(), raw);
        return fail(ErrWrite);
    }
    savedLockBits = (savedLockBits & ~1) | (wasLocal ? 1 : 0);
    lockedIndex = current;
    lockApplied = true;
    return 1;
}

int FidoBase::unlockMessage() {
    if (lockedIndex == 0) return 1;
    int32_t uid = numbers.at(lockedIndex);
    std::string path = messagePath(uid);
    struct stat st {};
    if (uid == 0 || !lockApplied || ::stat(path.c_str(), &st) != 0 || isWritableMode(st.st_mode)) {
        lockedIndex = 0;
        lockApplied = false;
        return 1;
    }
    if (::chmod(path.c_str(), st.st_mode | S_IRUSR | S_IWUSR) != 0) return fail(ErrWrite);
    FilePtr f(openShared(path, "r+b"));
    uint8_t raw[kFidoHeaderSize];
    if (!readRawHeader(f.get(), raw)) return fail(ErrOpen);
    setLocalBit(raw, (savedLockBits & 1) != 0);
    if (!writeRawHeader(f.get(), raw)) return fail(ErrWrite);
    if (lockedIndex == current) messageFile = std::move(f);
    lockedIndex = 0;
    lockApplied = false;
    return 1;
}

int FidoBase::renumber() {
    std::vector<int32_t> old = numbers.numbers();
    std::vector<int32_t> renamed = old;
    bool all = true;
    bool reopen = messageFile != nullptr || passSelected_ != 0;
    messageFile.reset();
    passSelected_ = 0;
    for (size_t i = 0; i < old.size(); ++i) {
        int32_t target = int32_t(i + 1);
        if (old[i] == target && !oddNames.count(target)) continue;
        std::string from = messagePath(old[i]);
        // Never over a file that exists: a short stub or a file of another
        // program under that name would be lost. (A message spelled 5.MSG that
        // becomes 5.msg is only moving itself.)
        bool taken = old[i] == target ? false : nameTaken(target);
        std::string upper = dirPath + "/" + std::to_string(target) + ".MSG";
        struct stat st {};
        if (upper != from && ::lstat(upper.c_str(), &st) == 0) taken = true;
        if (taken || publishNoReplace(from, canonicalPath(target)) != 0) {
            all = false;
            continue;
        }
        oddNames.erase(old[i]);
        oddTaken.erase(old[i]);
        renamed[i] = target;
    }
    // Failed renames can leave a lower number behind a kept higher one.
    numbers.assign(std::move(renamed));
    if (reopen && numbers.at(current) != 0) openMessageFile(numbers.at(current));
    return all ? 1 : 0;
}
