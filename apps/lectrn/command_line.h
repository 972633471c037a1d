#pragma once
// The reader's command line: options after "-" or "/", names without case.

#include <string>

#include "apps/lectrn/startup_state.h"

enum class CommandLineResult { Run, ShowUsage };

// Fills configPath, screen size and the write flags; ShowUsage for -h, for an
// unknown option and for an option whose value is missing.
CommandLineResult parseCommandLine(int argc, const char* const* argv, StartupState& state);

// Banner and usage text exactly as printed, with the current configuration path.
std::string bannerText();
std::string usageText(const std::string& configPath);
