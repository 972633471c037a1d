#pragma once
// The numbered commands that key bindings produce.
//
// Every command has a fixed number (1 to 180); the first four letters of its
// name tell the screen it belongs to (AREA, LIST, READ, EDIT), and within a
// group the numbers follow the alphabetical order of the names. The numbers
// travel through the event records of the modal loops, so they never change.

#include <cstdint>
#include <string_view>

constexpr int kCommandCount = 180;

// The macro commands type their parameters into whatever reads keys next.
enum MacroCommand : int32_t { AREAmacro = 19, LISTmacro = 47, READmacro = 95, EDITmacro = 160 };

// Named numbers for the commands that other code asks for by number.
enum KeyCommand : int32_t {
    AREAusermenu = 30,
    LISTusermenu = 58,
    READgotomsgno = 85,
    READnewmsg = 109,
    READusermenu = 131,
    EDITusermenu = 176,
};

// The number of a command name compared without regard to case, or -1.
int commandNumber(std::string_view name);
// The name of a command number, or null outside 1..180.
const char* commandName(int number);
bool isMacroCommand(int number);
// The context letter of a command ('A', 'L', 'R', 'E'), or 0 outside 1..180.
char commandContext(int number);
