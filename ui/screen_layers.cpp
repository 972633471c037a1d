#include "ui/screen_layers.h"

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/key_codes.h"
#include "ui/events.h"
#include "ui/screen.h"
#include "ui/ui_state.h"

namespace {

std::vector<TScreenLayer*>& layers() { return uiState().layers; }

constexpr KeyCode kQuitNow = 0x1011;  // Ctrl-Q

void drawTooSmallNotice() {
    clearScreen();
    // The cells speak the code page, which has no times sign.
    char notice[64];
    std::snprintf(notice, sizeof notice, "terminal too small: need %d x %d", kMinimumColumns, kMinimumRows);
    std::string shown(notice);
    if (int(shown.size()) > screenColumns()) shown.resize(size_t(std::max(screenColumns(), 0)));
    putText(0, shown.c_str(), 0x07);
    flushRows(0, 0, int(shown.size()), 1);
    setCursorShape(0);
    updateScreen();
}

// Waits until the terminal has the smallest usable size again, or Ctrl-Q or
// a stop request ends the wait.
void waitForUsableSize(std::vector<KeyCode>& typed) {
    drawTooSmallNotice();
    Terminal* terminal = screenTerminal();
    while (screenTooSmall()) {
        if (terminal && terminal->stopRequested()) return;
        const KeyCode key = readKey();
        // Grown again: the windows are drawn before anything else runs.
        if (key == keys::Resized && !screenTooSmall()) return;
        if (key == keys::Resized) drawTooSmallNotice();
        // The idle tick goes on (the status row's clock keeps off the notice).
        runIdleTick();
        if (key == 0 || key == keys::Resized || key == keys::Mouse) continue;
        typed.push_back(key);
        if (key == kQuitNow) return;
    }
}

}  // namespace

TScreenLayer::TScreenLayer() { layers().push_back(this); }

TScreenLayer::~TScreenLayer() { std::erase(layers(), this); }

bool screenTooSmall() {
    return screenIsOpen() && (screenColumns() < kMinimumColumns || screenRows() < kMinimumRows);
}

bool isCentred(int32_t start, int32_t length, int32_t limit) {
    const int32_t centre = (limit - length) / 2;
    return start >= centre - 1 && start <= centre + 1;
}

int32_t placeAfterResize(int32_t start, int32_t length, int32_t limit, bool centred) {
    if (centred) return std::max(0, (limit - length) / 2);
    return std::max(0, std::min(start, limit - length));
}

int openLayerCount() { return int(layers().size()); }

void relayoutScreen() {
    if (!screenIsOpen()) return;
    std::vector<KeyCode> typed;
    if (screenTooSmall()) waitForUsableSize(typed);
    // The keys typed while the notice was up come next, translated as typed.
    for (KeyCode key : typed) holdKey(key);
    clearScreen();
    // A window may open or close another while it draws (it should not, but
    // a copy keeps the walk safe); one closed meanwhile is skipped.
    const std::vector<TScreenLayer*> open = layers();
    for (TScreenLayer* layer : open)
        if (std::find(layers().begin(), layers().end(), layer) != layers().end()) layer->screenResized();
}
