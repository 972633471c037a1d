#pragma once
// What an area importer needs from the rest of the program: the area table's
// add operation, the configuration's path mappings and addresses, and the
// message reporter. The configuration reader implements it for AREAFILE.

#include <optional>
#include <string>
#include <vector>

#include "config/area_def.h"
#include "foundation/ftn_address.h"

// Language texts the importers report.
enum ImportMessage : int {
    MsgFastEchoRevision = 130,
    MsgIMailVersion = 131,
    MsgBadLine = 24,       // file, the line's text, line number
    MsgCannotRead = 132,   // with the path
    MsgFrontDoorSetup = 136,
    MsgGEchoRevision = 177,
    MsgWaterGateSignature = 216,
};

class ImportContext {
public:
    virtual ~ImportContext() = default;
    // Every importer's way into the area table. An area whose source gives it
    // no group, or a character no area file can carry, joins the default group.
    void addArea(AreaDef area);
    // First non-separator area with this tag (without case), or nothing.
    virtual AreaDef* findArea(const std::string& tag) = 0;
    virtual void report(int textNumber, const std::vector<std::string>& args) = 0;
    // A line of a text configuration that cannot be used (MsgBadLine).
    virtual void reportBadLine(const std::string& file, const std::string& text, unsigned line) = 0;
    // The MAPPATH replacements.
    virtual std::string mapPath(const std::string& path) const = 0;
    virtual std::string hudsonPath() const = 0;
    virtual std::optional<FtnAddress> firstAka() const = 0;
    // The AKAMATCH rules: the entry matching destination, else fallback.
    virtual FtnAddress matchAka(const FtnAddress& destination, const FtnAddress& fallback) const = 0;
    // FrontDoor separator entries are counted apart from the areas.
    virtual void countSeparatorEntry() = 0;
    // The addresses and sysop name a tosser's configuration gives; they stand in
    // for this program's own only when its configuration names none.
    virtual void offerIdentity(const std::vector<FtnAddress>& addresses, const std::string& userName) {
        (void)addresses;
        (void)userName;
    }

protected:
    // The area table's add operation (exclusion, duplicates, kind defaults).
    virtual void storeArea(AreaDef area) = 0;
};
