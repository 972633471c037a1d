// The ready-made dialogs: message box, yes/no box, input box, wait box and
// the Esc check of bulk operations.

#include "ui/dialogs.h"

#include <cstdio>

#include "controls_fixture.h"
#include "ui/ptr_list.h"
#include "ui/screen_reporter.h"
#include "ui/views.h"

using DialogsTest = ControlsTest;

TEST_F(DialogsTest, MessageBoxLayoutColoursAndRestoredScreen) {
    fillPattern();
    const std::vector<Cell> before = allCells();
    // 28 columns wide, one line feed: columns 23 to 57, rows 10 to 15.
    then([this] {
        EXPECT_EQ(cells(23, 10, 35, 6),
                  "╔═════════════════════════════════╗\n"
                  "║                                 ║\n"
                  "║  Cannot open file lectrn.cfg.   ║\n"
                  "║         Press a key             ║\n"
                  "║                                 ║\n"
                  "╚═════════════════════════════════╝\n");
        // The text box covers columns 26 to 51; the longer line is still drawn whole.
        EXPECT_EQ(colours(23, 10, 35, 6),
                  "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr\n"
                  "rwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwr\n"
                  "rwwiiiiiiiiiiiiiiiiiiiiiiiiiiiiwwwr\n"
                  "rwwiiiiiiiiiiiiiiiiiiiiiiiiiiwwwwwr\n"
                  "rwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwwr\n"
                  "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr\n");
    });
    press({keys::Enter});
    showMessage("Cannot open file lectrn.cfg.\n\x03Press a key");
    EXPECT_EQ(allCells(), before);
    EXPECT_EQ(terminal.cursorShape(), CursorHidden);
}

TEST_F(DialogsTest, MessageBoxClosesOnEachOfItsKeysAndOnNothingElse) {
    const int closing[] = {keys::Space, keys::Enter, keys::Esc, keys::F10, keys::CtrlEnter};
    for (int key : closing) {
        SCOPED_TRACE(key);
        // Other keys (a letter, Tab, Down, F1) leave the box open.
        press({int(typedCodeOf('x')), keys::Tab, keys::Down, keys::F1, key});
        showMessage("Hello");
        EXPECT_TRUE(script.empty());
    }
    for (char c : contexts) EXPECT_EQ(c, '*');  // dialogs read keys untranslated
}

TEST_F(DialogsTest, MessageBoxWiderThanTheScreenWrapsInsideIt) {
    fillPattern();
    const std::vector<Cell> before = allCells();
    // A word longer than the screen is broken at the text width (73 of 80
    // columns); the box keeps both side edges on the screen.
    const std::string wide(200, 'w');
    then([this] {
        EXPECT_EQ(terminal.charAt(0, 10), 0xC9);
        EXPECT_EQ(terminal.charAt(79, 10), 0xBB);
        EXPECT_EQ(terminal.rowText(12, 3, 73), std::string(73, 'w'));
        EXPECT_EQ(terminal.rowText(13, 3, 73), std::string(73, 'w'));
        EXPECT_EQ(terminal.rowText(14, 3, 55), std::string(54, 'w') + " ");
        EXPECT_EQ(terminal.charAt(0, 16), 0xC8);
    });
    press({keys::Esc});
    showMessage(wide.c_str());
    EXPECT_EQ(allCells(), before);

    // Words are kept whole: the end of a long configuration message stays.
    const std::string message = "/home/sysop/fido/config/lectrn.cfg: unknown keyword FROBNICATEVERYLONGKEYWORD "
                                "with a value that goes on and on in line 5.";
    std::string shown;
    then([&] { shown = terminal.rowText(12, 3, 73) + "|" + terminal.rowText(13, 3, 73); });
    press({keys::Esc});
    showMessage(message.c_str());
    EXPECT_NE(shown.find("on and on in line 5."), std::string::npos) << shown;
    EXPECT_NE(shown.find("FROBNICATEVERYLONGKEYWORD"), std::string::npos) << shown;
}

TEST_F(DialogsTest, YesNoBoxLayout) {
    bindTexts({{1, "Y/N"}});
    then([this] {
        // 20 columns of text: columns 25 to 55, rows 10 to 14; the hint follows the line.
        EXPECT_EQ(cells(25, 10, 31, 5),
                  "╔═════════════════════════════╗\n"
                  "║                             ║\n"
                  "║  Delete this message? Y/N   ║\n"
                  "║                             ║\n"
                  "╚═════════════════════════════╝\n");
        EXPECT_EQ(colours(25, 10, 31, 5),
                  "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr\n"
                  "rwwwwwwwwwwwwwwwwwwwwwwwwwwwwwr\n"
                  "rwwiiiiiiiiiiiiiiiiiiiiiiiiiwwr\n"
                  "rwwiiiiiiiiiiiiiiiiiiiiiwwwwwwr\n"
                  "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr\n");
        // The cursor waits right after the hint's field.
        EXPECT_EQ(terminal.cursorX(), 53);
        EXPECT_EQ(terminal.cursorY(), 12);
        EXPECT_EQ(terminal.cursorShape(), CursorNormal);
    });
    press({int(typedCodeOf('y'))});
    EXPECT_TRUE(askYesNo("Delete this message?"));
}

TEST_F(DialogsTest, YesNoAnswers) {
    const struct {
        int key;
        bool yes;
    } cases[] = {
        {typedCodeOf('j'), true},  {typedCodeOf('J'), true}, {typedCodeOf('y'), true},
        {typedCodeOf('Y'), true},  {typedCodeOf('z'), true}, {typedCodeOf('Z'), true},  // German keyboards
        {keys::Enter, true},       {keys::F10, true},        {keys::CtrlEnter, true},
        {typedCodeOf('n'), false}, {typedCodeOf('N'), false}, {keys::Esc, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        // Keys that answer nothing are ignored first.
        press({int(typedCodeOf('q')), int(typedCodeOf('1')), keys::Space, c.key});
        EXPECT_EQ(askYesNo("Sure?"), c.yes);
        EXPECT_TRUE(script.empty());
    }
}

TEST_F(DialogsTest, InputBoxWithItsHistoryOpen) {
    TStringList history;
    history.addCopy("gamma.txt");
    history.addCopy("alpha.txt");
    history.addCopy("beta.txt");
    std::string name = "b.txt";
    then([this] {
        // 20 characters: columns 25 to 55, rows 10 to 14; the field from column 30 to 50.
        EXPECT_EQ(cells(25, 10, 31, 5),
                  "╔═ File name ═════════════════╗\n"
                  "║                             ║\n"
                  "║    b.txt░░░░░░░░░░░░░░░↓    ║\n"
                  "║                             ║\n"
                  "╚═════════════════════════════╝\n");
        // The whole text is selected; the history mark in the last column.
        EXPECT_EQ(colours(25, 10, 31, 5),
                  "rriiiiiiiiiiirrrrrrrrrrrrrrrrrr\n"
                  "rwwwwwwwwwwwwwwwwwwwwwwwwwwwwwr\n"
                  "rwwwwKKKKKWWWWWWWWWWWWWWWKwwwwr\n"
                  "rwwwwwwwwwwwwwwwwwwwwwwwwwwwwwr\n"
                  "rrrrrrrrrrrrrrrrrrrrrrrrrrrrrrr\n");
        EXPECT_EQ(terminal.cursorX(), 35);
    });
    press({keys::Down});
    then([this] {
        EXPECT_EQ(cells(25, 10, 31, 9),
                  "╔═ File name ═════════════════╗\n"
                  "║                             ║\n"
                  "║   ┌─────────────────────┐   ║\n"
                  "║   │ alpha.txt          ↑│   ║\n"
                  "╚═══│ beta.txt           ■│═══╝\n"
                  "    │ gamma.txt          ░│    \n"
                  "    │                    ░│    \n"
                  "    │                    ↓│    \n"
                  "    └─────────────────────┘    \n");
        EXPECT_EQ(colours(25, 10, 31, 9),
                  "rriiiiiiiiiiirrrrrrrrrrrrrrrrrr\n"
                  "rwwwwwwwwwwwwwwwwwwwwwwwwwwwwwr\n"
                  "rwwwWWWWWWWWWWWWWWWWWWWWWWWwwwr\n"
                  "rwwwWKKKKKKKKKKKKKKKKKKKKKWwwwr\n"
                  "rrrrWWWWWWWWWWWWWWWWWWWWWKWrrrr\n"
                  "....WWWWWWWWWWWWWWWWWWWWWWW....\n"
                  "....WWWWWWWWWWWWWWWWWWWWWWW....\n"
                  "....WWWWWWWWWWWWWWWWWWWWWKW....\n"
                  "....WWWWWWWWWWWWWWWWWWWWWWW....\n");
        EXPECT_EQ(terminal.cursorX(), 31);
        EXPECT_EQ(terminal.cursorY(), 13);
    });
    press({keys::Down});
    then([this] {
        EXPECT_EQ(colours(30, 13, 21, 2), "WWWWWWWWWWWWWWWWWWWWK\nKKKKKKKKKKKKKKKKKKKKW\n");
        EXPECT_EQ(terminal.charAt(50, 15), 0xFE);  // the thumb follows: 1 x 3 / 3 + 1
        EXPECT_EQ(terminal.charAt(50, 14), 0xB0);
    });
    press({keys::Enter});  // takes "beta.txt" and closes the box
    then([this] {
        EXPECT_EQ(terminal.rowText(15, 25, 31), std::string(31, ' '));  // under the box again
        EXPECT_EQ(terminal.rowText(12, 30, 8), "beta.txt");
    });
    press({keys::Enter});  // accepts
    EXPECT_TRUE(askString("File name", name, 20, &history, 0));
    EXPECT_EQ(name, "beta.txt");
    EXPECT_EQ(history.count, 3);  // already there: not added twice
}

TEST_F(DialogsTest, InputBoxTypingReplacesTheSelectedTextAndEnterRemembersIt) {
    TStringList history;
    std::string text = "old text";
    type("new");
    press({keys::Enter});
    EXPECT_TRUE(askString("Subject", text, 40, &history, 0));
    EXPECT_EQ(text, "new");
    ASSERT_EQ(history.count, 1);
    EXPECT_STREQ(history.text(0), "new");

    // Esc rejects and leaves the text alone; F10 accepts without remembering.
    type("zzz");
    press({keys::Esc});
    EXPECT_FALSE(askString("Subject", text, 40, &history, 0));
    EXPECT_EQ(text, "new");
    type("other");
    press({keys::F10});
    EXPECT_TRUE(askString("Subject", text, 40, &history, 0));
    EXPECT_EQ(text, "other");
    EXPECT_EQ(history.count, 1);
}

TEST_F(DialogsTest, InputBoxHelpShowsTheTopicAndAsksAgain) {
    std::vector<int> shown;
    setHelpViewer([&](int topic) { shown.push_back(topic); });
    std::string text = "abc";
    press({keys::F1});
    then([this] { EXPECT_EQ(terminal.rowText(12, 35, 3), "abc"); });  // the box runs again (field from column 35)
    press({keys::End});
    type("d");
    press({keys::Enter});
    EXPECT_TRUE(askString("Name", text, 10, nullptr, 10));
    EXPECT_EQ(text, "abcd");
    EXPECT_EQ(shown, std::vector<int>{10});

    // Without a help topic F1 is just a key: nothing is shown.
    press({keys::F1, keys::Esc});
    EXPECT_FALSE(askString("Name", text, 10, nullptr, 0));
    EXPECT_EQ(shown.size(), 1u);
    setHelpViewer(nullptr);
}

TEST_F(DialogsTest, InputBoxIntoACharBufferKeepsItsLimit) {
    char buffer[6] = "12345";
    press({keys::End});
    type("678");  // the field is full: dropped
    press({keys::Enter});
    EXPECT_TRUE(askString("Code", buffer, 5, nullptr, 0));
    EXPECT_STREQ(buffer, "12345");
    type("abcdefgh");
    press({keys::Enter});
    EXPECT_TRUE(askString("Code", buffer, 5, nullptr, 0));
    EXPECT_STREQ(buffer, "abcde");
}

TEST_F(DialogsTest, WaitBoxAndProgressWindowShareOneSlot) {
    bindTexts({{139, "Please wait..."}});
    fillPattern();
    const std::vector<Cell> before = allCells();
    showWaitBox();
    // 14 characters: columns 31 to 48, rows 11 to 13.
    EXPECT_EQ(cells(31, 11, 18, 3),
              "╔════════════════╗\n"
              "║ Please wait... ║\n"
              "╚════════════════╝\n");
    EXPECT_EQ(colours(31, 11, 18, 3),
              "rrrrrrrrrrrrrrrrrr\n"
              "rwaaaaaaaaaaaaaawr\n"
              "rrrrrrrrrrrrrrrrrr\n");
    ASSERT_NE(feedbackWindow(), nullptr);

    // A progress window takes the slot: the wait box goes first, restoring the screen.
    auto* progress = new TSavedArea(TRect(10, 5, 70, 8));
    fillCells(0, 61, '#', 0x07);
    flushRows(10, 5, 61, 4);
    openFeedbackWindow(progress);
    EXPECT_EQ(feedbackWindow(), progress);
    for (int y = 11; y <= 13; ++y)
        for (int x = 31; x <= 48; ++x) EXPECT_EQ(terminal.cellAt(x, y), before[size_t(y * 80 + x)]);
    closeWaitBox();  // closes the progress window, whichever is open
    EXPECT_EQ(feedbackWindow(), nullptr);
    EXPECT_EQ(allCells(), before);
    closeWaitBox();  // nothing open: nothing happens
    EXPECT_EQ(allCells(), before);
}

TEST_F(DialogsTest, EscPressedReadsOnlyAKeyThatIsReady) {
    EXPECT_FALSE(escPressed());  // no key: at once
    terminal.typeKey(typedCodeOf('a'));
    terminal.typeKey(keys::Esc);
    EXPECT_FALSE(escPressed());  // another key is read and dropped
    EXPECT_EQ(terminal.pendingKeys(), 1u);
    EXPECT_TRUE(escPressed());
    EXPECT_EQ(terminal.pendingKeys(), 0u);
}

TEST_F(DialogsTest, ScreenReporterShowsReportsInMessageBoxesWhileTheScreenIsUp) {
    bindTexts({{23, "Cannot open file %s."}, {25, "%s: wrong number of arguments in line %u.\n"}});
    ScreenReporter reporter(&languageTexts);
    then([this] { EXPECT_EQ(terminal.rowText(12, 27, 26), "Cannot open file some.cfg."); });
    press({keys::Enter});
    then([this] {
        // 43 columns from column 15; the text's own final line break adds no
        // empty row: the box is 5 rows high.
        EXPECT_EQ(terminal.rowText(12, 15, 1), "\xBA");
        EXPECT_EQ(terminal.rowText(14, 15, 1), "\xC8");
        EXPECT_NE(terminal.rowText(12).find("a.cfg: wrong number of arguments in line 7."), std::string::npos);
    });
    press({keys::Esc});
    reporter.report(23, "some.cfg");
    reporter.report(25, "a.cfg", 7u);
    EXPECT_EQ(reporter.count(), 2);

    // Without a screen: one line each on the stream, nothing waits for a key.
    screenClose();
    FILE* stream = std::tmpfile();
    ASSERT_NE(stream, nullptr);
    ScreenReporter offScreen(&languageTexts, stream);
    offScreen.report(23, "other.cfg");
    offScreen.report(25, "a.cfg", 8u);
    std::rewind(stream);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "Cannot open file other.cfg.\n");
    ASSERT_NE(std::fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "a.cfg: wrong number of arguments in line 8.\n");
    std::fclose(stream);
    screenOpen(terminal);
}

// A damaged configuration: the first reports are boxes, the rest wait for one
// scrolling list, in which a huge report keeps its end (the line number).
TEST_F(DialogsTest, WhileCollectingTheReportsAfterTheFirstFewWaitForOneList) {
    bindTexts({{25, "%s: wrong number of arguments in line %u."}, {396, "%d more messages about the configuration"}});
    auto screenHas = [this](const std::string& text) {
        for (int y = 0; y < terminal.rows(); ++y)
            if (terminal.rowText(y).find(text) != std::string::npos) return true;
        return false;
    };
    ScreenReporter reporter(&languageTexts);
    for (unsigned line = 1; line <= unsigned(ScreenReporter::kShownOneByOne); ++line) {
        then([&, line] { EXPECT_TRUE(screenHas("in line " + std::to_string(line) + ".")) << line; });
        press({keys::Enter});
    }
    then([&] {
        EXPECT_TRUE(screenHas("8 more messages about the configuration"));
        EXPECT_TRUE(screenHas("a.cfg: wrong number of arguments in line 4."));
        EXPECT_FALSE(screenHas("in line 3."));
        EXPECT_TRUE(screenHas(" ... "));
    });
    press({keys::End});
    then([&] { EXPECT_TRUE(screenHas("in line 11.")); });
    press({keys::Esc});

    reporter.startCollecting();
    for (unsigned line = 1; line <= 10; ++line) reporter.report(25, "a.cfg", line);
    reporter.report(25, std::string(100000, 'x'), 11u);
    EXPECT_FALSE(screenHas("in line 4."));  // nothing more is shown until the start-up ends
    reporter.finishCollecting();
    EXPECT_EQ(reporter.count(), 11);
    // Outside the start-up every report is a box again.
    then([&] { EXPECT_TRUE(screenHas("in line 12.")); });
    press({keys::Enter});
    reporter.report(25, "a.cfg", 12u);
}

TEST_F(DialogsTest, WithoutAScreenNothingWaitsForAKey) {
    screenClose();
    std::string text = "kept";
    EXPECT_FALSE(askYesNo("Sure?"));
    EXPECT_FALSE(askString("Name", text, 10, nullptr, 0));
    EXPECT_EQ(text, "kept");
    testing::internal::CaptureStderr();
    showMessage("No screen.");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "No screen.\n");
    showWaitBox();
    EXPECT_EQ(feedbackWindow(), nullptr);
    screenOpen(terminal);
}
