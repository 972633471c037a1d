/*
 * Opens the one lookup source that the settings' kind asks for.
 */
#include "nodelist/node_source.h"

OpenedNodeSource openNodeSource(const NodeSourceSettings& settings) {
    OpenedNodeSource opened;
    switch (settings.kind) {
        case NodeSourceUserList: opened.source = openUserList(settings.userList, settings.reference); break;
        case NodeSourceVersion7: opened.source = openVersion7(settings); break;
        // Returned whole, since it carries its own status and fault; the other two report failure
        // only by a null source.
        case NodeSourceCompiled: return openCompiledSource(settings.directory);
        default: break;
    }
    if (opened.source) opened.status = NodeSourceStatus::ok;
    return opened;
}
