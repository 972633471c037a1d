#pragma once
// The character maps of readmaps.dat (foreign set to the IBM PC code page of
// this system) and writmaps.dat (that code page to a foreign set).

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kReadMapsName = "readmaps.dat";
inline constexpr const char* kWriteMapsName = "writmaps.dat";
inline constexpr const char* kOwnSetName = "IBMPC";

// File layout: a 12-byte head with "IBMPC" at offset 4, then 288-byte records.
constexpr size_t kMapHeadSize = 12;
constexpr size_t kMapHeadNameOffset = 4;
constexpr size_t kMapRecordSize = 288;
constexpr size_t kMapLevelOffset = 6;
constexpr size_t kMapSourceOffset = 16;
constexpr size_t kMapTargetOffset = 24;
constexpr size_t kMapNameSize = 8;
constexpr size_t kMapPairsOffset = 32;
constexpr size_t kMapPairCount = 128;

// One map: a level-1 map holds the (count, character) pairs of the codes
// 0..127, a level-2 map those of 128..255.
struct CharMap {
    int16_t level = 2;
    std::string sourceName;  // at most 8 characters, padding removed
    std::string targetName;
    std::array<uint8_t, kMapPairCount * 2> pairs{};

    uint8_t count(size_t index) const { return pairs[index * 2]; }
    uint8_t character(size_t index) const { return pairs[index * 2 + 1]; }
    void setPair(size_t index, uint8_t count, uint8_t character) {
        pairs[index * 2] = count;
        pairs[index * 2 + 1] = character;
    }
};

// What the configuration decides about the maps (CODEPAGE, RORIREVAVA, and
// the directory the program lives in).
struct CharsetSettings {
    int codePage = 437;
    std::string rorirevava;
    std::string homeDirectory;
};

// The maps of one run, each list in file order.
struct CharMaps {
    int codePage = 437;  // the IBM PC code page the text of this system is in
    std::vector<CharMap> readLevel1;
    std::vector<CharMap> readLevel2;
    std::vector<CharMap> writeLevel1;
    std::vector<CharMap> writeLevel2;
};

enum class MapStatus { Ok, BadReadMaps, BadWriteMaps };

// The directory whose pair is loaded. Code page 437 (and any code page we do
// not support) reads RORIREVAVA, beside the program by default, where the 437
// pair is built. For 850 and 866 a pair of the user's own in a RORIREVAVA
// other than the program's directory wins; otherwise "charmaps/<code page>"
// beside the program, never the 437 pair.
std::string mapDirectory(const CharsetSettings& settings);

// Reads both files of directory into maps (appending). A missing file adds
// nothing; a file whose head does not say "IBMPC" stops the reading with its
// status. A last record cut short is not a map and is left out.
MapStatus readMaps(const std::string& directory, CharMaps& maps);

// The records of one file's contents, appended by level (other levels are
// ignored); false when the head does not say "IBMPC".
bool parseMapFile(std::string_view contents, std::vector<CharMap>& level1, std::vector<CharMap>& level2);

// Start-up: clears maps, sets the code page and reads the pair of
// mapDirectory. A bad file ends the program: beforeExit (clear the screen,
// restore the cursor) runs, the message goes to standard output and the exit
// code is -1.
void loadMaps(const CharsetSettings& settings, CharMaps& maps,
              const std::function<void()>& beforeExit = {});

// The message printed for a bad file.
std::string mapStatusMessage(MapStatus status);

// One 288-byte record, parsed from and written to its file form. The tools
// that make map files use encodeMapRecord and encodeMapHead.
CharMap decodeMapRecord(const uint8_t* record);
void encodeMapRecord(const CharMap& map, uint8_t* record);
void encodeMapHead(uint8_t* head);

// The level written in a CHRS line for a set name, or 0 for a name outside
// the table (ASCII 1, LATIN-1 2, MAC 2, SWEDISH 1, VT100 1).
int tableLevel(std::string_view setName);
