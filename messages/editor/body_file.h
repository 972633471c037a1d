#pragma once
// The body in a plain text file, the way an external editor gets it and hands
// it back: one line of the file per paragraph (a soft line is written without
// a line end, so a wrapped paragraph becomes one line), control lines left out.

#include <optional>
#include <string>

#include "messages/text/edit_line.h"

// The lines that are not control lines (^A first), each up to its first line
// feed, as one text.
std::string bodyFileText(const EditLines& lines);

// Writes bodyFileText(lines). The file is made new with mode 0600 (an old one of that
// name is removed first, and a link in its place is not followed); false when
// it cannot be written.
bool writeBodyFile(const EditLines& lines, const std::string& path);

// The lines of a text file, each ending with a line feed (a line end of CR LF
// counts as one; a last line without one gets it); an empty file gives one
// empty line. None when the file cannot be opened.
std::optional<EditLines> readBodyFile(const std::string& path);
