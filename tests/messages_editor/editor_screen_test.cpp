// The editor's screens and its keys on a memory terminal: the title row, the
// text with quote, kludge, style and block colours, the header panel, and
// the driver's leaving and save menu through the default key bindings.

#include <gtest/gtest.h>

#include "editor_screen_support.h"
#include "messages/editor/edit_commands.h"

using namespace editor_test;

namespace {

// Two kinds of test share this fixture. Some build an EditorView and dispatch commands to it, then
// look at single cells; the others queue all keys first and call editBody() or runEditor(), which
// return once a key or a menu choice ends the session. A key sequence therefore has to include its
// own way out, such as F2, Alt-S or a confirmed Esc.
class EditorScreen : public EditorScreenTest {};

// Builds the title row expected at 80 columns: 17 fixed characters and the status, dashes up to
// column 70, then the ten characters of "LINUX.GER-". For "1:1 Insert" that makes 27 characters
// and 43 dashes. The status may have at most 53 characters, or the dash count turns negative.
const std::string kTitleRow(const std::string& status) {
    std::string row = "-NEW MESSAGE-----" + status;
    row += std::string(size_t(70 - int(row.size())), '-');
    return row + "LINUX.GER-";
}

TEST_F(EditorScreen, QuotedBodyMarkedBlockAndHardReturnsShown) {
    // With this option on, the text rows show spaces as '.' and hard returns as '$' once
    // readableRow() has translated the markers.
    config.settings.defaultSettings.dispHardCr = true;
    EditLines lines = linesOf({"Hello Joe,\n", "\n", "JD> a quoted line\n", "JD>> MB> deeper\n",
                               "\x01MSGID: 2:5020/1 1\n", "*bold* text\n", "marked one\n", "marked two\n", "end\n"});
    prepareForEditing(lines, 78);
    EditorView view(TRect(0, 0, 79, 23), program, session, lines, base.get(), "New message");
    view.buffer.gotoLine(7);
    view.dispatch(Cmd::EDITmark);
    view.dispatch(Cmd::EDITgo_down);
    view.dispatch(Cmd::EDITmark);
    view.redraw();
    EXPECT_EQ(rows(0, 10), (std::vector<std::string>{
                               kTitleRow("8:1 Insert"),
                               "Hello.Joe,$",
                               "$",
                               "JD>.a.quoted.line$",
                               "JD>>.MB>.deeper$",
                               "^MSGID:.2:5020/1.1$",
                               "*bold*.text$",
                               "marked.one$",
                               "marked.two$",
                               "end$",
                               "",
                           }));
    EXPECT_EQ(colourRow(1, 0, 4), "WWWW");
    // The initials keep the window colour and the quote colour begins at the '>'.
    EXPECT_EQ(colourRow(3, 0, 5), "WW111");
    // Each further '>' changes the colour: in "JD>> MB> deeper" the first takes colour 1, the
    // second takes colour 2 through "MB", and the third goes back to 1.
    EXPECT_EQ(colourRow(4, 0, 9), "WW1222211");
    // The nineteenth K is the hard return marker, which takes the kludge colour like the 18
    // characters before it.
    EXPECT_EQ(colourRow(5, 0, 20), "KKKKKKKKKKKKKKKKKKKW");
    EXPECT_EQ(colourRow(6, 0, 8), "SSSSSSWW");
    // A marked line is coloured across the full width, not just under its text.
    EXPECT_EQ(colourRow(7, 0, 80), std::string(80, 'B'));
    EXPECT_EQ(colourRow(8, 0, 80), std::string(80, 'B'));
    EXPECT_EQ(colourRow(9, 0, 4), "WWWW");
    EXPECT_EQ(terminal.cursorX(), 0);
    EXPECT_EQ(terminal.cursorY(), 8);
    EXPECT_EQ(terminal.cursorShape(), CursorNormal);

    // Overwrite mode: the status word and the block cursor.
    view.dispatch(Cmd::EDITtoggleins);
    view.dispatch(Cmd::EDITgo_eol);
    view.redraw();
    // "marked two" has ten characters, so its end is column 11 in the status, which counts from 1,
    // and cell 10 on the terminal, which counts from 0.
    EXPECT_EQ(row(0), kTitleRow("8:11 Overwrite"));
    EXPECT_EQ(terminal.cursorX(), 10);
    EXPECT_EQ(terminal.cursorShape(), CursorBlock);
}

TEST_F(EditorScreen, HeaderPanelAboveTheEditorAndHelpOnF1) {
    colours.set(SlotHeaderFrom, 0x02);
    colours.set(SlotHeaderFromYou, 0x0A);
    std::vector<std::string> shown;
    int topic = 0;
    // The help hook runs in the middle of editBody(), the one moment when the panel and the editor
    // can be read from the terminal; afterwards the old screen is restored.
    program.hooks.showHelp = [&](int t) {
        topic = t;
        for (int y = 0; y <= 6; ++y) shown.push_back(row(y));
    };
    EditLines lines;
    terminal.typeText("Hi");
    terminal.typeKey(keys::F1);
    terminal.typeKey(0x3C00);  // F2: EDITsavemsg
    EditorRun run = editorRun();
    size_t line = 1;
    EXPECT_EQ(editBody(run, lines, line), 1);
    // The body started with no lines at all; the typed text comes back as one line with a hard
    // return.
    EXPECT_EQ(textsOf(lines), std::vector<std::string>{"Hi\n"});
    EXPECT_EQ(topic, HelpEditor);
    EXPECT_EQ(shown, (std::vector<std::string>{
                         " Msg   1/1 LINUX.GER",
                         " From  Joe Sysop                      2:5020/1               15 Jun 25 12:30:00",
                         " To    John Doe",
                         " Subj  Kernel news",
                         kTitleRow("1:3 Insert"),
                         "Hi",
                         "",
                     }));
    // The screen under the editor and the panel is back.
    EXPECT_EQ(row(1), "");

    // EDITFULLSCREEN: no panel, the title row on top.
    config.settings.defaultSettings.editFullScreen = true;
    // The hook appends, so the rows of the first run must go before shown[0] can mean the second
    // run's top row.
    shown.clear();
    terminal.typeKey(keys::F1);
    terminal.typeKey(0x3C00);
    EXPECT_EQ(editBody(run, lines, line), 1);
    EXPECT_EQ(shown[0], kTitleRow("1:1 Insert"));
    EXPECT_EQ(shown[1], "Hi");
}

TEST_F(EditorScreen, TypedKeysBecomeTheBody) {
    EditLines lines = linesOf({"JD> alpha beta gamma\n", "\n"});
    // Enter inside the quote, a word behind the new prefix, Ctrl-Y on the empty
    // last line, then Alt-S saves.
    for (int i = 0; i < 15; ++i) terminal.typeKey(keys::Right);
    terminal.typeKey(keys::Enter);
    terminal.typeText("new ");
    terminal.typeKey(keys::Down);
    terminal.typeKey(0x2C19);  // ^Y with the keyboard's Y/Z swap: EDITdeleteline
    terminal.typeKey(0x1F00);  // @S
    EditorRun run = editorRun();
    size_t line = 1;
    EXPECT_EQ(editBody(run, lines, line), 1);
    EXPECT_EQ(textsOf(lines), (std::vector<std::string>{"JD> alpha beta \n", "JD> new gamma\n"}));
    // The line argument works both ways: it sets the starting line and returns the line the cursor
    // was on at the end.
    EXPECT_EQ(line, 2u);
}

TEST_F(EditorScreen, TheWheelMovesThreeLinesANotch) {
    std::vector<std::string> texts;
    for (int i = 1; i <= 40; ++i) texts.push_back("line " + std::to_string(i) + "\n");
    EditLines lines = linesOf(texts);
    // These are xterm SGR mouse reports: button 65 is the wheel turned down, 64 turned up,
    // followed by the column and row of the pointer.
    terminal.typeBytes("\x1b[<65;5;5M\x1b[<65;5;5M");  // down 6: line 7
    terminal.typeText("X");
    terminal.typeBytes("\x1b[<64;5;5M");  // up 3: line 4
    terminal.typeText("Y");
    terminal.typeKey(0x1F00);  // @S
    EditorRun run = editorRun();
    size_t line = 1;
    EXPECT_EQ(editBody(run, lines, line), 1);
    const std::vector<std::string> after = textsOf(lines);
    EXPECT_EQ(after[6], "Xline 7\n");
    // Typing X moved the cursor to column 2, and the wheel kept that column, so Y goes in behind
    // the 'l'.
    EXPECT_EQ(after[3], "lYine 4\n");  // the column stays as the arrow keys keep it
    EXPECT_EQ(line, 4u);
}

TEST_F(EditorScreen, AbortAnsweredNoContinuesEditing) {
    EditLines lines = linesOf({"text\n"});
    terminal.typeKey(keys::Esc);
    terminal.typeText("n");
    terminal.typeText("x");
    terminal.typeKey(keys::Esc);
    terminal.typeText("y");
    EditorRun run = editorRun();
    size_t line = 1;
    EXPECT_EQ(editBody(run, lines, line), 0);
    // Abandoning does not roll the lines back: the x typed after the first answer is still there,
    // and only the return value 0 tells the caller to drop the text.
    EXPECT_EQ(textsOf(lines), std::vector<std::string>{"xtext\n"});
    EXPECT_EQ(terminal.pendingKeys(), 0u);
}

TEST_F(EditorScreen, SaveMenuEntriesAndPasses) {
    struct Case {
        const char* what;
        bool isNew;
        std::vector<KeyCode> keys;
        int result;
    };
    const KeyCode F2 = 0x3C00;
    // The first F2 leaves the editor and the next key answers the save menu, where a second F2
    // saves. After 'i' the editor runs again, so that case needs another F2 for each of the two
    // steps. For a changed message 'h' is ignored and Esc ends the menu.
    const Case cases[] = {
        {"save from the menu", true, {F2, F2}, EditSave},
        {"header entry of a new message", true, {F2, 'h'}, EditHeader},
        {"origin entry of a new message", true, {F2, 'o'}, EditOrigin},
        {"cancel", true, {F2, keys::Esc}, EditAbandoned},
        {"internal editor again, then save", true, {F2, 'i', 'x', F2, F2}, EditSave},
        {"a changed message has no header entry", false, {F2, 'h', keys::Esc}, EditAbandoned},
        {"leaving without saving shows no menu", true, {keys::Esc, 'y'}, EditAbandoned},
    };
    config.settings.editSaveMenu = true;
    for (const Case& c : cases) {
        // Plain characters are turned into full key codes here; values from 0x100 up already are
        // key codes.
        for (KeyCode k : c.keys) terminal.typeKey(k < 0x100 ? typedCodeOf((unsigned char)k) : k);
        EditLines lines = linesOf({"body\n"});
        EditorRun run = editorRun();
        run.isNew = c.isNew;
        size_t line = 1;
        EXPECT_EQ(runEditor(run, lines, line, false, false), c.result) << c.what;
        // A key left over would mean that the menu or the editor ended too early, and it would
        // also leak into the next case.
        EXPECT_EQ(terminal.pendingKeys(), 0u) << c.what;
    }

    // askFirst: the menu before any pass; without EDITSAVEMENU the verdict.
    terminal.typeKey(F2);
    EditLines lines = linesOf({"body\n"});
    EditorRun run = editorRun();
    size_t line = 1;
    // A single F2 is enough, because it answers the menu and the editor is never entered.
    EXPECT_EQ(runEditor(run, lines, line, false, true), EditSave);
    config.settings.editSaveMenu = false;
    terminal.typeKey(F2);
    EXPECT_EQ(runEditor(run, lines, line, false, false), EditSaved);
    EditLines empty;
    terminal.typeKey(F2);
    EXPECT_EQ(runEditor(run, empty, line, false, false), EditSaved);
    // An empty body is given one empty line with a hard return, even when nothing was typed.
    EXPECT_EQ(textsOf(empty), std::vector<std::string>{"\n"});
}

}  // namespace

namespace {

TEST_F(EditorScreen, ANewTerminalSizeLaysTheEditorOutAgain) {
    // A 90-character paragraph; the terminal grows to 100 columns and then
    // shrinks to the smallest usable size while the editor runs.
    const std::string words = "alpha bravo charlie delta echo foxtrot golf hotel india juliett kilo lima mike november";
    EditLines lines = linesOf({words + "\n"});
    std::vector<std::vector<std::string>> shown;
    int step = 0;
    // The hook resizes on calls 0 and 2 and takes the rows on calls 1 and 3. A new size is laid
    // out only after the hook has returned, so each picture needs an F1 of its own.
    program.hooks.showHelp = [&](int) {
        if (step == 1 || step == 3) shown.push_back(rows(0, 7));
        if (step == 0) terminal.setSize(100, 30);
        if (step == 2) terminal.setSize(80, 24);
        ++step;
    };
    for (int i = 0; i < 4; ++i) terminal.typeKey(keys::F1);
    terminal.typeKey(0x3C00);
    EditorRun run = editorRun();
    size_t line = 1;
    EXPECT_EQ(editBody(run, lines, line), 1);
    ASSERT_EQ(shown.size(), 2u);
    // The panel and the title row reach the new right edge; the text still
    // wraps at EDITQUOTEMARGIN (78) in the wide window and the narrow one.
    const std::string wideTitle = "-NEW MESSAGE-----1:1 Insert" + std::string(63, '-') + "LINUX.GER-";
    // The whole paragraph would fit into 100 columns, so the same break after "lima" at both sizes
    // shows that the margin decides, not the window.
    EXPECT_EQ(shown[0], (std::vector<std::string>{
                            " Msg   1/1 LINUX.GER",
                            " From  Joe Sysop                      2:5020/1" + std::string(35, ' ') + "15 Jun 25 12:30:00",
                            " To    John Doe",
                            " Subj  Kernel news",
                            wideTitle,
                            "alpha bravo charlie delta echo foxtrot golf hotel india juliett kilo lima",
                            "mike november",
                            "",
                        }));
    const std::string narrowTitle = "-NEW MESSAGE-----1:1 Insert" + std::string(43, '-') + "LINUX.GER-";
    EXPECT_EQ(shown[1][4], narrowTitle);
    EXPECT_EQ(shown[1][5], "alpha bravo charlie delta echo foxtrot golf hotel india juliett kilo lima");
    EXPECT_EQ(shown[1][6], "mike november");
    // The wrap is part of the returned body: the first line keeps its trailing space and has no
    // "\n", which marks it as soft.
    EXPECT_EQ(textsOf(lines), (std::vector<std::string>{
                                  "alpha bravo charlie delta echo foxtrot golf hotel india juliett kilo lima ",
                                  "mike november\n"}));
}

}  // namespace
