/*
 * Edits a list of lines in place and keeps a cursor on it, held as an iterator, a 0-based line
 * index and a 1-based column that have to move together. A change of text is followed by store,
 * which renews the quote flag, then by a rewrap, and then by follow or limitColumn, which give the
 * cursor a valid column again. Before and after editing, the whole list is brought into a form
 * where a line feed stands only at the end of a line.
 */
#include "messages/editor/edit_buffer.h"

#include <algorithm>

#include "messages/text/quote_rules.h"
#include "messages/text/reflow.h"

size_t contentLength(const EditLine& line) { return line.text.size() - (hasHardReturn(line) ? 1 : 0); }

namespace {

// A line's text cut at each line feed: every piece but a last one without a
// line end keeps its hard return.
void splitAtLineEnds(EditLines& lines, EditLines::iterator it) {
    // Each round cuts off one piece and goes on with the rest: "a\nb\nc" becomes "a\n", "b\n" and
    // "c". The pieces take over the mark of the line they came from.
    for (;;) {
        const size_t end = it->text.find('\n');
        if (end == std::string::npos || end + 1 == it->text.size()) return;
        EditLine rest = makeEditLine(it->text.substr(end + 1));
        rest.marked = it->marked;
        it->text.erase(end + 1);
        it->isQuote = isQuoteLine(it->text);
        it = lines.insert(std::next(it), std::move(rest));
    }
}

}  // namespace

void prepareForEditing(EditLines& lines, size_t margin) {
    if (lines.empty()) lines.push_back(makeEditLine("\n"));
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        // The mark goes before the split, because the split copies it to every piece.
        it->marked = false;
        splitAtLineEnds(lines, it);
        // The split sets the flag only on lines it cuts, so it is set here for the others.
        it->isQuote = isQuoteLine(it->text);
    }
    for (auto it = lines.begin(); it != lines.end(); ++it) reflow(lines, it, margin);
}

void normaliseForLeaving(EditLines& lines) {
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        splitAtLineEnds(lines, it);
        it->isQuote = isQuoteLine(it->text);
    }
    // This needs a pass of its own: it reads the quote flag of the following line, which the first
    // pass must have settled.
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (hasHardReturn(*it)) continue;
        const auto next = std::next(it);
        // Nor does a paragraph flow into the quote that follows it.
        if (it->isQuote || (next != lines.end() && next->isQuote)) it->text += '\n';
    }
}

EditBuffer::EditBuffer(EditLines& lines, EditLines& clipboard, EditBufferOptions options)
    : lines_(lines), clipboard_(clipboard), options_(options) {
    if (lines_.empty()) lines_.push_back(makeEditLine("\n"));
    current_ = lines_.begin();
}

// Counts from the top, so index and iterator agree whatever they were before. 0 and 1 both give
// the first line, and a number past the end stops at the last one.
void EditBuffer::gotoLine(size_t number) {
    current_ = lines_.begin();
    lineIndex_ = 0;
    while (lineIndex_ + 1 < number && !isLast(current_)) {
        ++current_;
        ++lineIndex_;
    }
    column_ = 1;
}

void EditBuffer::store() { current_->isQuote = isQuoteLine(current_->text); }

void EditBuffer::rewrapCurrent() { reflow(lines_, current_, options_.margin); }

void EditBuffer::limitColumn() {
    // The cursor may stand one place behind the last character: "abc\n" allows columns 1 to 4.
    const int limit = int(contentLength(*current_)) + 1;
    column_ = std::clamp(column_, 1, limit);
}

void EditBuffer::recountIndex() { lineIndex_ = size_t(std::distance(lines_.begin(), current_)); }

// `offset` is 0-based and counted from the start of the current line as it was before the rewrap.
// With a soft line of 10 characters, offset 12 becomes 2 on the next line; if that is a quote line
// with a prefix of 3, the prefix is added and the column is 6. Offset 10 stays behind the line as
// a cursor position, but as a character it is the first one of the next line.
void EditBuffer::follow(size_t offset, bool onChar) {
    for (;;) {
        const size_t size = current_->text.size();
        const bool beyond = onChar ? offset >= size : offset > size;
        if (!beyond || hasHardReturn(*current_) || isLast(current_)) break;
        offset -= size;
        ++current_;
        ++lineIndex_;
        offset += current_->isQuote ? quotePrefixLength(current_->text) : 0;
    }
    column_ = int(std::min(offset, contentLength(*current_))) + 1;
}

// Takes the characters between the last blank and the cursor as the word and replaces it on an
// exact match; the first matching pair wins. In "see btw" with the cursor at column 8, the word
// starts at offset 4, and an expansion of 10 characters puts the cursor at offset 14 before
// wrapping is followed.
void EditBuffer::completeWord() {
    if (!options_.completions || options_.completions->empty()) return;
    std::string& text = current_->text;
    const size_t end = std::min(size_t(column_ - 1), text.size());
    size_t start = end;
    while (start > 0 && text[start - 1] != ' ') --start;
    if (start == end) return;
    const std::string_view word(text.data() + start, end - start);
    for (const auto& [abbreviation, expansion] : *options_.completions) {
        if (word != abbreviation) continue;
        // `word` points into this text and must not be used after the replacement.
        text.replace(start, end - start, expansion);
        store();
        rewrapCurrent();
        follow(start + expansion.size(), false);
        return;
    }
}

bool EditBuffer::typeChar(char ch) {
    if (ch == '\r' || ch == '\n') return false;
    if (ch == ' ') {
        if (contentLength(*current_) + 1 > options_.textRight) return false;
        completeWord();
    }
    // Taken only now, since completing a word can move the cursor, even to another line.
    const size_t at = size_t(column_ - 1);
    std::string& text = current_->text;
    // Overwriting applies only to a character of the content. At the end of "ab\n" the new one is
    // inserted at offset 2, so the hard return is never overwritten.
    if (insertMode || at >= contentLength(*current_)) text.insert(std::min(at, text.size()), 1, ch);
    else text[at] = ch;
    store();
    rewrapCurrent();
    // Finds the typed character itself after the rewrap; the cursor then goes one place behind it.
    follow(at, true);
    ++column_;
    return true;
}

// Built from typed blanks, so wrapping and completion apply to them: column 3 runs up to 8 and one
// more blank gives 9. A refused blank ends the command.
void EditBuffer::tab() {
    if (column_ % 8 == 0 && !typeChar(' ')) return;
    while (column_ % 8 != 0)
        if (!typeChar(' ')) return;
    typeChar(' ');
}

void EditBuffer::newline() {
    EditLine& line = *current_;
    // A quote line gets its own end before the cut, so the part split off carries a hard return
    // and does not flow into what follows.
    if (line.isQuote && !hasHardReturn(line)) line.text += '\n';
    const size_t at = std::min(size_t(column_ - 1), contentLength(line));
    const size_t prefixLength = line.isQuote ? quotePrefixLength(line.text) : 0;
    std::string rest = line.text.substr(at);
    std::string prefix;
    // The prefix is repeated only when the cut lies behind it and text remains. With a prefix of
    // 2, the new line starts with those two characters and the cursor is at column 3.
    if (prefixLength > 0 && at >= prefixLength && !rest.empty() && rest != "\n")
        prefix = line.text.substr(0, prefixLength);
    line.text.erase(at);
    line.text += '\n';
    // Has to run while current_ is still the upper line.
    store();
    EditLine added = makeEditLine(prefix + rest);
    added.marked = line.marked;
    current_ = lines_.insert(std::next(current_), std::move(added));
    ++lineIndex_;
    column_ = int(prefix.size()) + 1;
    rewrapCurrent();
    limitColumn();
}

void EditBuffer::left() {
    if (column_ > 1) {
        --column_;
    } else if (current_ != lines_.begin()) {
        --current_;
        --lineIndex_;
        lineEnd();
    }
}

void EditBuffer::right() {
    if (size_t(column_) <= contentLength(*current_)) {
        ++column_;
    } else if (!isLast(current_)) {
        ++current_;
        ++lineIndex_;
        column_ = 1;
    }
}

// The column is cut to the new line's length and the old one is not remembered: after passing an
// empty line the cursor stays at column 1.
void EditBuffer::up() {
    if (current_ == lines_.begin()) return;
    --current_;
    --lineIndex_;
    limitColumn();
}

void EditBuffer::down() {
    if (isLast(current_)) return;
    ++current_;
    ++lineIndex_;
    limitColumn();
}

// Skips blanks first, then the word: from the end of "one two  " offset 9 goes to 7, then to 4,
// which is column 5.
void EditBuffer::wordLeft() {
    if (column_ == 1) {
        left();
        return;
    }
    const std::string& text = current_->text;
    size_t at = std::min(size_t(column_ - 1), contentLength(*current_));
    while (at > 0 && text[at - 1] == ' ') --at;
    while (at > 0 && text[at - 1] != ' ') --at;
    column_ = int(at) + 1;
}

void EditBuffer::wordRight() {
    const size_t length = contentLength(*current_);
    size_t at = size_t(column_ - 1);
    if (at >= length) {
        right();
        return;
    }
    const std::string& text = current_->text;
    while (at < length && text[at] != ' ') ++at;
    while (at < length && text[at] == ' ') ++at;
    column_ = int(at) + 1;
}

void EditBuffer::lineEnd() { column_ = int(contentLength(*current_)) + 1; }

// The sign of delta selects one of the two loops; either stops early at its end of the body.
void EditBuffer::moveLines(long delta) {
    for (; delta < 0 && current_ != lines_.begin(); ++delta) {
        --current_;
        --lineIndex_;
    }
    for (; delta > 0 && !isLast(current_); --delta) {
        ++current_;
        ++lineIndex_;
    }
    limitColumn();
}

void EditBuffer::first() {
    current_ = lines_.begin();
    lineIndex_ = 0;
    column_ = 1;
}

void EditBuffer::last() {
    current_ = std::prev(lines_.end());
    lineIndex_ = lines_.size() - 1;
    column_ = 1;
}

void EditBuffer::replaceText(EditLines text) {
    const size_t keep = lineIndex_ + 1;
    prepareForEditing(text, options_.margin);
    // After the swap current_ still belongs to the old lines, now held by `text`, so gotoLine must
    // set it anew before they are destroyed.
    lines_.swap(text);
    gotoLine(keep <= lines_.size() ? keep : 1);
}
