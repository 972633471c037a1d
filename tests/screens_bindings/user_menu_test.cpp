// The user menu on a memory terminal.

#include "screens/user_menu.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "bindings_test_support.h"
#include "config/language.h"
#include "screens/key_commands.h"
#include "ui/ui_texts.h"

namespace {

int cmd(const char* name) { return commandNumber(name); }

// Skips one line feed for each row above the wanted one: row 0 starts at offset 0, row 11 just
// after the eleventh line feed. The row must exist in the screen text.
std::string rowOf(const std::string& screen, int row) {
    size_t start = 0;
    for (int i = 0; i < row && start != std::string::npos; ++i) start = screen.find('\n', start) + 1;
    return screen.substr(start, screen.find('\n', start) - start);
}

// The expectations below rest on this mix: two entries for all bases, three for one base each, and
// one (Editor) whose command belongs to the editor and not to the reader. Reply has two steps, the
// others one.
const char* const kMenuFile =
    "MenuAll \"~R~eply\" READreplymsg READmacro \"Hi\"\n"
    "MenuJAM \"~J~am only\" READnewmsg\n"
    "MenuSquish \"~S~quish only\" READquotemsg\n"
    "MenuAll \"~E~ditor\" EDITsavemsg\n"
    "MenuOpus \"~F~ido only\" READdeletemsg\n";

}  // namespace

class UserMenuTest : public ScreenTest {
protected:
    // The hooks capture the fixture or locals of a test body, and the bound texts are such a local
    // too. Both are unset here so that nothing later reaches objects that are gone.
    void TearDown() override {
        setIdleHook(nullptr);
        bindUiTexts(nullptr);
        ScreenTest::TearDown();
    }
    // The screen as it is the first time the menu (or box) waits for a key.
    void captureWhileWaiting() {
        setIdleHook([this] {
            // A filled text marks the picture as taken, so later idle calls cannot replace it with
            // a changed screen.
            if (!shown.empty()) return;
            for (int y = 0; y < terminal.rows(); ++y) shown += terminal.rowText(y) + "\n";
        });
    }
    // Rows from top to bottom, each ended by a line feed as rowOf expects; empty until the hook
    // has run.
    std::string shown;
};

TEST_F(UserMenuTest, ListsTheEntriesOfTheContextAndBaseAndRunsTheChosenOne) {
    RecordingReporter r;
    KeyBindings b = bindingsFrom(kMenuFile, r, true);
    ASSERT_TRUE(r.reports.empty());
    captureWhileWaiting();
    // The key is queued before the call, because showUserMenu waits for its answer inside the
    // call.
    terminal.typeText("j");  // the hot letter of "Jam only"
    EXPECT_TRUE(showUserMenu(b, MenuJAM, 'R'));

    EXPECT_NE(shown.find("Reply"), std::string::npos);
    EXPECT_NE(shown.find("Jam only"), std::string::npos);
    EXPECT_EQ(shown.find("Squish only"), std::string::npos);
    EXPECT_EQ(shown.find("Fido only"), std::string::npos);
    // Editor is a MenuAll entry, so the base does not exclude it; its editor command does, as the
    // menu is asked for context 'R'.
    EXPECT_EQ(shown.find("Editor"), std::string::npos);
    // Two entries: the menu starts at ((80 - 10 - 6) / 2, (25 - 2 - 2) / 2)
    // (the longest title is 8 characters, widened to 10), Reply on its first row.
    EXPECT_EQ(rowOf(shown, 11).find("Reply"), 35u) << shown;
    // In whole numbers the menu starts at column 32 and row 10 (21 / 2). The titles stand three
    // columns in and begin one row down, so Reply is on row 11 and this entry on row 12, both at
    // column 35.
    EXPECT_EQ(rowOf(shown, 12).find("Jam only"), 35u) << shown;
    // The menu is gone and its entry runs through the next events.
    EXPECT_EQ(terminal.rowText(11).find("Reply"), std::string::npos);
    UiEvent e;
    // No key is typed for this event: the command comes from the entry that showUserMenu left to
    // run.
    b.nextEvent(e, 'R');
    EXPECT_EQ(e.kind, EventCommand);
    EXPECT_EQ(e.code, cmd("READnewmsg"));
    EXPECT_FALSE(b.stepPending());
}

TEST_F(UserMenuTest, EscChoosesNothing) {
    RecordingReporter r;
    KeyBindings b = bindingsFrom(kMenuFile, r, true);
    terminal.typeKey(keys::Esc);
    EXPECT_FALSE(showUserMenu(b, MenuSquish, 'R'));
    EXPECT_FALSE(b.stepPending());
}

TEST_F(UserMenuTest, WithoutAnAreaOnlyMenuAllEntriesQualify) {
    RecordingReporter r;
    KeyBindings b = bindingsFrom(kMenuFile, r, true);
    captureWhileWaiting();
    terminal.typeKey(keys::Enter);  // the first entry, Reply with its macro step
    EXPECT_TRUE(showUserMenu(b, -1, 'R'));
    EXPECT_NE(shown.find("Reply"), std::string::npos);
    // The word "only" is in the title of each entry tied to a base, so one search rules out all
    // three.
    EXPECT_EQ(shown.find("only"), std::string::npos);
    UiEvent e;
    b.nextEvent(e, 'R');
    EXPECT_EQ(e.code, cmd("READreplymsg"));
    // The first event used up the command step; the macro "Hi" is still waiting.
    EXPECT_TRUE(b.stepPending());
}

TEST_F(UserMenuTest, NoEntriesShowTheLanguageText) {
    LanguageTexts texts;
    // The 281 empty texts take indexes 0 to 280, which puts the text the empty menu shows at index
    // 281.
    for (int i = 0; i < 281; ++i) texts.append("");
    texts.append("Nothing here.");
    bindUiTexts(&texts);
    RecordingReporter r;
    KeyBindings b = bindingsFrom(kMenuFile, r, true);
    captureWhileWaiting();
    terminal.typeKey(keys::Enter);
    // No entry in the menu file has a list command, so context 'L' leaves nothing to choose; the
    // Enter typed above closes the box.
    EXPECT_FALSE(showUserMenu(b, MenuHudson, 'L'));
    EXPECT_NE(shown.find("Nothing here."), std::string::npos) << shown;
}

TEST_F(UserMenuTest, AtMostScreenRowsLessFourEntries) {
    MemoryTerminal small(80, 10);
    small.setStarvationLimit(1000);
    small.open();
    screenOpen(small);
    std::string file;
    for (int i = 1; i <= 9; ++i) file += "MenuAll \"Entry" + std::to_string(i) + "\" AREAscan\n";
    RecordingReporter r;
    KeyBindings b = bindingsFrom(file, r);
    std::string seen;
    // captureWhileWaiting reads the fixture's terminal, so this test needs a hook of its own that
    // reads the small one.
    setIdleHook([&] {
        if (!seen.empty()) return;
        for (int y = 0; y < small.rows(); ++y) seen += small.rowText(y) + "\n";
    });
    small.typeKey(keys::Esc);
    EXPECT_FALSE(showUserMenu(b, -1, 'A'));
    // Ten rows less four leave room for six of the nine entries.
    EXPECT_NE(seen.find("Entry6"), std::string::npos) << seen;
    EXPECT_EQ(seen.find("Entry7"), std::string::npos) << seen;
    // The small terminal ends with this test body, so the screen goes back to the fixture's
    // terminal first.
    screenOpen(terminal);
}
