#pragma once
// Recognising quoted text: which lines are quotes, and how long the prefix
// ("JD> ", ">>", ...) is that a wrapped quote line repeats as indentation.

#include <cstddef>
#include <string_view>

// Not empty, and a '>' within the first 6 characters before any '"', '\'' or '<'.
bool isQuoteLine(std::string_view line);

// Length of the quote prefix of a line (0 when it has none). A trailing '\n'
// of the line is not part of its text here.
size_t quotePrefixLength(std::string_view line);

// The number of '>' in the first `prefixLength` characters.
int quoteLevel(std::string_view line, size_t prefixLength);
