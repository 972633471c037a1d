// Every default binding, typed on a terminal: the bytes the terminal sends go
// through the key decoder of the terminal layer, and the key that comes out
// must give the bound command. A key the decoder cannot produce fails here.
//
// The bytes are those of xterm (and the terminals that follow it: VTE, konsole,
// kitty, alacritty) with Alt sending an ESC prefix: CSI sequences with the
// modifier parameter 2 Shift, 3 Alt, 5 Ctrl for the cursor block and the
// function keys, ESC O P..S for plain F1..F4, DEL for Backspace, and control
// bytes for Ctrl with a letter.
//
// Keys a terminal cannot send in its normal mode, because their control byte
// is that of another key:
//
//   | Key    | sent as            | arrives as        | default binding that then fires      |
//   |--------|--------------------|-------------------|--------------------------------------|
//   | ^H     | 08                 | Backspace 0E08    | R READgotobookmark (Back)            |
//   | ^I     | 09                 | Tab 0F09          | R READtogglebookmark (Tab)           |
//   | ^J     | 0A                 | Ctrl-Enter 1C0A   | R READtogglebookmark (^Enter)        |
//   | ^M     | 0D                 | Enter 1C0D        | R READmsgcontinue, E EDITnewline     |
//   | ^Tab   | 09                 | Tab 0F09          | L LISTtogglebookmark, R READtogglebookmark |
//   | ^Enter | 0D (xterm)         | Enter 1C0D        | L LISTreader, R READmsgcontinue      |
//
// xterm sends all six distinctly once modifyOtherKeys is on (resource
// modifyOtherKeys: 2, or the request CSI > 4 ; 2 m): ESC [ 27 ; 5 ; code ~.
// The decoder reads that form, so with it every default binding is reachable;
// the table below checks them in that form. (Terminals that send ^J for
// Ctrl-Enter reach ^Enter with the plain byte as well.)

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "foundation/text_utils.h"
#include "platform/key_decoder.h"
#include "screens/key_bindings.h"
#include "screens/key_commands.h"

namespace {

// The modifier parameter of xterm's CSI forms.
int modifierOf(int kind) { return kind == KindShift ? 2 : kind == KindAlt ? 3 : kind == KindCtrl ? 5 : 1; }

std::string csi(const std::string& params, char final) { return "\x1b[" + params + final; }

// A key of the named-key table as xterm sends it; empty when it sends nothing
// of its own for that key and modifier.
std::string xtermNamed(const std::string& name, int kind) {
    const int m = modifierOf(kind);
    const std::string mod = m == 1 ? "" : ";" + std::to_string(m);
    const struct { const char* name; char final; } letters[] = {
        {"Up", 'A'}, {"Down", 'B'}, {"Right", 'C'}, {"Left", 'D'}, {"Home", 'H'}, {"End", 'F'}};
    for (const auto& l : letters)
        if (name == l.name) return m == 1 ? csi("", l.final) : csi("1" + mod, l.final);
    const struct { const char* name; int number; } tilde[] = {
        {"Ins", 2},  {"Del", 3},  {"PgUp", 5}, {"PgDn", 6}, {"F5", 15},  {"F6", 17}, {"F7", 18},
        {"F8", 19},  {"F9", 20},  {"F10", 21}, {"F11", 23}, {"F12", 24}};
    for (const auto& t : tilde)
        if (name == t.name) return csi(std::to_string(t.number) + mod, '~');
    const struct { const char* name; char final; } pf[] = {{"F1", 'P'}, {"F2", 'Q'}, {"F3", 'R'}, {"F4", 'S'}};
    for (const auto& p : pf)
        if (name == p.name) return m == 1 ? std::string("\x1bO") + p.final : csi("1" + mod, p.final);

    const struct { const char* name; const char* plain; int code; } others[] = {
        {"Esc", "\x1b", 27}, {"Space", " ", 32}, {"Enter", "\r", 13}, {"Tab", "\t", 9}, {"Back", "\x7f", 127}};
    for (const auto& o : others) {
        if (name != o.name) continue;
        if (kind == KindPlain) return o.plain;
        if (kind == KindAlt) return std::string("\x1b") + o.plain;
        if (kind == KindShift && name == "Tab") return csi("", 'Z');
        return "";  // Ctrl (and Shift) of these send the plain byte
    }
    return "";
}

// A character key: itself, ESC and itself with Alt, its control byte with Ctrl.
std::string xtermCharacter(char ch, int kind) {
    if (kind == KindAlt) return std::string("\x1b") + char(lowerAscii(ch));
    if (kind == KindCtrl) {
        char upper = upperAscii(ch);
        return upper >= 'A' && upper <= 'Z' ? std::string(1, char(upper - 64)) : "";
    }
    return std::string(1, ch);
}

// Keys whose normal bytes belong to another key (see the table above), in the
// modifyOtherKeys form.
std::string modifyOtherKeys(const std::string& word) {
    const struct { const char* word; int code; } keys[] = {
        {"^H", 'h'}, {"^I", 'i'}, {"^J", 'j'}, {"^M", 'm'}, {"^Tab", 9}, {"^Enter", 13}};
    for (const auto& k : keys)
        if (word == k.word) return csi("27;5;" + std::to_string(k.code), '~');
    return "";
}

// The key word of a binding, as a key file would write it.
std::string wordOf(const KeyBinding& b) {
    const char prefix[] = {0, '@', '^', '#'};
    std::string word = b.keyKind ? std::string(1, prefix[b.keyKind]) : "";
    size_t count = 0;
    const NamedKey* named = namedKeys(count);
    for (size_t i = 0; i < count; ++i)
        if (named[i].codes[b.keyKind] == b.key) return word + named[i].name;
    char ch = b.keyKind == KindAlt ? altLetterOf(b.key) : b.keyKind == KindCtrl ? ctrlLetterOf(b.key) : char(b.key & 0xFF);
    return word + ch;
}

// Defaults that never fire because an earlier entry answers the same key.
struct Shadowed {
    char context;
    const char* word;
    const char* bound;
    const char* fires;
};
const Shadowed kShadowed[] = {
    {'L', "@Left", "LISTgotoleft", "LISTgotoprevunread"},
    {'L', "@Right", "LISTgotoright", "LISTgotonextunread"},
    {'R', "^R", "READfidorenumber", "READtoggleunread"},
    {'R', "F3", "READreplymsg", "READfindtext"},
    {'E', "^M", "EDITusermenu", "EDITnewline"},
    {'E', "@U", "EDITtogglerot13", "EDITusermenu"},
};

}  // namespace

TEST(TerminalRoundTrip, EveryDefaultBindingIsReachableFromXtermBytes) {
    KeyBindings bindings;
    bindings.loadDefaultBindings();
    std::set<std::string> needModifyOtherKeys, shadowedSeen;
    int checked = 0;
    for (const KeyBinding& b : bindings.table()) {
        const std::string word = wordOf(b);
        const char* bound = commandName(b.steps[0].command);
        const std::string what = std::string(1, b.context) + " " + word + " " + bound;

        std::string bytes = modifyOtherKeys(word);
        if (!bytes.empty()) needModifyOtherKeys.insert(word);
        else if (word.size() > 1 && findNamedKey(word.substr(b.keyKind ? 1 : 0)))
            bytes = xtermNamed(word.substr(b.keyKind ? 1 : 0), b.keyKind);
        else
            bytes = xtermCharacter(word.back(), b.keyKind);
        ASSERT_FALSE(bytes.empty()) << "no terminal bytes for " << what;

        KeyDecoder decoder(437);
        std::vector<KeyCode> decoded = decoder.decodeAll(bytes);
        ASSERT_EQ(decoded.size(), 1u) << what;

        const char* expected = bound;
        for (const Shadowed& s : kShadowed)
            if (s.context == b.context && word == s.word && std::string(bound) == s.bound) {
                expected = s.fires;
                shadowedSeen.insert(what);
            }
        int command = bindings.nextCommand(decoded[0], b.context);
        while (bindings.stepPending()) bindings.nextCommand(0, b.context);
        EXPECT_EQ(command, commandNumber(expected)) << what << " arrived as " << std::hex << decoded[0];
        ++checked;
    }
    EXPECT_EQ(checked, int(bindings.table().size()));
    EXPECT_EQ(shadowedSeen.size(), std::size(kShadowed));
    EXPECT_EQ(needModifyOtherKeys, (std::set<std::string>{"^H", "^I", "^J", "^M", "^Tab", "^Enter"}));
}

// What the plain bytes of those six keys give instead (the table at the top).
TEST(TerminalRoundTrip, KeysWithAnotherKeysByteGiveThatKeysCommand) {
    KeyBindings bindings;
    bindings.loadDefaultBindings();
    const struct { const char* bytes; char context; const char* gives; } cases[] = {
        {"\x08", 'R', "READgotobookmark"},   {"\x09", 'R', "READtogglebookmark"},
        {"\x0a", 'R', "READtogglebookmark"}, {"\x0d", 'R', "READmsgcontinue"},
        {"\x0d", 'E', "EDITnewline"},        {"\x09", 'L', "LISTtogglebookmark"},
        {"\x0d", 'L', "LISTreader"},
    };
    for (const auto& c : cases) {
        KeyDecoder decoder(437);
        std::vector<KeyCode> decoded = decoder.decodeAll(c.bytes);
        ASSERT_EQ(decoded.size(), 1u);
        EXPECT_EQ(bindings.nextCommand(decoded[0], c.context), commandNumber(c.gives)) << c.gives;
    }
}
