#pragma once
// The status row on the last screen row: the current status text, after the
// program's name when the logo is on, and a clock in the last 11 columns.
//
// The program creates one at start-up and destroys it at exit (which puts the
// row under it back); the free functions below reach it from anywhere and do
// nothing while there is none.

#include <functional>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "ui/views.h"

inline constexpr int kClockColumns = 11;

// A row of text; setText keeps at most 255 characters, cut at the screen width - 1.
class TTextRow : public TDrawBuffer {
public:
    explicit TTextRow(const TRect& rect) : TDrawBuffer(rect) {}
    virtual void setText(const char* text);
    virtual void refresh() {}
    // The text from column 0 in STATUS TITLE.
    virtual void draw();

    std::string text;
};

// The time of day shown by the clock.
struct ClockTime {
    int hour = 0, minute = 0, second = 0;
};
using ClockSource = std::function<ClockTime()>;
// The local time (honours TZ).
ClockTime localClockTime();

class TStatusRow : public TTextRow, public TScreenLayer {
public:
    // Covers the last row of the screen, whole width; saves what was there.
    TStatusRow();
    ~TStatusRow() override;
    TStatusRow(const TStatusRow&) = delete;
    TStatusRow& operator=(const TStatusRow&) = delete;

    void draw() override;
    // The last row of the resized screen, the clock shown at once.
    void screenResized() override;
    // The clock: redrawn only when the displayed second changes.
    void refresh() override;
    // Clock and logo from the settings STATUSLINECLOCK and STATUSLINELOGO,
    // empty text, redrawn.
    void resetStatus(bool clock, bool logo);

    bool showLogo = true;
    bool showClock = true;
    std::vector<Cell> saved;
    int lastHour = -1;  // nothing shown yet
    int lastMinute = 0;
    int lastSecond = 0;
    ClockSource clock = localClockTime;
};

// The program's status row.
TStatusRow* createStatusRow();
void destroyStatusRow();
TStatusRow* statusRow();

// The values resetStatus takes (STATUSLINECLOCK, STATUSLINELOGO; both on by default).
void setStatusRowSettings(bool clock, bool logo);
// With the settings above, empty text; when the start-up screen ends and when
// the message list and the editor start.
void resetStatus();
void setStatusText(const char* text);
// The clock update of the idle tick.
void refreshStatus();
