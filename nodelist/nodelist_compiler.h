#pragma once
// The nodelist compiler: reads the raw nodelists of a configuration and writes
// nodelist.len, nodelist.lei and userlist.lei into the output directory.

#include <cstdio>
#include <string>
#include <vector>

#include "nodelist/lenc_config.h"

inline constexpr const char* kLencDefaultConfig = "lenc.cfg";

// The whole run as the program does it: banner, configuration (args[0] when
// given, else "lenc.cfg"), compiling. Output goes to out. Returns the exit code:
// 0 after a run, -1 when the configuration has errors or a fatal index error was
// reported (and the handler returned).
int runLenc(const std::vector<std::string>& args, std::FILE* out, int dayOfYear);

// Compiles the nodelists of an error-free configuration. -1 on a fatal index error.
int compileNodelists(const LencConfig& config, std::FILE* out);

// The address text the INCLUDE and EXCLUDE patterns are matched against.
std::string filterAddress(unsigned zone, unsigned net, unsigned node, unsigned point);
// Include patterns are exceptions to the exclude patterns.
bool passesFilter(const LencConfig& config, const std::string& address);
