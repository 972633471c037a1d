/*
 * Leaves word on disk, after a message is saved, for the program that picks the mail up.
 * noteForTosser drives it: it records the kind bit, touches the semaphore files and then picks a
 * side file by the storage format of the area. Binary or text records go through appendLocked,
 * area tags through addEchoTossTag, and both lock the whole file around the write.
 * runningTosserFlag works the other way round and looks for files that others have left.
 */
#include "msgbase/tosser_notes.h"

#include <fcntl.h>
#include <unistd.h>

#include "foundation/line_reader.h"
#include "foundation/little_endian.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "foundation/text_utils.h"

namespace {

constexpr size_t kEchoTossLineLimit = 80;

std::string inDirectory(const std::string& directory, const std::string& name) {
    return directory.empty() ? name : joinPath(directory, name);
}

// The existence of the file is the whole signal. One that appears between the check and the open
// is kept as it is, since O_TRUNC is not given, and a failed create does not reach the caller.
void touchSemaphores(const std::vector<std::string>& files) {
    for (const std::string& f : files) {
        if (fileExists(f)) continue;
        int fd = ::open(f.c_str(), O_WRONLY | O_CREAT, 0666);
        if (fd >= 0) ::close(fd);
    }
}

// write may take fewer bytes than asked, so the loop goes on behind those already taken. An empty
// string succeeds without a write.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

bool holdsTag(const std::string& file, const std::string& tag) {
    LineReader reader(file, kEchoTossLineLimit);
    std::string line;
    while (reader.next(line))
        if (equalsNoCase(line, tag)) return true;
    return false;
}

}  // namespace

uint32_t kindBit(int kind) {
    switch (kind) {
        case KindEcho: return 0x02;
        case KindLocal: return 0x04;
        case KindEmail: return 0x08;
        case KindNews: return 0x10;
        default: return 0x01;
    }
}

bool appendLocked(const std::string& file, const std::string& record) {
    // O_APPEND places each write at the end as it is then, even if another program extended the
    // file while this one waited for the lock.
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd < 0) return false;
    bool locked = lockRange(fd, 0, 0);  // the whole file, however long it grows
    bool ok = locked && writeAll(fd, record);
    if (locked) unlockRange(fd, 0, 0);
    ::close(fd);
    return ok;
}

// True also when the tag was already there; false when the file cannot be opened, locked or
// written.
bool addEchoTossTag(const std::string& file, const std::string& tag) {
    int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0666);
    if (fd < 0) return false;
    if (!lockRange(fd, 0, 0)) {
        ::close(fd);
        return false;
    }
    // Looked at under the lock, so two writers cannot both add the same tag.
    bool ok = holdsTag(file, tag) || writeAll(fd, tag + "\n");
    unlockRange(fd, 0, 0);
    ::close(fd);
    return ok;
}

bool noteForTosser(const MsgBase& base, const TosserNoteConfig& config, uint32_t& kindsWritten) {
    const int kind = base.areaKind;
    // Added with OR, so bits of earlier calls stay: an echo save (2) and then a net save (1) leave
    // 3. Set before anything can fail, so it counts even when the result is false.
    kindsWritten |= kindBit(kind);
    if (kind == KindNet) touchSemaphores(config.netScanSemaphores);
    if (kind == KindEcho) touchSemaphores(config.echoScanSemaphores);
    if (!base.area) return true;
    const AreaDef& area = *base.area;
    const bool echo = kind == KindEcho;
    const bool net = kind == KindNet;
    switch (area.format()) {
        case FormatHudson: {
            if (!echo && !net) return true;
            uint8_t record[2];
            // The low 16 bits go out low byte first: 300 is stored as the bytes 2C 01.
            le::put16(record, uint16_t(base.header.toHash));
            return appendLocked(inDirectory(config.hudsonSysPath, echo ? "echomail.bbs" : "netmail.bbs"),
                                std::string(reinterpret_cast<char*>(record), 2));
        }
        case FormatJam: {
            if (!echo && !net) return true;
            // The fallback is hudsonPath, not the hudsonSysPath used above. With both empty,
            // inDirectory leaves the bare file name, which means the current directory.
            const std::string& dir = !config.jamPath.empty() ? config.jamPath : config.hudsonPath;
            return appendLocked(inDirectory(dir, echo ? "echomail.jam" : "netmail.jam"),
                                area.path + " " + std::to_string(long(base.header.number)) + "\n");
        }
        case FormatFido:
        case FormatSquish:
            return !echo || addEchoTossTag(config.echoTossFile, area.tag);
        default:
            return true;
    }
}

std::string runningTosserFlag(const TosserNoteConfig& config) {
    for (const std::string& flag : config.busyFlags)
        if (fileExists(flag)) return flag;
    return "";
}
