#pragma once
// Key bindings: the table that turns keys into commands for every screen, the
// user-menu entries read from the same file, and the event source that all
// modal loops get their events from.
//
// A binding belongs to one context: 'A' area list, 'L' message list, 'R'
// reader, 'E' editor. Dialogs, menus and pick lists ask with '*', which no
// binding has, so their keys arrive untranslated. A binding holds a sequence of
// steps; after the first step's command the following event requests return
// the next steps without reading a key, so one key can start a reply and type
// a text into the editor that the reply opens.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/key_codes.h"

class Reporter;
struct Settings;
struct UiEvent;

// One command of a binding with its parameters. A parameter is a text, or a
// key in its 3-byte form (a 0 byte, then the key code, low byte first).
struct BindingStep {
    int32_t command = 0;
    std::vector<std::string> params;
};

std::string keyParam(KeyCode code);
bool isKeyParam(const std::string& param);
KeyCode keyOfParam(const std::string& param);  // 0 for a text parameter

// Base kinds of user-menu entries (MenuAll, MenuOpus, MenuHudson, MenuJAM,
// MenuSquish); MenuOpus is the Fido *.msg format, so the numbers equal the
// base formats 1 to 4 of the areas.
enum MenuBaseKind : uint8_t { MenuAll = 0, MenuOpus = 1, MenuHudson = 2, MenuJAM = 3, MenuSquish = 4 };

struct KeyBinding {
    int32_t menuNumber = 0;  // 0 for a key binding, else the entry's running number from 1
    KeyCode key = 0;         // key bindings
    std::string title;       // menu entries: the title, hot letter marked with 08
    char context = 0;        // 'A', 'L', 'R' or 'E'
    uint8_t keyKind = 0;     // key bindings: KeyKind 0..3
    uint8_t baseKind = 0;    // menu entries: MenuBaseKind
    std::vector<BindingStep> steps;

    bool isMenuEntry() const { return menuNumber != 0; }
};

// The code and kind (0 plain, 1 Alt "@", 2 Ctrl "^", 3 Shift "#") of a key
// word of the key file: a prefix (only in words of two or more characters),
// then a key name or one character. 0 for an empty word.
KeyCode keyFromText(std::string_view word, int& kind);
// True when keyFromText knows the word: after any prefix, one character or a
// key name. "F13" or "Foo" is no key (and must not bind its first letter).
bool isKeyWord(std::string_view word);

class KeyBindings {
public:
    // Built-in defaults (KEYBDEFAULTS): one binding per default key, in table
    // order, then the digits 1..9 of the reader opening the message-number
    // prompt with the digit typed.
    void loadDefaultBindings();
    // Reads a key file ("lectkeys.cfg" syntax). Menu titles are cut to
    // screenColumns - 10 characters. A file that cannot be opened adds nothing
    // and is not reported (false).
    bool readKeyFile(const std::string& path, Reporter& reporter, int screenColumns);

    // A key binding replaces the entry with the same key, context and kind in
    // its place, or is appended; a menu entry is appended and numbered.
    void addBinding(KeyBinding binding);
    void addMenuEntry(KeyBinding entry);

    const std::vector<KeyBinding>& table() const { return table_; }
    bool hasKeyBinding() const;
    // Empties the table and stops any running sequence.
    void clear();

    // The next step of a running sequence; else, for a key other than 0, the
    // first command of the first binding of context that answers the key; -1
    // when there is none.
    int nextCommand(int key, char context);
    // The parameters of the step last returned, one per call; null after the last.
    const std::string* nextParam();
    // Makes the menu entry with that number the running sequence, so that the
    // following events return its commands. False when there is none.
    bool startMenuEntry(int number);
    // The first command that key starts in context, as nextCommand would
    // find it; -1 when none. Starts nothing.
    int commandOfKey(int key, char context) const;
    // Steps back so that the step last returned by nextCommand comes again,
    // parameters from the first, followed by the rest of its binding. A screen
    // that hands a command over to another screen lets that one run the
    // binding that was pressed, every step of it (not another binding that
    // merely starts with the same command).
    void repeatLastStep();
    // True when a step of the running sequence is still to come.
    bool stepPending() const { return activePos_ + 1 < int(activeSteps_.size()); }

    // The event source of every modal loop: keys of running macros first, then
    // pending steps, then keys from the keyboard turned into commands of the
    // context (untranslated while a dialog is reading).
    void nextEvent(UiEvent& event, char context);
    // Makes nextEvent the event source of the user interface (nextUiEvent);
    // the bindings must outlive that. uninstall gives the plain poll back.
    void install();
    static void uninstall();

    // "Esc, L, @L, F9": the keys bound to a command, for help pages; "n/a"
    // when there are none.
    std::string keysOfCommand(std::string_view name) const;

private:
    void parseLine(std::string_view line, const std::string& path, unsigned lineNumber, Reporter& reporter,
                   int screenColumns);
    bool parseCommands(std::string_view list, KeyBinding& binding, const std::string& path,
                       unsigned lineNumber, Reporter& reporter);
    void start(const std::vector<BindingStep>& steps);

    std::vector<KeyBinding> table_;
    int32_t menuCount_ = 0;

    // The running sequence: a copy of the steps being executed, the index of
    // the step last returned (-1 before the first) and the next parameter.
    std::vector<BindingStep> activeSteps_;
    int activePos_ = -1;
    size_t paramIndex_ = 0;
};

// Where the key file is: the LECTRNKEYS file when it exists, else
// "lectkeys.cfg" in the current directory when it exists, else a relative
// LECTRNKEYS name in the RORIREVAVA directory.
std::string findKeyFile(const Settings& settings);

// The start-up step: the defaults when KEYBDEFAULTS is on, then the key file.
// Without any key binding afterwards, reports TextNoKeyBindings with the key
// file's name and returns false (the program then ends after start-up).
bool loadKeyBindings(KeyBindings& bindings, const Settings& settings, Reporter& reporter, int screenColumns);
