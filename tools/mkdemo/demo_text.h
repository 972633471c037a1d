#pragma once
// Turning the UTF-8 of the demo's source files into the bytes a message of a
// given character set holds, as the software of its author would have stored
// them.

#include <string>
#include <string_view>

// The character set named by a CHRS value ("LATIN-1 2", "CP866 2", "UTF-8 4",
// "IBMPC 2"); an empty value or IBMPC means the system's own IBM PC code page.
// Characters the set does not have become '?'. Returns false for a set mkdemo
// cannot write (the demo source is then wrong) or for text that is not UTF-8.
bool encodeForCharset(std::string_view utf8, std::string_view chrs, int codePage, std::string& out);
