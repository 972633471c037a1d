#pragma once
// Ending the program the normal way when it is asked to from outside (SIGTERM,
// SIGHUP, the terminal gone away): every screen quits as by its quit-now
// command, the editor leaves without saving, and dialogs and long operations
// back out with the Esc that the keyboard then gives. The top loop ends, and
// shutdown writes the last-read pointers and the last-read store as after a
// quit by the user.

class KeyBindings;

// The command by which the screen of context quits at once ('A' area list,
// 'L' message list, 'R' reader, 'E' editor); 0 for dialogs ('*').
int stopCommandOf(char context);

// Makes the key bindings the event source of every modal loop, with the stop
// commands taking over while a stop is requested. The bindings must outlive it.
void installProgramEvents(KeyBindings& bindings);
