#pragma once
// AREAFILE: take the message areas from a tosser's own configuration.

#include <string>
#include <string_view>

#include "tosser/import_context.h"

enum class AreaFileType : int {
    Unknown = 0,
    FastEcho = 1,
    IMail = 2,
    AreasBbs = 3,
    FMail = 4,
    Rorive = 5,  // this program's own configuration language: read as if included
    Squish = 6,
    FrontDoor = 7,
    GEcho = 8,
    WaterGate = 9,
    EchoList = 10,
    // Linux tossers: husky's fidoconfig, crashmail's prefs.
    Fidoconfig = 11,
    Crashmail = 12,
};

// The type word, compared without case; Unknown when it is not one of the type words.
AreaFileType areaFileTypeOf(std::string_view word);
// Types whose path names a directory (one trailing separator is dropped).
bool namesDirectory(AreaFileType type);

// Runs the importer of type on path (environment already expanded). Rorive is
// the configuration reader's own business and does nothing here.
void importAreaFile(AreaFileType type, std::string path, ImportContext& context);

// Importers, one per source.
void importAreasBbs(const std::string& file, ImportContext& context);
void importSquishConfig(const std::string& file, ImportContext& context);
void importEchoList(const std::string& file, ImportContext& context);
void importFastEcho(const std::string& file, ImportContext& context);
void importFMail(const std::string& directory, ImportContext& context);
void importFrontDoor(const std::string& directory, ImportContext& context);
void importGEcho(const std::string& directory, ImportContext& context);
void importIMail(const std::string& directory, ImportContext& context);
void importWaterGate(const std::string& directory, ImportContext& context);
void importFidoconfig(const std::string& file, ImportContext& context);
void importCrashmailPrefs(const std::string& file, ImportContext& context);
