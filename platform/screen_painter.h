#pragma once
// Turns the changed cells of the virtual screen into the bytes a terminal
// needs to show them, from the terminal's own control strings (its terminfo
// entry, read by the backend).
//
// The painter knows what the terminal shows: where its cursor is, which
// colours and video attributes are on, whether the cursor is visible. So a
// run of changed cells costs a cursor move only where it does not follow the
// run before, a colour string only where the colour changes, and an update of
// a page of the message list (a number, a sender and a date per row) stays a
// few hundred bytes made with table look-ups. A terminal library that works
// out the cheapest of several ways to move for every run, and sends
// foreground and background anew at each change, spends more on that than a
// pager spends on its whole key.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/terminal.h"

// How a cell's colour attribute shows on a terminal without colours (vt100):
// reverse video only where the background is brighter than the text, which is
// where the colour table puts selections; bold for bright text (highlights).
// Reversing every coloured background would draw every row alike.
struct MonochromeLook {
    bool reverse = false;
    bool bold = false;
};
MonochromeLook monochromeLook(unsigned char attr);

// A terminal's control strings, with any padding already taken out.
struct PaintStrings {
    std::string clearScreen;  // clears and homes the cursor
    std::string normal;       // all video attributes and colours off
    std::string bold;
    std::string reverse;
    // By VGA colour number (blue 1, red 4, bright + 8); as many as `colours`.
    std::vector<std::string> foreground;
    std::vector<std::string> background;
    int colours = 0;  // 0 (monochrome), 8, or 16
    std::string cursorHidden;
    std::string cursorNormal;
    std::string cursorBlock;  // the very visible cursor; empty: normal
    // Writing the bottom-right cell scrolls the screen (automatic margins
    // without the delayed wrap), unless margins are switched off around it.
    bool lastCellScrolls = false;
    std::string marginsOff;
    std::string marginsOn;
    // The cursor to a cell, counted from 0.
    std::function<std::string(int row, int column)> moveTo;
};

class ScreenPainter {
public:
    // The terminal's strings. What the terminal shows is then unknown: the
    // next update starts with a clear.
    void prepare(PaintStrings strings);
    // The screen's size, the same way.
    void setSize(int columns, int rows);
    // Each cell byte's character through a code page's table (Unicode by
    // byte); control characters and characters that are not one column wide
    // show as "?", so no byte of a message can reach the terminal as a
    // control sequence or shift what follows it.
    void setGlyphs(const char32_t* unicodeByByte);

    // Someone else wrote on the terminal (a child program, a stop, a size
    // change): the next update clears it and must draw every cell.
    void forget();
    bool forgotten() const { return !known_; }

    // One row's changed cells (changes nonzero), appended to out.
    void paintRow(std::string& out, int y, const Cell* cells, const uint8_t* changes);
    // The cursor placed and shaped as the screen wants it, after the rows.
    void placeCursor(std::string& out, int x, int y, int shape);
    // Attributes off, the cursor shown and on the bottom row, for handing the
    // terminal to someone else; what it shows is unknown afterwards.
    void leave(std::string& out);

private:
    struct Look {
        int8_t foreground = -1;  // -1: the terminal's own
        int8_t background = -1;
        bool bold = false;
        bool reverse = false;
    };
    struct Glyph {
        char bytes[4];
        uint8_t length;
    };

    void startUpdate(std::string& out);
    void moveTo(std::string& out, int y, int x);
    void switchLook(std::string& out, uint8_t attr);
    void cell(std::string& out, Cell cell);

    PaintStrings strings_;
    int columns_ = 0;
    int rows_ = 0;
    Look looks_[256];
    Glyph glyphs_[256];
    std::vector<std::string> moves_;  // by row * columns + column, made when first needed

    // What the terminal shows.
    bool known_ = false;
    Look current_;
    // The cell attribute current_ was made for, or one of these.
    static constexpr int kUnknown = -1;
    static constexpr int kPlain = -2;  // all off, the terminal's own colours
    int currentAttr_ = kUnknown;
    int cursorX_ = -1;  // -1: unknown (after a write into the last column, too)
    int cursorY_ = -1;
    int cursorShape_ = -1;
};
