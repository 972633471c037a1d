#pragma once
// READreadbody and READreadrealbody: the text of a stored message replaced by
// the lines of a file and saved over it as composing saves a changed
// message (fresh control lines, the text in the area's character set).

#include "messages/compose/save_context.h"
#include "messages/text/edit_line.h"

// Message `number` (relative) of base, of area `areaIndex`, gets `lines` as
// its text; the control lines it had that saving does not write itself stay
// in front. False, with the base's error reported, when it could not be read
// or written.
bool saveReplacedBody(SaveContext& context, MsgBase& base, int areaIndex, int number, const EditLines& lines);
