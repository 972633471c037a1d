#pragma once
// Twit rules: messages from (or to, or about) people the user does not want to
// read are shown, blanked, skipped or ignored by the rules of the area's
// settings.

#include <optional>

#include "config/area_settings.h"
#include "config/settings.h"
#include "msgbase/msg_base.h"

// The action of the first rule that matches the message, with a rule's NONE
// replaced by the area's TWITMODE; nothing when no rule matches or the action
// comes out as NONE. Recipient rules only match in netmail areas (areaKind 2),
// where the recipient address means something.
std::optional<TwitMode> twitAction(const AreaSettings& area, int areaKind, const MsgHeader& header);

// Whether moving through the area passes over the message: always for IGNORE,
// for SKIP unless the message is addressed to one of the user's names.
bool isSkipped(std::optional<TwitMode> action, const Settings& settings, const MsgHeader& header);
