/*
 * Handles a start without a configuration file. If the default path has none,
 * setUpMissingConfiguration picks between a dialog and a printed notice. The dialog asks for a
 * name, an address and an optional tosser file, checks each answer and writes the text composed
 * from them. Nothing is created on disk until all three questions are answered, so leaving with
 * Esc changes nothing. Main reads the same path next, so a new file takes effect in the same run.
 */
#include "apps/lectrn/first_run.h"

#include <unistd.h>

#include <climits>
#include <cstdio>

#include "apps/lectrn/program_files.h"
#include "config/keywords.h"
#include "foundation/ftn_address.h"
#include "foundation/paths.h"
#include "foundation/text_utils.h"
#include "ui/dialogs.h"

namespace {

// The type words, a few to a line so that a message box holds them.
std::string typesList() {
    std::string list;
    int onLine = 0;
    for (const cfg::Choice& type : areaFileTypes()) {
        // The first word gets no separator, so onLine counts separators, not words: the fifth one,
        // before the sixth word, breaks the line, which leaves five words on each full line.
        if (!list.empty()) list += ++onLine % 5 == 0 ? ",\n" : ", ";
        list += type.word;
    }
    return list;
}

std::string currentDirectory() {
    char cwd[PATH_MAX];
    return ::getcwd(cwd, sizeof cwd) ? std::string(cwd) : std::string(".");
}

bool writeWholeFile(const std::string& path, const std::string& text) {
    FILE* file = std::fopen(path.c_str(), "wx");  // never over a configuration that appeared meanwhile
    if (!file) return false;
    bool ok = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered text may reach the file only then.
    return std::fclose(file) == 0 && ok;
}

// Asks until the answer passes check (empty: accepted); false on Esc.
template <typename Check>
bool ask(const char* title, std::string& answer, int maxLength, Check check) {
    for (;;) {
        if (!askString(title, answer, maxLength, nullptr, 0)) return false;
        std::string problem = check(answer);
        if (problem.empty()) return true;
        showMessage(problem);
    }
}

}  // namespace

std::string starterConfiguration(const FirstRunAnswers& answers, const std::string& localAreaDirectory) {
    std::string text =
        "; lectrn.cfg: the configuration of lectrn, written at its first run.\n"
        "; Every keyword is described in lectrn.cfg(5) (\"man lectrn.cfg\").\n"
        ";\n"
        "; Who you are. More addresses (points, other networks) go on AKA lines.\n"
        "USERNAME " + answers.userName + "\n"
        "ADDRESS  " + answers.address + "\n"
        ";\n";
    // This test has to agree with runFirstRunDialog, which creates the local area's directory in
    // the same case, when no tosser file was given.
    if (!answers.areaFile.empty()) {
        text += "; The areas, read from the tosser's configuration at every start.\n"
                "AREAFILE " + answers.areaFile + "\n";
    } else {
        text += "; No tosser was named: one local area to start with. Areas of a tosser\n"
                "; come with an AREAFILE line, for example\n"
                ";   AREAFILE FIDOCONFIG /etc/fido/config\n"
                "; single bases with AREADEF lines: tag, description, group, kind,\n"
                "; format, path, address (\".\" is the first ADDRESS).\n"
                "AREADEF LOCAL \"Local messages\" L Local Fido " + localAreaDirectory + " .\n";
    }
    text += ";\n"
            "; Where the Hudson base lies, when the tosser keeps one:\n"
            "; HUDSONPATH /var/spool/fido/hudson\n";
    return text;
}

std::string areaFileProblem(const std::string& answer) {
    // Split as the AREAFILE line will be.
    std::vector<std::string> words = splitArguments(answer, 3);
    if (words.empty()) return {};
    int type = 0;
    // The size test comes first because choose and the file check below rely on both words being
    // there.
    if (words.size() != 2 || !cfg::choose(words[0], areaFileTypes(), type))
        return "Give a type and a file: " + typesList() + ".";
    if (!findFileNoCase(words[1])) return "There is no file " + words[1] + ".";
    return {};
}

// The order matters: noConfigurationNotice advises writing the last place, which is the per-user
// directory when there is one and the home directory otherwise.
std::vector<std::string> configurationPlaces(const std::string& homeDirectory, const std::string& userDirectory) {
    std::vector<std::string> places = {joinPath(currentDirectory(), "lectrn.cfg"), joinPath(homeDirectory, "lectrn.cfg")};
    if (!userDirectory.empty()) places.push_back(joinPath(userDirectory, "lectrn.cfg"));
    return places;
}

std::string noConfigurationNotice(const std::vector<std::string>& places) {
    std::string text = "No configuration was found. Looked for:\n";
    for (const std::string& place : places) text += "  " + place + "\n";
    text += "Write " + places.back() +
            " with at least USERNAME, ADDRESS and the areas (AREAFILE or AREADEF lines),\n"
            "see lectrn.cfg(5), or start lectrn on a terminal to be asked for them.\n";
    return text;
}

bool runFirstRunDialog(const std::string& configPath) {
    showMessage("\03No configuration was found.\n\n\03A few questions set up\n\03" + configPath +
                "\n\n\03Esc leaves without one.");
    FirstRunAnswers answers;
    if (!ask("Your name", answers.userName, 35, [](const std::string& name) {
            return std::string(skipBlanks(name)).empty() ? std::string("A name is needed.") : std::string();
        }))
        return false;
    if (!ask("Your FidoNet address (zone:net/node.point)", answers.address, 40, [](const std::string& address) {
            return isFullAddress(address) ? std::string() : std::string("Give an address as 2:240/1 or 2:240/1.5.");
        }))
        return false;
    if (!ask("Import areas: tosser type and file (Enter: none)", answers.areaFile, 120, areaFileProblem))
        return false;

    std::string directory = directoryOf(configPath);
    stripTrailingSeparator(directory);
    // Spelling out the current directory gives the AREADEF line a path that does not depend on
    // where the program is started later.
    if (directory.empty()) directory = currentDirectory();
    const std::string localArea = joinPath(directory, "local");
    // Each step runs only if the one before it succeeded. The configuration comes last, so it is
    // not written when a directory it needs could not be made.
    bool ok = makeUserDirectory(directory);
    if (ok && answers.areaFile.empty()) ok = makePath(localArea);
    if (ok) ok = writeWholeFile(configPath, starterConfiguration(answers, localArea));
    if (!ok) showMessage("The configuration could not be written to\n" + configPath);
    return ok;
}

void setUpMissingConfiguration(const StartupState& state, bool configGiven, bool screenOpen) {
    // A path named by the user gets neither dialog nor notice, even if no file lies there.
    if (configGiven || fileExists(state.configPath)) return;
    if (screenOpen && !state.writeAreaFileOnly) runFirstRunDialog(state.configPath);
    else std::fputs(noConfigurationNotice(configurationPlaces(state.homeDirectory, state.userDirectory)).c_str(), stderr);
}
