#pragma once
// Carbon copies typed into a netmail text: "CC: name address, #hidden name
// address, <file of recipients".

#include <string_view>
#include <vector>

#include "messages/compose/save_context.h"

// A line starting with "CC:" (without case).
bool isCcLine(std::string_view line);

// Appends the recipients of the text after "CC:" to list. Parts are split at
// commas; a part starting with '<' or '@' names a file whose lines (a ';'
// starts a comment) are recipients. Addresses are completed from reference.
void addCcRecipients(std::string_view text, const FtnAddress& reference, std::vector<SaveRecipient>& list);

// One recipient: an optional '#' (a hidden copy), the name, and the address,
// which starts at a '#' inside the text or at the first word that is an FTN
// address. Nothing for a part without a name or without an address.
bool parseCcRecipient(std::string_view part, const FtnAddress& reference, SaveRecipient& out);

// The lines saving puts in front of the text for the copies (every recipient
// after the first that is not hidden): mode 102 one "CC: " list broken before
// a name that would pass margin, modes 101 and 103 one line per copy (101 as
// a control line). Nothing for the other modes.
TextLines ccNoteLines(int mode, const std::vector<SaveRecipient>& recipients, int margin);
