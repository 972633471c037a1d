// The body being edited, driven without a screen: typing with the rewrap and
// the cursor that follows it, splitting and joining lines, deleting with the
// undelete stack, the block with the clipboard, tab, moves and leaving.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "messages/editor/edit_buffer.h"

namespace {

using Texts = std::vector<std::string>;

// Texts carry their own line ends: one ending in "\n" is a hard line, one without it is a soft
// line that continues in the next.
EditLines linesOf(const Texts& texts) {
    EditLines lines;
    for (const std::string& t : texts) lines.push_back(makeEditLine(t));
    return lines;
}

Texts textsOf(const EditLines& lines) {
    Texts out;
    for (const EditLine& l : lines) out.push_back(l.text);
    return out;
}

// A body with its own clipboard and a buffer on it, the cursor placed.
struct Editing {
    // The two lists must stand before the buffer, because members are built in this order and the
    // buffer is constructed on both. Editing changes lines directly, so the tests read their
    // results there.
    EditLines lines;
    EditLines clipboard;
    EditBuffer buffer;

    // Line and column count from 1. The margin, 20 by default, decides where text is rewrapped; 79
    // is the width of the text area.
    Editing(const Texts& texts, size_t margin = 20, size_t line = 1, int column = 1,
            const Completions* completions = nullptr)
        : lines(linesOf(texts)), buffer(lines, clipboard, {margin, 79, completions}) {
        buffer.gotoLine(line);
        // The column is reached by stepping right, so it must not exceed the line's length plus
        // one: a further step would move into the next line.
        for (int c = 1; c < column; ++c) buffer.right();
    }
    void type(const std::string& text) {
        // The result of typeChar is ignored, so a character the buffer refuses just goes missing
        // from the text.
        for (char c : text) buffer.typeChar(c);
    }
    Texts texts() const { return textsOf(lines); }
    // lineIndex counts from 0 and column from 1; both are given from 1 here.
    std::pair<size_t, int> cursor() const { return {buffer.lineIndex() + 1, buffer.column()}; }
};

// One editing step with the body and cursor before and after it. A mistake in a soft or hard line
// end changes the meaning of a case, not just its look.
struct Case {
    const char* what;
    Texts before;
    size_t line;
    int column;
    std::function<void(Editing&)> act;
    Texts after;
    size_t cursorLine;
    int cursorColumn;
};

void runCases(const std::vector<Case>& cases) {
    for (const Case& c : cases) {
        // Each case starts with its own body and an empty clipboard and undelete stack, always at
        // margin 20.
        Editing e(c.before, 20, c.line, c.column);
        c.act(e);
        EXPECT_EQ(e.texts(), c.after) << c.what;
        EXPECT_EQ(e.cursor(), std::make_pair(c.cursorLine, c.cursorColumn)) << c.what;
        // The cursor's index and iterator agree.
        EXPECT_EQ(&*e.buffer.current(), &*std::next(e.lines.begin(), long(e.buffer.lineIndex()))) << c.what;
    }
}

TEST(EditBufferTyping, Cases) {
    // Pulling back fills a line exactly: "two three " and "four five " make 20. Tab stops lie at
    // columns 1, 9, 17; from column 8 the stop one blank away is passed over, hence nine blanks.
    // Splitting a quote repeats its prefix only when the cursor is behind the prefix and text
    // follows. Lines with different quote prefixes are not joined, nor is a quote with plain text.
    runCases({
        {"typing past the margin mid-paragraph pushes the last word down and pulls nothing back",
         {"one two three four ", "five six\n"}, 1, 4, [](Editing& e) { e.type("xx"); },
         {"onexx two three ", "four five six\n"}, 1, 6},
        {"a line as long as the margin stays whole",
         {"aaaa bbbb cccc dddd\n"}, 1, 20, [](Editing& e) { e.type("e"); },
         {"aaaa bbbb cccc dddde\n"}, 1, 21},
        {"a word typed past the margin takes the cursor with it to the next line",
         {"aaaa bbbb cccc dddd\n"}, 1, 20, [](Editing& e) { e.type("ee"); },
         {"aaaa bbbb cccc ", "ddddee\n"}, 2, 7},
        {"the cursor follows a moved word into a quote line, behind its prefix",
         {"JD> aaaa bbbb cccc ", "JD> dd\n"}, 1, 19, [](Editing& e) { e.type("ee"); },
         {"JD> aaaa bbbb ", "JD> ccccee dd\n"}, 2, 11},
        {"typing on into the next line keeps the words together",
         {"aaaa bbbb cccc dddd\n"}, 1, 20, [](Editing& e) { e.type("e ff"); },
         {"aaaa bbbb cccc ", "dddde ff\n"}, 2, 9},
        {"overwrite mode replaces the character at the cursor",
         {"abcd\n"}, 1, 2, [](Editing& e) { e.buffer.insertMode = false; e.type("XY"); },
         {"aXYd\n"}, 1, 4},
        {"overwrite mode on the hard return inserts",
         {"ab\n"}, 1, 3, [](Editing& e) { e.buffer.insertMode = false; e.type("c"); },
         {"abc\n"}, 1, 4},
        {"deleting pulls words back from the following soft lines",
         {"one two three ", "four five six ", "seven\n"}, 1, 1,
         [](Editing& e) { for (int i = 0; i < 4; ++i) e.buffer.deleteChar(); },
         {"two three four five ", "six seven\n"}, 1, 1},
        {"Enter inside a quoted line gives two quoted lines, the cursor behind the prefix",
         {"JD> alpha beta gamma\n"}, 1, 16, [](Editing& e) { e.buffer.newline(); },
         {"JD> alpha beta \n", "JD> gamma\n"}, 2, 5},
        {"Enter in a soft quote line gives the first part a hard return",
         {"JD> alpha beta ", "JD> gamma\n"}, 1, 11, [](Editing& e) { e.buffer.newline(); },
         {"JD> alpha \n", "JD> beta \n", "JD> gamma\n"}, 2, 5},
        {"Enter at the end of a quote line opens an empty line without prefix",
         {"JD> alpha\n", "next\n"}, 1, 10, [](Editing& e) { e.buffer.newline(); },
         {"JD> alpha\n", "\n", "next\n"}, 2, 1},
        {"Enter in the quote prefix copies no prefix",
         {"JD> alpha\n"}, 1, 2, [](Editing& e) { e.buffer.newline(); },
         {"J\n", "D> alpha\n"}, 2, 1},
        {"Enter in a plain paragraph rewraps the rest of it",
         {"one two three ", "four five\n"}, 1, 5, [](Editing& e) { e.buffer.newline(); },
         {"one \n", "two three four five\n"}, 2, 1},
        {"a quote line never joins a following line that is not one",
         {"JD> alpha\n", "plain\n"}, 1, 10, [](Editing& e) { e.buffer.deleteChar(); },
         {"JD> alpha\n", "plain\n"}, 1, 10},
        {"backspace at column 1 joins the line to the one above",
         {"one\n", "two\n"}, 2, 1, [](Editing& e) { e.buffer.backspace(); },
         {"onetwo\n"}, 1, 4},
        {"backspace at column 1 of a soft line's follower joins the paragraph's lines",
         {"one two ", "three\n"}, 2, 1, [](Editing& e) { e.buffer.backspace(); },
         {"one two three\n"}, 1, 8},
        {"backspace at column 1 of the first line does nothing",
         {"one\n"}, 1, 1, [](Editing& e) { e.buffer.backspace(); },
         {"one\n"}, 1, 1},
        {"deleting on an empty line removes it",
         {"one\n", "\n", "two\n"}, 2, 1, [](Editing& e) { e.buffer.deleteChar(); },
         {"one\n", "two\n"}, 2, 1},
        {"delete at the end of a soft line takes the first character of the next",
         {"one two ", "xthree\n"}, 1, 9, [](Editing& e) { e.buffer.deleteChar(); },
         {"one two three\n"}, 1, 9},
        {"truncline cuts at the cursor and keeps the hard return",
         {"one two three\n"}, 1, 4, [](Editing& e) { e.buffer.truncateLine(); },
         {"one\n"}, 1, 4},
        {"EDITtab at column 8 inserts nine blanks",
         {"abcdefg\n"}, 1, 8, [](Editing& e) { e.buffer.tab(); },
         {"abcdefg         \n"}, 1, 17},
        {"EDITtab at column 1 inserts eight blanks",
         {"x\n"}, 1, 1, [](Editing& e) { e.buffer.tab(); },
         {"        x\n"}, 1, 9},
        {"EDITblockquote joins one prefix and leaves a different one alone",
         {"JD> one\n", "JD> two\n", "MK> three\n", "JD> four\n"}, 1, 1, [](Editing& e) { e.buffer.blockQuote(); },
         {"JD> one two\n", "MK> three\n", "JD> four\n"}, 1, 1},
        {"case changes and ROT13 act on the current line",
         {"Hello World\n", "keep\n"}, 1, 1,
         [](Editing& e) { e.buffer.toggleCase(); e.buffer.down(); e.buffer.toggleRot13(); },
         {"hELLO wORLD\n", "xrrc\n"}, 2, 1},
    });
}

TEST(EditBufferTyping, BlankRefusedInAFullLineAndTabStops) {
    // A blank in a line already longer than the text area allows is ignored.
    EditLines lines = linesOf({std::string(79, 'x') + "\n"});
    EditLines clipboard;
    // Margin 200 keeps the rewrap out of the way, so only the width of 79 limits the line.
    EditBuffer buffer(lines, clipboard, {200, 79, nullptr});
    buffer.lineEnd();
    // Only blanks are refused at this length: the letter typed next is accepted, and the tab then
    // adds nothing.
    EXPECT_FALSE(buffer.typeChar(' '));
    EXPECT_TRUE(buffer.typeChar('y'));
    buffer.tab();
    EXPECT_EQ(lines.front().text, std::string(79, 'x') + "y\n");
}

TEST(EditBufferTyping, WordCompletion) {
    // Each pair is a short form and its expansion. Typing the blank after the word triggers the
    // exchange, so "cu" is still unexpanded until the separate typeChar below.
    const Completions completions{{"mfg", "mit freundlichen Gruessen"}, {"cu", "see you"}};
    Editing e({"\n"}, 20, 1, 1, &completions);
    e.type("Ok MFG mfg cu");
    e.buffer.typeChar(' ');
    // Case counts; the expansion moved to the next line takes the cursor along.
    EXPECT_EQ(e.texts(), (Texts{"Ok MFG mit ", "freundlichen ", "Gruessen see you \n"}));
    // "Gruessen see you " has 17 characters, so the cursor stands at column 18, behind the blank
    // just typed.
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(3), 18));
}

TEST(EditBufferTyping, LongLinesAreRewrappedNeverCut) {
    // A 5 000-character line (words of 9 letters) arrives from a paste or an import.
    std::string paragraph;
    for (int i = 0; i < 500; ++i) paragraph += "abcdefghi ";
    EditLines lines{makeEditLine(paragraph + "\n")};
    // Wraps at 78 before the buffer sees the text: seven words of ten characters make 70, and an
    // eighth would make 80.
    prepareForEditing(lines, 78);
    EditLines clipboard;
    EditBuffer buffer(lines, clipboard, {78, 79, nullptr});
    buffer.gotoLine(30);
    buffer.right();
    buffer.typeChar('Z');
    std::string joined;
    for (const EditLine& l : lines) {
        // The hard return is counted here, so a line has at most 78 characters with it.
        EXPECT_LT(l.text.size(), 79u);
        joined += l.text;
    }
    std::string expected = paragraph + "\n";
    expected.insert(29 * 70 + 1, "Z");  // 7 words of 10 characters on each line
    EXPECT_EQ(joined, expected);
}

TEST(EditBufferLines, SixtyDeletesUndeleteOnlyTheLastFiftyOne) {
    Texts texts;
    for (int i = 1; i <= 60; ++i) texts.push_back("line " + std::to_string(i) + "\n");
    texts.push_back("end\n");
    Editing e(texts);
    for (int i = 0; i < 60; ++i) e.buffer.deleteLine();
    EXPECT_EQ(e.texts(), Texts{"end\n"});
    // The nine calls after the stack has run empty change nothing. Each line returns above the
    // current one, last deleted first, which restores the original order.
    for (int i = 0; i < 60; ++i) e.buffer.undelete();
    Texts expected;
    for (int i = 10; i <= 60; ++i) expected.push_back("line " + std::to_string(i) + "\n");
    expected.push_back("end\n");
    EXPECT_EQ(e.texts(), expected);
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(1), 1));
}

// Deleting the last line puts the cursor on the one before it, in the same column. Deleting the
// only line leaves an empty hard line, so the body always has a line for the cursor; the deleted
// text still goes on the stack.
TEST(EditBufferLines, DeleteLineMovesTheCursorAndKeepsOneLine) {
    Editing e({"a\n", "b\n"}, 20, 2, 2);
    e.buffer.deleteLine();
    EXPECT_EQ(e.texts(), Texts{"a\n"});
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(1), 2));
    e.buffer.deleteLine();
    EXPECT_EQ(e.texts(), Texts{"\n"});
    EXPECT_EQ(e.buffer.deleted().size(), 2u);
    e.buffer.undelete();
    EXPECT_EQ(e.texts(), (Texts{"a\n", "\n"}));
}

TEST(EditBufferLines, ZapQuoteStopsAtTheFirstOtherLineAndBeforeTheLast) {
    Editing e({"text\n", "> q1\n", "> q2\n", "reply\n", "> q3\n"}, 20, 2);
    e.buffer.zapQuote();
    EXPECT_EQ(e.texts(), (Texts{"text\n", "reply\n", "> q3\n"}));
    e.buffer.last();
    e.buffer.zapQuote();
    EXPECT_EQ(e.texts(), (Texts{"text\n", "reply\n", "> q3\n"}));
    // Brings back only the quote removed last, and puts it above the current line.
    e.buffer.undelete();
    EXPECT_EQ(e.texts(), (Texts{"text\n", "reply\n", "> q2\n", "> q3\n"}));
}

TEST(EditBufferBlock, MarkCutAndPasteThroughTheSharedClipboard) {
    Editing e({"1\n", "2\n", "3\n", "4\n", "5\n"}, 20, 2);
    e.buffer.mark();
    e.buffer.down();
    e.buffer.down();
    e.buffer.mark();  // extends the block to the cursor: lines 2 to 4
    EXPECT_EQ(e.lines.size(), 5u);
    e.buffer.up();
    e.buffer.cut();
    EXPECT_EQ(e.texts(), (Texts{"1\n", "5\n"}));
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(2), 1));
    EXPECT_EQ(textsOf(e.clipboard), (Texts{"2\n", "3\n", "4\n"}));
    e.buffer.first();
    e.buffer.paste();
    e.buffer.paste();
    EXPECT_EQ(e.texts(), (Texts{"2\n", "3\n", "4\n", "2\n", "3\n", "4\n", "1\n", "5\n"}));
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(7), 1));
    EXPECT_FALSE(e.buffer.hasBlock());

    // A second editor of the same run pastes the same clipboard.
    EditLines other = linesOf({"x\n"});
    // The buffer works on the clipboard it is given, so text cut in one editor can be pasted in
    // another with a different body.
    EditBuffer second(other, e.clipboard, {});
    second.paste();
    EXPECT_EQ(textsOf(other), (Texts{"2\n", "3\n", "4\n", "x\n"}));
}

// The block reaches the end of the body, so both calls leave text and clipboard alone, and the
// marks stay for the next step to remove.
TEST(EditBufferBlock, CutAndDeleteNeedALineAfterTheBlock) {
    Editing e({"1\n", "2\n", "3\n"}, 20, 2);
    e.buffer.mark();
    e.buffer.down();
    e.buffer.mark();
    e.buffer.cut();
    e.buffer.deleteBlock();
    EXPECT_EQ(e.texts(), (Texts{"1\n", "2\n", "3\n"}));
    EXPECT_TRUE(e.clipboard.empty());
    // Marking a marked line unmarks all; then a block before the last line goes.
    e.buffer.mark();
    EXPECT_FALSE(e.buffer.hasBlock());
    e.buffer.first();
    e.buffer.mark();
    e.buffer.deleteBlock();
    EXPECT_EQ(e.texts(), (Texts{"2\n", "3\n"}));
    // Deleting a block, unlike cutting it, does not fill the clipboard.
    EXPECT_TRUE(e.clipboard.empty());
}

TEST(EditBufferMoves, WordsLinesAndEnds) {
    Editing e({"one  two three\n", "four\n", "five\n"}, 40);
    e.buffer.wordRight();
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(1), 6));
    e.buffer.wordRight();
    e.buffer.wordRight();
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(1), 15));
    e.buffer.wordRight();
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(2), 1));
    e.buffer.wordLeft();
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(1), 15));
    e.buffer.wordLeft();
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(1), 10));
    e.buffer.up();  // the first line: nothing above
    e.buffer.down();
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(2), 5));  // limited to the line's length + 1
    e.buffer.right();
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(3), 1));
    e.buffer.left();
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(2), 5));
    // A move past the first line stops there and keeps the column.
    e.buffer.moveLines(-10);
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(1), 5));
    e.buffer.last();
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(3), 1));
    e.buffer.lineEnd();
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(3), 5));
}

TEST(EditBody, PreparingAndLeaving) {
    EditLines lines = linesOf({"two\nlines\n", "JD> soft quote ", "plain soft ", "JD> quote\n", "last"});
    lines.front().marked = true;
    // Splits a line with a hard return inside it into two and clears block marks left from before.
    // Soft lines stay soft at this point.
    prepareForEditing(lines, 78);
    EXPECT_EQ(textsOf(lines), (Texts{"two\n", "lines\n", "JD> soft quote ", "plain soft ", "JD> quote\n", "last"}));
    EXPECT_FALSE(lines.front().marked);

    // Text after a hard return is kept as lines of its own; quote lines and a
    // soft line in front of a quote end with a hard return.
    lines.front().text = "two\nmore\n";
    // Soft ends that would run into or out of a quote are made hard, keeping the blank before the
    // new return. The last line, neither a quote nor in front of one, stays without a return.
    normaliseForLeaving(lines);
    EXPECT_EQ(textsOf(lines),
              (Texts{"two\n", "more\n", "lines\n", "JD> soft quote \n", "plain soft \n", "JD> quote\n", "last"}));

    EditLines empty;
    // An empty body gets one empty hard line, since the cursor needs a line to stand on.
    prepareForEditing(empty, 78);
    EXPECT_EQ(textsOf(empty), Texts{"\n"});
}

TEST(EditBody, ReplacingTheTextKeepsTheLineWhenItCan) {
    Editing e({"1\n", "2\n", "3\n"}, 20, 3);
    e.buffer.replaceText(linesOf({"a\n", "b\n", "c\n", "d\n"}));
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(3), 1));
    e.buffer.replaceText(linesOf({"short\n"}));
    EXPECT_EQ(e.cursor(), std::make_pair(size_t(1), 1));
    EXPECT_EQ(e.texts(), Texts{"short\n"});
}

}  // namespace
