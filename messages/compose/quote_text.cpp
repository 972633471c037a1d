/*
 * Rewrites an answered message in place as quoted text and defuses lines that could pass for
 * control, origin or tear lines. quoteText marks lines that are already quoted, rewraps the rest,
 * adds prefixes, then wraps what is too long and merges the remnants. The order matters, because
 * later passes go by the isQuote marks and hard returns that earlier ones left.
 */
#include "messages/compose/quote_text.h"

#include "foundation/text_utils.h"
#include "messages/text/quote_rules.h"
#include "messages/text/reflow.h"

namespace {

constexpr size_t kQuoteWindow = 6;

bool isBlankOnly(std::string_view text) {
    for (char c : text)
        if (c != ' ' && c != '\t' && c != '\n') return false;
    return true;
}

void ensureHardReturn(EditLine& line) {
    if (!hasHardReturn(line)) line.text += '\n';
}

void quoteQuotedLine(EditLine& line) {
    const size_t first = line.text.find('>');
    // Inserting before the first '>' keeps the initials in front: " AB> hi" becomes " AB>> hi",
    // and dropping the leading blank then brings it back to its old length. A '>' at index 6 or
    // later is taken as text.
    if (first != std::string::npos && first < kQuoteWindow) line.text.insert(first, 1, '>');
    ensureHardReturn(line);
    if (!line.text.empty() && line.text.front() == ' ') line.text.erase(0, 1);
}

void prefixLine(EditLine& line, const std::string& prefix, const Settings& settings) {
    line.text = prefix + neutraliseLine(line.text, settings);
    ensureHardReturn(line);
    line.isQuote = true;
}

size_t prefixOf(const EditLine& line) { return quotePrefixLength(line.text); }

bool samePrefix(const EditLine& a, const EditLine& b) {
    const size_t la = prefixOf(a);
    // Compares length and characters, so "AB>" and "AB>>" differ; a line without a prefix matches
    // nothing.
    return la > 0 && la == prefixOf(b) && a.text.compare(0, la, b.text, 0, la) == 0;
}

}  // namespace

std::string nameInitials(std::string_view name) {
    std::string initials;
    bool inWord = false;
    for (char c : name) {
        if (c == ' ' || c == '\t') {
            inWord = false;
        } else if (!inWord) {
            inWord = true;
            // Only three initials are kept, so for "Ann Bea Cole Dean" L gives C, not D.
            if (initials.size() < 3) initials += c;
        }
    }
    return initials;
}

std::string quotePrefixFor(std::string_view name, std::string_view quoteString) {
    const std::string initials = nameInitials(name);
    std::string prefix;
    for (char c : quoteString) {
        if (c == 'F') {
            if (!initials.empty()) prefix += initials.front();
        } else if (c == 'L') {
            if (initials.size() >= 2) prefix += initials.back();
        } else if (c == 'M') {
            if (initials.size() == 3) prefix += initials[1];
        } else {
            prefix += c;
        }
    }
    return prefix;
}

std::string neutraliseLine(std::string_view line, const Settings& settings) {
    std::string text(line);
    if (!text.empty() && text.front() == '\x01') text.front() = '@';
    replaceAll(text, " * Origin:", settings.invalidateOrigin);
    std::string_view bare = text;
    while (!bare.empty() && bare.back() == '\n') bare.remove_suffix(1);
    // A bare "---" has no blank after it, so the replacement below would miss it; its newlines are
    // put back after the new text.
    if (bare == "---") text = settings.invalidateTearline + text.substr(bare.size());
    else replaceAll(text, "--- ", settings.invalidateTearline);
    replaceAll(text, "SEEN-BY", settings.invalidateSeenBy);
    return text;
}

void neutraliseLines(EditLines& lines, const Settings& settings) {
    for (EditLine& line : lines) line.text = neutraliseLine(line.text, settings);
}

void quoteText(EditLines& lines, std::string_view senderName, std::string_view quoteString, size_t width,
               const Settings& settings) {
    const std::string prefix = quotePrefixFor(senderName, quoteString);
    // Width 79 with the prefix " AB> " of 5 leaves 74. Comparing before subtracting matters, as
    // size_t would wrap around for a prefix longer than the width; the result is never below 2.
    const size_t paragraphWidth = width > prefix.size() + 2 ? width - prefix.size() : 2;

    for (EditLine& line : lines) line.isQuote = isQuoteLine(line.text);
    for (auto it = lines.begin(); it != lines.end(); ++it)
        if (!it->isQuote) reflow(lines, it, width);

    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (it->text.empty() || it->text == "\n") {
            it->text = "\n";
            it->isQuote = false;
            continue;
        }
        if (it->isQuote) {
            quoteQuotedLine(*it);
            continue;
        }
        if (hasHardReturn(*it)) {
            if (isBlankOnly(it->text)) {
                it->text = "\n";
                continue;
            }
            prefixLine(*it, prefix, settings);
            continue;
        }
        // A paragraph of soft lines: wrapped narrower so that the prefix fits,
        // then every line of it hard-ended.
        reflow(lines, it, paragraphWidth);
        for (;;) {
            // Read before prefixLine, which gives the line a hard return and would make the first
            // line look like the last. The end of the list ends a paragraph too, so ++it never
            // reaches end().
            const bool last = hasHardReturn(*it) || std::next(it) == lines.end();
            prefixLine(*it, prefix, settings);
            if (last) break;
            ++it;
        }
    }

    for (auto it = lines.begin(); it != lines.end() && std::next(it) != lines.end(); ++it) {
        std::string_view text = it->text;
        if (!text.empty() && text.back() == '\n') text.remove_suffix(1);
        if (text.size() > width) reflow(lines, it, width);
    }

    // A line cut off by the rewrap above joins the line after it when that
    // continues the same quote, so no short remnant stays between two lines.
    for (auto it = lines.begin(); it != lines.end(); ++it) {
        if (it == lines.begin() || !it->isQuote || !hasHardReturn(*it)) continue;
        auto before = std::prev(it);
        auto after = std::next(it);
        // A soft line before this one shows that it is the rest of a wrapped line; after a hard
        // return it stands on its own and is left alone.
        if (hasHardReturn(*before) || after == lines.end() || isBlankOnly(after->text)) continue;
        if (!samePrefix(*it, *after)) continue;
        it->text.pop_back();
        reflow(lines, before, width);
    }
}
