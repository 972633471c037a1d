#pragma once
// The address book as the header dialog uses it: an entry found by its macro
// name, applied to the recipient fields, and the rows of its pick list.

#include <string>
#include <string_view>

#include "messages/compose/composition.h"

// The entry whose macro name is the text (no case), or null.
const AddressBookEntry* findAddressBookEntry(const Settings& settings, std::string_view text);

// The recipient name, in netmail the address, the subject while it is empty,
// the reply address of an e-mail entry and the entry's attribute boxes (set,
// never cleared). A USENETMACRO without gate name or address goes to
// UUCPGATE. When the recipient address changed, the sender address is matched
// to it again.
void applyAddressBookEntry(Composition& composition, const AddressBookEntry& entry, const Settings& settings,
                           const AreaDef& target);

// AKA matching after the recipient address changed: the sender address is
// matched to the new one when the target area matches AKAs.
void matchSenderToRecipient(Composition& composition, const Settings& settings, const AreaDef& target);

// One row of the pick list: macro name, e-mail address or name, address.
std::string addressBookRow(const AddressBookEntry& entry, const Settings& settings);
