#pragma once
// Starting another program and waiting for it: the external editor, the
// shell and the user's commands. Never through a shell, so that no value
// taken from a message can become a command of its own: the program is
// looked up along PATH and gets exactly the arguments given.
//
// While the child runs, an interrupt or quit from the keyboard reaches the
// child alone (the program ignores them, as system() does); the child starts
// with the default dispositions. The caller hands the terminal over around the
// call (suspendScreen / resumeScreen).

#include <string>
#include <vector>

struct ProcessResult {
    bool started = false;
    int error = 0;        // errno of a failed start
    int exitStatus = -1;  // the exit code, or 128 + the signal that ended it
};

// Runs argv[0] (searched along PATH) with argv; an empty argv starts nothing.
ProcessResult runProcess(const std::vector<std::string>& argv);
// The same with `input` fed to the child's standard input through a pipe,
// which is closed when all of it was written (or the child stopped reading).
// The child runs behind the screen: its output and errors go to /dev/null,
// and the terminal is not handed over.
ProcessResult runProcess(const std::vector<std::string>& argv, const std::string& input);
