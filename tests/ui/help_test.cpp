// The help file (its reader, its compiler and damaged files) and the help
// window on a memory screen.

#include <gtest/gtest.h>

#include "config/language.h"
#include "foundation/little_endian.h"
#include "tests/support/scratch_dir.h"
#include "tools/mkhlp/help_source.h"
#include "ui/help_window.h"
#include "ui/ui_texts.h"
#include "ui_fixture.h"

namespace {

using test_support::ScratchDir;

// The tests below depend on the wording: link columns, line numbers and key spans are counted from
// this text. Topic 1 holds two links and two key spans, topic 3 the doubled brace that stands for
// a single one.
const char* const kSource =
    "@topic 1 contents\n"
    "Start here: {second|the second page} or {third|the third}.\n"
    "Reply with {keys READreplymsg 14}and nothing else.\n"
    "Unbound: {keys READnothing 12}end\n"
    "@topic 2 second\n"
    "Second page, back to {contents|the contents}.\n"
    "@topic 3 third\n"
    "Third page {{braces}.\n";

// The error text is streamed only when the expectation fails, so front() isn't called on an empty
// list.
std::vector<HelpTopic> compiled(const char* source = kSource) {
    HelpSource s = compileHelpSource(source, "help.txt");
    EXPECT_TRUE(s.errors.empty()) << s.errors.front().line << ": " << s.errors.front().message;
    return s.topics;
}

// The name is fixed, so a second call with the same directory writes to the same file that an
// earlier path already names.
std::string writeHelp(ScratchDir& dir, const std::vector<uint8_t>& bytes) {
    return dir.write("lectrn.hlp", std::string(bytes.begin(), bytes.end()));
}

// Stands in for the key bindings: one command has keys, and any other name counts as unbound.
std::string keysOf(const std::string& name) { return name == "READreplymsg" ? "Alt-R, F5" : "n/a"; }

TEST(HelpFile, CompiledTopicsReadBackWithTheirLinks) {
    ScratchDir dir;
    HelpFile file;
    ASSERT_TRUE(file.open(writeHelp(dir, encodeHelpFile(compiled()))));
    HelpTopic topic;
    ASSERT_TRUE(file.loadTopic(1, topic));
    ASSERT_EQ(topic.links.size(), 2u);
    // The link name "second" has become topic number 2, and the text keeps only the words after
    // the bar.
    EXPECT_EQ(topic.links[0].target, 2);
    EXPECT_EQ(topic.text.substr(topic.links[0].offset, topic.links[0].length), "the second page");
    EXPECT_EQ(topic.links[1].target, 3);
    EXPECT_EQ(topic.links[1].line, 0);
    // Braces and target names take no columns: 12 for "Start here: ", 15 for the first link and 4
    // for " or " make 31.
    EXPECT_EQ(topic.links[1].column, 31);  // "Start here: the second page or "
    ASSERT_TRUE(file.loadTopic(2, topic));
    ASSERT_EQ(topic.links.size(), 1u);
    EXPECT_EQ(topic.links[0].target, 1);
    ASSERT_TRUE(file.loadTopic(3, topic));
    EXPECT_EQ(topic.text, "Third page {braces}.");
    // The order of these two matters: topic 1 loaded well above and fails now only because the
    // request for topic 4 came first.
    EXPECT_FALSE(file.loadTopic(4, topic));  // not in the index: the file counts as damaged from now on
    EXPECT_FALSE(file.loadTopic(1, topic));
}

TEST(HelpFile, CommandNamesShowTheBoundKeysInTheirSpan) {
    const std::vector<HelpTopic> topics = compiled();
    const std::string& text = topics[0].text;
    // Cuts out the second line of the topic without its line feed, with the command markers still
    // in it.
    const size_t second = text.find('\n') + 1;
    const std::string replyLine = text.substr(second, text.find('\n', second) - second);
    const std::string shown = expandCommandNames(replyLine, keysOf);
    // "Alt-R, F5" has 9 characters, so 5 blanks fill the span and one more replaces the end
    // marker. The line keeps its length, so text after a span stays in its column.
    EXPECT_EQ(shown, "Reply with Alt-R, F5      and nothing else.");  // 14 columns and the blank of the end marker
    EXPECT_EQ(shown.size(), replyLine.size());
    const std::string unbound = expandCommandNames(std::string("Unbound: ") + kCommandMarker + "READnothing" +
                                                       kCommandMarker + "end",
                                                   keysOf);
    // The span is as wide as its source: the two markers and 11 letters make 13 columns, here
    // "n/a" and 10 blanks.
    EXPECT_EQ(unbound, "Unbound: n/a          end");
    // A span narrower than the keys cuts them.
    EXPECT_EQ(expandCommandNames(std::string(1, kCommandMarker) + "READreplymsg" + kCommandMarker, [](const std::string&) {
                  return std::string("Ctrl-Alt-Shift-F12, and more");
              }),
              "Ctrl-Alt-Shif ");
}

TEST(HelpFile, BadSourceNamesFileAndLine) {
    HelpSource s = compileHelpSource(
        "text before any topic\n"
        "@topic 5 five\n"
        "A {nowhere|link to nothing} and {keys READreplymsg 4}.\n"
        "@topic 5 again\n"
        "@topic 6 five\n"
        "An {unclosed brace\n",
        "help.txt");
    std::vector<unsigned> lines;
    for (const HelpSourceError& e : s.errors) {
        EXPECT_EQ(e.file, "help.txt");
        lines.push_back(e.line);
    }
    // Errors come in the order they are found. The first 3 is the key span of width 4, too narrow
    // for its command name; the last is the link to "nowhere", which can be judged only when all
    // topics are known.
    EXPECT_EQ(lines, (std::vector<unsigned>{1, 3, 4, 5, 6, 3}));
    EXPECT_NE(s.errors.back().message.find("nowhere"), std::string::npos);
}

// Damaged files: each is refused, nothing is read outside the file.
TEST(HelpFile, DamagedFilesAreRefused) {
    const std::vector<uint8_t> good = encodeHelpFile(compiled());
    // Damage to the header or the index position makes open() fail, which is opens = false. Damage
    // to a topic or its index entry shows only when that topic is loaded.
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> damage;
        bool opens;
    };
    const Case cases[] = {
        {"wrong magic", [](std::vector<uint8_t>& b) { b[0] = 'X'; }, false},
        {"short header", [](std::vector<uint8_t>& b) { b.resize(8); }, false},
        {"index past the end", [](std::vector<uint8_t>& b) { b[4] = 0xF0; }, false},
        {"topic offset past the end", [](std::vector<uint8_t>& b) { le::put32(&b[le::get32(&b[4])], 0xFFFF00); }, true},
        {"text longer than the file", [](std::vector<uint8_t>& b) { b[12] = 0xFF, b[13] = 0xFF; }, true},
        {"link outside the text", [](std::vector<uint8_t>& b) {
             // The first topic starts at byte 12: a 16-bit text length, the text, 4 more bytes,
             // then the links of 6 bytes each, whose offset field follows a 2-byte target.
             const size_t textLength = le::get16(&b[12]);
             le::put16(&b[12 + 2 + textLength + 4 + 2], 0xFFF0);  // offset of the first link
         }, true},
        {"links that overlap", [](std::vector<uint8_t>& b) {
             const size_t textLength = le::get16(&b[12]);
             const size_t links = 12 + 2 + textLength + 4;
             le::put16(&b[links + 6 + 2], le::get16(&b[links + 2]) + 1);  // second link inside the first
         }, true},
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        // A fresh copy for each case, so that damage doesn't add up.
        std::vector<uint8_t> bytes = good;
        c.damage(bytes);
        HelpFile file;
        EXPECT_EQ(file.open(writeHelp(dir, bytes)), c.opens) << c.what;
        HelpTopic topic;
        // Loading must fail in both groups of cases, also after a refused open(), and each case
        // must leave an error counted.
        EXPECT_FALSE(file.loadTopic(1, topic)) << c.what;
        EXPECT_GT(file.errors(), 0) << c.what;
    }
}

// Gives each test a compiled help file on disk and a table of interface texts in which only the
// window title and the damage message have words.
class HelpWindowTest : public UiTest {
protected:
    void SetUp() override {
        UiTest::SetUp();
        // The empty text at index 0 makes the index of each later one equal to its number, so 217
        // and 218 land where the window looks them up.
        texts.append("");
        for (int n = 1; n <= 218; ++n) texts.append(n == 217 ? " Help " : n == 218 ? "The help file is damaged." : "");
        bindUiTexts(&texts);
        path = writeHelp(dir, encodeHelpFile(compiled()));
    }
    void TearDown() override {
        // The table is a member of this fixture and ends with it, so it is unbound first.
        bindUiTexts(nullptr);
        UiTest::TearDown();
    }
    // Queues all keys before the window runs and ends them with Esc, without which run() would
    // find no key to close it. The method may share its name with the namespace, because a name
    // before :: is never looked up as a function.
    void keys(std::initializer_list<KeyCode> codes) {
        for (KeyCode c : codes) terminal.typeKey(c);
        terminal.typeKey(keys::Esc);
    }

    ScratchDir dir;
    LanguageTexts texts;
    std::string path;
};

TEST_F(HelpWindowTest, TabWrapsThroughTheLinksAndEnterFollowsOne) {
    {
        // Each window lives in its own block, so it is gone before the next one opens on the same
        // terminal.
        THelpWindow window({path, keysOf}, HelpContents);
        keys({keys::Tab, keys::Tab, keys::Tab});  // two links: the third Tab is back on the first
        EXPECT_EQ(window.run(), CommandReject);
        EXPECT_EQ(window.currentLink(), 0);
        EXPECT_EQ(window.cursorColumn(), window.topic().links[0].column);
        EXPECT_NE(terminal.rowText(1).find("Start here: the second page or the third."), std::string::npos);
        EXPECT_NE(terminal.rowText(2).find("Reply with Alt-R, F5      and nothing else."), std::string::npos);
        EXPECT_NE(terminal.rowText(0).find(" Help "), std::string::npos);
    }
    {
        THelpWindow window({path, keysOf}, HelpContents);
        keys({keys::ShiftTab});  // from no link: the last one
        window.run();
        EXPECT_EQ(window.currentLink(), 1);
    }
    {
        THelpWindow window({path, keysOf}, HelpContents);
        // The cursor starts outside the links, and Down takes it to the second line, which has
        // none at that place either.
        keys({keys::Enter, keys::Down, keys::Enter});  // outside every link: nothing happens
        window.run();
        EXPECT_EQ(window.topic().number, 1);
    }
    {
        THelpWindow window({path, keysOf}, HelpContents);
        // Two Tabs reach the second link, whose target is topic 3.
        keys({keys::Tab, keys::Tab, keys::Enter});  // the third page
        window.run();
        EXPECT_EQ(window.topic().number, 3);
        EXPECT_NE(terminal.rowText(1).find("Third page {braces}."), std::string::npos);
    }
    {
        THelpWindow window({path, keysOf}, 2);
        keys({keys::F1});  // contents
        window.run();
        EXPECT_EQ(window.topic().number, 1);
    }
}

TEST_F(HelpWindowTest, AClickPutsTheCursorThereAndASecondOnALinkFollowsIt) {
    // "the third" starts in column 31 of line 0: screen column 32, row 1.
    THelpWindow window({path, keysOf}, HelpContents);
    // Mouse reports count from 1: column 35 is screen column 34, and less the frame it is text
    // column 33, inside the link that covers 31 to 39. M is the press, m the release.
    terminal.typeBytes("\x1b[<0;35;2M\x1b[<0;35;2m");
    terminal.typeKey(keys::Esc);
    window.run();
    EXPECT_EQ(window.topic().number, 1);
    EXPECT_EQ(window.currentLink(), 1);
    EXPECT_EQ(window.cursorColumn(), 33);

    // Clicked twice: followed. A click on plain text twice only moves the cursor.
    for (const auto& [bytes, topic] : {std::pair{"\x1b[<0;35;2M\x1b[<0;34;2M", 3},
                                       std::pair{"\x1b[<0;5;3M\x1b[<0;5;3M", 1}}) {
        // The first pair of presses hits two different columns of one link, so the second click
        // need not be on the same cell to follow it.
        THelpWindow again({path, keysOf}, HelpContents);
        terminal.typeBytes(bytes);
        terminal.typeKey(keys::Esc);
        again.run();
        EXPECT_EQ(again.topic().number, topic) << bytes;
    }
}

TEST_F(HelpWindowTest, TheWheelScrollsThreeLinesANotch) {
    std::string source = "@topic 1 long\n";
    // Sixty lines are more than the window can show, so there is room to scroll.
    for (int i = 1; i <= 60; ++i) source += "Line " + std::to_string(i) + "\n";
    const std::string longPath = writeHelp(dir, encodeHelpFile(compiled(source.c_str())));
    THelpWindow window({longPath, keysOf}, HelpContents);
    terminal.typeBytes("\x1b[<65;10;10M\x1b[<65;10;10M\x1b[<64;10;10M\x1b[<65;10;10M");
    terminal.typeKey(keys::Esc);
    window.run();
    EXPECT_EQ(terminal.rowText(1).substr(1, 8), "Line 7  ");
    EXPECT_EQ(window.cursorLine(), 6);  // the cursor keeps inside the text shown
    THelpWindow up({longPath, keysOf}, HelpContents);
    // The notch up at the very top has no effect and isn't owed later: the next one down still
    // moves the full three lines.
    terminal.typeBytes("\x1b[<64;10;10M\x1b[<65;10;10M");
    terminal.typeKey(keys::Esc);
    up.run();
    EXPECT_EQ(terminal.rowText(1).substr(1, 8), "Line 4  ");
}

TEST_F(HelpWindowTest, WindowGoesAwayAndLeavesTheScreenAsItWas) {
    fillPattern();
    // Taken after the pattern is drawn, so characters and colours under the window are both
    // compared.
    const std::vector<Cell> before = allCells();
    keys({keys::Tab, keys::Enter});
    showHelp({path, keysOf}, HelpContents);
    EXPECT_EQ(allCells(), before);
}

TEST_F(HelpWindowTest, AFileWithoutItsMagicShowsTheErrorText) {
    std::vector<uint8_t> bytes = encodeHelpFile(compiled());
    // Byte 3 is still part of the magic, so the file is refused on opening.
    bytes[3] = '?';
    THelpWindow window({writeHelp(dir, bytes), keysOf}, HelpContents);
    bool shown = false;
    // The message box is closed again when run() returns, so the text has to be looked for while
    // the box waits for its key.
    setIdleHook([&] {
        for (int y = 0; y < terminal.rows(); ++y)
            if (terminal.rowText(y).find("The help file is damaged.") != std::string::npos) shown = true;
    });
    terminal.typeKey(keys::Enter);  // closes the message box
    // No Esc is typed here: after the message box the window ends by itself.
    EXPECT_EQ(window.run(), CommandReject);
    EXPECT_TRUE(shown);
}

}  // namespace
