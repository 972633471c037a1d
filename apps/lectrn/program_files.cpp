#include "apps/lectrn/program_files.h"

#include <sys/stat.h>
#include <unistd.h>

#include "config/language.h"
#include "foundation/paths.h"

namespace {

bool hasLanguageFile(const std::string& directory) {
    return fileExists(joinPath(directory, kLanguageFileName));
}

std::string userConfigDirectory(const char* xdgConfigHome, const char* home) {
    // An XDG_CONFIG_HOME that is not absolute is to be ignored.
    if (xdgConfigHome && xdgConfigHome[0] == '/') return joinPath(xdgConfigHome, "lectern");
    if (home && *home) return joinPath(joinPath(home, ".config"), "lectern");
    return {};
}

}  // namespace

ProgramFiles locateProgramFiles(const std::string& programDirectory, const char* xdgConfigHome,
                                const char* home) {
    ProgramFiles files;
    files.dataDirectory = programDirectory;
    bool installed = false;
    if (!hasLanguageFile(programDirectory)) {
        if (auto full = fullPath(joinPath(programDirectory, "../share/lectern"), 4096); full && hasLanguageFile(*full)) {
            files.dataDirectory = *full;
            installed = true;
        }
    }
    // An installed copy keeps its data read-only even for root, who could
    // write there: the user's files never go under the prefix.
    if (installed || ::access(files.dataDirectory.c_str(), W_OK) != 0)
        files.userDirectory = userConfigDirectory(xdgConfigHome, home);
    return files;
}

bool makeUserDirectory(const std::string& userDirectory) {
    if (directoryExists(userDirectory)) return true;
    std::string parent = directoryOf(userDirectory);
    stripTrailingSeparator(parent);
    if (!parent.empty() && !directoryExists(parent) && !makePath(parent)) return false;
    return ::mkdir(userDirectory.c_str(), 0700) == 0 || directoryExists(userDirectory);
}
