#pragma once
// Observation points for tests of how a Squish base behaves when its writer
// dies half-way through a change or waits for another program. Both are null in
// normal use, where they cost one comparison each.

namespace squish {

struct TestHooks {
    // Called after every write to the base files (and after cutting `.sqi`), so a
    // test child can _exit() at a chosen step the way kill -9 would stop it.
    void (*afterWrite)() = nullptr;
    // Called each time a change has given the lock back to let another program
    // finish a message it is creating or replacing, before the lock is taken again.
    void (*whileWaiting)() = nullptr;
};

extern TestHooks testHooks;

}  // namespace squish
