#pragma once
// The body being edited, without a screen: the line list, the cursor, typing
// with the rewrap, word completion, splitting and joining lines, the stack of
// deleted lines, the marked block and the clipboard, case changes, tab and
// every cursor move. The editor view draws it and turns keys into these calls;
// tests drive it directly.
//
// Lines are edited in place, as long as they are: a pasted or imported line of
// thousands of characters is rewrapped, never cut. A line's quote flag is
// taken again from its text whenever the line is stored after a change.

#include <cstddef>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include "messages/text/edit_line.h"

// Abbreviation and expansion pairs (EDITCOMPLETION).
using Completions = std::vector<std::pair<std::string, std::string>>;

struct EditBufferOptions {
    size_t margin = 78;      // EDITQUOTEMARGIN: the wrap width
    size_t textRight = 79;   // the last column of the text area (window width - 1)
    const Completions* completions = nullptr;
};

// The line's characters without its hard return.
size_t contentLength(const EditLine& line);

// Splits every line at embedded line ends (so that no text hides behind a
// hard return), clears the marks, sets the quote flags and rewraps each line
// to `margin`. An empty body gets one empty line.
void prepareForEditing(EditLines& lines, size_t margin);

// On the way out of the editor: a line holds nothing after its first line
// feed (what followed becomes lines of its own), and a quote line without a
// hard return gets one, so that quoted text never flows into the next line
// when it is stored; nor does a soft line end in front of a quote line.
void normaliseForLeaving(EditLines& lines);

class EditBuffer {
public:
    static constexpr size_t kUndeleteDepth = 51;

    // Works on `lines` (prepared for editing, not empty) with the cursor on
    // line 1, column 1. The clipboard is shared by every editor of the run.
    EditBuffer(EditLines& lines, EditLines& clipboard, EditBufferOptions options);

    EditLines& lines() { return lines_; }
    const EditBufferOptions& options() const { return options_; }
    void setTextRight(size_t textRight) { options_.textRight = textRight; }

    EditLines::iterator current() const { return current_; }
    size_t lineIndex() const { return lineIndex_; }  // 0-based
    int column() const { return column_; }           // 1-based
    bool insertMode = true;

    // Puts the cursor on a line (1-based, limited to the body) at column 1.
    void gotoLine(size_t number);

    // Typing. A character other than CR and LF; false when it was refused (a
    // blank in a line already longer than the text area allows).
    bool typeChar(char ch);
    void tab();
    void newline();

    // Deleting.
    void deleteChar();
    void backspace();
    void deleteLine();
    void truncateLine();
    void undelete();
    void zapQuote();
    const std::deque<EditLine>& deleted() const { return deleted_; }

    // The block and the clipboard.
    void mark();
    void cut();
    void deleteBlock();
    void paste();
    // Inserts lines after the cursor line, each rewrapped to the margin when
    // longer (an imported file); the cursor stays.
    void insertAfterCurrent(EditLines lines);
    void blockQuote();
    bool hasBlock() const;

    // The current line.
    void toggleCase();
    void toLower();
    void toUpper();
    void toggleRot13();

    // Moves.
    void left();
    void right();
    void up();
    void down();
    void wordLeft();
    void wordRight();
    void lineStart() { column_ = 1; }
    void lineEnd();
    void moveLines(long delta);  // up (negative) or down, limited to the body
    void first();
    void last();

    // Replaces the whole text, keeping the cursor's line number when the new
    // text is that long (else line 1); the text is prepared for editing.
    void replaceText(EditLines text);

private:
    void store();
    void rewrapCurrent();
    void limitColumn();
    void pushDeleted(EditLine line);
    bool isLast(EditLines::iterator it) const { return std::next(it) == lines_.end(); }
    // Follows a cursor offset through a rewrap: an offset past the end of a
    // soft line continues on the next lines. onChar: the offset names a
    // character (which cannot stand at the very end of a soft line).
    void follow(size_t offset, bool onChar);
    void completeWord();
    void removeCurrent();
    // First and one-past-last line of the marked block; false without one.
    bool blockRange(EditLines::iterator& begin, EditLines::iterator& end);
    void recountIndex();

    EditLines& lines_;
    EditLines& clipboard_;
    EditBufferOptions options_;
    EditLines::iterator current_;
    size_t lineIndex_ = 0;
    int column_ = 1;
    std::deque<EditLine> deleted_;  // newest first
};
