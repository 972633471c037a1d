#pragma once
// Positioned reads and writes on the shared base files. They go straight to the
// descriptor (no stdio buffer), so nothing another process wrote is hidden by a
// stale buffer and nothing of ours is still pending when the base lock is let go.

#include <sys/types.h>

#include <cstddef>
#include <cstdio>

namespace hudson {

// Bytes read at offset (fewer at the end of the file); 0 on failure.
size_t readAt(FILE* f, off_t offset, void* buffer, size_t length);
// True when every byte was written.
bool writeAt(FILE* f, off_t offset, const void* buffer, size_t length);
// Length of the file in bytes, -1 on failure.
off_t sizeOf(FILE* f);

}  // namespace hudson
