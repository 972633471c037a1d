#pragma once
// The terminal on ncursesw.
//
// ncursesw starts the screen and describes the terminal (its terminfo entry);
// the changed cells of each update are turned into that terminal's control
// strings by ScreenPainter and written at once, one write() an update.
// Cells become Unicode through the 256-entry table of the code page in use and
// are written as UTF-8, so no byte of a message can ever reach the terminal as
// a control sequence. Keys are read from the terminal's file descriptor and
// decoded by KeyDecoder (curses' own key handling is not used: it cannot tell
// Alt keys and it hides bytes from poll()).
//
// While the screen is up: raw mode with flow control off (Ctrl-C, Ctrl-S,
// Ctrl-Q, Ctrl-Z are keys), xterm's modifyOtherKeys and (when asked) mouse
// reporting on, standard error held back in a temporary file and
// shown after close; the terminal is given back on close and on SIGSEGV,
// SIGABRT, SIGQUIT and the other crash signals, which then end the program at
// once; SIGTSTP stops the program with the terminal restored, and the screen
// is drawn again when it continues. When standard input (or output) is not a
// terminal the screen opens on /dev/tty.
//
// SIGTERM, SIGHUP and a terminal that went away (an SSH connection dropped)
// only ask the program to stop: stopRequested() turns true, and the program
// leaves from its main loop through its normal shutdown, so that what the user
// read is remembered. A SIGTERM after that, or the time limit running out,
// ends it at once by the signal, with the terminal given back; further
// hang-ups (one dropped connection brings several) change nothing.

#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/screen_painter.h"
#include "platform/terminal.h"

// Gives the terminal back at once and shows the held standard error, from
// anywhere: a fatal-error path that ends the process (out of memory, a broken
// index) calls it before printing its message. Uses only calls that are safe
// in a signal handler; does nothing when no screen is open. exit() while the
// screen is open does it by itself.
void restoreTerminalNow();

struct CursesOptions {
    int inputFd = -1;              // -1: standard input if a terminal, else /dev/tty
    int outputFd = -1;             // -1: standard output if a terminal, else /dev/tty
    std::string termType;          // empty: $TERM
    int codePage = 437;
    int escapeDelayMs = 25;        // how long ESC waits for the rest of a key
    bool holdStandardError = true;
    bool mouse = false;            // mouse reporting (setMouse)
    bool handleSignals = true;
    // How long the program may take to stop after being asked before it is
    // ended by the signal anyway (writing the last-read pointers of a few open
    // bases takes far less, even with a lock to wait for).
    unsigned stopTimeLimitSeconds = 10;
};

class CursesTerminal : public Terminal {
public:
    explicit CursesTerminal(CursesOptions options = {});
    ~CursesTerminal() override;
    CursesTerminal(const CursesTerminal&) = delete;
    CursesTerminal& operator=(const CursesTerminal&) = delete;

    bool open() override;
    void close() override;
    void present() override;
    bool waitKey(int timeoutMs) override;
    bool readKey(KeyInput& key) override;
    void suspend() override;
    void resume() override;
    bool stopRequested() const override;

    void setCodePage(int codePage);
    // Mouse reporting on or off (where the terminal has a mouse); clicks and
    // the wheel then come as mouse reports among the keys.
    void setMouse(bool on);
    // Number of colours the terminal shows (0 monochrome, 8, or 16 and more).
    int colourCount() const { return colourMode_; }
    // What went wrong in open().
    const std::string& lastError() const { return error_; }

private:
    void decodeAvailable(bool idle);
    bool readInput(int timeoutMs);
    void redrawAfterStop();
    // The painter's strings from the terminal's description.
    void preparePainter();
    void sizeScreen(int columns, int rows);
    // Attributes off, cursor shown at the bottom, off the alternate screen,
    // the program's terminal modes off: for the shell or a child program.
    void leaveScreen();
    void loadKeySequences();
    // The terminal modes the program has on while the screen is up, and off
    // whenever it is not (close, suspend, a child program, every signal path):
    // modifyOtherKeys and mouse reporting, where the terminal speaks them.
    std::string terminalModes(bool on) const;
    void switchTerminalModes(bool on);
    // The texts the signal handlers write on leaving and coming back.
    void prepareSignalTexts();
    void holdStandardError();
    void releaseStandardError(bool showHeld);

    CursesOptions options_;
    KeyDecoder decoder_;
    std::deque<KeyInput> keys_;
    std::string error_;
    void* screen_ = nullptr;  // SCREEN*
    void* inFile_ = nullptr;  // FILE*
    void* outFile_ = nullptr;
    int inFd_ = -1;
    int outFd_ = -1;
    int ttyFd_ = -1;          // /dev/tty when we opened it
    int colourMode_ = 0;
    ScreenPainter painter_;
    std::string output_;  // one update's bytes, written at once
    std::string enterScreen_;  // the alternate screen on and off (smcup, rmcup)
    std::string leaveScreen_;
    int glyphPage_ = -1;      // the code page the painter's glyphs are for
    int savedStderr_ = -1;
    int heldStderr_ = -1;
    bool suspended_ = false;
    bool modifyOtherKeys_ = false;
    bool mouseKnown_ = false;      // the terminal describes a mouse
    bool mouseReporting_ = false;  // and the program has it on
    std::string oldLocale_;
};
