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
