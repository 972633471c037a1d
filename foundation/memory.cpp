/*
 * Ends the program when memory runs out and asks for large pages where they pay. Failed
 * allocations from new, allocOrDie and requirePointer meet in outOfMemory, which runs the
 * installed handler first. The large-page calls are only advice, and their failure is ignored.
 */
#include "foundation/memory.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// A local static is built on first use, so even an allocation failing during static initialisation
// finds it.
std::function<void()>& handler() {
    static std::function<void()> h;
    return h;
}

void newHandler() { outOfMemory(); }

}  // namespace

void setOutOfMemoryHandler(std::function<void()> h) {
    handler() = std::move(h);
    std::set_new_handler(newHandler);
}

void outOfMemory() {
    if (handler()) handler()();
    // A handler that returns, or none installed: end the process all the same.
    std::fputs("\nMemory allocation failed.\n", stdout);
    // _Exit need not flush streams, so the message could be lost without this.
    std::fflush(stdout);
    std::_Exit(1);
}

void* allocOrDie(size_t size) {
    // malloc(0) may return null, which would look like a failure.
    void* p = std::malloc(size ? size : 1);
    if (!p) outOfMemory();
    return p;
}

void adviseLargePages(void* start, size_t bytes) {
    constexpr uintptr_t kPage = 4096;
    if (bytes < (size_t(2) << 20)) return;
    // Start rounds up and end down, since madvise wants a page-aligned start and neighbouring data
    // stays out: 0x1010 becomes 0x2000.
    const uintptr_t from = (reinterpret_cast<uintptr_t>(start) + kPage - 1) & ~(kPage - 1);
    const uintptr_t to = (reinterpret_cast<uintptr_t>(start) + bytes) & ~(kPage - 1);
    if (to > from) ::madvise(reinterpret_cast<void*>(from), to - from, MADV_HUGEPAGE);
}

void reserveLargePageHeap(size_t bytes) {
    if (bytes < (size_t(2) << 20)) return;
    // Not allocOrDie: without the room the run only goes slower.
    void* block = std::malloc(bytes);
    if (!block) return;
    adviseLargePages(block, bytes);
    std::free(block);
}
