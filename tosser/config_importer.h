#pragma once
// Plugs the tosser importers into the configuration reader's AREAFILE keyword.

#include "config/config_reader.h"

class TosserAreaImporter : public AreaImporter {
public:
    void importAreas(int type, const std::string& path, ConfigReader& reader) override;
};
