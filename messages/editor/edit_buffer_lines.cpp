// The commands of the edit buffer that remove, move or change whole lines:
// deleting with the undelete stack, the marked block with the clipboard, and
// case changes of the current line.
#include <algorithm>

#include "foundation/text_utils.h"
#include "messages/editor/edit_buffer.h"
#include "messages/text/quote_rules.h"
#include "messages/text/reflow.h"
#include "messages/text/rot13.h"

namespace {

size_t prefixOf(const EditLine& line) { return line.isQuote ? quotePrefixLength(line.text) : 0; }

}  // namespace

// The mark is dropped so that a line brought back does not become part of a block. Beyond
// kUndeleteDepth the oldest line is lost.
void EditBuffer::pushDeleted(EditLine line) {
    line.marked = false;
    deleted_.push_front(std::move(line));
    if (deleted_.size() > kUndeleteDepth) deleted_.pop_back();
}

// Needs at least two lines, since a cursor line must remain. The next line takes over the same
// index; only when the last line goes does the cursor move up and the index drop.
void EditBuffer::removeCurrent() {
    auto next = lines_.erase(current_);
    if (next != lines_.end()) {
        current_ = next;
    } else {
        current_ = std::prev(next);
        --lineIndex_;
    }
    limitColumn();
}

void EditBuffer::deleteChar() {
    EditLine& line = *current_;
    // An empty line is removed whole instead of being joined, so the quote flag of its neighbour
    // does not matter. The only line of the body stays.
    if (contentLength(line) == 0) {
        if (lines_.size() == 1) return;
        removeCurrent();
        rewrapCurrent();
        limitColumn();
        return;
    }
    const size_t at = size_t(column_ - 1);
    auto next = std::next(current_);
    if (at < contentLength(line)) {
        line.text.erase(at, 1);
    } else if (next == lines_.end() || next->isQuote != line.isQuote) {
        // Nothing follows that could join this line.
        return;
    } else if (hasHardReturn(line)) {
        // Joins the next line to this one.
        line.text.pop_back();
        // The next line is added without its quote prefix, which would otherwise end up in the
        // middle of the text. It brings its own line end, or none if it is soft.
        line.text.append(next->text, prefixOf(*next));
        lines_.erase(next);
    } else {
        // The end of a soft line is the start of the next one.
        const size_t p = prefixOf(*next);
        // The character to delete is the first one behind the prefix. A line left with nothing but
        // its prefix is removed.
        if (p < next->text.size()) next->text.erase(p, 1);
        if (next->text.size() == p) lines_.erase(next);
    }
    store();
    rewrapCurrent();
    limitColumn();
}

// Steps back one place and leaves the work to deleteChar, so joining and rewrapping follow the
// same rules for both keys.
void EditBuffer::backspace() {
    if (column_ > 1) {
        --column_;
        deleteChar();
        return;
    }
    if (current_ == lines_.begin()) return;
    --current_;
    --lineIndex_;
    // Deletes the character before the cursor: the hard return of the line
    // above, or the last character of a soft one.
    if (hasHardReturn(*current_) || current_->text.empty()) column_ = int(contentLength(*current_)) + 1;
    else column_ = int(current_->text.size());
    deleteChar();
}

void EditBuffer::deleteLine() {
    pushDeleted(*current_);
    // The list must never become empty, because current_ always needs a line to stand on.
    if (lines_.size() == 1) {
        *current_ = makeEditLine("\n");
        column_ = 1;
        return;
    }
    removeCurrent();
}

// Cuts from the cursor on but keeps the kind of line end: "abcdef\n" at column 4 becomes "abc\n",
// while a soft line stays soft. The text cut off does not go to the undelete stack.
void EditBuffer::truncateLine() {
    const bool hard = hasHardReturn(*current_);
    const size_t at = size_t(column_ - 1);
    if (at >= contentLength(*current_)) return;
    current_->text.erase(at);
    if (hard) current_->text += '\n';
    store();
    rewrapCurrent();
    limitColumn();
}

void EditBuffer::undelete() {
    if (deleted_.empty()) return;
    EditLine line = std::move(deleted_.front());
    deleted_.pop_front();
    line.isQuote = isQuoteLine(line.text);
    // The line goes in above the cursor line and becomes the cursor line, so lineIndex_ is already
    // right.
    current_ = lines_.insert(current_, std::move(line));
    limitColumn();
}

// Each line passes through deleteLine and so can be undeleted, up to the depth of the stack. The
// last line of the body is kept even if it is a quote.
void EditBuffer::zapQuote() {
    while (current_->isQuote && !isLast(current_)) deleteLine();
}

// Finds the first unbroken run of marked lines; `end` may be the end of the list.
bool EditBuffer::blockRange(EditLines::iterator& begin, EditLines::iterator& end) {
    begin = std::find_if(lines_.begin(), lines_.end(), [](const EditLine& l) { return l.marked; });
    if (begin == lines_.end()) return false;
    end = std::find_if(begin, lines_.end(), [](const EditLine& l) { return !l.marked; });
    return true;
}

bool EditBuffer::hasBlock() const {
    return std::any_of(lines_.begin(), lines_.end(), [](const EditLine& l) { return l.marked; });
}

void EditBuffer::mark() {
    if (current_->marked) {
        for (EditLine& line : lines_) line.marked = false;
        return;
    }
    EditLines::iterator begin, end;
    if (!blockRange(begin, end)) {
        current_->marked = true;
        return;
    }
    const size_t first = size_t(std::distance(lines_.begin(), begin));
    const size_t last = first + size_t(std::distance(begin, end)) - 1;
    const size_t from = std::min(first, lineIndex_);
    const size_t to = std::max(last, lineIndex_);
    size_t index = 0;
    for (EditLine& line : lines_) {
        if (index >= from && index <= to) line.marked = true;
        ++index;
    }
}

void EditBuffer::cut() {
    EditLines::iterator begin, end;
    // A block that reaches the last line is refused, so `end` is a real line where the cursor can
    // go.
    if (!blockRange(begin, end) || end == lines_.end()) return;
    // Must be found out before the splice, which moves the lines themselves into the clipboard;
    // current_ would otherwise go with them.
    const bool inside = std::find_if(begin, end, [this](const EditLine& l) { return &l == &*current_; }) != end;
    clipboard_.clear();
    clipboard_.splice(clipboard_.begin(), lines_, begin, end);
    for (EditLine& line : clipboard_) line.marked = false;
    if (inside) current_ = end;
    // Lines above the cursor may have gone, so the index is counted afresh.
    recountIndex();
    limitColumn();
}

void EditBuffer::deleteBlock() {
    EditLines::iterator begin, end;
    if (!blockRange(begin, end) || end == lines_.end()) return;
    const bool inside = std::find_if(begin, end, [this](const EditLine& l) { return &l == &*current_; }) != end;
    // The cursor leaves the block before the erase, which would invalidate its iterator. Unlike
    // cut, this leaves the clipboard as it is.
    if (inside) current_ = end;
    lines_.erase(begin, end);
    recountIndex();
    limitColumn();
}

// Inserts copies above the cursor line, so the clipboard can be pasted again; the index grows with
// each one because the cursor stays on its line.
void EditBuffer::paste() {
    for (const EditLine& line : clipboard_) {
        lines_.insert(current_, line);
        ++lineIndex_;
    }
}

void EditBuffer::insertAfterCurrent(EditLines lines) {
    // Every line is inserted in front of this same position, which keeps their order.
    auto at = std::next(current_);
    for (EditLine& line : lines) {
        line.marked = false;
        auto inserted = lines_.insert(at, std::move(line));
        if (contentLength(*inserted) > options_.margin) reflow(lines_, inserted, options_.margin);
    }
}

// Removes the hard returns between the cursor line and the quote lines below it that have the same
// prefix, then wraps them as one paragraph. The last line of the run keeps its line end.
void EditBuffer::blockQuote() {
    if (!current_->isQuote) return;
    const std::string prefix = current_->text.substr(0, quotePrefixLength(current_->text));
    for (auto it = current_; !isLast(it); ++it) {
        auto next = std::next(it);
        if (!next->isQuote || next->text.compare(0, quotePrefixLength(next->text), prefix) != 0 ||
            quotePrefixLength(next->text) != prefix.size())
            break;
        if (hasHardReturn(*it)) it->text.pop_back();
    }
    rewrapCurrent();
    limitColumn();
}

// Letters change in place, so neither the column nor the wrapping needs work; only the quote flag
// is taken again from the new text.
void EditBuffer::toggleCase() {
    for (char& c : current_->text) c = c >= 'a' && c <= 'z' ? upperAscii(c) : lowerAscii(c);
    store();
}

void EditBuffer::toLower() {
    for (char& c : current_->text) c = lowerAscii(c);
    store();
}

void EditBuffer::toUpper() {
    for (char& c : current_->text) c = upperAscii(c);
    store();
}

void EditBuffer::toggleRot13() {
    rot13Line(current_->text);
    store();
}
