#pragma once
// "areafile.inc": the area table written back as AREADEF and AREASEP lines,
// whatever the areas' sources were, so that an imported setup can be edited
// and read as an ordinary configuration.

#include <string>

class AreaTable;
class Reporter;

constexpr const char* kAreaFileName = "areafile.inc";

// Writes the table to path (replacing an old file). When the file cannot be
// created, TextCannotWrite names it and nothing is written.
bool writeAreaFile(const std::string& path, const AreaTable& areas, Reporter& reporter);
