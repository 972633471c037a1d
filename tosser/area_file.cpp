/*
 * Connects the word that names a tosser's configuration format with the importer that reads it. A
 * caller first turns the word into a type, then passes that type with a path and a context to the
 * import call, which hands both to the matching reader. For some types the path is a directory,
 * and it is normalised before the reader sees it.
 */
#include "tosser/area_file.h"

#include "foundation/paths.h"
#include "foundation/text_utils.h"

namespace {

struct TypeWord {
    const char* word;
    AreaFileType type;
};

// Two words may share a type: PARTOSS is read by the Squish importer.
const TypeWord kTypeWords[] = {
    {"FASTECHO", AreaFileType::FastEcho}, {"IMAIL", AreaFileType::IMail},
    {"AREASBBS", AreaFileType::AreasBbs}, {"FMAIL", AreaFileType::FMail},
    {"RORIVE", AreaFileType::Rorive},     {"SQUISH", AreaFileType::Squish},
    {"PARTOSS", AreaFileType::Squish},    {"FRONTDOOR", AreaFileType::FrontDoor},
    {"GECHO", AreaFileType::GEcho},       {"WATERGATE", AreaFileType::WaterGate},
    {"ECHOLIST", AreaFileType::EchoList}, {"FIDOCONFIG", AreaFileType::Fidoconfig},
    {"CRASHMAIL", AreaFileType::Crashmail},
};

}  // namespace

// Compares whole words without regard to case, so "gecho" finds GEcho; a word not in the table
// gives Unknown.
AreaFileType areaFileTypeOf(std::string_view word) {
    for (const TypeWord& t : kTypeWords)
        if (equalsNoCase(word, t.word)) return t.type;
    return AreaFileType::Unknown;
}

// True for the types whose path is a directory; a new type counts as a file unless it is added
// here.
bool namesDirectory(AreaFileType type) {
    switch (type) {
        case AreaFileType::IMail:
        case AreaFileType::FMail:
        case AreaFileType::FrontDoor:
        case AreaFileType::GEcho:
        case AreaFileType::WaterGate:
            return true;
        default:
            return false;
    }
}

// Takes the path by value because it may be shortened here; for file types it is passed on
// unchanged.
void importAreaFile(AreaFileType type, std::string path, ImportContext& context) {
    if (namesDirectory(type)) stripTrailingSeparator(path);
    switch (type) {
        case AreaFileType::FastEcho: importFastEcho(path, context); break;
        case AreaFileType::IMail: importIMail(path, context); break;
        case AreaFileType::AreasBbs: importAreasBbs(path, context); break;
        case AreaFileType::FMail: importFMail(path, context); break;
        case AreaFileType::Squish: importSquishConfig(path, context); break;
        case AreaFileType::FrontDoor: importFrontDoor(path, context); break;
        case AreaFileType::GEcho: importGEcho(path, context); break;
        case AreaFileType::WaterGate: importWaterGate(path, context); break;
        case AreaFileType::EchoList: importEchoList(path, context); break;
        case AreaFileType::Fidoconfig: importFidoconfig(path, context); break;
        case AreaFileType::Crashmail: importCrashmailPrefs(path, context); break;
        // These types read nothing and leave the context as it was.
        case AreaFileType::Rorive:
        case AreaFileType::Unknown: break;
    }
}
