#pragma once
// The header dialog of a message being written or changed: sender and
// recipient with their addresses, the subject and the attribute check boxes,
// with the address book (Enter in the recipient name, Ctrl+M), the nodelist
// (an address still missing after Enter, Shift+F10) and the file list of an
// attach or request (Ctrl+A).

#include <cstdint>

#include "messages/compose/composition.h"
#include "messages/compose_view/header_dialog_hooks.h"
#include "platform/key_codes.h"
#include "screens/program_context.h"

// What the title row shows: "number/count tag" (for a new message both are
// the area's count plus one).
struct HeaderDialogTitle {
    int32_t number = 0;
    int32_t count = 0;
};

// Shows the dialog on the composition. OK (F10, Ctrl+Enter, Enter in the
// subject) stores the fields into it and returns true; Esc returns false and
// leaves it as it was.
bool headerDialog(ProgramContext& program, Composition& composition, const HeaderDialogTitle& title,
                  const HeaderDialogHooks& hooks);

// The keys of the dialog that are no field's own.
KeyCode addressBookKey();   // Ctrl+M
KeyCode nodelistKey();      // Shift+F10
KeyCode fileListKey();      // Ctrl+A
