#include "msgbase/hudson/hudson_io.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace hudson {

size_t readAt(FILE* f, off_t offset, void* buffer, size_t length) {
    if (!f || offset < 0) return 0;
    int fd = fileno(f);
    size_t done = 0;
    char* out = static_cast<char*>(buffer);
    while (done < length) {
        ssize_t n = ::pread(fd, out + done, length - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += size_t(n);
    }
    return done;
}

bool writeAt(FILE* f, off_t offset, const void* buffer, size_t length) {
    if (!f || offset < 0) return false;
    int fd = fileno(f);
    size_t done = 0;
    const char* in = static_cast<const char*>(buffer);
    while (done < length) {
        ssize_t n = ::pwrite(fd, in + done, length - done, offset + off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return true;
}

off_t sizeOf(FILE* f) {
    struct stat st {};
    if (!f || ::fstat(fileno(f), &st) != 0) return -1;
    return st.st_size;
}

}  // namespace hudson
