// The edit field's key rules, drawing and history pick box.

#include "ui/edit_field.h"

#include <cstring>

#include "controls_fixture.h"
#include "ui/ptr_list.h"

using EditFieldTest = ControlsTest;

namespace {

// A focused field at (10, 5) that has just gained the focus.
void focusField(TEditField& field, const std::string& text) {
    // The text goes in before the focus is gained, because focusGained() works on the text it
    // finds: it selects it and puts the cursor behind its last character.
    field.setText(text);
    // No dialog is involved here, so the helper sets the flag itself; draw() also depends on it.
    field.state |= StateFocused;
    field.focusGained();
}

// Delivers keys straight to the field; returns the last event as it left it.
UiEvent typeInto(TEditField& field, const std::vector<int>& codes) {
    // One event serves all the codes. The field may rewrite it while handling a key, so setKey()
    // loads it afresh for the next one, and the caller sees what became of the last key.
    UiEvent event;
    for (int code : codes) {
        event.setKey(code);
        field.onEvent(event);
    }
    return event;
}

std::vector<int> repeat(int code, int times) { return std::vector<int>(size_t(times), code); }

std::vector<int> chars(const std::string& text) {
    std::vector<int> codes;
    // Going through unsigned char keeps bytes above 0x7F from turning into negative codes.
    for (unsigned char c : text) codes.push_back(typedCodeOf(c));
    return codes;
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
    std::vector<int> all;
    for (const auto& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

}  // namespace

// Each case focuses a new field ten columns wide, sends its keys and compares the text and the
// cursor. In the 16-character text, End gives column 9 and scroll 7. Nine Lefts reach column 0,
// and a tenth lowers the scroll to 6. If Backspace comes after the nine, it removes character 6,
// the "g", and the scroll drops to 6 as well.
TEST_F(EditFieldTest, KeyRules) {
    const std::string longText = "abcdefghijklmnop";  // 16 characters in a field of 10
    const struct {
        const char* what;
        std::string start;
        int maxLength;
        std::vector<int> codes;
        std::string text;
        // The scroll counts the characters hidden on the left, so scroll + column is the cursor's
        // position in the text: 7 + 9 = 16 is the place after the last of 16 characters.
        int column, scroll;
    } cases[] = {
        {"typing replaces the selected text", "hello", 40, chars("x"), "x", 1, 0},
        {"Backspace at the start changes nothing", "hello", 40, {keys::Home, keys::Backspace}, "hello", 0, 0},
        {"Backspace after the focus deletes the last character", "hello", 40, {keys::Backspace}, "hell", 4, 0},
        {"Del under the cursor", "hello", 40, {keys::Home, keys::Del}, "ello", 0, 0},
        {"Del at the end changes nothing", "hello", 40, {keys::Del}, "hello", 5, 0},
        {"inserting in the middle", "hello", 40, {keys::Home, keys::Right, keys::Right, typedCodeOf('x')},
         "hexllo", 3, 0},
        {"overwrite mode", "hello", 40, {keys::Ins, keys::Home, typedCodeOf('x')}, "xello", 1, 0},
        {"overwrite at the end appends", "ab", 40, join({{keys::Ins, keys::End}, chars("cd")}), "abcd", 4, 0},
        {"focus shows the end of a long text", longText, 40, {}, longText, 9, 7},
        {"Home", longText, 40, {keys::Home}, longText, 0, 0},
        {"End", longText, 40, {keys::Home, keys::End}, longText, 9, 7},
        {"Left from column 0 scrolls", longText, 40, join({{keys::End}, repeat(keys::Left, 10)}), longText, 0, 6},
        {"Right stops two columns before the edge, then scrolls", longText, 40,
         join({{keys::Home}, repeat(keys::Right, 9)}), longText, 8, 1},
        {"Right stops at the end of the text", "abc", 40, join({{keys::Home}, repeat(keys::Right, 5)}), "abc", 3, 0},
        {"Backspace at column 0 of a scrolled text", longText, 40,
         join({{keys::End}, repeat(keys::Left, 9), {keys::Backspace}}), "abcdefhijklmnop", 0, 6},
        {"characters beyond maxLength are dropped", "", 5, chars("abcdefg"), "abcde", 5, 0},
        {"inserting into a full field cuts its end", "abcde", 5, {keys::Home, typedCodeOf('x')}, "xabcd", 1, 0},
        {"typing scrolls a field that is full to the right", "", 40, chars("0123456789ab"), "0123456789ab", 8, 4},
        {"control characters are not typed", "ab", 40, {0x1011 /* Ctrl-Q */, 0x1E00 /* Alt-A */}, "ab", 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        TEditField field(TRect(10, 5, 19, 5), c.maxLength);
        focusField(field, c.start);
        typeInto(field, c.codes);
        EXPECT_EQ(field.text(), c.text);
        EXPECT_EQ(field.column, c.column);
        EXPECT_EQ(field.scroll, c.scroll);
        // A case without codes sends no key, so the selection made by the focus still stands
        // there.
        if (!c.codes.empty()) {
            EXPECT_EQ(field.selEnd, 0);  // every key ends the selection
        }
    }
}

TEST_F(EditFieldTest, DrawingFocusedAndUnfocused) {
    TStringList history;
    history.addCopy("earlier");
    TEditField field(TRect(10, 5, 19, 5), 40, &history);
    focusField(field, "abcd");
    field.draw();
    EXPECT_EQ(cells(10, 5, 10, 1), "abcd░░░░░↓\n");
    EXPECT_EQ(colours(10, 5, 10, 1), "KKKKWWWWWK\n");  // selected, track, history mark
    EXPECT_EQ(terminal.cursorX(), 14);
    EXPECT_EQ(terminal.cursorShape(), CursorNormal);

    // There is no draw() before the checks: the field redraws itself when it handles the key. The
    // cursor goes from column 14 to 13.
    typeInto(field, {keys::Left});  // ends the selection
    EXPECT_EQ(colours(10, 5, 10, 1), "HHHHWWWWWK\n");
    EXPECT_EQ(terminal.cursorX(), 13);
    typeInto(field, {keys::Ins});
    EXPECT_EQ(terminal.cursorShape(), CursorBlock);
    typeInto(field, {keys::Ins});
    EXPECT_EQ(terminal.cursorShape(), CursorNormal);

    // The flag is cleared by hand, which draws nothing, so draw() has to follow. Without the focus
    // the track, the history mark and the highlight all disappear.
    field.state &= ~StateFocused;
    field.draw();
    EXPECT_EQ(cells(10, 5, 10, 1), "abcd      \n");
    EXPECT_EQ(colours(10, 5, 10, 1), "WWWWWWWWWW\n");
}

TEST_F(EditFieldTest, EnterMovesOnOrAcceptsAndRemembersNewTexts) {
    TStringList history;
    TEditField field(TRect(10, 5, 29, 5), 40, &history);
    focusField(field, "first");
    // The first Enter already stores "first" in the history, although it only turns into a Tab.
    UiEvent event = typeInto(field, {keys::Enter});
    EXPECT_TRUE(event.isKey(keys::Tab));
    field.enterAccepts = true;
    event = typeInto(field, {keys::Enter});
    EXPECT_EQ(event.kind, EventCommand);
    EXPECT_EQ(event.code, CommandAccept);
    ASSERT_EQ(history.count, 1);  // the same text once
    EXPECT_STREQ(history.text(0), "first");

    // Focusing again replaces the text while the history list keeps its single entry.
    focusField(field, "");
    typeInto(field, {keys::Enter});
    EXPECT_EQ(history.count, 1);  // an empty text is not remembered
    // The text that follows is new and not empty, so only this flag can keep it out of the
    // history.
    field.noHistoryAdd = true;
    focusField(field, "second");
    typeInto(field, {keys::Enter});
    EXPECT_EQ(history.count, 1);

    // Keys the field does not use pass on unchanged.
    event = typeInto(field, {keys::Up});
    EXPECT_TRUE(event.isKey(keys::Up));
    // The pick box reads its keys inside onEvent(), so the Esc must be queued before Down is
    // delivered.
    press({keys::Esc});  // for the history box that Down opens
    event = typeInto(field, {keys::Down});
    EXPECT_EQ(event.kind, EventNothing);
}

TEST_F(EditFieldTest, DownWithoutHistoryOpensNothing) {
    TEditField field(TRect(10, 5, 29, 5), 40, nullptr);
    focusField(field, "x");
    // Down is used up even when there is no list to show: the event comes back as EventNothing.
    UiEvent event = typeInto(field, {keys::Down});
    EXPECT_EQ(event.kind, EventNothing);
    EXPECT_EQ(terminal.charAt(10, 6), ' ');
    TStringList empty;
    // An empty list must behave like a null one.
    field.history = &empty;
    typeInto(field, {keys::Down});
    EXPECT_EQ(terminal.charAt(10, 6), ' ');
}

// The box shows 5 of the 12 entries, so the top runs from 0 to 7. The thumb row is selected x 3 /
// 12 + 1 in whole numbers: entry 4 gives 2, entry 11 gives 3.
TEST_F(EditFieldTest, HistoryPickBoxMovesItsSelectionAndTop) {
    TStringList history;
    // Two-digit numbers make every label eight characters long and keep alphabetical and numerical
    // order the same.
    for (int i = 0; i < 12; ++i) history.addCopy(("entry " + std::to_string(10 + i)).c_str());
    TEditField field(TRect(10, 5, 29, 5), 40, &history);
    focusField(field, "typed");
    fillPattern();
    field.draw();
    // Taken after the field is drawn and before the box opens, to prove later that the cells under
    // the box come back.
    const std::vector<Cell> before = allCells();

    // After each key: the first entry shown, the selected row, the thumb row.
    auto expect = [this](const std::string& first, int selectedRow, int thumbRow) {
        // The inner lambda runs only after expect() has returned, so it must capture copies; a
        // reference to the string would dangle.
        return [this, first, selectedRow, thumbRow] {
            EXPECT_EQ(terminal.rowText(6, 11, 8), first);
            for (int row = 0; row < 5; ++row) {
                // Comparing two conditions also checks that the other rows are not highlighted.
                EXPECT_EQ(terminal.attrAt(15, 6 + row) == 0x70, row == selectedRow) << "row " << row;
                // The first and last rows of the bar hold the arrows, so the thumb can only be on
                // rows 1 to 3.
                if (row >= 1 && row <= 3) {
                    EXPECT_EQ(terminal.charAt(29, 6 + row) == 0xFE, row == thumbRow) << "row " << row;
                }
            }
            EXPECT_EQ(terminal.cursorY(), 6 + selectedRow);
            EXPECT_EQ(terminal.cursorX(), 11);
        };
    };
    then(expect("entry 10", 0, 1));
    press({keys::Up});  // clamped at the first
    then(expect("entry 10", 0, 1));
    press({keys::PgDn});  // 4: still on the page
    then(expect("entry 10", 4, 2));
    press({keys::Down});  // 5: the top follows
    then(expect("entry 11", 4, 2));
    press({keys::PgDn, keys::PgDn});  // 9, then 13 clamped to 11
    then(expect("entry 17", 4, 3));
    // A page moves by 4, one less than the rows shown: 11 - 4 = 7, which is the top entry already,
    // so the list does not scroll.
    press({keys::PgUp});  // 7
    then(expect("entry 17", 0, 2));
    press({keys::Home});
    then(expect("entry 10", 0, 1));
    press({keys::CtrlPgDn});
    then(expect("entry 17", 4, 3));
    // Going to the first entry beforehand makes End a real move.
    press({keys::CtrlPgUp, keys::End});
    then(expect("entry 17", 4, 3));
    press({int(typedCodeOf('q')), keys::Tab});  // ignored while the box is open
    then(expect("entry 17", 4, 3));
    // Up goes from entry 11 to 10, whose label is "entry 20".
    press({keys::Up, keys::Enter});
    // Only this Down opens the box; the keys and checks queued above then run in turn until Enter
    // closes it.
    typeInto(field, {keys::Down});

    EXPECT_EQ(field.text(), "entry 20");
    // A picked text starts with the cursor at its beginning, unlike a text that has just gained
    // the focus.
    EXPECT_EQ(field.column, 0);
    EXPECT_EQ(field.scroll, 0);
    // The box's cells are back; the field shows its new text.
    for (int y = 6; y < 12; ++y)
        for (int x = 9; x <= 30; ++x) EXPECT_EQ(terminal.cellAt(x, y), before[size_t(y * 80 + x)]);
    EXPECT_EQ(terminal.rowText(5, 10, 8), "entry 20");
}

TEST_F(EditFieldTest, HistoryEntriesComeBackWholeAndEscKeepsTheText) {
    TStringList history;
    history.addCopy("12345678");
    history.addCopy("0123456789abc");  // from a field with a larger limit
    TEditField field(TRect(10, 5, 29, 5), 8, &history);
    focusField(field, "typed");

    press({keys::Esc});
    typeInto(field, {keys::Down});
    EXPECT_EQ(field.text(), "typed");

    // The list is shown in alphabetical order, so the entry added second comes first and Enter
    // takes it.
    press({keys::Enter});
    typeInto(field, {keys::Down});
    EXPECT_EQ(field.text(), "01234567");  // cut to this field's limit
    press({keys::Down, keys::Enter});
    typeInto(field, {keys::Down});
    EXPECT_EQ(field.text(), "12345678");  // a full-length entry keeps its last character
}

// writeValue() copies from the record into the field, readValue() from the field into the record.
TEST_F(EditFieldTest, FlatValueIsMaxLengthBytes) {
    TEditField field(TRect(0, 0, 9, 0), 6);
    EXPECT_EQ(field.valueSize(), 6);
    char in[8] = "abcdefg";  // more than fits, no terminator within 6 bytes
    field.writeValue(in);
    EXPECT_EQ(field.text(), "abcdef");
    char out[8];
    // The filler makes both the zero padding and any write past the sixth byte visible.
    std::memset(out, 'x', sizeof out);
    field.setText("ab");
    field.readValue(out);
    // The explicit length is needed because the expected text contains zero bytes, at which a
    // plain literal would end.
    EXPECT_EQ(std::string(out, 8), std::string("ab\0\0\0\0xx", 8));  // nothing past its 6 bytes
}
