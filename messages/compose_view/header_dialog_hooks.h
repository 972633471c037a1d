#pragma once
// What the header dialog borrows from other parts of the program: the nodelist
// lookup and the file-list windows. The program sets them; a hook left unset
// leaves its key idle.

#include <cstdint>
#include <functional>
#include <string>

#include "messages/compose/composition.h"

struct HeaderDialogHooks {
    // Looks `searchText` (a name, or an address as typed) up in the configured
    // nodelist and lets the user pick an entry. False when the user cancelled
    // or no nodelist can be used; `picked` is then left alone.
    std::function<bool(const std::string& searchText, Party& picked)> lookupNode;
    // Ctrl+A: the user edits the composition's file list. `attributes` are the
    // attribute bits as the check boxes stand. Returns the kind the list has
    // now (FileListRequest or FileListAttach), or FileListNone when the user
    // backed out before a window opened.
    std::function<int(uint32_t attributes, Composition& composition)> editFileList;
};
