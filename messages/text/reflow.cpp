/*
 * Rewraps a paragraph in one pass from the given line downwards. At each line reflow either pushes
 * the overflow on with breakLine or fills the free room with pullWords, and what this does to the
 * following line is settled when the pass gets there. The pass ends at the first line that needs
 * neither, so the lines further down are left as they are.
 */
#include "messages/text/reflow.h"

#include <string_view>

#include "messages/text/quote_rules.h"
#include "messages/text/wrap_rule.h"

namespace {

bool endsWithBlank(const std::string& text) { return !text.empty() && text.back() == ' '; }

// Splits a line that is too long; false when the wrap rule finds no break.
bool breakLine(EditLines& lines, EditLines::iterator cur, bool paragraphIsQuote, size_t width) {
    const WrapBreak b = findWrapBreak(cur->text, width);
    if (!b.needed) return false;
    std::string moved = cur->text.substr(b.next);
    cur->text.erase(b.next);
    auto next = std::next(cur);
    // cur had no hard return when none went into `moved`.
    const bool curSoft = moved.empty() || moved.back() != '\n';
    if (next != lines.end() && curSoft && next->isQuote == cur->isQuote) {
        next->text.insert(quotePrefixLength(next->text), moved);
        return true;
    }
    EditLine added;
    added.isQuote = paragraphIsQuote;
    added.marked = cur->marked;
    added.text = paragraphIsQuote ? cur->text.substr(0, quotePrefixLength(cur->text)) + moved : moved;
    lines.insert(next, std::move(added));
    return true;
}

enum class Pull { None, All, Some };

// Takes words from the line after a soft line that has room.
Pull pullWords(EditLines& lines, EditLines::iterator cur, size_t width) {
    auto next = std::next(cur);
    if (next == lines.end() || hasHardReturn(*cur) || next->isQuote != cur->isQuote) return Pull::None;
    const size_t prefix = quotePrefixLength(next->text);
    const std::string_view rest = std::string_view(next->text).substr(prefix);
    const size_t length = cur->text.size();
    // A blank is added only where two words would meet: not after an existing blank, nor before a
    // blank or the line end.
    const bool glued = cur->text.empty() || endsWithBlank(cur->text) || rest.empty() || rest.front() == ' ' ||
                       rest.front() == '\n';
    const size_t separator = glued ? 0 : 1;
    if (length + separator + columnsOf(rest) <= width || rest.empty()) {
        if (separator) cur->text += ' ';
        // rest is a view into next->text, so it is copied before that line is erased.
        cur->text += rest;
        lines.erase(next);
        return Pull::All;
    }
    // Keeps the subtraction below from wrapping around. With width 20, length 10 and one separator
    // the limit is 8: a blank at index 8 gives nine characters and fills the line to exactly 20.
    if (length + separator + 1 >= width) return Pull::None;
    const size_t limit = width - length - separator - 1;
    const size_t blank = rest.rfind(' ', limit);
    if (blank == std::string_view::npos || blank == 0) return Pull::None;
    if (separator) cur->text += ' ';
    cur->text += rest.substr(0, blank + 1);
    next->text.erase(prefix, blank + 1);
    return Pull::Some;
}

}  // namespace

bool reflow(EditLines& lines, EditLines::iterator line, size_t width) {
    if (line == lines.end()) return false;
    if (width < 2) width = 2;
    const bool paragraphIsQuote = line->isQuote;
    bool changed = false;
    auto cur = line;
    while (cur != lines.end()) {
        // size() counts the line end too, so a line that just fits can come here; breakLine then
        // finds no break and the pass ends.
        if (cur->text.size() >= width) {
            if (!breakLine(lines, cur, paragraphIsQuote, width)) break;
            changed = true;
        } else {
            const Pull pulled = pullWords(lines, cur, width);
            if (pulled == Pull::None) break;
            changed = true;
            // A line that swallowed the whole next one may have room for more.
            if (pulled == Pull::All) continue;
        }
        ++cur;
    }
    return changed;
}
