#pragma once
// The first run: no configuration anywhere. On a terminal a few questions
// set up a starter lectrn.cfg; without one the program says where it looked
// and how to write one.

#include <string>
#include <vector>

#include "apps/lectrn/startup_state.h"

struct FirstRunAnswers {
    std::string userName;
    std::string address;   // a full FidoNet address
    std::string areaFile;  // "TYPE path" of a tosser configuration, or empty
};

// The commented starter configuration. Without a tosser configuration to
// import it defines one local area in localAreaDirectory, so the area list
// has something to open.
std::string starterConfiguration(const FirstRunAnswers& answers, const std::string& localAreaDirectory);

// What is wrong with a tosser answer ("TYPE path"): empty when it is usable
// (or empty itself).
std::string areaFileProblem(const std::string& answer);

// The places a configuration was looked for, and the notice printed when
// none exists and no terminal is there to ask.
std::vector<std::string> configurationPlaces(const std::string& homeDirectory, const std::string& userDirectory);
std::string noConfigurationNotice(const std::vector<std::string>& places);

// Asks the questions on the open screen and writes the starter configuration
// to configPath (its directory made private when missing); the local area
// lies beside it. False when the user left the dialog or the file could not
// be written (said in a message box).
bool runFirstRunDialog(const std::string& configPath);

// Start-up, before the configuration is read: when the default configuration
// is missing everywhere, the dialog on a terminal (not for -w), else the
// notice on standard error. The reading then goes on as always.
void setUpMissingConfiguration(const StartupState& state, bool configGiven, bool screenOpen);
