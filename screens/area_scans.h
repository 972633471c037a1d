#pragma once
// The scans of the area list: counting and personal-mail scans of a list of
// areas with the progress window, and the scans at start-up chosen by the
// AREASCAN and AREAPMSCAN pattern lists.

#include <cstddef>
#include <string>
#include <vector>

#include "screens/program_context.h"

// mode 0 counts, 1 counts personal mail; Esc stops after the current area.
void scanAreasWithProgress(ProgramContext& program, int mode, const std::vector<size_t>& indices);

// The areas whose tag matches a pattern of scan and either a pattern of
// include or none of exclude (wildcards without case), in table order.
std::vector<size_t> areasForScan(const std::vector<AreaDef>& areas, const std::vector<std::string>& scan,
                                 const std::vector<std::string>& include, const std::vector<std::string>& exclude);

// The start-up scans: counting with the AREASCAN lists, then personal mail with
// the AREAPMSCAN lists. False when neither list is configured.
bool runStartupScans(ProgramContext& program);
