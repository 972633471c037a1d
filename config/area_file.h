#pragma once
// "areafile.inc": the area table written back as AREADEF and AREASEP lines,
// whatever the areas' sources were, so that an imported setup can be edited
// and read as an ordinary configuration.

#include <string>

class AreaTable;
class Reporter;

constexpr const char* kAreaFileName = "areafile.inc";

// The group of areas whose source names none, and of those whose group
// character cannot be written (it would not start the group's word when the
// line is read back: a blank or control character, "#", a quote, "(", ";", ",").
constexpr char kDefaultGroup = 'A';
bool isWritableGroupCharacter(int group);

// Writes the table to path (replacing an old file). When the file cannot be
// created, TextCannotWrite names it and nothing is written.
bool writeAreaFile(const std::string& path, const AreaTable& areas, Reporter& reporter);
