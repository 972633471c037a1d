#pragma once
// The command line of the external editor.

#include <string>
#include <string_view>
#include <vector>

#include "config/settings.h"

// EDITOR (program and parameters) taken apart into the program and its
// arguments, then in each every "[file]" replaced by the work file and every
// "[line]" by the line the editor starts on, in decimal; the placeholders are
// found without regard to case. A file name with blanks stays one argument.
// Empty when no EDITOR is set.
std::vector<std::string> editorCommand(const Settings& settings, std::string_view file, long line);
