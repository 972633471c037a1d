#pragma once
// The configuration the message bases and the tosser notes take, drawn from
// the program's settings.

#include "config/area_def.h"
#include "msgbase/msg_base_config.h"
#include "msgbase/tosser_notes.h"

struct Settings;

// The area's own user name (its group's USERNAME) wins over the first USERNAME.
MsgBaseConfig msgBaseConfigFor(const AreaDef& area, const Settings& settings);
TosserNoteConfig tosserNoteConfigOf(const Settings& settings);
