/*
 * Supplies the values that hold before configuration is read and resolves two settings that have a
 * fallback: the area list format and the record an area displays with. Defaults that depend on the
 * home directory or the screen width are computed here, the others partly in the struct itself.
 */
#include "config/settings.h"

#include "config/attribute_words.h"

Settings Settings::defaults(const std::string& homeDirectory, int screenColumns) {
    Settings s;
    s.homeDirectory = homeDirectory;
    s.screenColumns = screenColumns;
    // The margin follows the actual screen width, so it can't be a fixed initial value in the
    // struct.
    s.defaultSettings.dispMargin = screenColumns;

    s.robotNames = {"AreaFix", "AreaMgr", "FileFix", "FileScan", "AreaLink",
                    "AllFix",  "TicMgr",  "Raid",    "GEcho"};
    s.kludges = {"SEEN-BY"};
    s.attribsEcho = wordsToAttributes("LOC");
    s.attribsLocal = wordsToAttributes("LOC");
    s.attribsNet = wordsToAttributes("PVT LOC");
    s.attribsFrq = wordsToAttributes("PVT LOC CRA FRQ");
    s.frqExtensions = {".ARC", ".ARJ", ".COM", ".DOC", ".EXE", ".GIF", ".JPG",
                       ".LHA", ".LZH", ".PAK", ".RAR", ".TXT", ".ZIP", ".ZOO"};
    // The German abbreviations; the third is "M", code 132 (a-umlaut in the
    // IBM PC set) and "r".
    s.monthNames = {"Jan", "Feb", "M\x84r", "Apr", "Mai", "Jun",
                    "Jul", "Aug", "Sep",    "Okt", "Nov", "Dez"};
    s.lectrnKeys = homeDirectory + "/lectkeys.cfg";
    s.rorirevava = homeDirectory;
    // Just the first five of the sixteen flag names are set; the remaining ones stay empty.
    s.nodeV7Flags[0] = "Hub";
    s.nodeV7Flags[1] = "Host";
    s.nodeV7Flags[2] = "Region";
    s.nodeV7Flags[3] = "Zone";
    s.nodeV7Flags[4] = "CM";
    return s;
}

std::string Settings::effectiveAreaListFormat() const {
    return areaListFormat ? *areaListFormat : std::string(kDefaultAreaListFormat);
}

AreaSettings& mutableAreaSettings(const AreaDef& area, Settings& settings) {
    // Areas outside groups share this one record, so a change made through the reference affects
    // all of them.
    if (!area.settings) return settings.defaultSettings;
    return const_cast<AreaSettings&>(*area.settings);
}
