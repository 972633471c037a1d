#pragma once
// The message information window: the current message's header and its area,
// one language text per row, in a 70 x 19 window until a closing key.

#include "msgbase/msg_base.h"
#include "screens/area_visit.h"
#include "screens/program_context.h"

// The texts of the window's rows, index = row (rows without text are empty).
std::vector<std::string> messageInfoRows(const ProgramContext& program, const AreaDef& area, const MsgHeader& header);

// Shows the window for header (the message the reader shows) of base's area
// and waits for Esc, Enter, Space or a cursor key.
void showMessageInfo(ProgramContext& program, const MsgBase& base, const MsgHeader& header);

// The same for the reader's service: the visit's base.
void showMessageInfoInVisit(AreaVisit& visit, const MsgHeader& header);
