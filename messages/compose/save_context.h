#pragma once
// What saving a message takes from the program and from the composition, and
// the choices it asks of the user. The screens implement SaveInteraction with
// their menus and wait box; the library itself draws nothing.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "msgbase/msg_base.h"
#include "msgbase/tosser_notes.h"

class AreaTable;
class LanguageTexts;
class Reporter;
struct AreaSettings;
struct CharMaps;
struct Settings;

// Choices of the carbon-copy menu.
enum CcMode : int {
    CcCancelled = 0,      // no copies, the typed line stays as text
    CcKludgeLines = 101,  // copies, one ^ACC line per copy
    CcOneList = 102,      // copies, one visible "CC:" list
    CcLinePerCopy = 103,  // copies, one visible "CC:" line per copy
    CcKeepLine = 104,     // copies, the typed line stays, nothing added
};

// Choices of the crosspost menu (and CROSSPOSTLIST).
enum CrossMode : int {
    CrossWithNotes = 0,  // crosspost with notes, the typed line removed
    CrossKeepLine = 1,   // crosspost, the typed line kept
    CrossNone = 2,       // only the target area, the typed line kept
};

class SaveInteraction {
public:
    virtual ~SaveInteraction() = default;
    // The carbon-copy menu, asked once per message: a CcMode.
    virtual int chooseCcMode() { return CcCancelled; }
    // The crosspost menu (CROSSPOSTLIST ASK), asked once per message: a CrossMode.
    virtual int chooseCrosspostMode() { return CrossWithNotes; }
    // An area picked from the area list for a ">" entry: its index, -1 for none.
    virtual int pickArea() { return -1; }
    // The busy indicator around writing the copies.
    virtual void busy(bool /*on*/) {}
    // A key was pressed: writing stops before the next copy.
    virtual bool stopRequested() { return false; }
    // Some copy could not be written: may its text be kept in this file?
    virtual bool offerKeepText(const std::string& /*path*/) { return true; }
};

// The program's side of saving.
struct SaveContext {
    SaveContext(const Settings& settings, AreaTable& areas, Reporter& reporter, SaveInteraction& interaction)
        : settings(settings), areas(areas), reporter(reporter), interaction(interaction) {}

    const Settings& settings;
    AreaTable& areas;
    Reporter& reporter;
    SaveInteraction& interaction;
    std::function<uint32_t()> nextSerial;  // MSGID serials (see msgid_store.h)
    uint32_t* kindsWritten = nullptr;      // the exit-code bits, completed per message written
    const CharMaps* charMaps = nullptr;    // none: only the own code page can be written
    const LanguageTexts* texts = nullptr;  // for the error texts of the bases
    TosserNoteConfig notes;
    std::string keepDirectory;             // where an unsaved text is kept (the program's directory)
};

struct SaveRecipient {
    std::string name;
    FtnAddress address;
    bool hidden = false;
};

struct SaveArea {
    std::string tag;  // upper case
    int index = -1;   // in the area table
    bool hidden = false;
};

struct FileEntry {
    std::string name;
    std::string password;  // file requests only
};

enum FileListKind : int { FileListNone = 0, FileListRequest = 1, FileListAttach = 2 };

// One composed message on its way to the bases.
struct SaveMessage {
    // from, to, subject, orig, dest, attributes, replyId and references as
    // composed; the character set is set by prepareForSaving.
    MsgHeader header;
    int targetArea = -1;       // index in the area table
    int32_t answered = 0;      // absolute number of the answered message in the current area
    bool composedNew = true;   // a composed message, not a header change or a replaced body
    int fileKind = FileListNone;
    std::vector<FileEntry> files;
    // The origin text of an area (chosen by the caller); unset: the area's own.
    std::function<std::string(const AreaDef&)> originOf;

    // Filled by prepareForSaving.
    std::vector<SaveRecipient> recipients;
    std::vector<SaveArea> areas;
    int ccMode = CcCancelled;
    int crossMode = CrossWithNotes;
};

// The settings record of an area: its group's, else the defaults.
const AreaSettings& areaSettingsOf(const AreaDef& area, const Settings& settings);
