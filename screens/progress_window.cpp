/*
 * Draws a small feedback window with a title, a text line and a bar, and manages it in the
 * feedback slot. setLine and setProgress store their values and redraw just their own row, while
 * drawFrame rebuilds the whole window from the stored values.
 */
#include "screens/progress_window.h"

#include <algorithm>

#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/screen.h"

namespace {

uint8_t attr(int slot) { return uint8_t(colourOf(slot)); }

TRect progressRect() {
    // On an 80 by 25 screen this gives columns 10 to 70 and rows 10 to 13, as both ends of the
    // rectangle count.
    const int x = (screenColumns() - 60) / 2;
    const int y = (screenRows() - 5) / 2;
    return TRect(x, y, x + 60, y + 3);
}

}  // namespace

TProgressWindow::TProgressWindow(const std::string& title_)
    : TFramedArea(progressRect(), attr(SlotInfoWindow), attr(SlotInfoBorder), colourOf(SlotInfoFrameStyle) & 0xFF, 0),
      title(title_) {
    if (frameStyle == FrameNone) frameStyle = FrameSingle;
    drawFrame();
}

void TProgressWindow::drawFrame() {
    TFramedArea::drawFrame();
    if (!title.empty()) {
        const std::string heading = " " + title.substr(0, size_t(std::max(0, width - 6))) + " ";
        const int x = std::max(0, (width - int(heading.size())) / 2);
        put(0, heading.c_str(), attr(SlotInfoTitle));
        flush(x, 0, int(heading.size()), 1);
    }
    drawLine();
    drawBar();
}

void TProgressWindow::drawLine() {
    const int cells = width - 4;
    if (cells <= 0) return;
    fill(0, cells, ' ', attr(SlotInfoWindow));
    const std::string shown = line.substr(0, size_t(cells));
    put(0, shown.c_str(), attr(SlotInfoTitle));
    flush(2, 1, cells, 1);
}

void TProgressWindow::drawBar() {
    const int cells = width - 4;
    if (cells <= 0) return;
    // With 57 cells, 30 of 120 fills 30 * 57 / 120 = 14, rounded down. Clamping keeps the bar
    // inside the window, and a total of 0 gives an empty bar without dividing.
    long filled = total > 0 ? std::clamp(done, 0L, total) * cells / total : 0;
    fill(0, cells, 0xB0, attr(SlotInfoWindow));
    if (filled > 0) fill(0, int(filled), 0xDB, attr(SlotInfoStatusBar));
    flush(2, 2, cells, 1);
}

void TProgressWindow::setLine(const std::string& text) {
    line = text;
    drawLine();
}

void TProgressWindow::setProgress(long done_, long total_) {
    done = done_;
    total = total_;
    drawBar();
}

TProgressWindow* openProgressWindow(const std::string& title) {
    closeWaitBox();
    auto* window = new TProgressWindow(title);
    openFeedbackWindow(window);
    return window;
}

// Null also when the slot holds another kind of window.
TProgressWindow* progressWindow() { return dynamic_cast<TProgressWindow*>(feedbackWindow()); }

void closeProgressWindow() {
    // Leaves a plain wait box in the slot open.
    if (progressWindow()) closeWaitBox();
}
