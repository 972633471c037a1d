// A small full-screen program for the end-to-end tests of the terminal layer:
// a centred double frame with a title, a row of control bytes, and the code of
// the last key pressed. Esc closes it. A line written to standard error while
// the screen is up must only appear after the screen has closed.

#include <cstdio>

#include "platform/curses_terminal.h"
#include "ui/screen.h"
#include "ui/views.h"

int main() {
    CursesTerminal terminal;
    if (!terminal.open()) {
        std::fprintf(stderr, "frame demo: %s\n", terminal.lastError().c_str());
        return 2;
    }
    screenOpen(terminal);
    clearScreen();
    auto* area = new TFramedArea(TRect(0, 0, 39, 6), 0x1F, 0x1E, FrameDouble, LayoutCentre);
    area->drawFrame();
    area->print(2, 1, "Lectern frame test", 0x1E1F);
    area->print(2, 2, "ctl:\x1b\x07\x0e", 0x1F1F);
    area->print(2, 5, "Esc closes", 0x1F1F);
    std::fputs("held message\n", stderr);

    for (;;) {
        KeyCode key = readKey();
        if (key == 0) continue;
        if (key == keys::Esc) break;
        char text[32];
        std::snprintf(text, sizeof text, "key %04X", key);
        area->print(2, 3, text, 0x1F1F);
    }
    delete area;
    screenClose();
    terminal.close();
    std::puts("frame closed");
    return 0;
}
