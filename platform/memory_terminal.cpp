/*
 * Runs a terminal without any device, for tests. Typed keys, raw key pairs, bytes and mouse
 * reports all end up in one queue, which waitKey watches and readKey empties from the front. What
 * is drawn stays in the inherited cells, where rowText can read it back, while presenting counts
 * the dirty rows and clears their marks.
 */
#include "platform/memory_terminal.h"

#include <cstdio>
#include <cstdlib>

MemoryTerminal::MemoryTerminal(int columns, int rows) { resize(columns, rows); }

bool MemoryTerminal::open() {
    open_ = true;
    return true;
}

void MemoryTerminal::close() { open_ = false; }

void MemoryTerminal::present() {
    ++presents_;
    for (int y = 0; y < rows(); ++y)
        if (rowDirty(y)) ++rowsPresented_;
    clearDirty();
}

bool MemoryTerminal::waitKey(int) {
    if (!keys_.empty()) {
        emptyPolls_ = 0;
        return true;
    }
    // The count covers empty polls in a row: with a limit of 3 the fourth one aborts, while a
    // queued key sets it back to zero.
    if (starvationLimit_ > 0 && ++emptyPolls_ > starvationLimit_) {
        std::fputs("MemoryTerminal: waited for a key that the test never typed\n", stderr);
        std::abort();
    }
    return false;
}

bool MemoryTerminal::readKey(KeyInput& key) {
    if (keys_.empty()) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

void MemoryTerminal::typeKey(KeyCode code) {
    KeyInput key;
    key.code = code;
    keys_.push_back(key);
}

void MemoryTerminal::typeRaw(unsigned char ch, unsigned char scan) {
    KeyInput key;
    key.raw = true;
    key.ch = ch;
    key.scan = scan;
    keys_.push_back(key);
}

void MemoryTerminal::typeBytes(std::string_view bytes) {
    for (const KeyInput& input : decoder_.decodeInputs(bytes)) keys_.push_back(input);
}

void MemoryTerminal::typeMouse(const MouseReport& report) {
    KeyInput input;
    input.mouse = true;
    input.report = report;
    keys_.push_back(input);
}

void MemoryTerminal::typeText(std::string_view text) {
    for (char c : text) typeKey(typedCodeOf((unsigned char)c));
}

std::string MemoryTerminal::rowText(int y, int x, int count) const {
    // A negative count reads to the right edge: 80 columns and x 70 give 10 characters.
    if (count < 0) count = columns() - x;
    std::string text;
    for (int i = 0; i < count; ++i) text += char(charAt(x + i, y));
    return text;
}
