#pragma once
// The windows that are open, bottom first, so that a new terminal size can
// lay every one of them out again. The cells a window saved under itself were
// drawn for the old size and are of no use after a resize: the screen is
// cleared, and each window from the bottom up takes its new rectangle, saves
// afresh what the windows beneath it have just drawn, and draws itself.

#include <cstdint>
#include <functional>

// Below this size the dialogs that are laid out for the smallest screen do
// not fit; the program waits for the terminal to grow.
inline constexpr int kMinimumColumns = 80;
inline constexpr int kMinimumRows = 24;

class TScreenLayer {
public:
    TScreenLayer();
    virtual ~TScreenLayer();
    TScreenLayer(const TScreenLayer&) = delete;
    TScreenLayer& operator=(const TScreenLayer&) = delete;

    // The screen has its new size and everything beneath is drawn.
    virtual void screenResized() {}
};

// A layer for a window that is no view of its own (a pick list's pop-up, a
// menu, the body of a box drawn by its caller): the function does its part.
class TLayoutHook : public TScreenLayer {
public:
    explicit TLayoutHook(std::function<void()> onResize) : onResize_(std::move(onResize)) {}
    void screenResized() override {
        if (onResize_) onResize_();
    }

private:
    std::function<void()> onResize_;
};

// Whether a span of length cells from start is centred within limit cells
// (within one cell, as callers round either way).
bool isCentred(int32_t start, int32_t length, int32_t limit);
// Where such a span starts on a resized screen of limit cells: centred again
// when it was, else moved back inside.
int32_t placeAfterResize(int32_t start, int32_t length, int32_t limit, bool centred);

// Lays every open window out again at the screen's current size. Below the
// smallest size it shows only a notice and waits for the terminal to grow;
// the keys typed meanwhile are kept for afterwards, except Ctrl-Q, which
// ends the wait at once (and is handed on, so the program can end).
void relayoutScreen();
bool screenTooSmall();
// The number of open windows (for tests that check none is left behind).
int openLayerCount();
