#pragma once
// READfilerequest: the file names the message on screen offers, chosen in
// the request window, become a file request composed as a reply into the
// AREAFREQTO area.

#include "messages/compose/compose_flow.h"
#include "screens/area_visit.h"

// Scans the body the reader holds (`current`, after its hiding), runs the
// request window and, unless it was cancelled or left without requests,
// composes the request through env (kinds reply and moved, the AREAFREQTO
// tag of the current area as the shown area, no body). Cancelled when
// nothing was composed.
ComposeOutcome requestFromMessage(AreaVisit& visit, const MsgHeader& current, ComposeEnvironment& env);
