#pragma once
// Changing a stored message: its header (READchangeheader) or its text
// (READchangemsg). What the change does to the header, its control lines and
// its origin lines; the screens lock the message, show the header dialog and
// the editor, and save the result as a rewrite.

#include <ctime>
#include <string>

#include "messages/compose/composition.h"
#include "messages/compose/save_context.h"

// The composition of a change: names, addresses (with domain) and subject
// from the message, the boxes from its attributes (for a text change local
// set and sent cleared, and the file list from the subject of an attach or
// request), the current date and time; outside netmail no recipient address.
Composition compositionForChange(const Settings& settings, const AreaDef& area, int areaIndex,
                                 const MsgHeader& message, bool changesText, time_t now);

// A header change applied to the message read again: names, subject and
// addresses from the composition, written and arrived now, read once (or
// unread with NEWUNREAD), attributes from the boxes.
void applyHeaderChange(MsgHeader& message, const Composition& composition, const AreaDef& area,
                       const Settings& settings, time_t now);

// Completes a message read for a change from its control lines and origin:
// a sender or recipient address whose zone the format keeps only there (a
// *.msg header). Without it the change would be saved with an origin and
// control lines that lack the zone. Call it before the header is changed.
void completeFromControlLines(MsgHeader& message, const FtnAddress& reference);

// Takes the control lines saving writes afresh out of the text, keeping the
// REPLY value and the character set in the header, and in e-mail and news
// areas the RFC header block written by the program.
void removeOwnLinesForChange(MsgHeader& message, const AreaDef& area);

// Each origin line gets the sender address: in its last parentheses, or,
// without any, after the area's origin.
void rewriteOriginAddresses(EditLines& lines, const FtnAddress& sender, const std::string& areaOrigin);

// A subject split into the file list: names at blanks; for a request a
// following word that begins with '!' is the password.
std::vector<FileEntry> filesFromSubject(std::string_view subject, int kind);
