#pragma once
// The file names a message offers for a file request: every word that ends
// in one of the request extensions (FRQEXT) at some full stop, in the order
// met, and "FILES" (the list of everything the other system has) last.

#include <string>
#include <vector>

#include "msgbase/msg_base.h"

// A word starts at an ASCII letter or digit and runs to the next separator
// (; , = + < > | " ( ) [ ] blank \ /) or the end of the line; at each full
// stop inside it the extensions are tried in order (without regard to case),
// and the first that matches makes the word up to its end a candidate. A
// later full stop of the same word may give a second, longer one.
std::vector<std::string> requestCandidates(const TextLines& body, const std::vector<std::string>& extensions);

// The name and password of a request entry are each at most this long.
inline constexpr size_t kRequestFieldLimit = 31;
