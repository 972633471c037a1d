#pragma once
// The one interface between the program and a terminal.
//
// The program draws into a virtual screen of cells (low byte the character of
// the code page in use, high byte the attribute: foreground + 16 x background)
// and reads cells back from it; saved regions come from here, never from the
// terminal. A backend shows the changed rows when asked (present), places and
// shapes the cursor and hands out keys without blocking.

#include <cstdint>
#include <vector>

#include "platform/key_codes.h"
#include "platform/key_input.h"

using Cell = uint16_t;

inline constexpr Cell makeCell(unsigned char ch, unsigned char attr) { return Cell(attr << 8 | ch); }
inline constexpr unsigned char cellChar(Cell cell) { return cell & 0xFF; }
inline constexpr unsigned char cellAttr(Cell cell) { return cell >> 8; }

// Cursor shapes: 0 hidden, 1 normal, 2 block (overwrite mode).
enum CursorShape : int { CursorHidden = 0, CursorNormal = 1, CursorBlock = 2 };

class Terminal {
public:
    virtual ~Terminal() = default;

    // Takes the terminal over (raw keyboard, full screen); false when it cannot.
    virtual bool open() = 0;
    // Gives it back as it was. Safe to call twice.
    virtual void close() = 0;
    bool isOpen() const { return open_; }

    int columns() const { return columns_; }
    int rows() const { return rows_; }

    // Cells of the virtual screen; everything outside the screen is clipped.
    void writeCells(int x, int y, const Cell* cells, int count);
    void readCells(int x, int y, Cell* cells, int count) const;
    Cell cellAt(int x, int y) const;

    void setCursor(int x, int y);
    void setCursorShape(int shape);
    int cursorX() const { return cursorX_; }
    int cursorY() const { return cursorY_; }
    int cursorShape() const { return cursorShape_; }

    // Shows the changed rows and the cursor.
    virtual void present() = 0;
    bool needsPresent() const { return changed_; }
    // Everything will be drawn again at the next present (after a child program
    // or a suspension scribbled over the terminal).
    void markAllDirty();

    // Waits at most timeoutMs milliseconds for a key; true when one can be read.
    virtual bool waitKey(int timeoutMs) = 0;
    // The next key, false when none is ready.
    virtual bool readKey(KeyInput& key) = 0;

    // Around a child program that uses the terminal itself.
    virtual void suspend() {}
    virtual void resume() {}

    // Set once the program has been asked to end the normal way (SIGTERM,
    // SIGHUP, the terminal gone): it then leaves through its shutdown.
    virtual bool stopRequested() const { return false; }

protected:
    // Sizes the virtual screen; cells that were there keep their contents,
    // new ones are blank (light grey on black).
    void resize(int columns, int rows);
    bool rowDirty(int y) const { return dirty_[size_t(y)] != 0; }
    // Which cells of a dirty row changed since the last present (nonzero):
    // a backend hands its terminal library only those, the rest of the row is
    // already on the terminal.
    const uint8_t* rowChanges(int y) const { return &changedCells_[size_t(y) * size_t(columns_)]; }
    void clearDirty();
    const Cell* rowCells(int y) const { return &cells_[size_t(y) * size_t(columns_)]; }

    bool open_ = false;

private:
    int columns_ = 0;
    int rows_ = 0;
    std::vector<Cell> cells_;
    std::vector<char> dirty_;
    std::vector<uint8_t> changedCells_;
    bool changed_ = false;
    int cursorX_ = 0;
    int cursorY_ = 0;
    int cursorShape_ = CursorNormal;
};
