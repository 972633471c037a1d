#pragma once
// The nodelist compiler's configuration file: NODELIST, NODEPATH, INCLUDE and
// EXCLUDE lines.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

constexpr size_t kLencLineLimit = 255;  // characters of a configuration line

struct NodelistSource {
    std::string path;  // after the wildcard choice; empty when nothing matched
    int layout = 0;    // NodelistLayout
    uint16_t defaultZone = 0;
};

struct LencConfig {
    std::string outputDirectory;  // empty: the current directory
    std::vector<NodelistSource> nodelists;
    std::vector<std::string> includes;
    std::vector<std::string> excludes;
    int errors = 0;
};

// Reads the file, printing each problem to out; `dayOfYear` (0 = 1 January)
// decides between the files a wildcard name matches.
LencConfig readLencConfig(const std::string& fileName, std::FILE* out, int dayOfYear);

// The name a NODELIST line stands for: without "*" or "?" the name itself; else
// the matching file whose extension, as a number, is closest to dayOfYear (files
// whose extension does not start with a non-zero number do not count), or empty.
std::string chooseNodelistFile(const std::string& pattern, int dayOfYear);
