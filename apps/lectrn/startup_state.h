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

struct StartupState {
    std::string homeDirectory;  // the program's data directory, no trailing separator
    std::string userDirectory;  // the per-user directory, empty when none is needed
    std::string configPath;
    int screenColumns = 80;
    int screenRows = 25;
    bool screenSizeGiven = false;  // -sw or -sh on the command line
    bool writeAreaFileOnly = false;
    bool noSession = false;
    bool startupDone = false;
    ExitCode exitCode;
    std::string shellPrompt;
};

// "lectrn.cfg" in the current directory when it exists, else in the home
// directory; when there is none there either and a per-user directory is in
// use, the one in that directory.
std::string defaultConfigPath(const std::string& homeDirectory, const std::string& userDirectory);
// The PROMPT entry prepared for the command shell.
std::string makeShellPrompt(const char* currentPrompt);
