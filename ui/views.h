#pragma once
// The view classes every window is built from: rectangles, drawing, views,
// framed areas that save and restore the screen they cover, and screen-saving
// areas for full-screen windows.

#include <cstdint>
#include <vector>

#include "platform/terminal.h"
#include "ui/events.h"
#include "ui/screen_layers.h"

class TControlGroup;

// A rectangle in screen cells; bx and by are inclusive.
struct TRect {
    int32_t ax = 0, ay = 0, bx = 0, by = 0;
    int32_t width = 0, height = 0;

    TRect() = default;
    TRect(int32_t ax, int32_t ay, int32_t bx, int32_t by);
    virtual ~TRect() = default;
    TRect(const TRect&) = default;
    TRect& operator=(const TRect&) = default;
    virtual void setBounds(const TRect& rect);
    bool contains(int32_t x, int32_t y) const { return x >= ax && x <= bx && y >= ay && y <= by; }
};

// Drawing relative to the object's top-left corner, through the line buffer.
class TDrawBuffer : public TRect {
public:
    using TRect::TRect;
    TDrawBuffer() = default;
    explicit TDrawBuffer(const TRect& rect) : TRect(rect) {}

    virtual void fill(int index, int count, unsigned char ch, unsigned char attr);
    virtual void putMarked(int index, const char* text, uint16_t pair);
    virtual void put(int index, const char* text, unsigned char attr);
    virtual void flush(int x, int y, int count, int rows);
    virtual void frame(int x, int y, int w, int h, unsigned char attr, int style);
    virtual void print(int x, int y, const char* text, uint16_t pair);
    virtual void placeCursor(int x, int y, int shape);
};

// View state and option bits.
enum : int32_t { StateFocused = 2 };
enum : int32_t { OptionSelectable = 16 };

// The base of all controls.
class TView : public TDrawBuffer {
public:
    using TDrawBuffer::TDrawBuffer;
    TView() = default;

    int32_t state = 1;
    int32_t options = 0;
    int32_t eventMask = 0;
    int32_t frameDraws = 1;
    const uint8_t* palette = nullptr;  // colour slots of views that carry their own
    TControlGroup* owner = nullptr;
    TView* next = nullptr;
    TView* label = nullptr;  // the caption bound to this control

    bool focused() const { return (state & StateFocused) != 0; }
    bool selectable() const { return (options & OptionSelectable) != 0; }

    // Acts only while the view has the focus.
    void placeCursor(int x, int y, int shape) override;
    virtual void focusGained() {}
    virtual void takeFocus();
    virtual TView* siblingAfter();
    virtual TView* siblingBefore();
    virtual void draw() {}
    virtual void onEvent(UiEvent&) {}
    virtual void readValue(void*) {}
    virtual void writeValue(const void*) {}
    virtual int valueSize() { return 0; }
};

// Layout flags of framed areas: centre on the screen.
enum : int32_t { LayoutCentreX = 1, LayoutCentreY = 2, LayoutCentre = 3 };

// A rectangle with a frame; saves the screen under it when made and puts it
// back when destroyed. After a resize a box that was centred is centred
// again, any other is moved back inside the screen, and it is redrawn.
class TFramedArea : public TDrawBuffer, public TScreenLayer {
public:
    // Frame and fill in the colour of slot 1, double frame.
    TFramedArea(const TRect& rect, int32_t layout);
    TFramedArea(const TRect& rect, unsigned char fillColour, unsigned char frameColour, int32_t style,
                int32_t layout);
    ~TFramedArea() override;
    TFramedArea(const TFramedArea&) = delete;
    TFramedArea& operator=(const TFramedArea&) = delete;

    // Fills the rectangle and draws the border; nothing for style 0.
    virtual void drawFrame();
    // A single line across the area over rect (vertical when rect is one column
    // wide), with junctions where it meets the frame.
    virtual void drawSeparator(const TRect& rect);

    void screenResized() override;
    // After the box took its place on a resized screen: the frame by default;
    // boxes with contents draw them too.
    virtual void drawAfterResize() { drawFrame(); }
    // The box moved by dx, dy on a resized screen (its children follow).
    virtual void moved(int /*dx*/, int /*dy*/) {}

    std::vector<Cell> saved;
    unsigned char frameColour = 0;
    int32_t frameStyle = 0;
    unsigned char fillColour = 0;

private:
    void place(int32_t layout);
    bool centredX_ = false;
    bool centredY_ = false;
};

// A window that saves the screen under it and restores it when destroyed; the
// full-screen lists derive from it and draw themselves. After a resize the
// window takes resizedBounds, saves what is now beneath and redraws.
class TSavedArea : public TDrawBuffer, public TScreenLayer {
public:
    explicit TSavedArea(const TRect& rect);
    ~TSavedArea() override;
    TSavedArea(const TSavedArea&) = delete;
    TSavedArea& operator=(const TSavedArea&) = delete;

    void screenResized() override;
    // The rectangle on the resized screen: by default the old one moved
    // back inside the screen (and cut to it).
    virtual TRect resizedBounds() const;
    // Lays out what depends on the size and draws everything.
    virtual void drawAfterResize() {}

    std::vector<Cell> saved;
    TRect savedRect;  // the rectangle `saved` holds
};
