#pragma once
// One-line text input with an optional history of earlier inputs.
//
// Gaining the focus selects the whole text, so that typing replaces it and
// any other key keeps it. The last column is reserved for the history mark;
// Down, or a click on the mark, opens the history pick box under the field.
// A click on the text puts the cursor there.

#include <cstdint>
#include <string>
#include <string_view>

#include "ui/views.h"

class TStringList;

class TEditField : public TView {
public:
    // One row; the text never grows beyond maxLength characters.
    TEditField(const TRect& rect, int32_t maxLength, TStringList* history = nullptr);

    void draw() override;
    void onEvent(UiEvent& event) override;
    void focusGained() override;
    // The flat value is maxLength bytes: the text, padded with zero bytes
    // (a text of exactly maxLength characters has no terminator there).
    void readValue(void* dest) override;
    // Takes at most maxLength characters, up to a zero byte.
    void writeValue(const void* src) override;
    int valueSize() override { return maxLength; }
    // Characters that typing inserts: 32 and above.
    virtual bool acceptsChar(unsigned char ch);

    const std::string& text() const { return buffer; }
    // Replaces the text (cut at maxLength); cursor, scroll and selection reset.
    void setText(std::string_view text);

    std::string buffer;
    int32_t scroll = 0;    // index of the first visible character
    int32_t column = 0;    // cursor column within the field
    int32_t selStart = 0;  // selected range [selStart, selEnd); both 0 when none
    int32_t selEnd = 0;
    int32_t maxLength;
    bool enterAccepts = false;  // Enter ends the dialog with CommandAccept instead of moving on
    int32_t overwrite = 0;      // 0 insert, 1 overwrite
    TStringList* history;
    int32_t historySel = 0;
    int32_t historyTop = 0;
    bool noHistoryAdd = false;

private:
    int32_t length() const { return int32_t(buffer.size()); }
    bool hasSelection() const { return selEnd > selStart; }
    void moveRight();
    void clickAt(int32_t x);
    void typeChar(unsigned char ch);
    void runHistory();
    void drawHistory(int boxX, int boxY);
};
