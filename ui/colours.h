#pragma once
// Colour slots and frame characters.
//
// Views name their colours by slot number; the attribute (foreground + 16 x
// background) or frame style of a slot comes from one table of 129 entries
// that the configuration fills (language file header, COLOR lines). Until it
// is bound, the defaults below keep every view drawable.

#include <cstdint>

#include "config/colour_slots.h"

class UiColours {
public:
    UiColours();  // the built-in defaults

    // The attribute (or frame style) of a slot; 0 outside 0..128.
    uint8_t slot(int number) const;
    // Changes the table in use (the bound one when there is one).
    void set(int number, uint8_t value);
    // Reads from the program's table of 129 bytes from now on (the same bytes
    // that COLOR lines and the language file change); null goes back to the
    // own copy.
    void bind(const uint8_t* table) { bound_ = table; }
    void bindWritable(uint8_t* table) { bound_ = table; writable_ = table; }
    static const uint8_t* defaults();

private:
    uint8_t own_[kColourSlotCount];
    const uint8_t* bound_ = nullptr;
    uint8_t* writable_ = nullptr;
};

// Frame styles.
enum FrameStyle : int { FrameNone = 0, FrameSingle = 1, FrameDouble = 2 };

// Frame part numbers (0..18) of boxChar.
enum FramePart : int {
    PartTopLeft = 0, PartTop = 1, PartTopRight = 2, PartLeft = 3, PartFill = 4, PartRight = 5,
    PartBottomLeft = 6, PartBottom = 7, PartBottomRight = 8,
    PartSepTopEdge = 9, PartSepTopInner = 10, PartSepVertical = 11,
    PartSepBottomEdge = 12, PartSepBottomInner = 13,
    PartSepLeftEdge = 14, PartSepLeftInner = 15, PartSepHorizontal = 16,
    PartSepRightEdge = 17, PartSepRightInner = 18,
};

// Code page 437 character of a frame part in a style; a blank for style 0 (and
// for anything out of range).
unsigned char boxChar(int part, int style);
