#pragma once
// Tagging areas in the area list: the tag menu, and the ten tag sets saved as
// "lectrn%u.tag" files (a "; description" line, then one area tag per line).

#include <optional>
#include <string>

#include "screens/program_context.h"

class TAreaList;

constexpr int kTagSetCount = 10;
constexpr size_t kTagSetLineLimit = 79;

// "%s/lectrn%u.tag" in the RORIREVAVA directory.
std::string tagSetPath(const Settings& settings, unsigned number);
// The description of a tag set file (its first line after ";" and one blank);
// nothing when the file does not open.
std::optional<std::string> tagSetDescription(const std::string& path);

// Clears every tag and tags the areas the file names. A file that does not
// open leaves the tags as they were (false).
bool readTagSetFile(ProgramContext& program, const std::string& path);
// Writes the tagged areas. A file that cannot be created or written is named
// in a message box (false): the user must not believe the set saved.
bool writeTagSetFile(const ProgramContext& program, const std::string& path, const std::string& description);

// The menu of the ten sets; the chosen set number, or -1.
int chooseTagSet(const ProgramContext& program);
void chooseAndReadTagSet(ProgramContext& program);
// Chooses a set, asks its description and writes it.
void chooseAndWriteTagSet(ProgramContext& program);

// The tag menu of the area list (tag all, untag all, tag by pattern, the
// display modes).
void runAreaTagMenu(TAreaList& list);
