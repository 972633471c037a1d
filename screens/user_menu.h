#pragma once
// The user menu: the entries of the key file for one screen, as a menu whose
// choice runs the entry's commands through the following events.

class KeyBindings;

// Lists the menu entries of context whose base kind is MenuAll or baseKind
// (the current area's format 1..4; -1 without an area, so only MenuAll
// entries), in table order and at most screenRows - 4 of them. Without any, a
// message box shows TextNoUserMenuEntries. True when an entry was chosen and its
// steps now wait for the next events.
bool showUserMenu(KeyBindings& bindings, int baseKind, char context);
