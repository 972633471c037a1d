#include "platform/key_decoder.h"

#include <algorithm>
#include <string>

#include "foundation/code_pages.h"

namespace {

constexpr unsigned char kEsc = 0x1B;
// Longest parameter string of a CSI sequence we still take for a key; longer
// ones are terminal replies or garbage and are skipped.
constexpr size_t kMaxCsiLength = 32;

const NamedKey& row(const char* name) { return *findNamedKey(name); }

KeyCode codeOf(const char* name, KeyKind kind) { return row(name).codes[kind]; }

// xterm sends modifiers as 1 + bits (1 Shift, 2 Alt, 4 Ctrl, 8 Meta). Our codes
// know one modifier per key, Ctrl winning over Alt over Shift.
KeyKind kindOfModifier(long modifier) {
    long bits = modifier - 1;
    if (bits <= 0) return KindPlain;
    if (bits & 4) return KindCtrl;
    if (bits & (2 | 8)) return KindAlt;
    if (bits & 1) return KindShift;
    return KindPlain;
}

// The Alt form of a key that arrived with an extra ESC in front (rxvt and the
// Linux console send Alt with cursor and function keys that way).
KeyCode altFormOf(KeyCode code) {
    size_t count = 0;
    const NamedKey* table = namedKeys(count);
    for (size_t i = 0; i < count; ++i)
        if (table[i].codes[KindPlain] == code) return table[i].codes[KindAlt];
    return code;
}

// Key name of the number in "ESC [ n ~".
const char* tildeKeyName(long number) {
    switch (number) {
    case 1: case 7: return "Home";
    case 2: return "Ins";
    case 3: return "Del";
    case 4: case 8: return "End";
    case 5: return "PgUp";
    case 6: return "PgDn";
    case 11: return "F1";
    case 12: return "F2";
    case 13: return "F3";
    case 14: return "F4";
    case 15: return "F5";
    case 17: return "F6";
    case 18: return "F7";
    case 19: return "F8";
    case 20: return "F9";
    case 21: return "F10";
    case 23: return "F11";
    case 24: return "F12";
    default: return nullptr;
    }
}

// Key name of the final letter of "ESC [ 1 ; m X" and "ESC O X".
const char* letterKeyName(unsigned char final) {
    switch (final) {
    case 'A': return "Up";
    case 'B': return "Down";
    case 'C': return "Right";
    case 'D': return "Left";
    case 'H': return "Home";
    case 'F': return "End";
    case 'P': return "F1";
    case 'Q': return "F2";
    case 'R': return "F3";
    case 'S': return "F4";
    default: return nullptr;
    }
}

}  // namespace

KeyDecoder::KeyDecoder(int codePage) : codePage_(codePage) {
    // The Linux console's F1..F5.
    const char* linuxF[] = {"\x1b[[A", "\x1b[[B", "\x1b[[C", "\x1b[[D", "\x1b[[E"};
    const char* names[] = {"F1", "F2", "F3", "F4", "F5"};
    for (int i = 0; i < 5; ++i) sequences_.push_back({linuxF[i], codeOf(names[i], KindPlain)});
}

void KeyDecoder::addSequence(std::string_view bytes, KeyCode code) {
    if (bytes.size() < 2 || code == 0) return;
    for (Sequence& s : sequences_)
        if (s.bytes == bytes) {
            s.code = code;
            return;
        }
    sequences_.push_back({std::string(bytes), code});
}

std::vector<KeyDecoder::Capability> KeyDecoder::capabilities() {
    std::vector<Capability> caps = {
        {"kcuu1", keys::Up},   {"kcud1", keys::Down}, {"kcuf1", keys::Right}, {"kcub1", keys::Left},
        {"khome", keys::Home}, {"kend", keys::End},   {"kich1", keys::Ins},   {"kdch1", keys::Del},
        {"kpp", keys::PgUp},   {"knp", keys::PgDn},   {"kcbt", keys::ShiftTab}, {"kent", keys::Enter},
        {"kri", codeOf("Up", KindShift)},  {"kind", codeOf("Down", KindShift)},
        {"kLFT", codeOf("Left", KindShift)}, {"kRIT", codeOf("Right", KindShift)},
        {"kHOM", codeOf("Home", KindShift)}, {"kEND", codeOf("End", KindShift)},
        {"kIC", codeOf("Ins", KindShift)}, {"kDC", codeOf("Del", KindShift)},
        {"kPRV", codeOf("PgUp", KindShift)}, {"kNXT", codeOf("PgDn", KindShift)},
    };
    static const char* const fnames[] = {"F1", "F2", "F3", "F4", "F5", "F6",
                                         "F7", "F8", "F9", "F10", "F11", "F12"};
    // Terminal descriptions number the modified function keys on: 13..24 with
    // Shift, 25..36 with Ctrl, 49..60 with Alt.
    const struct { int first; KeyKind kind; } banks[] = {
        {1, KindPlain}, {13, KindShift}, {25, KindCtrl}, {49, KindAlt}};
    for (const auto& bank : banks)
        for (int i = 0; i < 12; ++i)
            caps.push_back({"kf" + std::to_string(bank.first + i), codeOf(fnames[i], bank.kind)});
    // Extended names of the cursor block: kUP3 is Alt-Up, kLFT5 Ctrl-Left, ...
    static const struct { const char* cap; const char* key; } blocks[] = {
        {"kUP", "Up"},    {"kDN", "Down"}, {"kLFT", "Left"}, {"kRIT", "Right"}, {"kHOM", "Home"},
        {"kEND", "End"}, {"kIC", "Ins"},  {"kDC", "Del"},   {"kPRV", "PgUp"},  {"kNXT", "PgDn"}};
    for (const auto& block : blocks)
        for (int m = 2; m <= 8; ++m)
            caps.push_back({block.cap + std::to_string(m), codeOf(block.key, kindOfModifier(m))});
    return caps;
}

void KeyDecoder::feed(std::string_view bytes) { buffer_.append(bytes); }

KeyDecoder::Result KeyDecoder::next(KeyCode& code, bool idle) {
    while (!buffer_.empty()) {
        size_t length = 0;
        KeyCode found = 0;
        const bool mouse = buffer_.size() >= 3 && buffer_[0] == char(kEsc) && buffer_[1] == '[' &&
                           (buffer_[2] == '<' || buffer_[2] == 'M');
        Step step = mouse ? decodeMouse(idle, length) : decodeAt(0, idle, found, length);
        if (step == Step::NeedMore) return Result::NeedMore;
        if (length == 0) length = 1;  // never stall on bytes we cannot read
        buffer_.erase(0, length);
        if (step == Step::Mouse) return Result::Mouse;
        if (step == Step::Key && found != 0) {
            code = found;
            return Result::Key;
        }
    }
    return Result::Empty;
}

std::vector<KeyInput> KeyDecoder::decodeInputs(std::string_view bytes) {
    feed(bytes);
    std::vector<KeyInput> out;
    for (;;) {
        KeyInput input;
        const Result result = next(input.code, true);
        if (result == Result::Mouse) {
            input.mouse = true;
            input.report = mouse_;
        } else if (result != Result::Key) {
            return out;
        }
        out.push_back(input);
    }
}

std::vector<KeyCode> KeyDecoder::decodeAll(std::string_view bytes) {
    std::vector<KeyCode> out;
    for (const KeyInput& input : decodeInputs(bytes))
        if (!input.mouse) out.push_back(input.code);
    return out;
}

// Positions count from 1; none beyond this names a cell of any terminal.
constexpr long kMostMousePosition = 99999;

// The button byte is the same in both forms: the button in the low two bits
// (3: none), 4 Shift, 8 Alt, 16 Ctrl, 32 motion, 64 the wheel (low bits: up,
// down, left, right), 128 the buttons after the third.
KeyDecoder::Step KeyDecoder::decodeMouse(bool idle, size_t& length) {
    long button = 0, x = 0, y = 0;
    bool release = false;
    if (buffer_[2] == 'M') {
        // ESC [ M and three bytes, each the value + 32; positions start at 1.
        if (buffer_.size() < 6) {
            if (!idle) return Step::NeedMore;
            length = buffer_.size();
            return Step::Skip;
        }
        length = 6;
        const auto byteAt = [&](size_t i) { return long((unsigned char)buffer_[i]) - 32; };
        button = byteAt(3), x = byteAt(4), y = byteAt(5);
        if (button < 0) return Step::Skip;
        // This form has no release of its own: "no button" is the release.
        release = (button & (3 | 32 | 64)) == 3;
    } else {
        // ESC [ < button ; x ; y M, or m for a release.
        long values[3] = {0, 0, 0};
        int count = 0;
        bool wellFormed = true;
        size_t i = 3;
        for (; i < buffer_.size() && i < kMaxCsiLength; ++i) {
            const unsigned char c = (unsigned char)buffer_[i];
            if (c >= '0' && c <= '9') {
                // Saturates past any screen: such a report is skipped below.
                values[count] = std::min(values[count] * 10 + (c - '0'), kMostMousePosition + 1);
            } else if (c == ';') {
                if (count < 2) ++count;
                else wellFormed = false;
            } else if (c >= 0x30 && c <= 0x3F) {
                wellFormed = false;
            } else {
                break;
            }
        }
        if (i >= kMaxCsiLength) {  // garbage, as with any overlong sequence
            length = i;
            return Step::Skip;
        }
        if (i >= buffer_.size()) {
            if (!idle) return Step::NeedMore;
            length = i;
            return Step::Skip;
        }
        // A byte that cannot end a sequence ends it all the same, and is itself
        // read as what it is.
        const unsigned char final = (unsigned char)buffer_[i];
        length = final >= 0x40 && final <= 0x7E ? i + 1 : i;
        if ((final != 'M' && final != 'm') || count != 2 || !wellFormed) return Step::Skip;
        button = values[0], x = values[1], y = values[2];
        release = final == 'm';
    }
    if (x < 1 || y < 1 || x > kMostMousePosition || y > kMostMousePosition || button > 255) return Step::Skip;

    MouseReport report;
    report.shift = (button & 4) != 0;
    report.alt = (button & 8) != 0;
    report.ctrl = (button & 16) != 0;
    report.x = int32_t(x - 1);
    report.y = int32_t(y - 1);
    const long low = button & 3;
    if (button & 64) {
        if (button & 128 || release) return Step::Skip;  // no such wheel; a wheel is never released
        static const MouseReport::Action kWheels[] = {MouseReport::WheelUp, MouseReport::WheelDown,
                                                      MouseReport::WheelLeft, MouseReport::WheelRight};
        report.action = kWheels[low];
    } else {
        report.button = uint8_t(button & 128 ? 7 + low : low);
        report.action = release ? MouseReport::Release : button & 32 ? MouseReport::Motion : MouseReport::Press;
    }
    mouse_ = report;
    return Step::Mouse;
}

KeyCode KeyDecoder::controlKey(unsigned char byte) const {
    switch (byte) {
    case 0: return 0x0300;  // Ctrl-Space / Ctrl-@, the Ctrl-2 of the PC keyboard
    case 8: case 0x7F: return keys::Backspace;
    case 9: return keys::Tab;
    case 10: return keys::CtrlEnter;  // terminals send Ctrl-Enter as ^J
    case 13: return keys::Enter;
    case 0x1C: return 0x2B1C;  // Ctrl-backslash
    case 0x1D: return 0x1B1D;  // Ctrl-]
    case 0x1E: return 0x071E;  // Ctrl-^
    case 0x1F: return 0x0C1F;  // Ctrl-_
    default: return ctrlCodeOf(char(byte + 64));
    }
}

KeyDecoder::Step KeyDecoder::decodeAt(size_t pos, bool idle, KeyCode& code, size_t& length) const {
    unsigned char b = (unsigned char)buffer_[pos];
    if (b == kEsc) return decodeEscape(pos, idle, code, length);
    length = 1;
    if (b < 0x20 || b == 0x7F) {
        code = controlKey(b);
        return Step::Key;
    }
    if (b < 0x80) {
        code = typedCodeOf(b);
        return Step::Key;
    }
    return decodeUtf8(pos, idle, code, length);
}

KeyDecoder::Step KeyDecoder::matchTable(size_t pos, bool idle, KeyCode& code, size_t& length) const {
    std::string_view rest(buffer_);
    rest.remove_prefix(pos);
    size_t best = 0;
    bool prefix = false;
    for (const Sequence& s : sequences_) {
        if (rest.size() >= s.bytes.size()) {
            if (rest.compare(0, s.bytes.size(), s.bytes) == 0 && s.bytes.size() > best) {
                best = s.bytes.size();
                code = s.code;
            }
        } else if (s.bytes.compare(0, rest.size(), rest) == 0) {
            prefix = true;
        }
    }
    if (best) {
        length = best;
        return Step::Key;
    }
    return prefix && !idle ? Step::NeedMore : Step::NoMatch;
}

KeyDecoder::Step KeyDecoder::decodeEscape(size_t pos, bool idle, KeyCode& code, size_t& length) const {
    Step table = matchTable(pos, idle, code, length);
    if (table == Step::Key) return table;

    Step step = Step::NoMatch;
    size_t size = buffer_.size();
    if (pos + 1 == size) {
        step = idle ? Step::Key : Step::NeedMore;
        code = keys::Esc;
        length = 1;
    } else {
        unsigned char second = (unsigned char)buffer_[pos + 1];
        if (second == '[') {
            step = decodeCsi(pos, idle, code, length);
        } else if (second == 'O' && (pos + 2 < size || !idle)) {
            step = decodeSs3(pos, idle, code, length);
        } else if (second == kEsc) {
            // ESC ESC [ A is Alt-Up on some terminals; two ESCs otherwise are two
            // presses of Esc, never Alt-Esc, so that a hurried double Esc still closes
            // what it should.
            KeyCode inner = 0;
            size_t innerLength = 0;
            Step innerStep = pos + 2 < size ? decodeEscape(pos + 1, idle, inner, innerLength) : Step::NoMatch;
            if (innerStep == Step::NeedMore || (pos + 2 == size && !idle)) {
                step = Step::NeedMore;
            } else if (innerStep == Step::Key && innerLength > 2) {
                step = Step::Key;
                code = altFormOf(inner);
                length = innerLength + 1;
            } else {
                step = Step::Key;
                code = keys::Esc;
                length = 1;
            }
        } else {
            KeyCode inner = 0;
            size_t innerLength = 0;
            step = decodeAt(pos + 1, idle, inner, innerLength);
            if (step == Step::Key) {
                unsigned char ch = inner & 0xFF;
                KeyCode alt = 0;
                if (inner == keys::Enter) alt = codeOf("Enter", KindAlt);
                else if (inner == keys::Tab) alt = codeOf("Tab", KindAlt);
                else if (inner == keys::Backspace) alt = codeOf("Back", KindAlt);
                else if (ch >= 0x20 && ch < 0x7F) alt = altCodeOf(char(ch));
                code = alt ? alt : inner;  // no Alt form: the key itself
            }
            length = innerLength + 1;
        }
    }
    // An incomplete form of the terminal's own table wins over a guess.
    if (table == Step::NeedMore) return Step::NeedMore;
    return step;
}

KeyDecoder::Step KeyDecoder::decodeCsi(size_t pos, bool idle, KeyCode& code, size_t& length) const {
    size_t size = buffer_.size();
    size_t i = pos + 2;
    if (i < size && buffer_[i] == '[') {  // Linux console F1..F5 not in the table: skip
        if (i + 1 >= size) return idle ? (length = i - pos, Step::Skip) : Step::NeedMore;
        length = i + 2 - pos;
        return Step::Skip;
    }
    size_t paramStart = i;
    while (i < size && (unsigned char)buffer_[i] >= 0x30 && (unsigned char)buffer_[i] <= 0x3F) ++i;
    size_t paramEnd = i;
    while (i < size && (unsigned char)buffer_[i] >= 0x20 && (unsigned char)buffer_[i] <= 0x2F) ++i;
    if (i - pos > kMaxCsiLength) {
        length = i - pos;
        return Step::Skip;
    }
    if (i >= size) {
        if (!idle) return Step::NeedMore;
        length = i - pos;
        return Step::Skip;
    }
    unsigned char final = (unsigned char)buffer_[i];
    if (final < 0x40 || final > 0x7E) {  // broken sequence: drop what we have
        length = i - pos;
        return Step::Skip;
    }
    length = i + 1 - pos;

    std::string_view params(buffer_.data() + paramStart, paramEnd - paramStart);
    if (!params.empty() && (params[0] == '<' || params[0] == '=' || params[0] == '>' || params[0] == '?'))
        return Step::Skip;  // mouse reports and terminal replies
    long p[3] = {0, 0, 0};
    int count = 0;
    for (char c : params) {
        if (c == ';' || c == ':') {
            if (count < 2) ++count;
            else return Step::Skip;
        } else if (c >= '0' && c <= '9') {
            if (p[count] < 100000) p[count] = p[count] * 10 + (c - '0');
        }
    }
    int given = params.empty() ? 0 : count + 1;

    auto keyOf = [&](const char* name, KeyKind kind) {
        if (!name) return Step::Skip;
        code = codeOf(name, kind);
        return Step::Key;
    };
    // A character with modifiers (xterm's modifyOtherKeys and the "CSI u" form).
    auto charKey = [&](long ch, long modifier) {
        KeyKind kind = kindOfModifier(modifier);
        const char* name = ch == 9 ? "Tab" : ch == 13 ? "Enter" : ch == 27 ? "Esc"
                         : (ch == 127 || ch == 8) ? "Back" : ch == 32 ? "Space" : nullptr;
        if (name) return keyOf(name, kind);
        if (ch > 32 && ch < 127) {
            char c = char(ch);
            if (kind == KindCtrl && ctrlCodeOf(c)) code = ctrlCodeOf(c);
            else if (kind == KindAlt && altCodeOf(c)) code = altCodeOf(c);
            else code = typedCodeOf((unsigned char)c);
            return Step::Key;
        }
        if (ch >= 0xA0 && ch <= 0x10FFFF) {
            int byte = unicodeToCodePage(char32_t(ch), codePage_);
            if (byte < 0x80) return Step::Skip;
            code = KeyCode(byte);
            return Step::Key;
        }
        return Step::Skip;
    };

    switch (final) {
    case 'A': case 'B': case 'C': case 'D': case 'H': case 'F':
    case 'P': case 'Q': case 'R': case 'S':
        return keyOf(letterKeyName(final), kindOfModifier(given >= 2 ? p[1] : 1));
    case 'Z':
        code = keys::ShiftTab;
        return Step::Key;
    case 'a': return keyOf("Up", KindShift);  // rxvt's Shift + cursor keys
    case 'b': return keyOf("Down", KindShift);
    case 'c': return keyOf("Right", KindShift);
    case 'd': return keyOf("Left", KindShift);
    case '~':
        if (p[0] == 27 && given == 3) return charKey(p[2], p[1]);
        return keyOf(tildeKeyName(p[0]), kindOfModifier(given >= 2 ? p[1] : 1));
    case '^': case '@': return keyOf(tildeKeyName(p[0]), KindCtrl);  // rxvt
    case '$': return keyOf(tildeKeyName(p[0]), KindShift);
    case 'u': return charKey(p[0], given >= 2 ? p[1] : 1);
    default: return Step::Skip;
    }
}

KeyDecoder::Step KeyDecoder::decodeSs3(size_t pos, bool idle, KeyCode& code, size_t& length) const {
    size_t size = buffer_.size();
    size_t i = pos + 2;
    long modifier = 1;
    if (i < size && buffer_[i] >= '1' && buffer_[i] <= '9') modifier = buffer_[i++] - '0';
    if (i >= size) {
        if (!idle) return Step::NeedMore;
        code = altCodeOf('O');  // ESC O typed by hand: Alt-O
        length = 2;
        return Step::Key;
    }
    unsigned char final = (unsigned char)buffer_[i];
    length = i + 1 - pos;
    if (const char* name = letterKeyName(final)) {
        code = codeOf(name, kindOfModifier(modifier));
        return Step::Key;
    }
    switch (final) {
    case 'M': code = keys::Enter; return Step::Key;  // keypad Enter
    case 'a': code = codeOf("Up", KindCtrl); return Step::Key;  // rxvt's Ctrl + cursor keys
    case 'b': code = codeOf("Down", KindCtrl); return Step::Key;
    case 'c': code = codeOf("Right", KindCtrl); return Step::Key;
    case 'd': code = codeOf("Left", KindCtrl); return Step::Key;
    default: break;
    }
    // The keypad in application mode: its characters.
    static const char kKeypad[] = "*+,-./0123456789";  // finals 'j'..'y'
    if (final >= 'j' && final <= 'y') {
        code = typedCodeOf((unsigned char)kKeypad[final - 'j']);
        return Step::Key;
    }
    if (final == 'X') {
        code = typedCodeOf('=');
        return Step::Key;
    }
    if (final >= 0x20 && final < 0x7F && final != '[') {
        // ESC O followed by an ordinary key is Alt-O and that key; take the Alt-O.
        code = altCodeOf('O');
        length = 2;
        return Step::Key;
    }
    return Step::Skip;
}

KeyDecoder::Step KeyDecoder::decodeUtf8(size_t pos, bool idle, KeyCode& code, size_t& length) const {
    unsigned char lead = (unsigned char)buffer_[pos];
    size_t need = lead >= 0xC2 && lead <= 0xDF ? 2 : lead >= 0xE0 && lead <= 0xEF ? 3
                : lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
    char32_t ch = lead;  // not UTF-8: take the byte as Latin-1
    length = 1;
    if (need) {
        size_t have = 1;
        char32_t value = lead & (need == 2 ? 0x1F : need == 3 ? 0x0F : 0x07);
        while (have < need && pos + have < buffer_.size()) {
            unsigned char c = (unsigned char)buffer_[pos + have];
            if ((c & 0xC0) != 0x80) break;
            value = value << 6 | (c & 0x3F);
            ++have;
        }
        if (have == need) {
            ch = value;
            length = need;
        } else if (pos + have == buffer_.size() && !idle) {
            return Step::NeedMore;
        }
    }
    int byte = unicodeToCodePage(ch, codePage_);
    if (byte < 0) return Step::Skip;  // the code page has no such character
    code = byte < 0x80 ? typedCodeOf((unsigned char)byte) : KeyCode(byte);
    if (byte < 0x20) return Step::Skip;
    return Step::Key;
}
