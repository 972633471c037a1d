/*
 * Paints the bottom screen row in two parts: draw lays out logo and text, refresh paints the
 * clock, and while the clock is on each flushes its own columns so that neither wipes the other.
 * The time last shown is remembered so that refresh can skip repeated calls within one second;
 * setting lastHour to -1 lets the next call through. The free functions reach the row held in the
 * shared UI state, and settings stored there reach it at the next resetStatus.
 */
#include "ui/status_row.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <memory>

#include "foundation/program_name.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace {

constexpr size_t kTextLimit = 255;

StatusState& status() { return uiState().status; }

unsigned char attrOf(int slot) { return (unsigned char)colourOf(slot); }

}  // namespace

ClockTime localClockTime() {
    std::time_t now = std::time(nullptr);
    std::tm parts{};
    localtime_r(&now, &parts);
    return ClockTime{parts.tm_hour, parts.tm_min, parts.tm_sec};
}

void TTextRow::setText(const char* newText) {
    text.assign(newText ? newText : "");
    // The smallest of the three wins, so resize never lengthens the text: 300 characters on 80
    // columns become 79. The inner max keeps a width of 0 from turning -1 into a huge size_t.
    text.resize(std::min({text.size(), kTextLimit, size_t(std::max(screenColumns() - 1, 0))}));
    draw();
}

void TTextRow::draw() {
    const unsigned char attr = attrOf(SlotStatusTitle);
    fill(0, width, ' ', attr);
    put(0, text.c_str(), attr);
    flush(0, 0, width, 1);
}

TStatusRow::TStatusRow() : TTextRow(TRect(0, screenRows() - 1, screenColumns() - 1, screenRows() - 1)) {
    saved = saveRegion(ax, ay, width, height);
}

TStatusRow::~TStatusRow() {
    if (!saved.empty()) restoreRegion(ax, ay, width, height, saved.data());
}

void TStatusRow::screenResized() {
    setBounds(TRect(0, screenRows() - 1, screenColumns() - 1, screenRows() - 1));
    // Taken before draw, or the destructor would put back this row's own cells instead of those
    // beneath it.
    saved = saveRegion(ax, ay, width, height);
    // No time of day has hour -1, so refresh cannot mistake the current second for one already
    // shown.
    lastHour = -1;
    draw();
    refresh();
}

void TStatusRow::draw() {
    const unsigned char attr = attrOf(SlotStatusTitle);
    fill(0, width, ' ', attr);
    int column = 1;
    if (showLogo) {
        const std::string logo = std::string(kProgramName) + " ";
        const int logoLength = int(logo.size());
        put(1, logo.c_str(), attr);
        fill(1 + logoLength, 1, 0xB3, attr);
        column = logoLength + 2;
    }
    // The text ends before the last column.
    const int room = std::max(0, width - 1 - column);
    std::string shown = text.substr(0, size_t(room));
    put(column, shown.c_str(), attr);
    // With the clock on, an 80-column row sends columns 0 to 68 and leaves 69 to 79 to refresh;
    // longer text is hidden there.
    flush(0, 0, showClock ? std::max(0, width - kClockColumns) : width, 1);
}

void TStatusRow::refresh() {
    if (!showClock || !clock || screenTooSmall()) return;
    const ClockTime now = clock();
    if (now.hour == lastHour && now.minute == lastMinute && now.second == lastSecond) return;
    lastHour = now.hour;
    lastMinute = now.minute;
    lastSecond = now.second;
    const unsigned char attr = attrOf(SlotStatusClock);
    char shown[16];
    // The remainders hold each field to two digits, so the result is 8 characters and fits the
    // buffer.
    std::snprintf(shown, sizeof shown, "%2.2u:%2.2u:%2.2u", unsigned(now.hour) % 100u, unsigned(now.minute) % 100u,
                  unsigned(now.second) % 100u);
    fill(0, kClockColumns, ' ', attr);
    fill(0, 1, 0xB3, attr);
    put(2, shown, attr);
    flush(width - kClockColumns, 0, kClockColumns, 1);
}

void TStatusRow::resetStatus(bool clockOn, bool logoOn) {
    // A clock that comes back must show at once, not at the next new second.
    if (clockOn && !showClock) lastHour = -1;
    // Both flags are set before setText, because the draw it triggers reads them.
    showClock = clockOn;
    showLogo = logoOn;
    setText("");
    refresh();
}

TStatusRow* createStatusRow() {
    StatusState& s = status();
    s.row.reset();  // the old one puts its row back first
    s.row = std::make_unique<TStatusRow>();
    return s.row.get();
}

void destroyStatusRow() { status().row.reset(); }

TStatusRow* statusRow() { return status().row.get(); }

void setStatusRowSettings(bool clock, bool logo) {
    status().clock = clock;
    status().logo = logo;
}

void resetStatus() {
    StatusState& s = status();
    if (s.row) s.row->resetStatus(s.clock, s.logo);
}

void setStatusText(const char* text) {
    if (TStatusRow* row = statusRow()) row->setText(text);
}

void refreshStatus() {
    if (TStatusRow* row = statusRow()) row->refresh();
}
