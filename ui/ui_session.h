#pragma once
// The user interface of one run (or one test): installs the texts, the
// colour table and the input histories the views and dialogs use, opens the
// screen on a terminal that is already open, and on destruction closes the
// status row, the wait box and the screen and leaves a fresh state behind
// (no idle hook, no event source, default colours, nothing bound).
//
//     MemoryTerminal terminal(80, 25);
//     terminal.open();
//     UiSession ui(terminal, &texts, colourTable.slots.data(), &histories);
//
// Every pointer may be null (nothing bound; the built-in colours). Only one
// session exists at a time.

#include <cstdint>

class InputHistories;
class LanguageTexts;
class Terminal;

class UiSession {
public:
    // Without a screen: dialogs write their texts to standard error.
    UiSession(const LanguageTexts* texts, InputHistories* histories);
    UiSession(Terminal& terminal, const LanguageTexts* texts, uint8_t* colours, InputHistories* histories);
    UiSession(const UiSession&) = delete;
    UiSession& operator=(const UiSession&) = delete;
    ~UiSession();

    // Opens the screen later, in a session that began without one. The
    // colour table is the program's, which COLOR lines change in place.
    void openScreen(Terminal& terminal, uint8_t* colours);
    // Closes the status row, the wait box and the screen; the texts and
    // histories stay bound until the session ends.
    void closeScreen();
};
