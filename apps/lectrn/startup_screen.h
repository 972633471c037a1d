#pragma once
// The screen of lectrn from start-up to shutdown: the terminal, the status
// row, the input histories and the start-up window.
//
// The screen only opens when standard input and output are terminals; run from
// a script, every step still runs and the configuration's messages are lines
// on standard error.

#include <memory>
#include <optional>

#include "apps/lectrn/configuration_steps.h"
#include "apps/lectrn/startup_state.h"
#include "ui/input_histories.h"
#include "ui/screen.h"
#include "ui/screen_reporter.h"
#include "ui/ui_session.h"

class CursesTerminal;
class TFramedArea;
struct Settings;

// The size of the terminal on standard output as the program's "video mode",
// before the command line may change it. Left alone when there is none.
void readTerminalSize(StartupState& state);

class StartupScreen {
public:
    explicit StartupScreen(const LanguageTexts* texts);
    ~StartupScreen();
    StartupScreen(const StartupScreen&) = delete;
    StartupScreen& operator=(const StartupScreen&) = delete;

    // Opens the screen (on a terminal only) within the size in state, which
    // then holds the size in use; binds the colour table and the language
    // texts; hides the cursor; creates the status row and the input histories.
    void open(StartupState& state, ProgramData& data);
    bool isOpen() const { return terminal_ != nullptr; }

    // The start-up window over all but the bottom row; the status row says
    // that the configuration is being read (TextReadingConfig). Until it
    // closes, reports after the first few are collected into one list.
    void showStartupWindow(const LanguageTexts& texts);
    // What the configuration says about the screen: code page, status row.
    void applySettings(const Settings& settings);
    // Closes the start-up window and resets the status row.
    void closeStartupWindow();
    // Shutdown: the status row goes, the cursor comes back as it was, the
    // terminal is given back.
    void close();

    // Message boxes while the screen is up, standard error otherwise.
    Reporter& reporter() { return reporter_; }

private:
    std::unique_ptr<CursesTerminal> terminal_;
    std::unique_ptr<TFramedArea> startupWindow_;
    InputHistories histories_;
    std::optional<UiSession> ui_;
    CursorState cursor_;
    ScreenReporter reporter_;
};
