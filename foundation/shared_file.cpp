/*
 * Opens files, locks byte ranges in them and moves data at given offsets. Both lock and unlock
 * calls end in withRetry, which repeats the non-blocking tryLock with pauses between. The stream
 * versions only fetch the descriptor first. The positioned reads and writes leave the file offset
 * alone, so they do not disturb other users of the descriptor.
 */
#include "foundation/shared_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <thread>

#include "foundation/paths.h"

namespace {

// The lock belongs to the open file description, not to the process: two separate opens in one
// program exclude each other, and closing one does not drop the other's lock. A length of 0
// reaches to the end of the file, however far it grows.
bool tryLock(int fd, off_t offset, off_t length, short type) {
    struct flock lock {};
    lock.l_type = type;
    lock.l_whence = SEEK_SET;
    lock.l_start = offset;
    lock.l_len = length;
    lock.l_pid = 0;  // required for open-file-description locks
    return fcntl(fd, F_OFD_SETLK, &lock) == 0;
}

// Every failure is retried, whatever its cause; after the last attempt there is no pause.
bool withRetry(int fd, off_t offset, off_t length, short type) {
    if (fd < 0) return false;
    for (int attempt = 1; attempt <= kLockAttempts; ++attempt) {
        if (tryLock(fd, offset, length, type)) return true;
        if (attempt < kLockAttempts) pause(kLockPauseMs);
    }
    return false;
}

}  // namespace

FILE* openShared(const std::string& name, const char* mode) {
    if (name.empty()) return nullptr;
    return std::fopen(name.c_str(), mode);
}

FILE* openSharedNoCase(const std::string& name, const char* mode) {
    std::optional<std::string> found = findFileNoCase(name);
    // When nothing is found the name is used as given, so a creating mode makes the file under
    // that spelling.
    return openShared(found ? *found : name, mode);
}

// A write lock needs a descriptor open for writing.
bool lockRange(int fd, off_t offset, off_t length) { return withRetry(fd, offset, length, F_WRLCK); }

bool unlockRange(int fd, off_t offset, off_t length) { return withRetry(fd, offset, length, F_UNLCK); }

bool lockStream(FILE* f, off_t offset, off_t length) {
    return f && lockRange(fileno(f), offset, length);
}

// The lock does not cover the stream's buffer: flush written data before unlocking, or others may
// read the old contents.
bool unlockStream(FILE* f, off_t offset, off_t length) {
    return f && unlockRange(fileno(f), offset, length);
}

long streamLength(FILE* f) {
    if (!f) return -1;
    long here = std::ftell(f);
    if (here < 0 || std::fseek(f, 0, SEEK_END) != 0) return -1;
    long length = std::ftell(f);
    // Puts the caller's position back after the trip to the end.
    std::fseek(f, here, SEEK_SET);
    return length;
}

// A result below length means end of file or an error; the bytes before it are valid.
size_t readFullyAt(int fd, off_t offset, void* buffer, size_t length) {
    auto* out = static_cast<char*>(buffer);
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pread(fd, out + done, length - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

bool writeFullyAt(int fd, off_t offset, const void* buffer, size_t length) {
    const auto* in = static_cast<const char*>(buffer);
    size_t done = 0;
    while (done < length) {
        ssize_t n = ::pwrite(fd, in + done, length - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        // Earlier rounds may already have written part of the data.
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

void pause(int milliseconds) {
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

bool readWholeFile(const std::string& name, std::string& contents) {
    FilePtr f(openShared(name, "rb"));
    if (!f) return false;
    contents.clear();
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, f.get())) > 0) contents.append(buffer, n);
    // fread returns 0 at the end and on an error alike; on an error contents holds what was read
    // so far.
    return !std::ferror(f.get());
}
