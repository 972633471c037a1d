/*
 * Converts between key names, characters and 16-bit key codes by searching constant tables. Named
 * keys come whole from one table, a code for each modifier. Letters and digits go through two
 * strings in which a character's position plus a base is its scan code; altCodeOf and altLetterOf
 * read these in opposite directions, and the plain, Shift and Ctrl forms add a low byte to what
 * altCodeOf finds. Typed ASCII has its own US table. Nothing here changes state, and 0 reports
 * that no code or letter was found.
 */
#include "platform/key_codes.h"

#include "foundation/text_utils.h"

namespace {

// The columns must stay in KeyKind order, since the kind is used as the index. A column that
// repeats the plain code makes that modifier indistinguishable: Shift-Home arrives as 4700, like
// Home.
const NamedKey kNamedKeys[] = {
    //            plain   Alt     Ctrl    Shift
    {"Ins", {0x5200, 0xA200, 0x0400, 0x0500}},
    {"Del", {0x5300, 0xA300, 0x0600, 0x5300}},
    {"Home", {0x4700, 0x9700, 0x7700, 0x4700}},
    {"End", {0x4F00, 0x9F00, 0x7500, 0x4F00}},
    {"PgUp", {0x4900, 0x9900, 0x8400, 0x4900}},
    {"PgDn", {0x5100, 0xA100, 0x7600, 0x5100}},
    {"Up", {0x4800, 0x9800, 0x8D00, 0x4800}},
    {"Down", {0x5000, 0xA000, 0x9100, 0x5000}},
    {"Left", {0x4B00, 0x9B00, 0x7300, 0x4B00}},
    {"Right", {0x4D00, 0x9D00, 0x7400, 0x4D00}},
    {"Esc", {0x011B, 0x0100, 0x011B, 0x011B}},
    {"Space", {0x3920, 0x3920, 0x3920, 0x3920}},
    {"Enter", {0x1C0D, 0x1C00, 0x1C0A, 0x1C0D}},
    {"Tab", {0x0F09, 0xA500, 0x9400, 0x0F00}},
    {"Back", {0x0E08, 0x0800, 0x0E7F, 0x0E08}},
    {"F1", {0x3B00, 0x6800, 0x5E00, 0x5400}},
    {"F2", {0x3C00, 0x6900, 0x5F00, 0x5500}},
    {"F3", {0x3D00, 0x6A00, 0x6000, 0x5600}},
    {"F4", {0x3E00, 0x6B00, 0x6100, 0x5700}},
    {"F5", {0x3F00, 0x6C00, 0x6200, 0x5800}},
    {"F6", {0x4000, 0x6D00, 0x6300, 0x5900}},
    {"F7", {0x4100, 0x6E00, 0x6400, 0x5A00}},
    {"F8", {0x4200, 0x6F00, 0x6500, 0x5B00}},
    {"F9", {0x4300, 0x7000, 0x6600, 0x5C00}},
    {"F10", {0x4400, 0x7100, 0x6700, 0x5D00}},
    {"F11", {0x8500, 0x8B00, 0x8900, 0x8700}},
    {"F12", {0x8600, 0x8C00, 0x8A00, 0x8800}},
};

// Letters on the keys with scan codes 16..50 (blank: no letter there).
constexpr const char kAltLetters[] = "QWERTYUIOP    ASDFGHJKL     ZXCVBNM";
constexpr int kFirstLetterScan = 16;
// Alt with the top-row digits sends these scan codes.
constexpr const char kAltDigits[] = "1234567890-=";
constexpr int kFirstDigitScan = 120;
// Character F0 (hex) stands for the key with scan code 2.
constexpr unsigned char kScanTwoLetter = 0xF0;

// Scan codes of the US keyboard for ASCII 32..126.
constexpr uint8_t kUsScan[95] = {
    0x39, 0x02, 0x28, 0x04, 0x05, 0x06, 0x08, 0x28,  // space ! " # $ % & '
    0x0A, 0x0B, 0x09, 0x0D, 0x33, 0x0C, 0x34, 0x35,  // ( ) * + , - . /
    0x0B, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08,  // 0..7
    0x09, 0x0A, 0x27, 0x27, 0x33, 0x0D, 0x34, 0x35,  // 8 9 : ; < = > ?
    0x03, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // @ A..G
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // H..O
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // P..W
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x07, 0x0C,  // X Y Z [ \ ] ^ _
    0x29, 0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22,  // ` a..g
    0x23, 0x17, 0x24, 0x25, 0x26, 0x32, 0x31, 0x18,  // h..o
    0x19, 0x10, 0x13, 0x1F, 0x14, 0x16, 0x2F, 0x11,  // p..w
    0x2D, 0x15, 0x2C, 0x1A, 0x2B, 0x1B, 0x29,        // x y z { | } ~
};

}  // namespace

const NamedKey* namedKeys(size_t& count) {
    count = sizeof kNamedKeys / sizeof kNamedKeys[0];
    return kNamedKeys;
}

// The pointer is into the static table, so it stays valid and is never freed.
const NamedKey* findNamedKey(std::string_view name) {
    for (const NamedKey& key : kNamedKeys)
        if (equalsNoCase(name, key.name)) return &key;
    return nullptr;
}

KeyCode namedKeyCode(std::string_view name, KeyKind kind) {
    const NamedKey* key = findNamedKey(name);
    // The range check keeps a kind cast from some other number from reading outside the four
    // codes.
    return key && kind >= KindPlain && kind <= KindShift ? key->codes[kind] : 0;
}

char altLetterOf(KeyCode code) {
    if ((code & 0xFF) != 0) return 0;
    int scan = code >> 8;
    if (scan == 2) return char(kScanTwoLetter);
    // The - 1 leaves out the string's closing zero, so the last scan code accepted is 50, the M.
    if (scan >= kFirstLetterScan && scan < kFirstLetterScan + int(sizeof kAltLetters) - 1) {
        char letter = kAltLetters[scan - kFirstLetterScan];
        // Alt-Enter, 1C00, lands on a blank (28 - 16 = 12) and so has no letter.
        return letter == ' ' ? 0 : letter;
    }
    if (scan >= kFirstDigitScan && scan < kFirstDigitScan + int(sizeof kAltDigits) - 1)
        return kAltDigits[scan - kFirstDigitScan];
    return 0;
}

KeyCode altCodeOf(char ch) {
    // The cast matters where char is signed: F0 would be negative there and never equal the
    // constant.
    if ((unsigned char)ch == kScanTwoLetter) return 0x0200;
    char upper = upperAscii(ch);
    // A space would otherwise match the filler in kAltLetters at position 10 and come back as
    // 1A00.
    if (upper == ' ' || upper == 0) return 0;
    for (int i = 0; kAltLetters[i]; ++i)
        if (kAltLetters[i] == upper) return KeyCode((kFirstLetterScan + i) << 8);
    for (int i = 0; kAltDigits[i]; ++i)
        if (kAltDigits[i] == upper) return KeyCode((kFirstDigitScan + i) << 8);
    return 0;
}

// A character without an Alt code keeps scan code 0; 'a' gives 1E61.
KeyCode plainCodeOf(char ch) { return KeyCode(altCodeOf(ch) | (unsigned char)lowerAscii(ch)); }

KeyCode shiftCodeOf(char ch) { return KeyCode(altCodeOf(ch) | (unsigned char)upperAscii(ch)); }

KeyCode ctrlCodeOf(char ch) {
    char upper = upperAscii(ch);
    if (upper < 'A' || upper > 'Z') return 0;
    // Only the scan code is swapped; the control character below still comes from the letter asked
    // for.
    char keyLetter = upper == 'Y' ? 'Z' : upper == 'Z' ? 'Y' : upper;
    return KeyCode(altCodeOf(keyLetter) | (upper - 64));
}

// The scan code is ignored, so Enter (1C0D) gives 'M' too.
char ctrlLetterOf(KeyCode code) {
    int ch = code & 0xFF;
    return ch >= 1 && ch <= 26 ? char(ch + 64) : 0;
}

uint8_t usScanCodeOf(unsigned char ch) {
    return ch >= 32 && ch <= 126 ? kUsScan[ch - 32] : 0;
}
