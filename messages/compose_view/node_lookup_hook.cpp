/*
 * Passes the lookup on, with the party split into name and address.
 */
#include "messages/compose_view/node_lookup_hook.h"

#include "screens/nodelist_lookup.h"

bool lookupNodeOnScreen(const Settings& settings, const std::string& searchText, Party& picked) {
    return lookupNodeOnScreen(settings, searchText, picked.name, picked.address);
}
