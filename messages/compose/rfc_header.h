#pragma once
// The gateway side of saving: the area's Internet address, the RFC-822 header
// lines written at the top of e-mail and news messages, and the "To:" line
// that names the Internet recipient of a message sent through a gateway.

#include <string>
#include <string_view>

#include "messages/compose/save_context.h"

// The group's (or READchangeemail's) address, else the first RFCADDRESS,
// else "(invalid email address)".
std::string areaEmailAddress(const AreaDef& area, const Settings& settings);

// "<Lectern.%lu.%s>" with the serial and the area's address.
std::string rfcMessageIdText(uint32_t serial, const AreaDef& area, const Settings& settings);

// From, Newsgroups, Date, Message-ID, References, Organization, X-Newsreader
// and the empty line that ends the header.
TextLines rfcHeaderLines(const AreaDef& area, const Settings& settings, const MsgHeader& header,
                         const std::string& messageId);

// "Wed, 01 Jan 00 12:00:00 +0100" style: weekday, day, month, two-digit year,
// time and the offset.
std::string rfcDate(const DateTime& written, int32_t timeZoneOffset);

// Puts "To: address" and an empty line in front of the text, unless the text
// already starts with that line.
void prependGatewayTo(TextLines& text, std::string_view internetAddress);
