#include "foundation/memory.h"

#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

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
    std::fflush(stdout);
    std::_Exit(1);
}

void* allocOrDie(size_t size) {
    void* p = std::malloc(size ? size : 1);
    if (!p) outOfMemory();
    return p;
}
