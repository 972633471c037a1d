/*
 * Keeps the terminal and the start-up window from the beginning of the run to its end. Main calls
 * open, showStartupWindow, applySettings, closeStartupWindow and close in that order, and reads
 * the configuration while the window is up. terminal_ stays set only when the screen could be
 * opened, and isOpen tests just that, so without a terminal the same calls run but skip the
 * drawing. Reports are collected between showing and closing the window in both cases.
 */
#include "apps/lectrn/startup_screen.h"

#include <sys/ioctl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "config/settings.h"
#include "foundation/code_pages.h"
#include "platform/curses_terminal.h"
#include "ui/status_row.h"
#include "ui/views.h"

namespace {


const char* const kLogo[] = {
    "╦  ╔═╗╔═╗╔╦╗╔═╗╦═╗╔╗╔",
    "║  ║╣ ║   ║ ║╣ ╠╦╝║║║",
    "╩═╝╚═╝╚═╝ ╩ ╚═╝╩╚═╝╚╝",
};
const char* const kCopyright[] = {
    "Copyright (C) The Lectern developers.",
    "All rights reserved.",
    "",
    "A mail reader and editor for",
    "FidoNet technology networks.",
};
constexpr int kLogoRows = 3;
// Counted in characters, not UTF-8 bytes; it has to follow any change to kLogo.
constexpr int kLogoColumns = 21;
constexpr int kLeftWidth = kLogoColumns + 6;  // logo and name, with room around them
constexpr int kHeadRows = 8;                  // rows above the horizontal line

// A UTF-8 text in the screen's code page (the logo is written in box-drawing
// characters, which every supported code page has at the same bytes).
std::string toCodePage(const char* utf8) {
    std::string out;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(utf8); *p;) {
        char32_t ch = *p++;
        // The lead byte tells how many bytes follow, and the mask keeps its payload bits. For "╦",
        // bytes E2 95 A6, more is 2 and ch goes from 0x2 to 0x95 to 0x2566.
        int more = ch >= 0xF0 ? 3 : ch >= 0xE0 ? 2 : ch >= 0xC0 ? 1 : 0;
        if (more) ch &= 0x3F >> more;
        // The terminating zero is no continuation byte, so a sequence cut short ends here without
        // reading past the text.
        for (; more > 0 && (*p & 0xC0) == 0x80; --more) ch = ch << 6 | (*p++ & 0x3F);
        const int byte = unicodeToCodePage(ch, 437);
        out += char(byte < 0 ? '?' : byte);
    }
    return out;
}

class TStartupWindow : public TFramedArea {
public:
    TStartupWindow()
        : TFramedArea(TRect(0, 0, screenColumns() - 1, screenRows() - 2), colour(SlotStartupWindow),
                      colour(SlotStartupBorder), colourOf(SlotStartupFrameStyle), 0) {}

    void draw() {
        // A frame style of 0 would leave the area unfilled.
        if (frameStyle == 0) {
            fill(0, width, ' ', fillColour);
            flush(0, 0, width, height);
        }
        drawFrame();
        const bool roomy = width >= kLeftWidth + 40 && height >= kHeadRows + 2;
        if (!roomy) {
            // Only the name fits: centred in the window.
            centre(0, width, height / 2, kProgramName, SlotStartupTitle);
            return;
        }
        for (int row = 0; row < kLogoRows; ++row)
            line(3, 2 + row, toCodePage(kLogo[row]).c_str(), SlotStartupLogo);
        centre(0, kLeftWidth, 2 + kLogoRows + 1, kProgramName, SlotStartupTitle);
        const int rows = int(sizeof kCopyright / sizeof *kCopyright);
        // With five lines the offset is (8 - 1 - 5) / 2 = 1, so they fill rows 2 to 6 and the last
        // is level with the program name.
        for (int row = 0; row < rows; ++row)
            centre(kLeftWidth, width - kLeftWidth, 1 + row + (kHeadRows - 1 - rows) / 2, kCopyright[row],
                   SlotStartupCopyright);
        drawSeparator(TRect(ax, ay + kHeadRows, bx, ay + kHeadRows));
        drawSeparator(TRect(ax + kLeftWidth, ay, ax + kLeftWidth, ay + kHeadRows));
    }

private:
    static unsigned char colour(int slot) { return (unsigned char)colourOf(slot); }

    void line(int x, int y, const char* text, int slot) {
        const unsigned char attr = colour(slot);
        print(x, y, text, uint16_t(attr | attr << 8));
    }
    // text centred between column from and from + span.
    void centre(int from, int span, int y, const char* text, int slot) {
        if (!*text) return;
        // A text wider than its span starts at from. For 20 characters in 53 columns from column
        // 27, x is 27 + 16 = 43.
        const int x = from + std::max(0, (span - int(std::strlen(text))) / 2);
        line(x, y, text, slot);
    }
};

}  // namespace

void readTerminalSize(StartupState& state) {
    winsize size{};
    // A terminal may report a size of zero; the values already in state are kept then.
    if (isatty(STDOUT_FILENO) && ioctl(STDOUT_FILENO, TIOCGWINSZ, &size) == 0 && size.ws_col > 0 &&
        size.ws_row > 0) {
        state.screenColumns = size.ws_col;
        state.screenRows = size.ws_row;
    }
}

StartupScreen::StartupScreen(const LanguageTexts* texts) : reporter_(texts) {}

StartupScreen::~StartupScreen() { close(); }

void StartupScreen::open(StartupState& state, ProgramData& data) {
    // Made before the terminal test, so the session object exists without a screen too.
    ui_.emplace(&data.texts, &histories_);
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return;

    terminal_ = std::make_unique<CursesTerminal>();
    if (!terminal_->open()) {
        std::fprintf(stderr, "lectrn: %s\n", terminal_->lastError().c_str());
        // Dropping the terminal makes isOpen false, so start-up goes on without a screen and main
        // returns the failure code at the end.
        terminal_.reset();
        state.noSession = true;
        state.failure = ExitNoTerminal;
        return;
    }
    // COLOR lines read later change this very table, and the views see it.
    ui_->openScreen(*terminal_, data.colours.slots.data());
    // Only -sw and -sh bound the screen: the size the terminal had at start
    // is no limit when it grows later.
    limitScreenSize(state.columnsLimit, state.rowsLimit);
    // Read back after limiting, because readConfiguration works with the size really in use.
    state.screenColumns = screenColumns();
    state.screenRows = screenRows();

    saveCursor(cursor_);
    setCursorShape(CursorHidden);
    createStatusRow();
    setIdleHook([] { refreshStatus(); });
}

void StartupScreen::showStartupWindow(const LanguageTexts& texts) {
    // Stands before the isOpen test to match finishCollecting, which closeStartupWindow also calls
    // without a screen.
    reporter_.startCollecting();
    if (!isOpen()) return;
    auto* window = new TStartupWindow();
    startupWindow_.reset(window);
    window->draw();
    const char* reading = texts.text(TextReadingConfig);
    setStatusText(reading ? reading : "");
    refreshStatus();
    updateScreen();
}

void StartupScreen::applySettings(const Settings& settings) {
    setStatusRowSettings(settings.statusLineClock, settings.statusLineLogo);
    if (!isOpen()) return;
    terminal_->setCodePage(settings.codePage);
    terminal_->setMouse(settings.mouse);
    setScreenCodePage(settings.codePage);
}

void StartupScreen::closeStartupWindow() {
    reporter_.finishCollecting();
    if (!startupWindow_) return;
    startupWindow_.reset();
    resetStatus();
    updateScreen();
}

void StartupScreen::close() {
    // The window and status row go while the screen still exists, and the terminal goes last
    // because ui_ was opened on it. A second call, as from the destructor after main's shutdown,
    // finds nothing left to do.
    if (isOpen()) {
        startupWindow_.reset();
        destroyStatusRow();
        restoreCursor(cursor_);
        ui_->closeScreen();
        terminal_->close();
        terminal_.reset();
    }
    ui_.reset();
}
