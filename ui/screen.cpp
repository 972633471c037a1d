/*
 * Drives one open terminal on behalf of the views: drawing composes cells in a line buffer or a
 * local row, clips them to the layout and writes them to the terminal, and the keyboard side shows
 * what is unsent before it waits. All of it works on the one ScreenState inside uiState(), so
 * screenOpen has to come first; with no terminal nothing is drawn and readKey returns 0. A new
 * terminal size is noticed in readKey, which changes the layout and reports it as a key.
 */
#include "ui/screen.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "ui/events.h"
#include "ui/ui_state.h"

namespace {

// A long drawing run (a scan drawing its progress, a list of thousands of
// rows) still reaches the terminal this often without waiting for a key.
constexpr auto kPresentInterval = std::chrono::milliseconds(50);

// How long readKey waits for a key before it returns 0: until the clock's
// next second. The wait ends the moment a key or a signal arrives, so this
// costs no key latency; it only sets how often an idle program wakes up to run
// the idle tick, whose work (the status-row clock, the rescan semaphores on
// their own interval) is never due more often than once a second.
int msToNextSecond() {
    using namespace std::chrono;
    // The time is cut to whole milliseconds, so the extra one makes the wait end just after the
    // second has turned: at 12.3456 s the rest is 345 and the result 656, which ends at 13.0016 s.
    const auto ms = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count() % 1000;
    return int(1000 - ms) + 1;
}

constexpr int kBlockRaise = 6;  // block cursor: start line this much higher

ScreenState& state() { return uiState().screen; }

Terminal* term() { return state().terminal; }

// Writes cells to the screen, clipped to the layout size.
void writeClipped(int x, int y, const Cell* cells, int count) {
    ScreenState& s = state();
    if (!s.terminal || y < 0 || y >= s.rows) return;
    if (x < 0) {
        // x is negative here, so this steps over the cells left of the screen: with x = -3 and
        // count = 10, the last seven cells go to column 0.
        cells -= x;
        count += x;
        x = 0;
    }
    count = std::min(count, s.columns - x);
    if (count > 0) s.terminal->writeCells(x, y, cells, count);
}

// Drawing between two keys goes out in one piece when the next key is read;
// only what stays unsent for a while (a long operation drawing its progress
// without reading keys) is sent from here.
void presentIfDue() {
    ScreenState& s = state();
    // Callers have checked that a terminal is open; there is no null test here.
    if (!s.terminal->needsPresent()) return;
    auto now = std::chrono::steady_clock::now();
    // The first unsent change only starts the clock; a later drawing call sends everything once
    // kPresentInterval has passed. No timer runs, so a drawing with nothing after it waits for
    // updateScreen or a keyboard call.
    if (!s.changedSince) {
        s.changedSince = now;
        return;
    }
    if (now - *s.changedSince >= kPresentInterval) {
        s.terminal->present();
        s.lastPresent = now;
        s.changedSince.reset();
    }
}

// Takes the default CursorType as the normal shape, once per opened screen, as screenOpen clears
// normalKnown. The other shapes are derived from normal, so this has to run before current is
// changed or saved.
void rememberNormalCursor() {
    ScreenState& s = state();
    if (s.normalKnown) return;
    s.normal = CursorType{};
    s.current = s.normal;
    s.normalKnown = true;
}

void applyCursorType() {
    ScreenState& s = state();
    if (!s.terminal) return;
    // The shape is worked out from the stored values, so a restored CursorState needs no shape
    // number of its own: attribute -1 hides, and a start line above the normal one means block.
    int shape = s.current.attribute == -1 ? CursorHidden
              : s.current.startLine < s.normal.startLine ? CursorBlock : CursorNormal;
    s.terminal->setCursorShape(shape);
}

// keys::Mouse for what the views act on, 0 for the rest.
KeyCode mouseKey(const MouseReport& report) {
    // A report of no interest leaves the last action as it was, since code is set only on the
    // branches that go on to fill x and y.
    MouseAction& mouse = state().mouse;
    if (report.action == MouseReport::Press && report.button == 0) mouse.code = MouseClick;
    else if (report.action == MouseReport::WheelUp) mouse.code = MouseWheelUp;
    else if (report.action == MouseReport::WheelDown) mouse.code = MouseWheelDown;
    else return 0;
    mouse.x = report.x;
    mouse.y = report.y;
    return keys::Mouse;
}

int readRaw(KeyInput& key) {
    return term() && term()->readKey(key);
}

}  // namespace

void screenOpen(Terminal& terminal) {
    ScreenState& s = state();
    s.terminal = &terminal;
    s.columns = s.terminalColumns = terminal.columns();
    s.rows = s.terminalRows = terminal.rows();
    // The limits of an earlier screen are dropped, so limitScreenSize has to be called after
    // opening.
    s.limitColumns = s.limitRows = 0;
    s.lineBuffer.assign(size_t(s.columns) * size_t(s.rows), makeCell(' ', 0x07));
    s.pendingKeys.clear();
    s.normalKnown = false;
    s.current = CursorType{};
    s.lastPresent = std::chrono::steady_clock::now();
}

void screenClose() {
    ScreenState& s = state();
    if (!s.terminal) return;
    // The cursor and the last drawing need the terminal, so both are dealt with before the pointer
    // is cleared.
    setCursorShape(CursorNormal);
    s.terminal->present();
    s.terminal = nullptr;
    s.columns = s.rows = 0;
    s.lineBuffer.clear();
    s.lineBuffer.shrink_to_fit();
    s.pendingKeys.clear();
    s.heldKeys.clear();
}

bool screenIsOpen() { return state().terminal != nullptr; }
Terminal* screenTerminal() { return state().terminal; }
int screenColumns() { return state().columns; }
int screenRows() { return state().rows; }

void limitScreenSize(int columns, int rows) {
    ScreenState& s = state();
    if (!s.terminal) return;
    // The limit is stored uncut while the layout is cut to the terminal: a limit of 100 on 80
    // columns gives 80 now, and 100 once followTerminalSize sees the terminal grow to 120.
    if (columns > 0) s.limitColumns = columns;
    if (rows > 0) s.limitRows = rows;
    if (columns > 0) s.columns = std::min(columns, s.terminal->columns());
    if (rows > 0) s.rows = std::min(rows, s.terminal->rows());
}

bool followTerminalSize() {
    ScreenState& s = state();
    if (!s.terminal) return false;
    const int columns = s.terminal->columns(), rows = s.terminal->rows();
    // Compared with the terminal's last size, not the layout's, since a limited layout may differ
    // without any change. A change beyond the limit still counts: with a limit of 80, going from
    // 120 to 100 columns keeps 80 but returns true.
    if (columns == s.terminalColumns && rows == s.terminalRows) return false;
    s.terminalColumns = columns;
    s.terminalRows = rows;
    s.columns = s.limitColumns > 0 ? std::min(s.limitColumns, columns) : columns;
    s.rows = s.limitRows > 0 ? std::min(s.limitRows, rows) : rows;
    // Wipes the composed cells and may move the buffer, so a pointer from lineBuffer() must be
    // fetched again.
    s.lineBuffer.assign(size_t(s.columns) * size_t(s.rows), makeCell(' ', 0x07));
    return true;
}

UiColours& screenColours() { return state().ownColours; }

uint16_t colourOf(int reference) {
    const UiColours& colours = screenColours();
    uint16_t attr = colours.slot(reference & 0xFF);
    if (reference >= 255) attr = uint16_t(attr | colours.slot(reference / 255) << 8);
    return attr;
}

Cell* lineBuffer() { return state().lineBuffer.data(); }
int lineBufferSize() { return int(state().lineBuffer.size()); }

void clearScreen() {
    ScreenState& s = state();
    if (!s.terminal) return;
    fillCells(0, s.columns, ' ', 0x07);
    // One blank row in the buffer is enough, as flushRows writes the same cells to each row.
    flushRows(0, 0, s.columns, s.rows);
    setCursorPos(0, 0);
}

void fillCells(int index, int count, unsigned char ch, unsigned char attr) {
    std::vector<Cell>& buffer = state().lineBuffer;
    if (index < 0) {
        // Cells before the buffer are cut off: index -2 with count 5 fills cells 0 to 2.
        count += index;
        index = 0;
    }
    count = std::min(count, int(buffer.size()) - index);
    if (count <= 0) return;
    std::fill_n(buffer.begin() + index, count, makeCell(ch, attr));
}

void putText(int index, const char* text, unsigned char attr) {
    if (!text) return;
    std::vector<Cell>& buffer = state().lineBuffer;
    // index advances even while negative, so text that starts before the buffer loses its first
    // characters instead of shifting right.
    for (; *text && index < int(buffer.size()); ++text, ++index)
        if (index >= 0) buffer[size_t(index)] = makeCell((unsigned char)*text, attr);
}

void putMarkedText(int index, const char* text, uint16_t pair) {
    if (!text) return;
    std::vector<Cell>& buffer = state().lineBuffer;
    bool high = false;
    for (; *text && index < int(buffer.size()); ++text) {
        if (*text == '\x08') {
            // The switch takes no cell, as index moves only for drawn characters: a, b, 08, c fill
            // three adjacent cells, the last in the high attribute.
            high = !high;
            continue;
        }
        unsigned char attr = high ? pair >> 8 : pair & 0xFF;
        if (index >= 0) buffer[size_t(index)] = makeCell((unsigned char)*text, attr);
        ++index;
    }
}

void flushRows(int x, int y, int count, int rows) {
    ScreenState& s = state();
    if (!s.terminal) return;
    // writeClipped checks only the screen's edges, so count is also held to the cells the buffer
    // has.
    count = std::min(count, int(s.lineBuffer.size()));
    for (int row = 0; row < rows; ++row) writeClipped(x, y + row, s.lineBuffer.data(), count);
    presentIfDue();
}

void drawBox(int x, int y, int width, int height, unsigned char attr, int style) {
    if (!term() || width <= 0 || height <= 0) return;
    std::vector<Cell> row(size_t(width), makeCell(boxChar(PartTop, style), attr));
    // With a width of 1, front and back are the same cell and the right corner stays.
    row.front() = makeCell(boxChar(PartTopLeft, style), attr);
    row.back() = makeCell(boxChar(PartTopRight, style), attr);
    writeClipped(x, y, row.data(), width);
    Cell edge = makeCell(boxChar(PartRight, style), attr);
    for (int r = y + 1; r <= y + height - 2; ++r) {
        writeClipped(x, r, &edge, 1);
        writeClipped(x + width - 1, r, &edge, 1);
    }
    // A height of 1 leaves just the top row. The inside of the box is not written at any size.
    if (height >= 2) {
        std::fill(row.begin(), row.end(), makeCell(boxChar(PartBottom, style), attr));
        row.front() = makeCell(boxChar(PartBottomLeft, style), attr);
        row.back() = makeCell(boxChar(PartBottomRight, style), attr);
        writeClipped(x, y + height - 1, row.data(), width);
    }
    presentIfDue();
}

void saveRegion(int x, int y, int width, int height, Cell* cells) {
    if (!term() || !cells) return;
    // cells must have room for width * height entries.
    for (int r = 0; r < height; ++r) term()->readCells(x, y + r, cells + size_t(r) * size_t(width), width);
}

void restoreRegion(int x, int y, int width, int height, const Cell* cells) {
    if (!term() || !cells) return;
    for (int r = 0; r < height; ++r) writeClipped(x, y + r, cells + size_t(r) * size_t(width), width);
    presentIfDue();
}

std::vector<Cell> saveRegion(int x, int y, int width, int height) {
    // A negative size counts as 0 and gives an empty vector.
    std::vector<Cell> cells(size_t(std::max(width, 0)) * size_t(std::max(height, 0)));
    if (!cells.empty()) saveRegion(x, y, width, height, cells.data());
    return cells;
}

void scrollRegionUp(int x, int y, int width, int height) {
    if (!term() || width <= 0) return;
    std::vector<Cell> row(static_cast<size_t>(width));
    // Top row first, so each row is read before the one below is copied over it.
    for (int r = y + 1; r <= y + height - 1; ++r) {
        term()->readCells(x, r, row.data(), width);
        writeClipped(x, r - 1, row.data(), width);
    }
}

void scrollRegionDown(int x, int y, int width, int height) {
    if (!term() || width <= 0) return;
    std::vector<Cell> row(static_cast<size_t>(width));
    // Bottom row first, the reverse of scrollRegionUp: starting at the top would copy the first
    // row over all the others.
    for (int r = y + height - 2; r >= y; --r) {
        term()->readCells(x, r, row.data(), width);
        writeClipped(x, r + 1, row.data(), width);
    }
}

void updateScreen() {
    ScreenState& s = state();
    if (!s.terminal) return;
    s.terminal->present();
    s.lastPresent = std::chrono::steady_clock::now();
    // Makes the next drawing start a new interval in presentIfDue.
    s.changedSince.reset();
}

void suspendScreen() {
    if (!term()) return;
    updateScreen();
    term()->suspend();
}

void resumeScreen() {
    if (!term()) return;
    term()->resume();
    // The other program has drawn over the terminal, so cells that did not change here must be
    // sent again too.
    term()->markAllDirty();
    updateScreen();
}

void setCursorPos(int x, int y) {
    if (term()) term()->setCursor(x, y);
}

void setCursorShape(int shape) {
    rememberNormalCursor();
    ScreenState& s = state();
    switch (shape) {
    case CursorHidden: s.current.attribute = -1; break;
    case CursorBlock:
        s.current = s.normal;
        s.current.startLine = s.normal.startLine - kBlockRaise;
        break;
    default: s.current = s.normal; break;
    }
    applyCursorType();
}

void saveCursor(CursorState& saved) {
    rememberNormalCursor();
    ScreenState& s = state();
    saved.column = term() ? term()->cursorX() : 0;
    saved.row = term() ? term()->cursorY() : 0;
    saved.startLine = s.current.startLine;
    saved.endLine = s.current.endLine;
    saved.width = s.current.width;
    saved.attribute = s.current.attribute;
}

void restoreCursor(const CursorState& saved) {
    rememberNormalCursor();
    ScreenState& s = state();
    setCursorPos(saved.column, saved.row);
    s.current = {saved.startLine, saved.endLine, saved.width, saved.attribute};
    applyCursorType();
}

void keyboardOpen() {
    // The backends put the keyboard into raw mode when they open.
}

bool keyReady() {
    Terminal* t = term();
    if (!t) return false;
    // Matches readKey, which then returns Esc at once, so a loop that polls here gets to read it.
    if (t->stopRequested()) return true;
    if (t->needsPresent()) updateScreen();
    return t->waitKey(0);
}

KeyCode readKey() {
    Terminal* t = term();
    if (!t) return 0;
    // Asked to stop, the keyboard says nothing but Esc: every dialog backs out
    // and every long operation ends at its next check.
    if (t->stopRequested()) return keys::Esc;
    if (std::deque<KeyCode>& held = state().heldKeys; !held.empty()) {
        const KeyCode key = held.front();
        held.pop_front();
        return key;
    }
    // Typeahead: a screen that a key already waiting replaces is never sent.
    if (t->needsPresent() && !t->waitKey(0)) updateScreen();
    const bool ready = t->waitKey(msToNextSecond());
    // Checked before ready, because a resize can end the wait without a key. A key that did arrive
    // stays unread and comes with the next call.
    if (followTerminalSize()) return keys::Resized;
    if (!ready) return 0;
    KeyInput key;
    if (!readRaw(key)) return 0;
    if (key.mouse) return mouseKey(key.report);
    if (!key.raw) return key.code;

    // A PC keyboard reports the separate cursor block with E0 (hex) as the
    // character or, after a lone prefix, as the scan code.
    unsigned int ch = key.ch, scan = key.scan;
    // A lone E0 has its scan code in the next input. The character is cleared, so that E0 with
    // scan code 48 (hex) becomes 4800, a code with no character.
    if (ch == 0xE0) {
        if (scan == 0) {
            KeyInput again;
            if (readRaw(again)) scan = again.scan ? again.scan : again.ch;
        }
        ch = 0;
    }
    if (scan == 0xE0 && ch == 0) {
        KeyInput again;
        if (readRaw(again)) scan = again.scan ? again.scan : again.ch;
        ch = 0;
    }
    // Scan code in the high byte, character in the low one: 10 and 11 (hex) give 1011.
    return KeyCode(scan << 8 | ch);
}

const MouseAction& lastMouseAction() { return state().mouse; }

void holdKey(KeyCode code) { state().heldKeys.push_back(code); }

void pushKey(int code) { state().pendingKeys.push_back(code); }

// readKey does not look at these keys, so a caller has to take them from here itself. After
// pushKey(1) and pushKey(2) the calls give 2, then 1, then -1.
int popKey() {
    std::vector<int>& keys = state().pendingKeys;
    if (keys.empty()) return -1;
    int code = keys.back();
    keys.pop_back();
    return code;
}

bool hasPendingKeys() { return !state().pendingKeys.empty(); }

void setScreenCodePage(int codePage) { state().codePage = codePage; }
int screenCodePage() { return state().codePage; }
