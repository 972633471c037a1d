#pragma once
// Creates the message base object of an area by its storage format.

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "msgbase/msg_base.h"
#include "msgbase/msg_base_config.h"

// The MAPPATH rewriting: every occurrence of each "from" (without case) becomes its "to".
std::string applyPathMaps(const std::string& path, const std::vector<std::pair<std::string, std::string>>& maps);

// A new, unopened base for the area, or nothing for a format without a base
// (the display-only formats included). The base keeps a pointer to the area.
std::unique_ptr<MsgBase> openAreaBase(const AreaDef& area, const MsgBaseConfig& config);
