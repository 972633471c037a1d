#pragma once
// The quick search: one typed line becomes search sets and options.
//
// A leading '-' searches backward, a leading '+' (or none) forward. The rest
// splits at '|' into alternatives, each a set of one criterion whose leading
// characters choose its flags: '<' sender, '>' recipient, ':' subject, '%' not
// in body and kludges, '=' with regard to case, '!' negated. Body and kludges
// are searched when no header field is named and '%' is not given. An
// alternative of flags only is ignored.

#include <string_view>

#include "messages/search/search_model.h"

// Appends the sets to state.sets (those already there stay) and resets the
// start, scope and action to 0 and the match kind to substring. Returns the
// number of sets added.
int parseQuickSearch(std::string_view text, SearchState& state);
