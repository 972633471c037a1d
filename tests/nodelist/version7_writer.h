#pragma once
// Writes small Version 7 nodelists for the tests, from the published layout:
// the .dat records with their packed names, the address index and the sysop
// index as B-trees of 512-byte blocks, and the .dtp file with the raw lines.
// It shares no code with the reader, so that neither can hide a mistake of
// the other.

#include <cstdint>
#include <string>
#include <vector>

namespace version7_test {

struct Version7Node {
    uint16_t zone = 0, net = 0, node = 0, point = 0;
    std::string system, sysop, city, phone;
    std::string sysopKey;  // the sysop index key, "Last, First"
    unsigned baudCode = 0; // speed / 300
    uint16_t nodeFlags = 0;
    uint8_t modemType = 0;
    std::string rawLine;   // kept in the .dtp file when not empty
};

struct Version7Files {
    // Keys per index block: small numbers make deep trees out of few nodes.
    int keysPerBlock = 8;
    // The raw lines go into a .dtp file, and each record names its line there.
    bool withDtp = true;
};

// Writes <directory>/<base>.dat, .ndx, .dtp and <directory>/<sysopIndex>.
// Points get 8-byte address keys, other nodes 6-byte ones.
void writeVersion7(const std::string& directory, const std::string& base, const std::string& sysopIndex,
                   const std::vector<Version7Node>& nodes, const Version7Files& files = {});

}  // namespace version7_test
