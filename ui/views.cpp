/*
 * Implements the geometry, drawing and screen saving that windows build on. Drawing happens in two
 * steps: cells are prepared in a line buffer by index, then a flush sends them to a screen
 * position offset by the object's corner. Framed and saved areas keep a copy of the cells they
 * cover, write it back on destruction and take a new one after each resize, before they redraw.
 */
#include "ui/views.h"

#include <algorithm>

#include "foundation/text_utils.h"
#include "ui/control_group.h"
#include "ui/screen.h"

// Both corners are inside the rectangle, hence the + 1: columns 0 to 79 give a width of 80.
TRect::TRect(int32_t ax_, int32_t ay_, int32_t bx_, int32_t by_)
    : ax(ax_), ay(ay_), bx(bx_), by(by_), width(bx_ - ax_ + 1), height(by_ - ay_ + 1) {}

void TRect::setBounds(const TRect& rect) {
    ax = rect.ax;
    ay = rect.ay;
    bx = rect.bx;
    by = rect.by;
    width = bx - ax + 1;
    height = by - ay + 1;
}

void TDrawBuffer::fill(int index, int count, unsigned char ch, unsigned char attr) {
    fillCells(index, count, ch, attr);
}

void TDrawBuffer::putMarked(int index, const char* text, uint16_t pair) { putMarkedText(index, text, pair); }

void TDrawBuffer::put(int index, const char* text, unsigned char attr) { putText(index, text, attr); }

void TDrawBuffer::flush(int x, int y, int count, int rows) { flushRows(ax + x, ay + y, count, rows); }

void TDrawBuffer::frame(int x, int y, int w, int h, unsigned char attr, int style) {
    drawBox(ax + x, ay + y, w, h, attr, style);
}

// Overwrites the line buffer from index 0, so cells prepared there earlier are lost. The flush
// count is the visible length, which can be shorter than the string when it holds markers.
void TDrawBuffer::print(int x, int y, const char* text, uint16_t pair) {
    putMarked(0, text, pair);
    flush(x, y, int(visibleLength(text)), 1);
}

void TDrawBuffer::placeCursor(int x, int y, int shape) {
    setCursorPos(ax + x, ay + y);
    setCursorShape(shape);
}

// Without this check a view drawn in the background would take the cursor away from the focused
// one.
void TView::placeCursor(int x, int y, int shape) {
    if (focused()) TDrawBuffer::placeCursor(x, y, shape);
}

void TView::takeFocus() {
    if (owner) owner->focus(this);
}

// Counts from the view the owner has focused, not from this one; null without an owner.
TView* TView::siblingAfter() { return owner ? owner->after(owner->focused) : nullptr; }

TView* TView::siblingBefore() { return owner ? owner->before(owner->focused) : nullptr; }

TFramedArea::TFramedArea(const TRect& rect, int32_t layout) : TDrawBuffer(rect) {
    fillColour = frameColour = (unsigned char)colourOf(SlotFramedArea);
    frameStyle = FrameDouble;
    place(layout);
}

TFramedArea::TFramedArea(const TRect& rect, unsigned char fill, unsigned char frame, int32_t style,
                         int32_t layout)
    : TDrawBuffer(rect), frameColour(frame), frameStyle(style), fillColour(fill) {
    place(layout);
}

// Settles the final position first and saves the screen last, so that the copy matches the place
// the box will cover.
void TFramedArea::place(int32_t layout) {
    if (layout & LayoutCentreX) {
        // A box 40 wide on 80 columns gets ax 20 and bx 59.
        ax = (screenColumns() - width) / 2;
        bx = ax + width - 1;
    }
    if (layout & LayoutCentreY) {
        ay = (screenRows() - height) / 2;
        by = ay + height - 1;
    }
    // Boxes centred by their callers count as centred too.
    centredX_ = (layout & LayoutCentreX) || isCentred(ax, width, screenColumns());
    centredY_ = (layout & LayoutCentreY) || isCentred(ay, height, screenRows());
    saved = saveRegion(ax, ay, width, height);
}

// The centring found at construction decides the new place, as the old coordinates say nothing
// about the new screen size. The order matters: the cells beneath are saved before anything is
// drawn, and moved runs before the redraw so that contents can follow the box.
void TFramedArea::screenResized() {
    const int32_t oldX = ax, oldY = ay;
    ax = placeAfterResize(ax, width, screenColumns(), centredX_);
    ay = placeAfterResize(ay, height, screenRows(), centredY_);
    bx = ax + width - 1;
    by = ay + height - 1;
    saved = saveRegion(ax, ay, width, height);
    moved(ax - oldX, ay - oldY);
    drawAfterResize();
}

TFramedArea::~TFramedArea() {
    if (!saved.empty()) restoreRegion(ax, ay, width, height, saved.data());
}

void TFramedArea::drawFrame() {
    if (frameStyle == FrameNone) return;
    // One blank row is prepared and flushed over the whole height; the border then goes on top of
    // it.
    fillCells(0, width, ' ', fillColour);
    flushRows(ax, ay, width, height);
    drawBox(ax, ay, width, height, frameColour, frameStyle);
}

// Takes rect in screen coordinates, unlike frame, which counts from the area's corner. An end
// lying on the area's own border gets an edge junction, any other end an inner one.
void TFramedArea::drawSeparator(const TRect& rect) {
    if (rect.ax == rect.bx) {
        int length = rect.by - rect.ay + 1;
        if (length <= 0) return;
        for (int i = 0; i < length; ++i) {
            int part = PartSepVertical;
            if (i == 0) part = rect.ay == ay ? PartSepTopEdge : PartSepTopInner;
            else if (i == length - 1) part = rect.by == by ? PartSepBottomEdge : PartSepBottomInner;
            // Each cell is flushed by itself because the line buffer holds a row, while this line
            // runs downwards.
            fillCells(0, 1, boxChar(part, frameStyle), frameColour);
            flushRows(rect.ax, rect.ay + i, 1, 1);
        }
        return;
    }
    int length = rect.bx - rect.ax + 1;
    if (length <= 0) return;
    fillCells(0, length, boxChar(PartSepHorizontal, frameStyle), frameColour);
    // The ends replace cells of the horizontal line already in the buffer, so one flush sends the
    // finished row.
    fillCells(0, 1, boxChar(rect.ax == ax ? PartSepLeftEdge : PartSepLeftInner, frameStyle), frameColour);
    if (length > 1)
        fillCells(length - 1, 1, boxChar(rect.bx == bx ? PartSepRightEdge : PartSepRightInner, frameStyle),
                  frameColour);
    flushRows(rect.ax, rect.ay, length, 1);
}

TSavedArea::TSavedArea(const TRect& rect) : TDrawBuffer(rect), savedRect(rect) {
    saved = saveRegion(ax, ay, width, height);
}

TRect TSavedArea::resizedBounds() const {
    // The size is cut before placing, so an 80 by 25 window on a 60 by 20 screen is placed as 60
    // by 20.
    const int32_t w = std::min(width, screenColumns()), h = std::min(height, screenRows());
    const int32_t x = placeAfterResize(ax, w, screenColumns(), false);
    const int32_t y = placeAfterResize(ay, h, screenRows(), false);
    return TRect(x, y, x + w - 1, y + h - 1);
}

void TSavedArea::screenResized() {
    setBounds(resizedBounds());
    // Keeps the rectangle in step with the copy taken next; the destructor restores by savedRect,
    // not by the current bounds.
    savedRect = *this;
    saved = saveRegion(ax, ay, width, height);
    drawAfterResize();
}

TSavedArea::~TSavedArea() {
    // Where the screen was saved, even when the window has moved since.
    if (!saved.empty())
        restoreRegion(savedRect.ax, savedRect.ay, savedRect.width, savedRect.height, saved.data());
}
