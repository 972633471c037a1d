#pragma once
// A writer killed at a fixed point. runKilledAt runs a piece of code in a
// child process that is ended by SIGKILL just before its n-th change of a file
// (a positioned write, a write to a regular file, a rename), so that a test can
// look at what every point of an operation leaves behind. The calls are
// counted by this library's own definitions of those functions, which take the
// place of the C library's in a test program that links it.

#include <functional>

enum class KillOutcome {
    Killed,    // the child was killed before its n-th change
    Finished,  // the body ended with fewer changes
    Failed,    // no child, or it ended some other way
};

KillOutcome runKilledAt(int n, const std::function<void()>& body);
