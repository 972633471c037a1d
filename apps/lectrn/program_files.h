#pragma once
// Where the program's own files are on a Linux system: its read-only data
// (language file, help file, character maps) beside the binary in a build
// tree or in ../share/lectern when installed, and the user's writable files
// in a per-user directory when the data directory is not the user's to write.

#include <string>

struct ProgramFiles {
    // The home directory the rest of the program sees: where its data lies.
    std::string dataDirectory;
    // $XDG_CONFIG_HOME/lectern (~/.config/lectern); empty when the program runs
    // from a directory the user writes, as a build tree, where everything
    // stays beside it.
    std::string userDirectory;
};

// programDirectory: the directory of the binary. xdgConfigHome and home are
// the environment's XDG_CONFIG_HOME and HOME (null when unset).
ProgramFiles locateProgramFiles(const std::string& programDirectory, const char* xdgConfigHome,
                                const char* home);

// The per-user directory made (mode 0700) when it is missing; false when it
// cannot be.
bool makeUserDirectory(const std::string& userDirectory);
