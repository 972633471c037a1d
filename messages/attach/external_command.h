#pragma once
// External programs: the run flags and the switches that set them, and a
// command line taken apart into the program and its arguments. The program
// is started without a shell, so a value from a message can never become a
// command of its own.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum RunFlag : uint32_t {
    RunClearScreen = 0x1,  // CLS
    RunPause = 0x2,        // PAUSE: wait for a key after the program
    RunPauseOnError = 0x4, // PAUSEONERROR: show why it could not start, wait for a key
    RunSwap = 0x8,         // SWAP: accepted, no effect
};
inline constexpr uint32_t kDefaultRunFlags = RunClearScreen | RunPauseOnError | RunSwap;

struct ExternalCommand {
    uint32_t flags = kDefaultRunFlags;
    std::vector<std::string> argv;  // the program, then its arguments
};

// Leading words starting with '-' are switches (CLS, PAUSE, PAUSEONERROR,
// SWAP and their NO forms, without case; others ignored); the first other
// word is the program; the rest of the line is split into its arguments by
// the program's argument rules.
ExternalCommand parseExternalCommand(std::string_view commandLine);

// The command shell: COMSPEC, else SHELL, else /bin/sh, with no arguments.
ExternalCommand shellCommand();
