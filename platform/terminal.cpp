/*
 * Keeps the virtual screen as one row-major array of cells, with a change mark per cell, one per
 * row and one for the whole screen. Writing compares before it stores, so only real differences
 * set marks, and a painter can later send just those. Clearing the marks ends a round, while
 * marking everything or resizing asks for a full redraw.
 */
#include "platform/terminal.h"

#include <algorithm>

void Terminal::resize(int columns, int rows) {
    columns = std::max(columns, 1);
    rows = std::max(rows, 1);
    // What the old screen and the new one share stays, so that a window that
    // is not drawn again after a size change still shows.
    std::vector<Cell> cells(size_t(columns) * size_t(rows), makeCell(' ', 0x07));
    // The source index uses the old width, so the members change only after this copy. Going from
    // 80 by 25 to 100 by 20 keeps 80 columns of 20 rows.
    for (int y = 0; y < std::min(rows, rows_); ++y)
        for (int x = 0; x < std::min(columns, columns_); ++x)
            cells[size_t(y) * size_t(columns) + size_t(x)] = cells_[size_t(y) * size_t(columns_) + size_t(x)];
    columns_ = columns;
    rows_ = rows;
    cells_.swap(cells);
    dirty_.assign(size_t(rows_), 1);
    changedCells_.assign(cells_.size(), 1);
    changed_ = true;
}

void Terminal::writeCells(int x, int y, const Cell* cells, int count) {
    if (y < 0 || y >= rows_ || count <= 0) return;
    int first = std::max(x, 0);
    int last = std::min(x + count, columns_);  // one past
    if (first >= last) return;
    const size_t rowStart = size_t(y) * size_t(columns_);
    Cell* row = &cells_[rowStart];
    uint8_t* changes = &changedCells_[rowStart];
    // With x = -2 and count = 5, first is 0 and last is 3, and the source starts two cells in.
    const Cell* from = cells + (first - x);
    bool any = false;
    for (int i = first; i < last; ++i, ++from) {
        if (row[i] == *from) continue;
        row[i] = *from;
        changes[i] = 1;
        any = true;
    }
    if (any) {
        dirty_[size_t(y)] = 1;
        changed_ = true;
    }
}

void Terminal::readCells(int x, int y, Cell* cells, int count) const {
    for (int i = 0; i < count; ++i) cells[i] = cellAt(x + i, y);
}

Cell Terminal::cellAt(int x, int y) const {
    if (x < 0 || y < 0 || x >= columns_ || y >= rows_) return makeCell(' ', 0x07);
    return cells_[size_t(y) * size_t(columns_) + size_t(x)];
}

void Terminal::setCursor(int x, int y) {
    if (x != cursorX_ || y != cursorY_) changed_ = true;
    cursorX_ = x;
    cursorY_ = y;
}

void Terminal::setCursorShape(int shape) {
    if (shape < CursorHidden || shape > CursorBlock) shape = CursorNormal;
    if (shape != cursorShape_) changed_ = true;
    cursorShape_ = shape;
}

void Terminal::markAllDirty() {
    std::fill(dirty_.begin(), dirty_.end(), 1);
    std::fill(changedCells_.begin(), changedCells_.end(), 1);
    changed_ = true;
}

void Terminal::clearDirty() {
    for (int y = 0; y < rows_; ++y) {
        // A clean row can be skipped because its cells carry no marks: the code that marks a cell
        // marks its row too.
        if (!dirty_[size_t(y)]) continue;
        dirty_[size_t(y)] = 0;
        std::fill_n(changedCells_.begin() + std::ptrdiff_t(size_t(y) * size_t(columns_)), columns_, uint8_t(0));
    }
    changed_ = false;
}
