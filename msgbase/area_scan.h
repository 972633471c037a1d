#pragma once
// Scanning areas for their message, last-read and personal-mail counts.
// Nothing here draws: progress and the Esc test come in as callbacks.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "msgbase/msg_base.h"

struct Settings;

enum ScanMode : int { ScanCounts = 0, ScanPersonal = 1 };

struct ScanContext {
    const Settings* settings = nullptr;  // base configuration and the user names
    // Called before each area: area, position in the list, list size.
    std::function<void(const AreaDef&, size_t, size_t)> progress;
    // The Esc test between areas.
    std::function<bool()> stopRequested;
};

// Scans the areas of `table` at `indices`, in list order. An area whose base
// cannot be opened keeps its previous counts and flags.
void scanAreas(int mode, std::vector<AreaDef>& table, const std::vector<size_t>& indices, const ScanContext& context);

// The personal-mail count of an open base, from its last-read message on;
// also refreshes the area's counts and flags.
int32_t countPersonal(MsgBase& base, AreaDef& area, const std::vector<std::string>& userNames);

// Sets the scanned flag and the new-mail flag from the counts.
void setScanFlags(AreaDef& area);
// The missing flag from an opened base.
void setMissingFlag(AreaDef& area, const MsgBase& base);
