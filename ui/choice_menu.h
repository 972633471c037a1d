#pragma once
// The framed vertical menu used for every menu of the program, and its lines.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal.h"
#include "ui/views.h"

// One menu line. Texts carry a hot letter between two 08 characters.
class TChoiceItem {
public:
    // A toggle item: choosing it switches toggleMask in the menu's toggles and
    // leaves the menu open.
    TChoiceItem(const char* text, const char* keyText, int32_t toggleMask, int32_t command, int32_t hotKey,
                TChoiceItem* next);
    TChoiceItem(const char* text, const char* keyText, int32_t command, int32_t hotKey, TChoiceItem* next);
    // A separator line (disabled).
    static TChoiceItem* separator(TChoiceItem* next);

    const char* textOrNull() const { return text ? text->c_str() : nullptr; }
    const char* keyTextOrNull() const { return keyText ? keyText->c_str() : nullptr; }
    bool isSeparator() const { return !text; }

    std::optional<std::string> text;     // none for a separator
    std::optional<std::string> keyText;  // the key shown at the right
    int32_t command = 0;
    int32_t hotKey = 0;  // a key code that chooses the item directly
    bool disabled = false;
    int32_t toggleMask = 0;
    TChoiceItem* next = nullptr;

private:
    TChoiceItem() = default;
};

class TChoiceMenu : public TView {
public:
    // The menu's top-left corner is (x, y); its size follows from the texts.
    // It owns the items and saves the screen under it.
    TChoiceMenu(int x, int y, const char* title, int32_t optionBits, TChoiceItem* items);
    ~TChoiceMenu() override;
    TChoiceMenu(const TChoiceMenu&) = delete;
    TChoiceMenu& operator=(const TChoiceMenu&) = delete;

    void draw() override;
    void onEvent(UiEvent& event) override;
    void readValue(void* dest) override;
    void writeValue(const void* src) override;
    int valueSize() override { return 4; }

    virtual TChoiceItem* itemByKey(int32_t code);
    virtual TChoiceItem* itemByLetter(char ch);
    // The item a key other than the menu's own moving keys chooses: its hot
    // key, else its hot letter (typed, or with Alt); null when none.
    TChoiceItem* itemForKey(int32_t code);
    // The next / previous enabled item, wrapping around.
    virtual void next();
    virtual void previous();

    // Runs the menu until an event becomes a command; returns that command.
    // A click moves to an item and a click on the current item chooses it, as
    // Enter; a click beside the menu closes it, as Esc. The wheel moves a line.
    int32_t run();
    // The item of a line (counted from 0), null past the last.
    TChoiceItem* itemAt(int32_t index);
    int32_t indexOf(const TChoiceItem* item) const;

    std::vector<Cell> saved;
    std::optional<std::string> title;
    TChoiceItem* items;
    TChoiceItem* current = nullptr;
    int32_t toggles = 0;

private:
    void drawItem(TChoiceItem* item);
    int rowOf(const TChoiceItem* item) const;
    void choose(TChoiceItem* item, UiEvent& event);
    void enter(UiEvent& event);
    // current moves (to item, or to the next or previous enabled one) and
    // the two lines that changed are drawn.
    void moveTo(TChoiceItem* item);
    void moveBy(int direction);
    void showMoveFrom(TChoiceItem* old);
    void onMouse(UiEvent& event);
};
