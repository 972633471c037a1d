#pragma once
// Everything the configuration produces, in one object the program owns and
// passes on: the settings, the area table and the groups. A test builds a
// fresh one in a line.

#include <string>

#include "config/area_groups.h"
#include "config/area_table.h"
#include "config/settings.h"

class Reporter;

class Configuration {
public:
    Configuration(const std::string& homeDirectory, int screenColumns)
        : settings(Settings::defaults(homeDirectory, screenColumns)) {}
    Configuration(const Configuration&) = delete;
    Configuration& operator=(const Configuration&) = delete;

    Settings settings;
    AreaTable areas;
    GroupTable groups;

    // The add operation of the area table, used by AREADEF, AREASEP and every importer.
    AreaTable::AddResult addArea(AreaDef entry, Reporter& reporter) {
        return areas.addArea(std::move(entry), settings, reporter);
    }
};

// The checks once the configuration (and the key file) have been read: the
// Hudson, JAM and area-list-format defaults; TextNoAreas, TextNoAddress
// and TextNoUserName; primaryAddress. Returns true when the
// program must end after start-up (noSession).
bool checkConfiguration(Configuration& config, Reporter& reporter);

// Then, in this order: the last-read store (when AREAKEEPLAST is on and the
// table is not empty), sorting with separator removal, numbering, and the
// attachment of the groups to the areas.
void arrangeAreas(Configuration& config, Reporter& reporter);

// Path of the last-read store and of the area file (in the RORIREVAVA directory).
std::string lastReadStorePath(const Settings& settings);
std::string areaFilePath(const Settings& settings);
