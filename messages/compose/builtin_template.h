#pragma once
// The template used when the configured template file cannot be read.

#include <string>
#include <vector>

// Its lines in the system's IBM PC code page (CODEPAGE): the one non-ASCII
// letter, an 'ä', is that page's byte for it, or "ae" where the page has none.
std::vector<std::string> builtinTemplate(int codePage);
