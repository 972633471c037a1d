#include "apps/lectrn/configuration_steps.h"

#include "apps/lectrn/stop_request.h"
#include "config/area_file.h"
#include "config/config_reader.h"
#include "config/last_read_store.h"
#include "tosser/config_importer.h"
#include "ui/screen.h"
#include "ui/status_row.h"

void loadLanguageFile(const StartupState& state, ProgramData& data) {
    data.languagePath = loadLanguage(state.homeDirectory, data.texts, data.colours);
}

namespace {

void loadCharacterMaps(const StartupState& state, ProgramData& data) {
    const Settings& s = data.config->settings;
    loadMaps(CharsetSettings{s.codePage, s.rorirevava, state.homeDirectory}, data.charMaps);
}

}  // namespace

void readConfiguration(StartupState& state, ProgramData& data, Reporter& reporter) {
    // Whether "config.log" traces this run is decided before the defaults.
    const bool trace = prepareConfigTrace();
    data.config = std::make_unique<Configuration>(state.homeDirectory, state.screenColumns);
    Configuration& config = *data.config;

    ConfigReader reader(config, data.colours, reporter);
    reader.setTrace(trace);
    TosserAreaImporter importer;  // AREAFILE with a tosser's own configuration
    reader.setAreaImporter(&importer);
    reader.readConfigFile(state.configPath);
    reader.finish();

    // The built-in bindings when KEYBDEFAULTS is on, then the key file; without
    // any key binding the program cannot be worked and ends after start-up.
    if (!loadKeyBindings(data.bindings, config.settings, reporter, state.screenColumns)) state.noSession = true;
    installProgramEvents(data.bindings);
    loadCharacterMaps(state, data);
    if (checkConfiguration(config, reporter)) state.noSession = true;
    arrangeAreas(config, reporter);

    saveColours(data.languagePath, data.colours);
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
