#pragma once
// Runs another program with an argument vector (never through a shell), its
// standard output and error collected, with a time limit.

#include <string>
#include <vector>

struct ProgramResult {
    bool started = false;  // the program could be run at all
    bool timedOut = false;
    int exitStatus = -1;   // exit code, or -1 when it did not exit normally
    std::string output;    // standard output and error, interleaved
};

// Searches PATH for args[0]. The child runs in `workDir` when it is not empty.
ProgramResult runProgram(const std::vector<std::string>& args, const std::string& workDir = "",
                         int timeoutSeconds = 60);
// The program is found on PATH.
bool programOnPath(const std::string& name);
