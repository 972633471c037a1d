// The choice menu: layout, toggle items, separators, hot keys and letters.

#include "ui/choice_menu.h"

#include "controls_fixture.h"
#include "foundation/text_utils.h"

namespace {

// Distinct commands, so that the result of run() tells which item was chosen.
constexpr int kTagAll = 101, kCancel = 102, kRefresh = 103;

// Tag all (A), a separator, two toggle items, Cancel (Esc).
TChoiceItem* tagMenuItems() {
    // The \x08 marks enclose the hot letter. A literal is split where the next letter is a
    // hexadecimal digit, such as a or C, because the escape would otherwise swallow it. The list
    // is built from the inside out: each item receives its successor, and nullptr ends it.
    return new TChoiceItem("Tag \x08" "a\x08ll", "A", kTagAll, 0,
           TChoiceItem::separator(
           new TChoiceItem("\x08S\x08how both", nullptr, 3, 0, 0,
           new TChoiceItem("Show \x08k\x08ludges", nullptr, 1, 0, 0,
           new TChoiceItem("\x08" "C\x08" "ancel", "Esc", kCancel, 0, nullptr)))));
}

}  // namespace

using ChoiceMenuTest = ControlsTest;

TEST_F(ChoiceMenuTest, MenuWithAToggleItemAndASeparator) {
    fillPattern();
    const std::vector<Cell> before = allCells();
    auto* menu = new TChoiceMenu(4, 7, "Tag", 0, tagMenuItems());
    // Widest line: "Show kludges" + 6 = 18 columns; 5 items + 2 rows.
    EXPECT_EQ(menu->width, 18);
    // The marks around hot letters do not count towards the width: "Show kludges" is 12 columns,
    // although its literal has 14 characters.
    EXPECT_EQ(menu->height, 7);
    const int32_t partial = 1;  // bit 1 only: "Show both" (mask 3) unchecked, "Show kludges" (mask 1) checked
    menu->writeValue(&partial);
    // Steps are only queued here. They run inside run(), when the menu asks for its next event, so
    // each look sees the screen as the key before it left it.
    then([this] {
        EXPECT_EQ(cells(4, 7, 18, 7),
                  " ┌─────Tag──────┐ \n"
                  " │ Tag all    A │ \n"
                  " │──────────────│ \n"
                  " │ Show both    │ \n"
                  " │√Show kludges │ \n"
                  " │ Cancel   Esc │ \n"
                  " └──────────────┘ \n");
        EXPECT_EQ(colours(4, 7, 18, 7),
                  "bbbbbbbtttbbbbbbbb\n"
                  "bbxxxxxyxxxxxxxxbb\n"
                  "bbnnnnnnnnnnnnnnbb\n"
                  "bbmhmmmmmmmmmmmmbb\n"
                  "bbmmmmmmhmmmmmmmbb\n"
                  "bbmhmmmmmmmmmmmmbb\n"
                  "bbbbbbbbbbbbbbbbbb\n");
        EXPECT_EQ(terminal.cursorShape(), CursorHidden);
    });
    press({keys::Down});  // skips the separator
    // Column 6 is the cell for the check mark and row 10 is "Show both": the selector's colour
    // with the hot letter S in the middle.
    then([this] { EXPECT_EQ(colours(6, 10, 3, 1), "xyx\n"); });
    press({keys::Space});  // 1 ^ 3 = 2: still not both bits, and kludges now off
    then([this] {
        EXPECT_EQ(terminal.charAt(6, 10), ' ');
        EXPECT_EQ(terminal.charAt(6, 11), ' ');
    });
    press({keys::Enter});  // 2 ^ 3 = 1 again
    then([this] {
        EXPECT_EQ(terminal.charAt(6, 10), ' ');
        EXPECT_EQ(terminal.charAt(6, 11), 0xFB);
    });
    press({keys::Down, keys::Enter});  // 1 ^ 1 = 0
    press({keys::Enter});              // 0 ^ 1 = 1: still open
    press({keys::Up, keys::Space});    // 1 ^ 3 = 2
    press({keys::Space});              // 2 ^ 3 = 1
    press({keys::Space});              // 1 ^ 3 = 2
    // "Show both" flips both bits, so alone it only swaps 1 and 2. Both marks need the other item
    // pressed while the value is 2.
    press({keys::Down, keys::Space});  // 2 ^ 1 = 3: both bits, both marks
    then([this] {
        EXPECT_EQ(terminal.charAt(6, 10), 0xFB);
        EXPECT_EQ(terminal.charAt(6, 11), 0xFB);
    });
    press({keys::Esc});
    EXPECT_EQ(menu->run(), CommandReject);
    int32_t toggles = 0;
    menu->readValue(&toggles);
    // Esc rejects the menu but does not undo the toggles.
    EXPECT_EQ(toggles, 3);
    // Deleting the menu puts back the cells under it, so this must come before the comparison.
    delete menu;
    EXPECT_EQ(allCells(), before);
}

// Each case runs a fresh menu and checks the command, the item left current and that no key
// remained. Cancel only displays "Esc" and has no key code, so Esc gives CommandReject and not
// kCancel. F10 likewise returns CommandAccept, whereas Enter returns the current item's own
// command.
TEST_F(ChoiceMenuTest, KeysThatEndTheMenu) {
    const struct {
        const char* what;
        std::vector<int> codes;
        int command;
        const char* current;  // hot letter of the item current at the end
    } cases[] = {
        {"Enter on the first item", {keys::Enter}, kTagAll, "A"},
        {"a hot letter", {typedCodeOf('c')}, kCancel, "C"},
        {"an upper-case hot letter", {typedCodeOf('A')}, kTagAll, "A"},
        {"Alt with a hot letter", {altCodeOf('C')}, kCancel, "C"},
        {"a hot key", {keys::F1 + 0x400 /* F5 */}, kRefresh, "R"},
        {"Up wraps to the last item", {keys::Up, keys::Enter}, kRefresh, "R"},
        {"Down wraps to the first", {keys::Up, keys::Down, keys::Enter}, kTagAll, "A"},
        {"Down skips the separator and the disabled item", {keys::Down, keys::Enter}, kCancel, "C"},
        {"a disabled item's letter does nothing", {typedCodeOf('d'), keys::Esc}, CommandReject, "A"},
        {"F10 accepts", {keys::F10}, CommandAccept, "A"},
        {"unknown keys do nothing", {typedCodeOf('z'), keys::Tab, keys::Esc}, CommandReject, "A"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto* items = new TChoiceItem("Tag \x08" "a\x08ll", "A", kTagAll, 0,
                      TChoiceItem::separator(
                      new TChoiceItem("\x08" "D\x08isabled", nullptr, 104, 0,
                      new TChoiceItem("\x08" "C\x08" "ancel", "Esc", kCancel, 0,
                      new TChoiceItem("\x08R\x08" "efresh", "F5", kRefresh, keys::F1 + 0x400, nullptr)))));
        // The third item, reached past "Tag all" and the separator.
        items->next->next->disabled = true;
        TChoiceMenu menu(10, 3, nullptr, 0, items);
        for (int code : c.codes) press({code});
        EXPECT_EQ(menu.run(), c.command);
        ASSERT_NE(menu.current, nullptr);
        // The hot letter comes back in upper case: the a marked in "Tag all" compares equal to
        // "A".
        EXPECT_EQ(std::string(1, hotKeyOf(menu.current->textOrNull())), c.current);
        // A key left over means that the menu closed too early; clearing the script keeps it out
        // of the next case.
        EXPECT_TRUE(script.empty());
        script.clear();
    }
}

TEST_F(ChoiceMenuTest, SizeWithoutKeyTextsOrTitle) {
    TChoiceMenu plain(0, 0, nullptr, 0, new TChoiceItem("Go", nullptr, 1, 0, nullptr));
    EXPECT_EQ(plain.width, 8);  // "Go" + 6
    EXPECT_EQ(plain.height, 3);
    TChoiceMenu titled(0, 0, "A long title", 0, new TChoiceItem("Go", "G", 1, 0, nullptr));
    // 12 + 6 = 18 for the title against 2 + 1 + 7 = 10 for the item, and the larger one counts.
    EXPECT_EQ(titled.width, 18);  // the title + 6 is wider than "Go" + "G" + 7
}
