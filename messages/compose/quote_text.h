#pragma once
// Quoting the text of an answered message, and making quoted or forwarded
// lines harmless: an origin line, tear line or SEEN-BY line inside them must
// never be taken for the new message's own.

#include <cstddef>
#include <string>
#include <string_view>

#include "config/settings.h"
#include "messages/text/edit_line.h"

// The initials of the first three blank-separated words of a name.
std::string nameInitials(std::string_view name);

// The quote string with F, L and M replaced by the first, last (from two
// words on) and middle (three words) initial of the name; a letter without
// its initial is dropped, every other character stays.
std::string quotePrefixFor(std::string_view name, std::string_view quoteString);

// A leading ^A becomes '@'; " * Origin:", a tear line ("---" alone or
// "--- ") and "SEEN-BY" become the INVALIDATE texts (no case).
std::string neutraliseLine(std::string_view line, const Settings& settings);
void neutraliseLines(EditLines& lines, const Settings& settings);

// Rewrites lines in place into quoted lines of at most width columns: lines
// already quoted get one more '>', the others the prefix of the sender's
// initials, paragraphs rewrapped so that no line runs past the width.
void quoteText(EditLines& lines, std::string_view senderName, std::string_view quoteString, size_t width,
               const Settings& settings);
