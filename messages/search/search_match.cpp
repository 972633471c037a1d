/*
 * Decides whether a message is a hit by narrowing down: messageMatches goes through the sets,
 * criterionHolds through the fields a criterion's flags name, and findCriterion through the
 * occurrences in one field or line. Sets are alternatives, while the criteria within a set must
 * hold together. Negation is applied above findCriterion, so it inverts a whole result and not
 * that of a single line. Nothing is kept between calls; the caller's highlight text is the only
 * thing written.
 */
#include "messages/search/search_match.h"

#include <cctype>

#include "foundation/text_utils.h"

namespace {

// The cast matters: isalnum is undefined for negative values, which a plain char can have for
// bytes above 127.
bool isWordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) != 0; }

size_t findFrom(std::string_view field, std::string_view text, size_t from, bool withCase) {
    // substr throws when from is past the end; from equal to the size is allowed and leaves an
    // empty rest.
    if (from > field.size()) return std::string_view::npos;
    const std::string_view rest = field.substr(from);
    const size_t at = withCase ? rest.find(text) : findNoCase(rest, text);
    return at == std::string_view::npos ? at : from + at;
}

// The edges of the field count as word borders: "cat" at 3 in "concat" fails on the n before it,
// while at 0 in "cat." it passes.
bool isWholeWord(std::string_view field, size_t at, size_t length) {
    if (at > 0 && isWordCharacter(field[at - 1])) return false;
    const size_t end = at + length;
    return end >= field.size() || !isWordCharacter(field[end]);
}

std::string_view withoutLineEnd(std::string_view line) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    return line;
}

bool isBlank(std::string_view text) { return skipBlanks(text).empty(); }

bool foundInLines(const TextLines& lines, bool kludges, const SearchCriterion& criterion, int matchKind,
                  const SearchHighlight& highlight) {
    for (const TextLine& line : lines) {
        const bool isKludge = !line.text.empty() && line.text[0] == '\x01';
        if (isKludge != kludges) continue;
        if (findCriterion(withoutLineEnd(line.text), criterion, matchKind, highlight)) return true;
    }
    return false;
}

}  // namespace

bool findCriterion(std::string_view field, const SearchCriterion& criterion, int matchKind,
                   const SearchHighlight& highlight) {
    const std::string_view text = criterion.text;
    const bool withCase = (criterion.flags & SearchCase) != 0;
    const bool wholeWord = (criterion.flags & SearchWholeWord) != 0;
    if (matchKind == MatchWildcard && !wholeWord) {
        const std::string pattern = "*" + criterion.text + "*";
        return withCase ? wildcardMatch(field, pattern) : wildcardMatchNoCase(field, pattern);
    }
    if (text.empty()) return false;
    // Going on at at + 1 gives later occurrences a chance: as a whole word, "cat" in "concat cat"
    // is refused at 3 and accepted at 7.
    for (size_t at = findFrom(field, text, 0, withCase); at != std::string_view::npos;
         at = findFrom(field, text, at + 1, withCase)) {
        if (wholeWord && !isWholeWord(field, at, text.size())) continue;
        if (highlight.text) *highlight.text = criterion.text.substr(0, highlight.limit);
        return true;
    }
    return false;
}

bool matchCriterion(std::string_view field, const SearchCriterion& criterion, int matchKind,
                    const SearchHighlight& highlight) {
    const bool found = findCriterion(field, criterion, matchKind, highlight);
    return (criterion.flags & SearchNegate) ? !found : found;
}

bool criterionHolds(const MsgHeader& message, const SearchCriterion& criterion, int matchKind,
                    const SearchHighlight& highlight) {
    const uint8_t flags = criterion.flags;
    // The chain stops at the first field that has the text, so lines are walked only when the
    // header fields fail. With no field flag set, found stays false.
    const bool found = ((flags & SearchSender) && findCriterion(message.from, criterion, matchKind, highlight)) ||
                       ((flags & SearchRecipient) && findCriterion(message.to, criterion, matchKind, highlight)) ||
                       ((flags & SearchSubject) && findCriterion(message.subject, criterion, matchKind, highlight)) ||
                       ((flags & SearchBody) && foundInLines(message.bodyLines, false, criterion, matchKind, highlight)) ||
                       ((flags & SearchKludges) && foundInLines(message.bodyLines, true, criterion, matchKind, highlight));
    return (flags & SearchNegate) ? !found : found;
}

bool messageMatches(const MsgHeader& message, const std::vector<SearchSet>& sets, int matchKind,
                    const SearchHighlight& highlight) {
    for (const SearchSet& set : sets) {
        bool holds = true;
        for (const SearchCriterion& criterion : set) {
            // A blank criterion puts no condition on the message, so a set with nothing else in it
            // holds.
            if (isBlank(criterion.text)) continue;
            if (!criterionHolds(message, criterion, matchKind, highlight)) {
                holds = false;
                break;
            }
        }
        if (holds) return true;
    }
    return false;
}
