/*
 * Maps message kinds to exit-code bits, chooses the configuration path and builds the PROMPT entry
 * for a shell.
 */
#include "apps/lectrn/startup_state.h"

#include <cstdio>

#include "foundation/paths.h"

void ExitCode::addKind(int kind) {
    // Kind 1 sets bit 2 and kind 2 sets bit 1, so kinds 1 and 5 together give 2 | 16 = 18.
    static const int kBits[6] = {0, 2, 1, 4, 8, 16};
    if (kind >= 1 && kind <= 5) value_ |= kBits[kind];
}

std::string defaultConfigPath(const std::string& homeDirectory, const std::string& userDirectory) {
    if (fileExists("lectrn.cfg")) return "lectrn.cfg";
    std::string beside = joinPath(homeDirectory, "lectrn.cfg");
    if (userDirectory.empty() || fileExists(beside)) return beside;
    return joinPath(userDirectory, "lectrn.cfg");
}

std::string makeShellPrompt(const char* currentPrompt) {
    char buffer[256];
    std::snprintf(buffer, sizeof buffer, "PROMPT=[Type 'EXIT' to return to Lectern]\n\r%.100s",
                  currentPrompt ? currentPrompt : "");
    return buffer;
}
