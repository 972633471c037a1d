/*
 * Copies the parts of the settings that the message bases and the tosser notes need into
 * configuration structs of their own. Optional paths that are not set become empty strings. Paths
 * are copied as configured, and the path maps go along beside them without being applied here.
 */
#include "msgbase/base_settings.h"

#include "config/area_settings.h"
#include "config/settings.h"

MsgBaseConfig msgBaseConfigFor(const AreaDef& area, const Settings& settings) {
    MsgBaseConfig config;
    config.fidoLastRead = settings.fidoLastRead;
    config.fidoUserNo = settings.fidoUserNo;
    config.hudsonPath = settings.hudsonPath.value_or("");
    config.hudsonSysPath = settings.hudsonSysPath.value_or("");
    config.hudsonUserNo = settings.hudsonUserNo;
    config.squishUserNo = settings.squishUserNo;
    config.pathMaps = settings.pathMaps;
    // Without a group user and without any user names, userName keeps its initial value.
    if (area.settings && area.settings->groupUser) config.userName = area.settings->groupUser->name;
    else if (!settings.userNames.empty()) config.userName = settings.userNames.front().name;
    return config;
}

TosserNoteConfig tosserNoteConfigOf(const Settings& settings) {
    TosserNoteConfig config;
    // Files of one kind keep their order from the settings; a semaphore of another kind is passed
    // over.
    for (const Semaphore& s : settings.semaphores) {
        if (s.kind == SemaphoreNetScan) config.netScanSemaphores.push_back(s.file);
        if (s.kind == SemaphoreEchoScan) config.echoScanSemaphores.push_back(s.file);
        if (s.kind == SemaphoreBusy) config.busyFlags.push_back(s.file);
    }
    config.hudsonSysPath = settings.hudsonSysPath.value_or("");
    config.hudsonPath = settings.hudsonPath.value_or("");
    config.jamPath = settings.jamPath.value_or("");
    config.echoTossFile = settings.squishEchoToss;
    return config;
}
