#pragma once
// The rescan semaphores (SEMAPHORE SCAN / PMSCAN): files another program
// creates to ask for a scan. Polled from the idle tick at most once per
// IDLETIME seconds; each existing file's areas are scanned and the file is
// deleted.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "screens/program_context.h"

// The areas of a semaphore's selection, in table order: ALL (every area), NET
// (netmail areas), ECHO (echomail areas), or the tags listed in a file (one
// per line, comments removed; unknown tags skipped).
std::vector<size_t> semaphoreAreas(const ProgramContext& program, const std::string& selection);

class RescanPoller {
public:
    using Clock = std::chrono::steady_clock;
    explicit RescanPoller(ProgramContext& program) : program_(program) {}

    // Handles the semaphores when the interval has passed (or on the first
    // call); true when at least one scan ran. Nothing before start-up has
    // finished, with IDLETIME 0, or while a poll is already running.
    bool poll(Clock::time_point now = Clock::now());

private:
    ProgramContext& program_;
    bool running_ = false;
    bool polled_ = false;
    Clock::time_point last_{};
};
