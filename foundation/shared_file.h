#pragma once
// Files shared with other programs: deny-none opens and byte-range locks
// with a bounded retry (16 attempts, 100 ms apart; no call ever waits).

#include <cstdio>
#include <memory>
#include <string>
#include <sys/types.h>

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

constexpr int kLockAttempts = 16;
constexpr int kLockPauseMs = 100;

// Opens with the usual mode letters ("rb", "r+b", "wb" ...). Others may read
// and write the file meanwhile. Nothing when the open fails.
FILE* openShared(const std::string& name, const char* mode);
// As openShared, but a file that another (DOS-era) program made is found
// case-insensitively in its directory when the exact name does not exist.
FILE* openSharedNoCase(const std::string& name, const char* mode);

// Exclusive lock on [offset, offset + length) of an open descriptor; open-file-description
// locks, so they conflict with other processes' fcntl/lockf locks and survive closing
// another descriptor of the same file. Yes as soon as one attempt succeeds.
bool lockRange(int fd, off_t offset, off_t length);
bool unlockRange(int fd, off_t offset, off_t length);
bool lockStream(FILE* f, off_t offset, off_t length);
bool unlockStream(FILE* f, off_t offset, off_t length);

// Length of an open stream in bytes; the position is kept. -1 on failure.
long streamLength(FILE* f);

// Waits the given milliseconds.
void pause(int milliseconds);

// Positioned reads and writes straight on a descriptor (no stdio buffer in
// between, so nothing another process wrote is hidden and nothing of ours is left
// pending), repeated until every byte has moved. readFullyAt gives the bytes read:
// fewer only at the end of the file or on an error.
size_t readFullyAt(int fd, off_t offset, void* buffer, size_t length);
bool writeFullyAt(int fd, off_t offset, const void* buffer, size_t length);

// Whole-file helpers for small files (configuration-like and side files).
bool readWholeFile(const std::string& name, std::string& contents);
