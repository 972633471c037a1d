#pragma once
// The colour table: 129 bytes indexed by element number. Most entries are text
// attributes (foreground + 16 x background); the border-type entries hold a
// frame style (0 none, 1 single, 2 double) instead. Entries 1 to 128 start
// from the language file; COLOR lines change single entries.

#include <array>
#include <cstddef>
#include <cstdint>

constexpr int kColourSlots = 129;

// Border-type entries of the sections that have one.
enum BorderSlot : int {
    BorderDialog = 19,
    BorderMenu = 47,
    BorderInfo = 52,
    BorderStartup = 63,
    BorderArea = 70,
    BorderList = 83,
    BorderReader = 90,
    BorderHelp = 102,
};

struct ColourTable {
    std::array<uint8_t, kColourSlots> slots{};

    uint8_t operator[](int slot) const { return slot >= 0 && slot < kColourSlots ? slots[size_t(slot)] : 0; }
    void set(int slot, uint8_t value) {
        if (slot >= 0 && slot < kColourSlots) slots[size_t(slot)] = value;
    }
};
