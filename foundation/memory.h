#pragma once
// The out-of-memory path: allocation failure never returns to the caller.

#include <cstddef>
#include <functional>

// What each program does when memory runs out (clear the screen and print a
// message, then exit). Installed once at start-up; also becomes the new-handler,
// so a failing std::string or vector allocation takes the same road.
void setOutOfMemoryHandler(std::function<void()> handler);
[[noreturn]] void outOfMemory();

void* allocOrDie(size_t size);
template <typename T>
T* requirePointer(T* p) {
    if (!p) outOfMemory();
    return p;
}

// Asks the system to back [start, start + bytes) with large pages where it has
// them (the whole 4 KiB pages inside the range; nothing for less than 2 MiB).
// Memory read all over costs fewer address-translation misses on them, and
// fresh memory touched page by page far fewer page faults.
void adviseLargePages(void* start, size_t bytes);

// Makes room for `bytes` of allocations ahead on large pages: a block that large
// is taken, advised and given back. It helps only where the allocator then
// keeps the block for the allocations that follow (lenc keeps its heap: see its
// main); elsewhere the block goes back to the system and nothing changes.
void reserveLargePageHeap(size_t bytes);
