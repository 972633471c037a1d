#pragma once
// The start-up and shutdown steps that concern the language file and the
// configuration, in the order main runs them.

#include <memory>
#include <string>

#include "apps/lectrn/startup_state.h"
#include "config/colour_table.h"
#include "config/configuration.h"
#include "config/charset/char_maps.h"
#include "config/language.h"
#include "config/reporter.h"
#include "screens/key_bindings.h"

// What the language file and the configuration give the program for the whole run.
struct ProgramData {
    LanguageTexts texts;
    ColourTable colours;
    std::string languagePath;    // where the colours are written back
    std::string languageSource;  // the file read, when languagePath is a per-user copy of it
    std::unique_ptr<Configuration> config;
    CharMaps charMaps;
    KeyBindings bindings;  // the event source of every screen once installed
};

// Loads lectrn.lng (current directory, else the home directory); a missing or
// damaged file ends the program with exit code 1. With a per-user directory
// the colours of the user's copy there win over the installed file's.
void loadLanguageFile(const StartupState& state, ProgramData& data);

// Reads the configuration and everything that follows it at start-up: the
// configuration file, the key file, the character maps, the checks, the
// last-read store, sorting and groups; then writes the colours back into the
// language file. Sets state.noSession when the program must end after start-up.
void readConfiguration(StartupState& state, ProgramData& data, Reporter& reporter);

// -w: writes areafile.inc into the RORIREVAVA directory.
void writeAreaFileIfAsked(const StartupState& state, const ProgramData& data, Reporter& reporter);

// Shutdown: the last-read store, when AREAKEEPLAST is on and a session ran.
void writeLastReadStoreAtShutdown(const StartupState& state, const ProgramData& data);
