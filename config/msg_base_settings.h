#pragma once
// The plain record the message bases take, filled from the settings for one area.

#include "config/area_def.h"
#include "msgbase/msg_base_config.h"

struct Settings;

// userName is the area's group user when its group has one, else the first USERNAME.
MsgBaseConfig msgBaseConfigFor(const Settings& settings, const AreaDef* area);
