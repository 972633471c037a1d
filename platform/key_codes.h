#pragma once
// Key codes: high byte the PC keyboard scan code, low byte the character (0 for
// function keys, cursor keys and Alt combinations). 0 means no key.
//
// Everything that turns keys into codes or codes into names uses the helpers and
// the named-key table here, so that the terminal decoder and the key-file reader
// agree on every code.

#include <cstddef>
#include <cstdint>
#include <string_view>

using KeyCode = uint16_t;

namespace keys {
constexpr KeyCode Enter = 0x1C0D;
constexpr KeyCode CtrlEnter = 0x1C0A;
constexpr KeyCode Esc = 0x011B;
constexpr KeyCode Space = 0x3920;
constexpr KeyCode Tab = 0x0F09;
constexpr KeyCode ShiftTab = 0x0F00;
constexpr KeyCode Backspace = 0x0E08;
constexpr KeyCode F1 = 0x3B00;
constexpr KeyCode F10 = 0x4400;
constexpr KeyCode F11 = 0x8500;
constexpr KeyCode F12 = 0x8600;
constexpr KeyCode Up = 0x4800;
constexpr KeyCode Down = 0x5000;
constexpr KeyCode Left = 0x4B00;
constexpr KeyCode Right = 0x4D00;
constexpr KeyCode Home = 0x4700;
constexpr KeyCode End = 0x4F00;
constexpr KeyCode PgUp = 0x4900;
constexpr KeyCode PgDn = 0x5100;
constexpr KeyCode Ins = 0x5200;
constexpr KeyCode Del = 0x5300;
constexpr KeyCode CtrlPgUp = 0x8400;
constexpr KeyCode CtrlPgDn = 0x7600;
// Not a key: the keyboard hands it out once after the terminal changed its
// size, so that a window waiting for keys can lay itself out again. No PC
// key has the scan code FF (hex) and no binding names it.
constexpr KeyCode Resized = 0xFF00;
// Not a key either: the keyboard hands it out for a click or a turn of the
// mouse wheel, whose details the screen layer keeps (ui/screen.h).
constexpr KeyCode Mouse = 0xFE00;
}  // namespace keys

// Modifier of a named key, the "key kind" of the key file: 0 none, 1 Alt,
// 2 Ctrl, 3 Shift.
enum KeyKind : int { KindPlain = 0, KindAlt = 1, KindCtrl = 2, KindShift = 3 };

// One row of the named-key table: the codes of a key plain and with Alt, Ctrl
// and Shift.
struct NamedKey {
    const char* name;
    KeyCode codes[4];  // indexed by KeyKind
};

// The whole table (Ins, Del, Home, End, PgUp, PgDn, Up, Down, Left, Right, Esc,
// Space, Enter, Tab, Back, F1..F12) in that order.
const NamedKey* namedKeys(size_t& count);
// The row of a name compared without case, null when there is none.
const NamedKey* findNamedKey(std::string_view name);
// The code of a named key with a modifier; 0 for an unknown name.
KeyCode namedKeyCode(std::string_view name, KeyKind kind);

// Letter (or digit) of an Alt code by the Alt letter table: scan codes 16..50
// give the QWERTY letters, 120..131 "1234567890-=", scan code 2 gives F0 (hex).
// 0 for a code with a character or a scan code without letter.
char altLetterOf(KeyCode code);
// Alt code (scan code x 256) of a letter or digit; F0 (hex) gives 0200; else 0.
KeyCode altCodeOf(char ch);
// altCodeOf with the lower-cased or upper-cased character in the low byte.
KeyCode plainCodeOf(char ch);
KeyCode shiftCodeOf(char ch);
// Control code of a letter. The keyboard layout behind these codes is QWERTZ,
// so Y and Z trade scan codes: Ctrl-Y is 2C19, Ctrl-Z 151A. 0 for non-letters.
KeyCode ctrlCodeOf(char ch);
// The letter of a control character 1..26 in the low byte, else 0.
char ctrlLetterOf(KeyCode code);

// Scan code of the key that types this ASCII character on a US keyboard
// (shifted characters included), 0 when no key types it.
uint8_t usScanCodeOf(unsigned char ch);
// The key code a typed character arrives with: the character and, for ASCII,
// the scan code of its US key.
inline KeyCode typedCodeOf(unsigned char ch) { return KeyCode(usScanCodeOf(ch) << 8 | ch); }
