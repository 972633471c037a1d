/*
 * Walks the arguments from left to right, stores each option in the StartupState and tells the
 * caller whether to start or print the usage. Main fills in the terminal size and the default path
 * beforehand, so an option replaces those values, and a later repeat replaces an earlier one.
 */
#include "apps/lectrn/command_line.h"

#include "foundation/text_utils.h"

CommandLineResult parseCommandLine(int argc, const char* const* argv, StartupState& state) {
    for (int i = 1; i < argc; ++i) {
        std::string_view arg = argv[i];
        if (arg.empty() || (arg[0] != '-' && arg[0] != '/')) continue;
        // Only one lead character is cut, so "--help" becomes "-help", which is why the long names
        // below keep a dash.
        std::string_view name = arg.substr(1);
        const bool hasValue = i + 1 < argc;
        if (equalsNoCase(name, "h") || equalsNoCase(name, "-help")) {
            return CommandLineResult::ShowUsage;
        } else if (equalsNoCase(name, "w") || equalsNoCase(name, "-write")) {
            state.writeAreaFileOnly = true;
            state.noSession = true;
        } else if (equalsNoCase(name, "c") || equalsNoCase(name, "-config")) {
            if (!hasValue) return CommandLineResult::ShowUsage;
            // The value is taken even if it starts with a dash, and ++i keeps the loop from
            // reading it as an option.
            state.configPath = argv[++i];
        } else if (equalsNoCase(name, "sw") || equalsNoCase(name, "-screenwidth")) {
            if (!hasValue) return CommandLineResult::ShowUsage;
            state.screenColumns = int(parseLong(argv[++i]));
            // The limit is what StartupScreen::open passes on to bound the screen.
            state.columnsLimit = state.screenColumns;
        } else if (equalsNoCase(name, "sh") || equalsNoCase(name, "-screenheight")) {
            if (!hasValue) return CommandLineResult::ShowUsage;
            state.screenRows = int(parseLong(argv[++i]));
            state.rowsLimit = state.screenRows;
        } else {
            return CommandLineResult::ShowUsage;
        }
    }
    return CommandLineResult::Run;
}

std::string bannerText() {
    return std::string("\n\r") + kProgramName + "\n\r" +
           "Copyright (C) The Lectern developers. All rights reserved.\n\r" + "\n\r";
}

std::string usageText(const std::string& configPath) {
    return bannerText() +
           "\n\rUsage: LECTRN.EXE <options>\n\r\n\r"
           "       -h, --help             show this help\n\r"
           "       -w, --write            write areafile\n\r"
           "       -c <file>, --config    read config file [" +
           configPath +
           "]\n\r"
           "       -sw, --screenwidth     set screen width\n\r"
           "       -sh, --screenheight    set screen height\n\r";
}
