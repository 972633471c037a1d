#pragma once
// Process-wide start-up state of the reader, owned by main and passed on.

#include <cstdint>
#include <string>

#include "foundation/program_name.h"


// Exit-code bits by the kind of area a message was saved into.
class ExitCode {
public:
    // kind: 1 echomail, 2 netmail, 3 local, 4 e-mail, 5 news
    void addKind(int kind);
    int value() const { return value_; }

private:
    int value_ = 0;
};

// Exit codes of a run that failed; they lie above the kinds-of-mail bits
// (1 to 31) of a session that wrote mail, so a script can tell them apart.
enum ExitFailure : int {
    ExitNoSession = 32,      // the configuration lacks areas, an address, a user name or key bindings
    ExitNoTerminal = 33,     // the terminal cannot be used (unknown TERM)
    ExitBadCommandLine = 255,  // -1 as a process exit code; also after -h
};

struct StartupState {
    std::string homeDirectory;  // the program's data directory, no trailing separator
    std::string userDirectory;  // the per-user directory, empty when none is needed
    std::string configPath;
    int screenColumns = 80;
    int screenRows = 25;
    // -sw and -sh: the most of the terminal the screen uses, also after a
    // resize (0: not given, the terminal's whole size).
    int columnsLimit = 0;
    int rowsLimit = 0;
    bool writeAreaFileOnly = false;
    bool noSession = false;
    bool startupDone = false;
    ExitCode exitCode;
    int failure = 0;  // an ExitFailure, 0 while nothing has failed
    std::string shellPrompt;
};

// "lectrn.cfg" in the current directory when it exists, else in the home
// directory; when there is none there either and a per-user directory is in
// use, the one in that directory.
std::string defaultConfigPath(const std::string& homeDirectory, const std::string& userDirectory);
// The PROMPT entry prepared for the command shell.
std::string makeShellPrompt(const char* currentPrompt);
