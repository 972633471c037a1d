#pragma once
// Turns the bytes a terminal sends into key codes.
//
// One decoder serves every backend that reads bytes: it knows the sequences of
// xterm and its relatives (including the modifier forms "ESC [ 1 ; 5 A"), the
// Linux console, rxvt, and whatever the terminal's own description adds
// (addSequence, filled from terminfo by the curses backend). ESC followed by a
// key within the escape delay is that key with Alt. xterm's mouse reports, in
// the SGR form ("ESC [ < b ; x ; y M", release with "m") and the old one of
// three bytes after "ESC [ M", come out as mouse reports.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"
#include "platform/key_input.h"

class KeyDecoder {
public:
    explicit KeyDecoder(int codePage = 437);

    // A sequence of the terminal description for a named key with a modifier;
    // sequences added later win over the built-in forms. Empty or one-byte
    // sequences are ignored (they would take over plain keys).
    void addSequence(std::string_view bytes, KeyCode code);
    // The terminfo capability names the decoder understands and the key each
    // stands for (kcuu1, kUP5, kf13, ...). Used by the curses backend.
    struct Capability {
        std::string name;
        KeyCode code;
    };
    static std::vector<Capability> capabilities();

    void setCodePage(int codePage) { codePage_ = codePage; }

    // Appends bytes read from the terminal.
    void feed(std::string_view bytes);

    enum class Result { Key, Mouse, NeedMore, Empty };
    // Decodes the next key of the buffered bytes into `code`, or the next mouse
    // report (Mouse, then read by mouseReport()). NeedMore means the
    // buffer starts with an incomplete sequence: call again with `idle` set once
    // the escape delay has passed without further bytes, and the bytes are then
    // taken for what they are (a lone ESC is the Esc key). Input that is no key
    // (terminal replies, characters the code page lacks) is skipped.
    Result next(KeyCode& code, bool idle);

    // The report of the last Mouse result.
    const MouseReport& mouseReport() const { return mouse_; }

    bool hasPending() const { return !buffer_.empty(); }

    // Decodes a whole byte string as if each part arrived at once and the escape
    // delay passed at its end; convenient for tests and for replaying input.
    std::vector<KeyInput> decodeInputs(std::string_view bytes);
    // The same, keeping only the keys.
    std::vector<KeyCode> decodeAll(std::string_view bytes);

private:
    enum class Step { Key, Mouse, Skip, NeedMore, NoMatch };
    Step decodeAt(size_t pos, bool idle, KeyCode& code, size_t& length) const;
    Step decodeEscape(size_t pos, bool idle, KeyCode& code, size_t& length) const;
    Step decodeCsi(size_t pos, bool idle, KeyCode& code, size_t& length) const;
    Step decodeSs3(size_t pos, bool idle, KeyCode& code, size_t& length) const;
    Step decodeUtf8(size_t pos, bool idle, KeyCode& code, size_t& length) const;
    Step matchTable(size_t pos, bool idle, KeyCode& code, size_t& length) const;
    Step decodeMouse(bool idle, size_t& length);
    KeyCode controlKey(unsigned char byte) const;

    struct Sequence {
        std::string bytes;
        KeyCode code;
    };
    std::vector<Sequence> sequences_;
    std::string buffer_;
    MouseReport mouse_;
    int codePage_;
};
