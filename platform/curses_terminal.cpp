#include "platform/curses_terminal.h"

#define NCURSES_WIDECHAR 1
#include <fcntl.h>
#include <langinfo.h>
#include <ncursesw/curses.h>
#include <ncursesw/term.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/code_pages.h"

// curses' term.h defines names like "lines" and "columns" as macros.
#undef columns
#undef lines

namespace {

// Everything a signal handler needs to give the terminal back, prepared while
// it is safe to allocate; handlers only use write, tcsetattr, dup2 and friends.
struct SignalState {
    volatile sig_atomic_t active = 0;
    volatile sig_atomic_t resumed = 0;
    volatile sig_atomic_t stopSignal = 0;  // the signal that asked the program to stop, 0 none
    volatile sig_atomic_t handlersInstalled = 0;
    unsigned stopTimeLimit = 10;
    int inFd = -1;
    int outFd = -1;
    termios original{};
    termios program{};
    char leave[256] = {};
    size_t leaveLength = 0;
    char enter[128] = {};
    size_t enterLength = 0;
    int savedStderr = -1;
    int heldStderr = -1;
};
SignalState gSignal;

// Signals that end the program at once (crashes, and SIGQUIT, which a user
// sends when the program must go now); the terminal is given back first.
const int kFatalSignals[] = {SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};
// Signals that ask the program to stop the normal way.
const int kStopSignals[] = {SIGTERM, SIGHUP};
constexpr size_t kHandledSignals = sizeof kFatalSignals / sizeof kFatalSignals[0] +
                                   sizeof kStopSignals / sizeof kStopSignals[0] + 3;  // + SIGALRM, SIGTSTP, SIGWINCH
struct sigaction gPrevious[kHandledSignals];

void writeAll(int fd, const char* data, size_t length) {
    while (length > 0) {
        ssize_t n = ::write(fd, data, length);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;
        data += n;
        length -= size_t(n);
    }
}

void leaveTerminalNow() {
    writeAll(gSignal.outFd, gSignal.leave, gSignal.leaveLength);
    tcsetattr(gSignal.inFd, TCSAFLUSH, &gSignal.original);
}

void showHeldStandardErrorNow() {
    if (gSignal.heldStderr < 0 || gSignal.savedStderr < 0) return;
    dup2(gSignal.savedStderr, 2);
    lseek(gSignal.heldStderr, 0, SEEK_SET);
    char buffer[1024];
    ssize_t n;
    while ((n = ::read(gSignal.heldStderr, buffer, sizeof buffer)) > 0) writeAll(2, buffer, size_t(n));
    gSignal.heldStderr = -1;
}

// Gives the terminal back and ends the process by sig, as if it had not been
// caught. Inside the handler of sig the signal stays blocked until the handler
// returns, and then ends the process.
void endBySignal(int sig) {
    restoreTerminalNow();
    signal(sig, SIG_DFL);
    raise(sig);
}

void onFatalSignal(int sig) { endBySignal(sig); }

// The first request to stop starts the clock; the main loop does the rest.
void beginStop(int sig) {
    if (gSignal.stopSignal) return;
    gSignal.stopSignal = sig;
    if (gSignal.handlersInstalled) alarm(gSignal.stopTimeLimit);
}

void onStopSignal(int sig) {
    // SIGTERM once more: whoever sent it does not want to wait. A hang-up
    // never means that: it comes more than once from one dropped connection
    // (the shell passes it on, and the kernel sends another to the job when
    // the shell ends), and after a SIGTERM when the system going down closes
    // the connection as well. The time limit bounds those.
    if (gSignal.stopSignal && sig == SIGTERM) {
        endBySignal(sig);
        return;
    }
    beginStop(sig);
}

// The normal way out took too long: end as the first signal would have.
void onStopTimeLimit(int) {
    if (gSignal.stopSignal) endBySignal(gSignal.stopSignal);
}

void onStop(int) {
    if (!gSignal.active) {  // no screen up (or a child program has the terminal)
        kill(getpid(), SIGSTOP);
        return;
    }
    int savedErrno = errno;
    leaveTerminalNow();
    // Stop for real; we continue right here. SIGSTOP rather than a second
    // SIGTSTP, which the kernel may drop for some process groups.
    kill(getpid(), SIGSTOP);
    // Keys typed since we were continued are the user's next keys: kept.
    // (Leaving flushed what was typed before, so the shell never gets it.)
    tcsetattr(gSignal.inFd, TCSANOW, &gSignal.program);
    writeAll(gSignal.outFd, gSignal.enter, gSignal.enterLength);
    gSignal.resumed = 1;
    errno = savedErrno;
}

// xterm folds ^H/Backspace, ^I/Tab, ^M/Enter and Ctrl-Enter into one byte
// each unless modifyOtherKeys (level 2) is on; then they come as sequences the
// decoder tells apart. A terminal that does not know the request may show it,
// so it goes only to the xterm family (by its terminal type).
constexpr char kModifyOtherKeysOn[] = "\x1b[>4;2m";
constexpr char kModifyOtherKeysOff[] = "\x1b[>4m";

bool speaksModifyOtherKeys(const std::string& type) { return type.rfind("xterm", 0) == 0; }

// A capability's string with any padding ("$<5>") taken out: the terminals
// this runs on are emulators, and a delay written as NUL bytes would only
// cost output.
std::string withoutPadding(const char* value) {
    std::string text;
    if (!value || value == reinterpret_cast<char*>(-1)) return text;
    for (const char* p = value; *p; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* end = std::strchr(p, '>');
            if (end) {
                p = end;
                continue;
            }
        }
        text += *p;
    }
    return text;
}

std::string capability(const char* name) { return withoutPadding(tigetstr(name)); }

bool hasCapability(const char* name) {
    const char* value = tigetstr(name);
    return value && value != reinterpret_cast<char*>(-1) && *value;
}

// Mouse reporting of presses and releases (no motion: the program has no use
// for drags), in the SGR form, whose positions have no upper limit. A
// terminal that describes its mouse key (kmous) speaks it; one that knows
// only the old three-byte form reports that, which the decoder reads too.
// xterm keeps Shift-click for its own text selection.
constexpr char kMouseOn[] = "\x1b[?1000h\x1b[?1006h";
constexpr char kMouseOff[] = "\x1b[?1006l\x1b[?1000l";

bool speaksMouse() { return hasCapability("kmous"); }

void appendText(char* out, size_t& length, size_t size, const char* text) {
    size_t n = std::strlen(text);
    if (length + n >= size) return;
    std::memcpy(out + length, text, n);
    length += n;
}

void appendCapability(char* out, size_t& length, size_t size, const char* name) {
    appendText(out, length, size, capability(name).c_str());
}

// VGA colour numbers (blue = 1, red = 4) to curses' (red = 1, blue = 4).
constexpr short kVgaToCurses[8] = {COLOR_BLACK, COLOR_BLUE, COLOR_GREEN, COLOR_CYAN,
                                   COLOR_RED, COLOR_MAGENTA, COLOR_YELLOW, COLOR_WHITE};

bool utf8Locale() {
    const char* codeset = nl_langinfo(CODESET);
    return codeset && (std::strcmp(codeset, "UTF-8") == 0 || std::strcmp(codeset, "utf8") == 0);
}

// A resized terminal keeps our layout, but whatever it made of the old screen
// is drawn over completely at the next chance.
void onResize(int) { gSignal.resumed = 1; }

void installSignalHandlers() {
    struct sigaction action {};
    sigemptyset(&action.sa_mask);
    size_t i = 0;
    action.sa_handler = onFatalSignal;
    for (int sig : kFatalSignals) sigaction(sig, &action, &gPrevious[i++]);
    // A stop request must not make a blocking call fail half-way (waiting for a
    // child program, a write); the key wait's poll returns at once all the same.
    action.sa_flags = SA_RESTART;
    action.sa_handler = onStopSignal;
    for (int sig : kStopSignals) sigaction(sig, &action, &gPrevious[i++]);
    action.sa_handler = onStopTimeLimit;
    sigaction(SIGALRM, &action, &gPrevious[i++]);
    action.sa_flags = 0;
    action.sa_handler = onStop;
    sigaction(SIGTSTP, &action, &gPrevious[i++]);
    action.sa_handler = onResize;
    sigaction(SIGWINCH, &action, &gPrevious[i]);
    gSignal.handlersInstalled = 1;
}

void removeSignalHandlers() {
    gSignal.handlersInstalled = 0;
    // Whatever was left to do after the screen closed is done by now.
    if (gSignal.stopSignal) alarm(0);
    size_t i = 0;
    for (int sig : kFatalSignals) sigaction(sig, &gPrevious[i++], nullptr);
    for (int sig : kStopSignals) sigaction(sig, &gPrevious[i++], nullptr);
    sigaction(SIGALRM, &gPrevious[i++], nullptr);
    sigaction(SIGTSTP, &gPrevious[i++], nullptr);
    sigaction(SIGWINCH, &gPrevious[i], nullptr);
}

}  // namespace

void restoreTerminalNow() {
    if (!gSignal.active) return;
    gSignal.active = 0;
    leaveTerminalNow();
    showHeldStandardErrorNow();
}

CursesTerminal::CursesTerminal(CursesOptions options)
    : options_(std::move(options)), decoder_(options_.codePage) {}

CursesTerminal::~CursesTerminal() { close(); }

void CursesTerminal::setCodePage(int codePage) {
    options_.codePage = codePage;
    decoder_.setCodePage(codePage);
    markAllDirty();
}

bool CursesTerminal::open() {
    if (open_) return true;
    error_.clear();
    inFd_ = options_.inputFd;
    outFd_ = options_.outputFd;
    if (inFd_ < 0 && isatty(0)) inFd_ = 0;
    if (outFd_ < 0 && isatty(1)) outFd_ = 1;
    if (inFd_ < 0 || outFd_ < 0) {
        ttyFd_ = ::open("/dev/tty", O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (ttyFd_ < 0) {
            error_ = "no terminal to open the screen on";
            return false;
        }
        if (inFd_ < 0) inFd_ = ttyFd_;
        if (outFd_ < 0) outFd_ = ttyFd_;
    }

    // The cells go out as UTF-8 whatever the environment says.
    const char* current = std::setlocale(LC_CTYPE, nullptr);
    oldLocale_ = current ? current : "C";
    std::setlocale(LC_CTYPE, "");
    if (!utf8Locale()) std::setlocale(LC_CTYPE, "C.UTF-8");

    std::string type = options_.termType;
    if (type.empty()) type = std::getenv("TERM") ? std::getenv("TERM") : "";
    int status = 0;
    if (type.empty() || setupterm(type.c_str(), outFd_, &status) != OK) {
        error_ = "unknown terminal type \"" + type + "\"";
    } else {
        // The painter places every run of cells by the terminal's cursor
        // addressing; without it (dumb, a printing terminal) a screen cannot be drawn.
        if (!hasCapability("cup")) error_ = "the terminal type \"" + type + "\" cannot place its cursor";
        del_curterm(cur_term);
    }
    if (!error_.empty()) {
        std::setlocale(LC_CTYPE, oldLocale_.c_str());
        if (ttyFd_ >= 0) ::close(ttyFd_), ttyFd_ = -1;
        return false;
    }

    tcgetattr(inFd_, &gSignal.original);
    gSignal.stopSignal = 0;
    gSignal.stopTimeLimit = options_.stopTimeLimitSeconds;
    // Our handlers go in before curses starts: curses then leaves these signals
    // alone (it would otherwise ignore SIGTSTP during every screen update and
    // lose a stop that arrives then). They do nothing until the screen is up.
    if (options_.handleSignals) installSignalHandlers();
    FILE* in = fdopen(dup(inFd_), "r");
    FILE* out = fdopen(dup(outFd_), "w");
    SCREEN* screen = in && out ? newterm(type.c_str(), out, in) : nullptr;
    if (!screen) {
        error_ = "cannot start curses on the terminal";
        if (options_.handleSignals) removeSignalHandlers();
        if (in) std::fclose(in);
        if (out) std::fclose(out);
        std::setlocale(LC_CTYPE, oldLocale_.c_str());
        if (ttyFd_ >= 0) ::close(ttyFd_), ttyFd_ = -1;
        return false;
    }
    screen_ = screen;
    inFile_ = in;
    outFile_ = out;
    set_term(screen);
    // Keys typed ahead are looked for before each update (waitKey); curses'
    // own look, every few rows, would split one update into dozens of writes.
    typeahead(-1);
    raw();
    noecho();
    nonl();
    intrflush(stdscr, FALSE);
    keypad(stdscr, FALSE);
    leaveok(stdscr, FALSE);
    scrollok(stdscr, FALSE);

    // Every key is ours: no signals, no flow control, no line editing.
    termios mode{};
    tcgetattr(inFd_, &mode);
    mode.c_iflag &= ~tcflag_t(IXON | IXOFF | IXANY | ICRNL | INLCR | IGNCR | ISTRIP | BRKINT);
    mode.c_lflag &= ~tcflag_t(ISIG | ICANON | ECHO | IEXTEN);
    mode.c_cc[VMIN] = 1;
    mode.c_cc[VTIME] = 0;
    tcsetattr(inFd_, TCSANOW, &mode);
    gSignal.program = mode;
    def_prog_mode();
    // Until its screen has once been left and entered again, curses sends each
    // cursor move on its own, a write() each (dozens per update); leaving and
    // entering now, before anything is drawn, makes every update one write.
    endwin();
    refresh();

    preparePainter();
    loadKeySequences();
    sizeScreen(COLS, LINES);
    open_ = true;

    gSignal.inFd = inFd_;
    gSignal.outFd = outFd_;
    modifyOtherKeys_ = speaksModifyOtherKeys(type);
    mouseKnown_ = speaksMouse();
    mouseReporting_ = options_.mouse && mouseKnown_;
    prepareSignalTexts();
    switchTerminalModes(true);
    if (options_.holdStandardError) holdStandardError();
    static bool exitHookInstalled = false;
    if (!exitHookInstalled) exitHookInstalled = std::atexit(restoreTerminalNow) == 0;
    gSignal.resumed = 0;
    gSignal.active = 1;
    return true;
}

void CursesTerminal::close() {
    if (!open_) return;
    gSignal.active = 0;
    if (options_.handleSignals) removeSignalHandlers();
    if (suspended_) resume();
    leaveScreen();
    tcsetattr(inFd_, TCSAFLUSH, &gSignal.original);
    delscreen(static_cast<SCREEN*>(screen_));
    std::fclose(static_cast<FILE*>(inFile_));
    std::fclose(static_cast<FILE*>(outFile_));
    screen_ = inFile_ = outFile_ = nullptr;
    releaseStandardError(true);
    if (ttyFd_ >= 0) ::close(ttyFd_);
    ttyFd_ = -1;
    std::setlocale(LC_CTYPE, oldLocale_.c_str());
    keys_.clear();
    open_ = false;
}

void CursesTerminal::preparePainter() {
    PaintStrings strings;
    strings.clearScreen = capability("clear");
    strings.normal = capability("sgr0");
    strings.bold = capability("bold");
    strings.reverse = capability("rev");
    strings.cursorHidden = capability("civis");
    strings.cursorNormal = capability("cnorm");
    strings.cursorBlock = capability("cvvis");
    strings.lastCellScrolls = tigetflag("am") > 0 && tigetflag("xenl") <= 0;
    strings.marginsOff = capability("rmam");
    strings.marginsOn = capability("smam");
    const std::string cup = capability("cup");
    strings.moveTo = [cup](int row, int column) { return withoutPadding(tiparm(cup.c_str(), row, column)); };

    // setaf/setab number the colours as ANSI does (red 1, blue 4), the old
    // setf/setb as the VGA does.
    const int colours = tigetnum("colors");
    const bool ansi = hasCapability("setaf") && hasCapability("setab");
    const bool vga = !ansi && hasCapability("setf") && hasCapability("setb");
    strings.colours = !ansi && !vga ? 0 : colours >= 16 && ansi ? 16 : colours >= 8 ? 8 : 0;
    const std::string setForeground = capability(ansi ? "setaf" : "setf");
    const std::string setBackground = capability(ansi ? "setab" : "setb");
    for (int colour = 0; colour < strings.colours; ++colour) {
        const int number = ansi ? kVgaToCurses[colour & 7] + (colour & 8) : colour;
        strings.foreground.push_back(withoutPadding(tiparm(setForeground.c_str(), number)));
        strings.background.push_back(withoutPadding(tiparm(setBackground.c_str(), number)));
    }
    colourMode_ = strings.colours;
    enterScreen_ = capability("smcup");
    leaveScreen_ = capability("rmcup");
    painter_.prepare(std::move(strings));
    glyphPage_ = -1;
}

void CursesTerminal::sizeScreen(int columns, int rows) {
    resize(columns, rows);
    painter_.setSize(this->columns(), this->rows());
}

void CursesTerminal::leaveScreen() {
    output_.clear();
    painter_.leave(output_);
    output_ += leaveScreen_;
    writeAll(outFd_, output_.data(), output_.size());
    switchTerminalModes(false);
}

void CursesTerminal::loadKeySequences() {
    for (const KeyDecoder::Capability& cap : KeyDecoder::capabilities()) {
        if (hasCapability(cap.name.c_str())) decoder_.addSequence(tigetstr(cap.name.c_str()), cap.code);
    }
}

void CursesTerminal::holdStandardError() {
    char path[] = "/tmp/lectrn-stderr-XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0) return;
    unlink(path);
    std::fflush(stderr);
    savedStderr_ = dup(2);
    if (savedStderr_ < 0) {
        ::close(fd);
        return;
    }
    dup2(fd, 2);
    heldStderr_ = fd;
    gSignal.savedStderr = savedStderr_;
    gSignal.heldStderr = heldStderr_;
}

void CursesTerminal::releaseStandardError(bool showHeld) {
    if (heldStderr_ < 0) return;
    std::fflush(stderr);
    dup2(savedStderr_, 2);
    if (showHeld) {
        lseek(heldStderr_, 0, SEEK_SET);
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(heldStderr_, buffer, sizeof buffer)) > 0) writeAll(2, buffer, size_t(n));
        ::close(heldStderr_);
        ::close(savedStderr_);
        heldStderr_ = savedStderr_ = -1;
        gSignal.heldStderr = gSignal.savedStderr = -1;
    }
}

void CursesTerminal::present() {
    // Nothing drawn and the cursor where it was: nothing to send.
    if (!open_ || suspended_ || (!needsPresent() && !painter_.forgotten())) return;
    if (glyphPage_ != options_.codePage) {
        painter_.setGlyphs(codePageToUnicode(options_.codePage));
        glyphPage_ = options_.codePage;
    }
    // A screen the terminal no longer shows as we left it is drawn whole.
    if (painter_.forgotten()) markAllDirty();
    output_.clear();
    for (int y = 0; y < rows(); ++y)
        if (rowDirty(y)) painter_.paintRow(output_, y, rowCells(y), rowChanges(y));
    painter_.placeCursor(output_, cursorX(), cursorY(), cursorShape());
    writeAll(outFd_, output_.data(), output_.size());
    clearDirty();
}

bool CursesTerminal::readInput(int timeoutMs) {
    pollfd fd{inFd_, POLLIN, 0};
    int ready = ::poll(&fd, 1, timeoutMs);
    if (ready <= 0) return false;
    // The terminal went away without a signal reaching us (it was not our
    // controlling terminal): stop as after a hang-up, without spinning meanwhile.
    if (!(fd.revents & POLLIN)) {
        beginStop(SIGHUP);
        usleep(useconds_t(timeoutMs) * 1000);
        return false;
    }
    char buffer[512];
    ssize_t n = ::read(inFd_, buffer, sizeof buffer);
    // End of input, or EIO from a pseudo terminal whose other side closed.
    if (n == 0 || (n < 0 && errno == EIO)) {
        beginStop(SIGHUP);
        usleep(useconds_t(timeoutMs) * 1000);
        return false;
    }
    if (n < 0) return false;
    decoder_.feed(std::string_view(buffer, size_t(n)));
    return true;
}

void CursesTerminal::decodeAvailable(bool idle) {
    for (;;) {
        KeyInput input;
        KeyDecoder::Result result = decoder_.next(input.code, idle);
        if (result == KeyDecoder::Result::Key || result == KeyDecoder::Result::Mouse) {
            input.mouse = result == KeyDecoder::Result::Mouse;
            if (input.mouse) input.report = decoder_.mouseReport();
            keys_.push_back(input);
            idle = false;
        } else if (result == KeyDecoder::Result::Empty) {
            return;
        } else if (!readInput(options_.escapeDelayMs)) {
            idle = true;  // the rest of the sequence did not come: take it as it is
        }
    }
}

void CursesTerminal::redrawAfterStop() {
    gSignal.resumed = 0;
    // The window may have a new size now (SIGWINCH, or resized while stopped).
    struct winsize size {};
    if (::ioctl(outFd_, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 && size.ws_row > 0 &&
        (size.ws_col != columns() || size.ws_row != rows())) {
        sizeScreen(size.ws_col, size.ws_row);
    }
    painter_.forget();
    present();
}

bool CursesTerminal::waitKey(int timeoutMs) {
    if (!open_) return false;
    if (gSignal.resumed) redrawAfterStop();
    if (!keys_.empty()) return true;
    bool looked = false;
    if (needsPresent()) {
        // Keys already typed come first: what they would replace is not drawn.
        if (readInput(0)) decodeAvailable(false);
        if (!keys_.empty()) return true;
        looked = true;
        present();
    }
    // With nothing to draw the wait itself is the look for typed keys.
    if ((timeoutMs > 0 || !looked) && readInput(std::max(timeoutMs, 0))) decodeAvailable(false);
    return !keys_.empty();
}

bool CursesTerminal::stopRequested() const { return gSignal.stopSignal != 0; }

bool CursesTerminal::readKey(KeyInput& key) {
    if (keys_.empty() && !waitKey(0)) return false;
    key = keys_.front();
    keys_.pop_front();
    return true;
}

void CursesTerminal::suspend() {
    if (!open_ || suspended_) return;
    gSignal.active = 0;
    leaveScreen();
    tcsetattr(inFd_, TCSADRAIN, &gSignal.original);
    releaseStandardError(false);
    suspended_ = true;
}

void CursesTerminal::resume() {
    if (!open_ || !suspended_) return;
    suspended_ = false;
    if (heldStderr_ >= 0) {
        std::fflush(stderr);
        dup2(heldStderr_, 2);
    }
    tcsetattr(inFd_, TCSANOW, &gSignal.program);
    writeAll(outFd_, enterScreen_.data(), enterScreen_.size());
    switchTerminalModes(true);
    painter_.forget();
    present();
    gSignal.active = 1;
}

void CursesTerminal::setMouse(bool on) {
    options_.mouse = on;
    if (!open_) return;
    const bool reporting = on && mouseKnown_;
    if (reporting == mouseReporting_) return;
    // In this order a signal in between switches off at most once too often.
    if (!reporting && !suspended_) writeAll(outFd_, kMouseOff, std::strlen(kMouseOff));
    mouseReporting_ = reporting;
    prepareSignalTexts();
    if (reporting && !suspended_) writeAll(outFd_, kMouseOn, std::strlen(kMouseOn));
}

std::string CursesTerminal::terminalModes(bool on) const {
    std::string text;
    if (modifyOtherKeys_) text += on ? kModifyOtherKeysOn : kModifyOtherKeysOff;
    if (mouseReporting_) text += on ? kMouseOn : kMouseOff;
    return text;
}

void CursesTerminal::switchTerminalModes(bool on) {
    const std::string text = terminalModes(on);
    writeAll(outFd_, text.data(), text.size());
}

void CursesTerminal::prepareSignalTexts() {
    // No handler may see the texts half made.
    sigset_t all, previous;
    sigfillset(&all);
    sigprocmask(SIG_BLOCK, &all, &previous);
    gSignal.leaveLength = 0;
    appendCapability(gSignal.leave, gSignal.leaveLength, sizeof gSignal.leave, "sgr0");
    appendCapability(gSignal.leave, gSignal.leaveLength, sizeof gSignal.leave, "cnorm");
    appendCapability(gSignal.leave, gSignal.leaveLength, sizeof gSignal.leave, "rmcup");
    appendText(gSignal.leave, gSignal.leaveLength, sizeof gSignal.leave, terminalModes(false).c_str());
    gSignal.enterLength = 0;
    appendCapability(gSignal.enter, gSignal.enterLength, sizeof gSignal.enter, "smcup");
    appendText(gSignal.enter, gSignal.enterLength, sizeof gSignal.enter, terminalModes(true).c_str());
    sigprocmask(SIG_SETMASK, &previous, nullptr);
}
