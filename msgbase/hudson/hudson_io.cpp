/*
 * Turns a null stream or a negative offset into each call's failure value, and otherwise passes
 * the stream's descriptor to the shared-file helpers or to fstat.
 */
#include "msgbase/hudson/hudson_io.h"

#include <sys/stat.h>

#include "foundation/shared_file.h"

namespace hudson {

size_t readAt(FILE* f, off_t offset, void* buffer, size_t length) {
    if (!f || offset < 0) return 0;
    return readFullyAt(fileno(f), offset, buffer, length);
}

bool writeAt(FILE* f, off_t offset, const void* buffer, size_t length) {
    if (!f || offset < 0) return false;
    return writeFullyAt(fileno(f), offset, buffer, length);
}

off_t sizeOf(FILE* f) {
    struct stat st {};
    if (!f || ::fstat(fileno(f), &st) != 0) return -1;
    return st.st_size;
}

}  // namespace hudson
