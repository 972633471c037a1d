#pragma once
// Scrolling lists of items: the page bar that shows where the selection is,
// and the framed pick list that runs in a dialog or pops up on its own.

#include <cstdint>
#include <string>

#include "ui/views.h"

class TPtrList;

// A vertical scroll indicator one column wide: an up arrow on its first row,
// the track with the thumb on rows 1 to height - 1, and a down arrow on the
// row below its last row.
class TPageBar : public TView {
public:
    TPageBar(const TRect& rect, unsigned char colour);
    void draw() override;
    // value of total (0-based); redraws.
    void setValue(int32_t value, int32_t total);
    // The track row of the thumb (relative to the bar); may fall outside the
    // track for a value beyond the list, which then shows no thumb.
    int32_t thumbRow() const;

    unsigned char colour;
    int32_t value = 0;
    int32_t maximum = 0;
};

// A framed list of text items. Row 0 of the rectangle is the title row; the
// frame starts at row 1 and is height rows high (one row below the rectangle),
// so height - 2 items show, on rows 2 to height - 1.
class TPickList : public TView {
public:
    // items (texts, or whatever drawItem knows) stay the caller's.
    TPickList(const TRect& rect, const char* title, TPtrList* items);
    ~TPickList() override;
    TPickList(const TPickList&) = delete;
    TPickList& operator=(const TPickList&) = delete;

    void draw() override;
    void onEvent(UiEvent& event) override;
    void readValue(void* dest) override;
    void writeValue(const void* src) override;
    int valueSize() override { return 4; }

    virtual void drawTitle();
    virtual void drawItem(int32_t index, unsigned char attr);
    // Shows the list on its own until Enter (the chosen index) or Esc (-1).
    // A click selects a row and a click on the selected row chooses it; a
    // click beside the list is Esc. The wheel moves the selection a row.
    virtual int32_t popUp();

    int32_t count() const;
    // selected clamped to the list, with top following it.
    void select(int32_t index);
    int32_t selection() const { return selected; }

    TPtrList* itemList;
    TPageBar* pageBar = nullptr;
    std::string title;  // empty: none
    int32_t selected = 0;
    int32_t top = 0;

    // Palette entries: title, border, item, selected item, page bar, frame style.
    enum { PalTitle, PalBorder, PalItem, PalSelected, PalPageBar, PalFrameStyle };

private:
    void onMouse(UiEvent& event);
};
