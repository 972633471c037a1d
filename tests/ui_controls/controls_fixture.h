#pragma once
// A fresh 80 x 25 memory screen for every test, with a distinct colour in
// every slot the controls use, so that golden screens show which slot drew
// each cell; and a scripted event source that can look at the screen while a
// modal loop is running.

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <deque>
#include <vector>

#include "foundation/code_pages.h"
#include "platform/memory_terminal.h"
#include "config/language.h"
#include "ui/colours.h"
#include "ui/events.h"
#include "ui/screen.h"
#include "ui/ui_session.h"
#include "ui/ui_texts.h"

// One letter per colour slot in the attribute goldens.
struct SlotLetter {
    int slot;
    unsigned char attr;
    char letter;
};

inline const std::vector<SlotLetter>& slotLetters() {
    static const std::vector<SlotLetter> table = {
        {SlotDialogBlock, 0x70, 'K'},     {SlotDialogWindow, 0x17, 'W'},   {SlotDialogBorder, 0x1E, 'R'},
        {SlotDialogTitle, 0x1A, 'T'},     {SlotDialogHighlight, 0x1F, 'H'}, {SlotStatusTitle, 0x30, 's'},
        {SlotStatusClock, 0x3E, 'c'},     {SlotMenuWindow, 0x71, 'm'},      {SlotMenuBorder, 0x74, 'b'},
        {SlotMenuTitle, 0x7E, 't'},       {SlotMenuSelector, 0x2F, 'x'},    {SlotMenuNoSelect, 0x78, 'n'},
        {SlotMenuHighlight, 0x7C, 'h'},   {SlotInfoWindow, 0x4F, 'w'},      {SlotInfoBorder, 0x4E, 'r'},
        {SlotInfoTitle, 0x4B, 'i'},       {SlotInfoStatusBar, 0x4A, 'a'},   {SlotDialogSelector, 0x5F, 'S'},
        // Not a slot: a menu's hot letter on the selector (highlight's
        // foreground on the selector's background).
        {-1, 0x2C, 'y'},
    };
    return table;
}

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override {
        terminal.setStarvationLimit(2000);
        terminal.open();
        ui.emplace(terminal, nullptr, nullptr, nullptr);
        setEventSource([this](UiEvent& event, char context) { nextScripted(event, context); });
        for (const SlotLetter& s : slotLetters())
            if (s.slot > 0) screenColours().set(s.slot, s.attr);
        screenColours().set(SlotDialogFrameStyle, FrameSingle);
        screenColours().set(SlotMenuFrameStyle, FrameSingle);
        screenColours().set(SlotInfoFrameStyle, FrameDouble);
        clearScreen();
    }
    void TearDown() override {
        EXPECT_TRUE(script.empty()) << script.size() << " scripted steps were not used";
        ui.reset();
    }

    // Language texts by number for the dialogs (the rest stay empty).
    void bindTexts(const std::map<int, std::string>& byNumber) {
        languageTexts.clear();
        int last = byNumber.empty() ? -1 : byNumber.rbegin()->first;
        for (int n = 0; n <= last; ++n) {
            auto it = byNumber.find(n);
            languageTexts.append(it == byNumber.end() ? std::string() : it->second);
        }
        bindUiTexts(&languageTexts);
    }

    // Scripted input for modal loops: keys, and looks at the screen between them.
    void press(std::initializer_list<int> codes) {
        for (int code : codes) script.push_back(Step{code, nullptr});
    }
    void type(const std::string& typed) {
        for (unsigned char ch : typed) script.push_back(Step{int(typedCodeOf(ch)), nullptr});
    }
    void then(std::function<void()> look) { script.push_back(Step{0, std::move(look)}); }
    // A click of the left button, or a notch of the wheel, at a screen cell.
    void click(int x, int y) { script.push_back(Step{0, nullptr, MouseClick, x, y}); }
    void wheel(int notches, int x = 0, int y = 0) {
        for (int i = 0; i < std::abs(notches); ++i)
            script.push_back(Step{0, nullptr, notches < 0 ? MouseWheelUp : MouseWheelDown, x, y});
    }

    // The cells of a rectangle as UTF-8 lines (frames and marks as the code page shows them).
    std::string cells(int x, int y, int w, int h) const {
        const char32_t* table = codePageToUnicode(437);
        std::string out;
        for (int row = y; row < y + h; ++row) {
            for (int col = x; col < x + w; ++col) appendUtf8(out, table[terminal.charAt(col, row)]);
            out += '\n';
        }
        return out;
    }
    // The colours of a rectangle: one letter per slot (slotLetters), '.' for
    // the cleared screen, '?' for anything else.
    std::string colours(int x, int y, int w, int h) const {
        std::string out;
        for (int row = y; row < y + h; ++row) {
            for (int col = x; col < x + w; ++col) out += letterOf(terminal.attrAt(col, row));
            out += '\n';
        }
        return out;
    }
    std::vector<Cell> allCells() const {
        std::vector<Cell> all;
        for (int y = 0; y < terminal.rows(); ++y)
            for (int x = 0; x < terminal.columns(); ++x) all.push_back(terminal.cellAt(x, y));
        return all;
    }
    // A pattern under the dialogs, so that a restored screen shows where each cell came from.
    void fillPattern() {
        for (int y = 0; y < terminal.rows(); ++y)
            for (int x = 0; x < terminal.columns(); ++x) {
                Cell cell = makeCell((unsigned char)('a' + (x * 3 + y) % 26), (unsigned char)((x + y * 5) & 0x7F));
                terminal.writeCells(x, y, &cell, 1);
            }
    }

    MemoryTerminal terminal{80, 25};
    std::optional<UiSession> ui;
    LanguageTexts languageTexts;
    // A key, a look at the screen, or what the mouse did.
    struct Step {
        int key;
        std::function<void()> look;
        int mouse = 0;  // MouseCode
        int x = 0;
        int y = 0;
    };
    std::deque<Step> script;
    std::vector<char> contexts;  // the context of every event asked for

private:
    void nextScripted(UiEvent& event, char context) {
        contexts.push_back(context);
        event.clear();
        while (!script.empty()) {
            Step step = std::move(script.front());
            script.pop_front();
            if (step.look) {
                step.look();
                continue;
            }
            if (step.mouse) event.setMouse(step.mouse, step.x, step.y);
            else event.setKey(step.key);
            return;
        }
        // A loop that wants more than the script has: fail, and get out of it.
        ADD_FAILURE() << "the script ran out of keys";
        static int escapes = 0;
        if (++escapes > 50) std::abort();
        event.setKey(keys::Esc);
    }
    static char letterOf(unsigned char attr) {
        if (attr == 0x07) return '.';
        for (const SlotLetter& s : slotLetters())
            if (s.attr == attr) return s.letter;
        return '?';
    }
};
