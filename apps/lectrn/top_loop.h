#pragma once
// The session of lectrn between start-up and shutdown: the area list, the
// start-up scans, and the area visits the list opens, until the user quits.

#include <functional>

#include "apps/lectrn/configuration_steps.h"
#include "apps/lectrn/startup_state.h"
#include "screens/area_visit.h"

// The Hudson size warning of the start-up: TextHudsonTooLarge when msgtxt.bbs in
// the HUDSONPATH directory is larger than HUDSONSIZEWARN.
void warnHudsonSize(const Settings& settings, Reporter& reporter);

// Runs the session when the screen is open (nothing otherwise). The kinds of mail written are added to state.exitCode.
// installServices connects the program's other parts to the session's program context first.
void runSession(StartupState& state, ProgramData& data, const ReaderRunner& reader,
                const std::function<void(ProgramContext&)>& installServices = {});

// The top loop on a program context: the area list over the whole screen
// but the bottom row, the start-up scans, then list and visits by their
// return codes until CommandQuit. The idle tick polls the rescan semaphores and
// refreshes the status-row clock meanwhile.
void runTopLoop(ProgramContext& program, const ReaderRunner& reader);
