/*
 * Reads the two map files into the level lists of a CharMaps and writes single records and heads
 * back into the same layout. At start-up loadMaps resets the maps, lets mapDirectory choose where
 * the pair lies and has readMaps load it. Each file passes through parseMapFile, which checks the
 * head and sorts the decoded records by level. A bad status travels back up to loadMaps, which
 * ends the program.
 */
#include "config/charset/char_maps.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/little_endian.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "foundation/text_utils.h"
#include "foundation/code_pages.h"

namespace {

// A name field is blank- or NUL-padded; whichever it is, the padding is not
// part of the name.
std::string fieldName(const uint8_t* field) {
    std::string name = le::getText(field, kMapNameSize);
    while (!name.empty() && (name.back() == ' ' || name.back() == '\0')) name.pop_back();
    return name;
}

// A longer name is cut to 8 bytes, and a name of 8 bytes fills the field with no NUL after it, so
// a reader must go by the field size as fieldName does.
void putName(uint8_t* field, std::string_view name) {
    size_t n = name.size() < kMapNameSize ? name.size() : kMapNameSize;
    std::memset(field, 0, kMapNameSize);
    std::memcpy(field, name.data(), n);
}

// Compares resolved paths, so two spellings of one directory count as equal; when either path
// cannot be resolved, only identical text matches.
bool sameDirectory(const std::string& a, const std::string& b) {
    auto fa = fullPath(a);
    auto fb = fullPath(b);
    if (fa && fb) return *fa == *fb;
    return a == b;
}

// One file of the pair is enough.
bool hasMapFile(const std::string& directory) {
    return fileExists(joinPath(directory, kReadMapsName)) ||
           fileExists(joinPath(directory, kWriteMapsName));
}

// A file that exists but cannot be read has no head either.
bool readMapFile(const std::string& path, std::vector<CharMap>& level1, std::vector<CharMap>& level2) {
    std::string contents;
    return readWholeFile(path, contents) && parseMapFile(contents, level1, level2);
}

}  // namespace

CharMap decodeMapRecord(const uint8_t* record) {
    CharMap map;
    map.level = le::getS16(record + kMapLevelOffset);
    map.sourceName = fieldName(record + kMapSourceOffset);
    map.targetName = fieldName(record + kMapTargetOffset);
    // The 256 bytes of pairs start at offset 32 and so reach exactly to the end of the 288-byte
    // record.
    std::memcpy(map.pairs.data(), record + kMapPairsOffset, map.pairs.size());
    return map;
}

void encodeMapRecord(const CharMap& map, uint8_t* record) {
    // Clearing first gives the bytes between the fields, which nothing below writes, a fixed value
    // of zero.
    std::memset(record, 0, kMapRecordSize);
    le::put16(record + kMapLevelOffset, uint16_t(map.level));
    putName(record + kMapSourceOffset, map.sourceName);
    putName(record + kMapTargetOffset, map.targetName);
    std::memcpy(record + kMapPairsOffset, map.pairs.data(), map.pairs.size());
}

void encodeMapHead(uint8_t* head) {
    std::memset(head, 0, kMapHeadSize);
    // Copies the five letters without their terminating NUL; the bytes around them stay zero.
    std::memcpy(head + kMapHeadNameOffset, kOwnSetName, 5);
}

std::string mapDirectory(const CharsetSettings& settings) {
    const std::string& own = settings.rorirevava.empty() ? settings.homeDirectory : settings.rorirevava;
    if (settings.codePage != 850 && settings.codePage != 866) return own;
    // The user's own directory counts only when it differs from the home directory and holds at
    // least one map file. Otherwise a pair lying beside the program would be taken for code page
    // 850 or 866.
    if (!sameDirectory(own, settings.homeDirectory) && hasMapFile(own)) return own;
    return joinPath(joinPath(settings.homeDirectory, "charmaps"), std::to_string(settings.codePage));
}

bool parseMapFile(std::string_view contents, std::vector<CharMap>& level1, std::vector<CharMap>& level2) {
    // The size test must come first: compare throws when its start offset lies beyond the end of
    // the contents.
    if (contents.size() < kMapHeadSize || contents.compare(kMapHeadNameOffset, 5, kOwnSetName) != 0)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(contents.data());
    // The condition asks for a whole record. A file of 600 bytes gives records at 12 and 300; the
    // next would start at 588 and need 876 bytes, so the last 12 bytes are ignored.
    for (size_t at = kMapHeadSize; at + kMapRecordSize <= contents.size(); at += kMapRecordSize) {
        CharMap map = decodeMapRecord(bytes + at);
        if (map.level == 1) level1.push_back(std::move(map));
        else if (map.level == 2) level2.push_back(std::move(map));
    }
    return true;
}

MapStatus readMaps(const std::string& directory, CharMaps& maps) {
    std::string readPath = joinPath(directory, kReadMapsName);
    // The read maps are checked first, so when both files are bad only this one is reported. A
    // file with a bad head appends nothing, but maps already read from readmaps.dat stay in the
    // lists when writmaps.dat fails.
    if (fileExists(readPath) && !readMapFile(readPath, maps.readLevel1, maps.readLevel2))
        return MapStatus::BadReadMaps;
    std::string writePath = joinPath(directory, kWriteMapsName);
    if (fileExists(writePath) && !readMapFile(writePath, maps.writeLevel1, maps.writeLevel2))
        return MapStatus::BadWriteMaps;
    return MapStatus::Ok;
}

std::string mapStatusMessage(MapStatus status) {
    switch (status) {
    case MapStatus::BadReadMaps: return "Invalid charset translation file readmaps.dat.\n";
    case MapStatus::BadWriteMaps: return "Invalid charset translation file writmaps.dat.\n";
    case MapStatus::Ok: break;
    }
    return {};
}

void loadMaps(const CharsetSettings& settings, CharMaps& maps, const std::function<void()>& beforeExit) {
    // readMaps only appends, so without this reset a second load would leave the maps of the first
    // in the lists.
    maps = CharMaps{};
    maps.codePage = isSupportedCodePage(settings.codePage) ? settings.codePage : 437;
    MapStatus status = readMaps(mapDirectory(settings), maps);
    if (status == MapStatus::Ok) return;
    // Has to run before the message is printed, since a hook that clears the screen would wipe it.
    if (beforeExit) beforeExit();
    std::fputs(mapStatusMessage(status).c_str(), stdout);
    std::fflush(stdout);
    std::exit(-1);
}

int tableLevel(std::string_view setName) {
    static constexpr std::pair<const char*, int> kLevels[] = {
        {"ASCII", 1}, {"LATIN-1", 2}, {"MAC", 2}, {"SWEDISH", 1}, {"VT100", 1},
    };
    for (const auto& [name, level] : kLevels)
        if (equalsNoCase(setName, name)) return level;
    // selectOutgoing takes 0 as the sign to use the level of the map itself.
    return 0;
}
