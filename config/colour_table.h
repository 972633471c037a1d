#pragma once
// The colour table: 129 bytes indexed by element number. Most entries are text
// attributes (foreground + 16 x background); the border-type entries hold a
// frame style (0 none, 1 single, 2 double) instead. Entries 1 to 128 start
// from the language file; COLOR lines change single entries.

#include <array>
#include <cstddef>
#include <cstdint>

#include "config/colour_slots.h"

struct ColourTable {
    std::array<uint8_t, kColourSlotCount> slots{};

    uint8_t operator[](int slot) const { return slot >= 0 && slot < kColourSlotCount ? slots[size_t(slot)] : 0; }
    void set(int slot, uint8_t value) {
        if (slot >= 0 && slot < kColourSlotCount) slots[size_t(slot)] = value;
    }
};
