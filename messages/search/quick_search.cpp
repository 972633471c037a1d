/*
 * Turns one typed search line into options and one-criterion sets; parseQuickSearch takes off the
 * direction sign and splits the rest, and parseAlternative reads each piece.
 */
#include "messages/search/quick_search.h"

namespace {

// The flags an alternative's leading characters choose, and its text.
bool parseAlternative(std::string_view part, SearchCriterion& out) {
    // Naming a header field searches that field alone: "<!Bob" must find the
    // messages whose sender lacks the name, whatever their text says.
    uint8_t flags = 0;
    bool noText = false;
    size_t i = 0;
    for (; i < part.size(); ++i) {
        const char c = part[i];
        if (c == '<') flags |= SearchSender;
        else if (c == '>') flags |= SearchRecipient;
        else if (c == ':') flags |= SearchSubject;
        else if (c == '%') noText = true;
        else if (c == '=') flags |= SearchCase;
        else if (c == '!') flags |= SearchNegate;
        else break;
    }
    if (i == part.size()) return false;
    if (!(flags & kSearchFieldFlags) && !noText) flags |= kSearchTextFlags;
    // Flag characters count only at the front: in "a<b" the '<' is part of the text. Text beyond
    // the limit is cut off.
    out.text = std::string(part.substr(i, SearchCriterion::kTextLimit));
    out.flags = flags;
    return true;
}

}  // namespace

int parseQuickSearch(std::string_view text, SearchState& state) {
    // For "-<!Bob|=x" the direction is backward, the first set looks for senders without "Bob",
    // and the second for "x" in body and kludges with regard to case; the result is 2. The options
    // are reset even when no set is added.
    SearchOptions& options = state.options;
    options.direction = SearchForward;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        if (text.front() == '-') options.direction = SearchBackward;
        text.remove_prefix(1);
    }
    options.start = StartFromCurrent;
    options.scope = ScopeCurrentArea;
    options.action = ActionShow;
    options.matchKind = MatchSubstring;

    int added = 0;
    for (;;) {
        const size_t bar = text.find('|');
        SearchCriterion criterion;
        if (parseAlternative(text.substr(0, bar), criterion)) {
            state.sets.push_back(SearchSet{criterion});
            ++added;
        }
        if (bar == std::string_view::npos) break;
        text.remove_prefix(bar + 1);
    }
    return added;
}
