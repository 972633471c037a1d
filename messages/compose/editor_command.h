#pragma once
// The command line of the external editor.

#include <string>
#include <string_view>

#include "config/settings.h"

// EDITOR (program and parameters) with every "[file]" replaced by the work
// file and every "[line]" by the line the editor starts on, in decimal; the
// placeholders are found without regard to case. Empty when no EDITOR is set.
std::string editorCommand(const Settings& settings, std::string_view file, long line);
