#pragma once
// Getting a finished text ready for the bases: trimmed lines, the origin line
// in one piece at the end, the control lines and RFC lines that saving writes
// itself taken out, carbon copies and crossposts expanded into the recipient
// and area lists, their notes put in front, and the text translated into the
// area's character set.

#include <optional>

#include "messages/compose/save_context.h"

// The text to write, or nothing when it became empty. Fills message.recipients
// (the header's recipient first), message.areas (the target area first), the
// two modes and the header's character set; asks the CC and crosspost menus
// through the context's interaction at most once each.
std::optional<TextLines> prepareForSaving(SaveContext& context, TextLines text, SaveMessage& message);

// Whether a line is one of the control lines saving writes itself (a changed
// message gets fresh ones).
bool isOwnControlLine(std::string_view line);
// Whether a line is one of the RFC header lines saving writes itself.
bool isOwnRfcLine(std::string_view line);
