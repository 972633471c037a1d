/*
 * Turns changed cells into terminal bytes while tracking what the terminal shows, so that moves
 * and attributes already in force are not sent again. The size, the control strings and the glyph
 * table are set first and worked into tables by position, attribute and byte; an update then
 * paints rows and places the cursor last. The bytes are appended to the caller's string, and
 * nothing is written to the terminal here. Once the tracked state is dropped, the next update
 * begins with a clear, so the caller must then pass every cell as changed.
 */
#include "platform/screen_painter.h"

#include <algorithm>
#include <cwchar>
#include <utility>

#include "foundation/code_pages.h"

namespace {

// Changed cells this close together go out as one run with the unchanged
// cells between them: sending a few cells again costs no more than a move.
constexpr int kJoinGap = 6;

// wcwidth answers by the current LC_CTYPE locale, so the glyph table depends on the locale in
// force when setGlyphs runs.
bool showsAsOneColumn(char32_t ch) {
    if (ch < 0x20 || (ch >= 0x7F && ch < 0xA0)) return false;
    return wcwidth(wchar_t(ch)) == 1;
}

}  // namespace

MonochromeLook monochromeLook(unsigned char attr) {
    // Roughly how light each of the 16 colours looks.
    static const unsigned char kLightness[16] = {0, 1, 4, 5, 2, 3, 5, 8, 4, 6, 9, 10, 7, 8, 11, 12};
    // Grey on black, 0x07, compares 0 with 8 and stays normal; black on grey, 0x70, compares 8
    // with 0 and is reversed.
    const int fg = attr & 15, bg = attr >> 4;
    return MonochromeLook{kLightness[bg] > kLightness[fg], (fg & 8) != 0};
}

void ScreenPainter::setSize(int columns, int rows) {
    columns_ = columns;
    rows_ = rows;
    // The cached moves are indexed by row times width, so a new width makes the old entries wrong.
    moves_.assign(size_t(columns) * size_t(rows), std::string());
    forget();
}

void ScreenPainter::prepare(PaintStrings strings) {
    strings_ = std::move(strings);
    // switchLook indexes these tables unchecked, so tables too short for the colour count fall
    // back to monochrome.
    if (strings_.colours > 0 && (int(strings_.foreground.size()) < strings_.colours ||
                                 int(strings_.background.size()) < strings_.colours))
        strings_.colours = 0;
    std::fill(moves_.begin(), moves_.end(), std::string());
    for (int attr = 0; attr < 256; ++attr) {
        const int fg = attr & 15, bg = attr >> 4;
        Look& look = looks_[attr];
        look = Look{};
        if (strings_.colours >= 16) {
            look.foreground = int8_t(fg);
            look.background = int8_t(bg);
        } else if (strings_.colours >= 8) {
            // Bright text becomes bold, bright backgrounds dark.
            look.foreground = int8_t(fg & 7);
            look.background = int8_t(bg & 7);
            look.bold = (fg & 8) != 0;
        } else {
            const MonochromeLook mono = monochromeLook(uint8_t(attr));
            look.bold = mono.bold;
            look.reverse = mono.reverse;
        }
        if (look.bold && strings_.bold.empty()) look.bold = false;
        if (look.reverse && strings_.reverse.empty()) look.reverse = false;
    }
    forget();
}

void ScreenPainter::setGlyphs(const char32_t* unicodeByByte) {
    for (int byte = 0; byte < 256; ++byte) {
        char32_t ch = unicodeByByte[byte];
        if (!showsAsOneColumn(ch)) ch = U'?';
        std::string bytes;
        appendUtf8(bytes, ch);
        Glyph& glyph = glyphs_[byte];
        glyph.length = uint8_t(std::min(bytes.size(), sizeof glyph.bytes));
        std::copy_n(bytes.begin(), glyph.length, glyph.bytes);
    }
}

void ScreenPainter::forget() {
    known_ = false;
    currentAttr_ = kUnknown;
    cursorX_ = cursorY_ = -1;
    cursorShape_ = -1;
}

void ScreenPainter::startUpdate(std::string& out) {
    if (known_) return;
    out += strings_.normal;
    out += strings_.clearScreen;
    current_ = Look{};
    // No cell attribute equals kPlain, so the first cell after the clear goes through switchLook
    // and gets its colours.
    currentAttr_ = kPlain;
    cursorX_ = cursorY_ = 0;
    known_ = true;
}

void ScreenPainter::moveTo(std::string& out, int y, int x) {
    if (y == cursorY_ && x == cursorX_) return;
    std::string& move = moves_[size_t(y) * size_t(columns_) + size_t(x)];
    if (move.empty() && strings_.moveTo) move = strings_.moveTo(y, x);
    out += move;
    cursorX_ = x;
    cursorY_ = y;
}

void ScreenPainter::switchLook(std::string& out, uint8_t attr) {
    const Look& to = looks_[attr];
    // There is no string to end bold or reverse alone: all off, then on again.
    if (currentAttr_ == kUnknown || (current_.bold && !to.bold) || (current_.reverse && !to.reverse)) {
        // This also drops the colours, and the emptied current_ makes the lines below send them
        // again.
        out += strings_.normal;
        current_ = Look{};
    }
    if (to.bold && !current_.bold) out += strings_.bold;
    if (to.reverse && !current_.reverse) out += strings_.reverse;
    if (to.foreground >= 0 && to.foreground != current_.foreground)
        out += strings_.foreground[size_t(to.foreground)];
    if (to.background >= 0 && to.background != current_.background)
        out += strings_.background[size_t(to.background)];
    current_ = to;
    currentAttr_ = attr;
}

void ScreenPainter::cell(std::string& out, Cell cell) {
    if (cellAttr(cell) != currentAttr_) switchLook(out, cellAttr(cell));
    const Glyph& glyph = glyphs_[cellChar(cell)];
    out.append(glyph.bytes, glyph.length);
}

void ScreenPainter::paintRow(std::string& out, int y, const Cell* cells, const uint8_t* changes) {
    if (y < 0 || y >= rows_) return;
    startUpdate(out);
    for (int first = 0; first < columns_; ++first) {
        if (!changes[first]) continue;
        int last = first;
        // Changes in columns 10 and 16 make one run, as 16 - 10 is within the gap; a change in 17
        // instead would start a new one.
        for (int x = first + 1; x < columns_ && x - last <= kJoinGap; ++x)
            if (changes[x]) last = x;
        moveTo(out, y, first);
        const bool lastCell = y == rows_ - 1 && last == columns_ - 1;
        // On a terminal that scrolls, the run stops one cell short and the corner is written
        // separately with the margins off.
        const int end = lastCell && strings_.lastCellScrolls ? last - 1 : last;
        for (int x = first; x <= end; ++x) cell(out, cells[x]);
        if (end != last) {
            // Without a way to switch the margins off the corner stays as it
            // was: better than a screen that scrolls up a row.
            if (!strings_.marginsOff.empty() && !strings_.marginsOn.empty()) {
                out += strings_.marginsOff;
                cell(out, cells[last]);
                out += strings_.marginsOn;
            }
        }
        // After the last column the cursor waits to wrap: no terminal agrees
        // on where it is then.
        cursorX_ = last + 1 < columns_ ? last + 1 : -1;
        if (cursorX_ < 0) cursorY_ = -1;
        // The loop's increment then goes on just past the run.
        first = last;
    }
}

void ScreenPainter::placeCursor(std::string& out, int x, int y, int shape) {
    startUpdate(out);
    // A position outside the screen hides the cursor, so moveTo is not asked to index beyond its
    // cache.
    if (x < 0 || x >= columns_ || y < 0 || y >= rows_) shape = CursorHidden;
    if (shape != cursorShape_) {
        if (shape == CursorHidden)
            out += strings_.cursorHidden;
        else if (shape == CursorBlock && !strings_.cursorBlock.empty())
            out += strings_.cursorBlock;
        else
            out += strings_.cursorNormal;
        cursorShape_ = shape;
    }
    if (shape != CursorHidden) moveTo(out, y, x);
}

void ScreenPainter::leave(std::string& out) {
    out += strings_.normal;
    out += strings_.cursorNormal;
    if (rows_ > 0 && columns_ > 0) {
        // Forgetting the position forces the move out even if the cursor is already tracked there.
        cursorX_ = cursorY_ = -1;
        moveTo(out, rows_ - 1, 0);
    }
    forget();
}
