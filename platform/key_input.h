#pragma once
// What a terminal hands the program: a key, or what the mouse did.

#include <cstdint>

#include "platform/key_codes.h"

// One report of xterm's mouse reporting. Positions are screen cells counted
// from 0; the terminal counts from 1.
struct MouseReport {
    enum Action : uint8_t { Press, Release, Motion, WheelUp, WheelDown, WheelLeft, WheelRight };
    Action action = Press;
    uint8_t button = 0;  // 0 left, 1 middle, 2 right, 3 none (motion); 7.. the extra buttons
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
    int32_t x = 0;
    int32_t y = 0;

    bool isWheel() const { return action >= WheelUp; }
};

// One input as a backend hands it out. A raw key is a pair of character and
// scan code as a PC keyboard reports it (with the E0 prefix of the separate
// cursor block still in it); the screen layer turns raw keys into key codes.
// Keys that a backend decodes itself (from terminal byte sequences) are final
// codes. A mouse report carries no key.
struct KeyInput {
    bool raw = false;
    KeyCode code = 0;         // when neither raw nor mouse
    unsigned char ch = 0;     // when raw
    unsigned char scan = 0;   // when raw
    bool mouse = false;
    MouseReport report;       // when mouse
};
