#pragma once
// Whether a criterion holds for a text field or for a whole message.

#include <string>
#include <string_view>
#include <vector>

#include "messages/search/search_model.h"
#include "msgbase/msg_base.h"

// Where a substring hit is remembered as the reader's highlight text (the
// first `limit` characters of the criterion); null for nowhere.
struct SearchHighlight {
    std::string* text = nullptr;
    size_t limit = 44;
};

// Whether the criterion's text is found in the field: a substring (match kind
// substring, and always for whole-word criteria) or `*text*` by the wildcard
// rules, with regard to case when the criterion says so. A whole-word hit has
// no letter or digit right before or after it. Negation is not applied here.
bool findCriterion(std::string_view field, const SearchCriterion& criterion, int matchKind,
                   const SearchHighlight& highlight = {});

// One field: found, inverted by the negation flag.
bool matchCriterion(std::string_view field, const SearchCriterion& criterion, int matchKind,
                    const SearchHighlight& highlight = {});

// The criterion over the fields its flags name: found in at least one of them
// (a body or kludge criterion in any line of the kind), inverted as a whole by
// the negation flag, so that a negated text criterion holds only for messages
// that do not contain the text anywhere it looks.
bool criterionHolds(const MsgHeader& message, const SearchCriterion& criterion, int matchKind,
                    const SearchHighlight& highlight = {});

// A hit: one of the sets holds, each of its criteria with a non-blank text.
bool messageMatches(const MsgHeader& message, const std::vector<SearchSet>& sets, int matchKind,
                    const SearchHighlight& highlight = {});
