#pragma once
// The control lines (kludges) a saved message carries, in the order tossers
// and readers expect them, and the RFC header lines of gated mail.

#include <string>
#include <string_view>

#include "messages/compose/save_context.h"

inline constexpr const char* kShortProductId = "LEC2 1.50.b6";
inline constexpr const char* kLongProductId = "Lectern/2 1.50.beta6+";

// Fills header.controlLines (and header.rfcLines in e-mail and news areas
// with RFCBODY) for a copy written into area: AREA with areaLineTag, the area
// the message was first written to (when that is given and the area has
// AREAADDORIGID), FMPT/TOPT/INTL in netmail, MSGID with a new serial,
// REPLY, PID, CHRS or CHARSET, FLAGS, TZUTC, X-Newsreader. Uses from, orig,
// dest, written, attributes, replyId, charset and references of the header;
// leaves the MSGID value in msgId and, with RFCMSGID or RFCBODY, the
// Message-ID text in rfcMessageId.
void buildControlLines(SaveContext& context, const AreaDef& area, MsgHeader& header,
                       std::string_view areaLineTag);

// "+0100", "-0500": TIMEZONEOFFSET as sign and four digits.
std::string timeZoneText(int32_t offset);
