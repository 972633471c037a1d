#pragma once
// The interactive operations on several messages of the open area at once:
// deleting and copying or moving the marked messages (or the current one),
// with their menus, the choice of the target area and the progress window.

#include <cstdint>

#include "msgbase/marked_set.h"
#include "msgbase/msg_base.h"
#include "screens/area_visit.h"
#include "screens/program_context.h"

// Asks, then deletes the marked messages of the area (its tag set) or the
// message currentRel. With marked messages deleted the area's last-read
// number follows its message. True when anything was deleted.
bool deleteMarked(ProgramContext& program, MsgBase& base, MarkedSet& marked, int32_t currentRel);

// Asks, picks the target area, then copies (move: and deletes) the marked
// messages or the message currentRel. True when anything was copied.
bool copyMarked(ProgramContext& program, MsgBase& base, MarkedSet& marked, int32_t currentRel, bool move);

// The target area of a copy from area: AREACOPYTO when it names an existing
// area (taken directly with AREACOPYDIRECT, else preselected in the picker),
// otherwise the picker at the area itself. -1 when cancelled.
int chooseCopyTarget(ProgramContext& program, size_t areaIndex);

// The same on an area visit: its base, the area's tag set and its current
// message (for the reader's services).
bool deleteMarkedInVisit(AreaVisit& visit);
bool copyMarkedInVisit(AreaVisit& visit, bool move);
