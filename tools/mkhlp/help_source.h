#pragma once
// The readable source of the help file, compiled into its binary form:
//
//   @topic 1000 area-list      a topic: its number and a name links can use
//   Any text line.             text, kept as written
//   {reader|the reader}        a link to a topic by name (or number)
//   {keys READreplymsg 14}     the keys bound to a command, in 14 columns
//   {{                         a literal "{"
//   @# a comment line
//
// Errors (an unknown link target, a topic number or name given twice, a
// malformed brace) name the file and line.

#include <string>
#include <vector>

#include "ui/help_file.h"

struct HelpSourceError {
    std::string file;
    unsigned line = 0;
    std::string message;
};

struct HelpSource {
    std::vector<HelpTopic> topics;
    std::vector<HelpSourceError> errors;
};

HelpSource compileHelpSource(const std::string& text, const std::string& fileName);
