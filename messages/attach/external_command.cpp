/*
 * Takes a configured command line apart into run flags and an argument list, or builds the list
 * for a command shell. Switches change the default flags one after the other, so the last one for
 * a flag wins.
 */
#include "messages/attach/external_command.h"

#include <cstdlib>

#include "foundation/text_utils.h"

namespace {

struct Switch {
    const char* name;
    uint32_t bit;
};
const Switch kSwitches[] = {{"CLS", RunClearScreen}, {"PAUSE", RunPause}, {"PAUSEONERROR", RunPauseOnError},
                            {"SWAP", RunSwap}};

void applySwitch(std::string_view word, uint32_t& flags) {
    // The length test keeps a bare "NO" from becoming an empty switch name.
    const bool off = word.size() > 2 && equalsNoCase(word.substr(0, 2), "NO");
    const std::string_view name = off ? word.substr(2) : word;
    for (const Switch& s : kSwitches)
        if (equalsNoCase(name, s.name)) {
            if (off) flags &= ~s.bit;
            else flags |= s.bit;
            return;
        }
}

}  // namespace

ExternalCommand parseExternalCommand(std::string_view commandLine) {
    ExternalCommand command;
    std::string_view rest = skipBlanks(commandLine);
    while (!rest.empty() && rest[0] == '-') {
        const size_t end = rest.find_first_of(" \t");
        // The dash is cut off here. "-NOCLS -PAUSE list a.txt" takes the default 0xD to 0xC, then
        // 0xE, and leaves "list" and "a.txt".
        applySwitch(rest.substr(1, end == std::string_view::npos ? std::string_view::npos : end - 1), command.flags);
        rest = end == std::string_view::npos ? std::string_view() : skipBlanks(rest.substr(end));
    }
    command.argv = splitArguments(rest, 256);
    return command;
}

ExternalCommand shellCommand() {
    ExternalCommand command;
    const char* comspec = std::getenv("COMSPEC");
    const char* shell = std::getenv("SHELL");
    // A variable that is set but empty counts as missing.
    command.argv.push_back(comspec && *comspec ? comspec : shell && *shell ? shell : "/bin/sh");
    return command;
}
