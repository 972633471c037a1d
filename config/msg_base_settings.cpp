/*
 * Flattens the settings and one area's group into the record that message bases work from, copying
 * values and turning unset paths into empty strings.
 */
#include "config/msg_base_settings.h"

#include "config/settings.h"

MsgBaseConfig msgBaseConfigFor(const Settings& settings, const AreaDef* area) {
    MsgBaseConfig c;
    c.fidoLastRead = settings.fidoLastRead;
    c.fidoUserNo = settings.fidoUserNo;
    c.hudsonPath = settings.hudsonPath.value_or(std::string());
    c.hudsonSysPath = settings.hudsonSysPath.value_or(std::string());
    c.hudsonUserNo = settings.hudsonUserNo;
    c.squishUserNo = settings.squishUserNo;
    // The area may be null, and its settings are null outside groups, so both are tested before
    // the group user. With no user names either, userName keeps its initial value.
    if (area && area->settings && area->settings->groupUser) c.userName = area->settings->groupUser->name;
    else if (!settings.userNames.empty()) c.userName = settings.userNames.front().name;
    c.pathMaps = settings.pathMaps;
    return c;
}
