#include "apps/lectrn/configuration_steps.h"

#include "apps/lectrn/stop_request.h"
#include "config/area_file.h"
#include "config/config_reader.h"
#include "config/last_read_store.h"
#include "apps/lectrn/program_files.h"
#include "foundation/paths.h"
#include "tosser/config_importer.h"
#include "ui/screen.h"
#include "ui/status_row.h"

void loadLanguageFile(const StartupState& state, ProgramData& data) {
    data.languagePath = loadLanguage(state.homeDirectory, data.texts, data.colours);
    // A language file the user put in the current directory is theirs to write.
    if (state.userDirectory.empty() || data.languagePath != joinPath(state.homeDirectory, kLanguageFileName))
        return;
    data.languageSource = data.languagePath;
    data.languagePath = joinPath(state.userDirectory, kLanguageFileName);
    // Only the colours come from the copy: the texts stay those of the
    // installed program, which an upgrade may have changed.
    LanguageTexts unused;
    ColourTable own = data.colours;
    if (readLanguageFile(data.languagePath, unused, own) == LanguageStatus::Ok) data.colours = own;
}

namespace {

void loadCharacterMaps(const StartupState& state, ProgramData& data) {
    const Settings& s = data.config->settings;
    // The per-user directory holds maps only when the user put some there;
    // otherwise the program's own are read.
    std::string directory = s.rorirevava;
    if (directory == state.userDirectory && !fileExists(joinPath(directory, "readmaps.dat")))
        directory = state.homeDirectory;
    loadMaps(CharsetSettings{s.codePage, directory, state.homeDirectory}, data.charMaps);
}

void saveLanguageColours(const StartupState& state, const ProgramData& data) {
    if (data.languageSource.empty()) {
        saveColours(data.languagePath, data.colours);
    } else if (makeUserDirectory(state.userDirectory)) {
        saveColoursCopy(data.languageSource, data.languagePath, data.colours);
    }
}

}  // namespace

void readConfiguration(StartupState& state, ProgramData& data, Reporter& reporter) {
    // Whether "config.log" traces this run is decided before the defaults.
    const bool trace = prepareConfigTrace();
    data.config = std::make_unique<Configuration>(state.homeDirectory, state.screenColumns);
    Configuration& config = *data.config;
    // The user's files go to the per-user directory unless RORIREVAVA (or,
    // for the key file, LECTRNKEYS) says otherwise.
    if (!state.userDirectory.empty()) {
        config.settings.rorirevava = state.userDirectory;
        config.settings.lectrnKeys = joinPath(state.userDirectory, "lectkeys.cfg");
    }

    ConfigReader reader(config, data.colours, reporter);
    reader.setTrace(trace);
    TosserAreaImporter importer;  // AREAFILE with a tosser's own configuration
    reader.setAreaImporter(&importer);
    reader.readConfigFile(state.configPath);
    reader.finish();
    if (!state.userDirectory.empty() && config.settings.rorirevava == state.userDirectory)
        makeUserDirectory(state.userDirectory);

    // The built-in bindings when KEYBDEFAULTS is on, then the key file; without
    // any key binding the program cannot be worked and ends after start-up.
    if (!loadKeyBindings(data.bindings, config.settings, reporter, state.screenColumns)) state.noSession = true;
    installProgramEvents(data.bindings);
    loadCharacterMaps(state, data);
    if (checkConfiguration(config, reporter)) state.noSession = true;
    arrangeAreas(config, reporter);

    saveLanguageColours(state, data);
}

void writeAreaFileIfAsked(const StartupState& state, const ProgramData& data, Reporter& reporter) {
    if (!state.writeAreaFileOnly) return;
    // A note of what is being done, not a question: on the screen it goes to the
    // status line, so a -w run from a terminal does not wait for a key.
    if (screenIsOpen()) setStatusText(data.texts.text(TextWritingAreaFile));
    else reporter.report(TextWritingAreaFile);
    writeAreaFile(areaFilePath(data.config->settings), data.config->areas, reporter);
}

void writeLastReadStoreAtShutdown(const StartupState& state, const ProgramData& data) {
    // Without a session nothing can have changed the counters; writing the
    // store then would only lose the records of areas a broken configuration
    // failed to define.
    if (!data.config || state.noSession || !data.config->settings.areaKeepLast) return;
    writeLastReadStore(lastReadStorePath(data.config->settings), data.config->areas);
}
