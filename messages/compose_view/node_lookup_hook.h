#pragma once
// The nodelist lookup as the header dialog borrows it (HeaderDialogHooks::
// lookupNode): the program fills the hook with
//
//     hooks.lookupNode = [&settings](const std::string& text, Party& picked) {
//         return lookupNodeOnScreen(settings, text, picked);
//     };

#include <string>

#include "config/settings.h"
#include "messages/compose/composition.h"

// Looks searchText up in the configured nodelist; on accept the picked node's
// sysop name and address go into `picked` and the result is true. On cancel,
// or when no nodelist can be used (which the user is told), `picked` stays.
bool lookupNodeOnScreen(const Settings& settings, const std::string& searchText, Party& picked);
