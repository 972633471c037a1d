#pragma once
// The template file asked for by the EDITMENU template entry. Kept apart from
// the composing headers: the file picker names its directory entries as the
// composition names its attached files.

#include <string>

// Asks for a template file with `name` offered (a pattern, a directory or a
// missing name opens the file picker); true and the name chosen in `name`
// when the user accepted.
bool askTemplateFile(const char* prompt, std::string& name);
