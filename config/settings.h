#pragma once
// Process-wide settings read from the configuration: everything that is not
// per group, with the defaults the program starts from.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "config/area_def.h"
#include "config/area_settings.h"
#include "foundation/ftn_address.h"

struct AkaMatch {
    std::string pattern;  // matched against the destination address
    FtnAddress address;
    bool operator==(const AkaMatch&) const = default;
};

// One address-book entry (ADDRESSMACRO, USENETMACRO, NAMESFILE lines).
struct AddressBookEntry {
    std::string macro;
    std::string name;          // recipient name; USENETMACRO: the gate name when given
    std::string email;         // USENETMACRO only
    std::string subject;
    FtnAddress address;        // recipient address; USENETMACRO: the gate address when given
    int32_t attributes = -1;   // -1 when not given
    bool usenet = false;
    bool nameGiven = true;     // USENETMACRO without gate name: UUCPGATE's name applies
    bool addressGiven = false; // no address field: UUCPGATE's address applies (USENETMACRO)
    bool operator==(const AddressBookEntry&) const = default;
};

enum SemaphoreKind : uint8_t {
    SemaphoreIdleTime = 0,
    SemaphoreScan = 1,
    SemaphorePmScan = 2,
    SemaphoreNetScan = 3,
    SemaphoreEchoScan = 4,
    SemaphoreExitNow = 5,
    SemaphoreBusy = 6,  // a tosser is working on the message bases while the file exists
};

struct Semaphore {
    uint8_t kind = SemaphoreScan;
    std::string selection;  // SCAN, PMSCAN: ALL, NET, ECHO or a file of area tags
    std::string file;       // the semaphore file
    bool operator==(const Semaphore&) const = default;
};

enum NodelistLookupKind : uint8_t {
    LookupNone = 0,
    LookupFidoUserList = 1,
    LookupVersion7 = 2,
    LookupLectern = 4,
};

struct NodelistLookup {
    uint8_t kind = LookupNone;
    std::string file;       // FIDOUSERLIST: the user list (79 characters)
    std::string directory;  // VERSION7, LECTERN (79 characters)
    std::string dataFile;   // VERSION7 (12 characters)
    std::string indexFile;  // VERSION7 (12 characters)
};

enum StyleCodeDisplay : uint8_t { StyleIgnore = 0, StyleShow = 1, StyleHide = 2, StyleSpace = 3 };
enum CrossPostList : uint8_t { CrossPostYes = 0, CrossPostNo = 1, CrossPostAsk = 3 };

constexpr int kPrinterPorts = 8;
constexpr int kV7Bits = 16;
constexpr size_t kKeyFileLimit = 249;
constexpr size_t kLookupPathLimit = 79;
constexpr size_t kLookupNameLimit = 12;

struct Settings {
    // Context the defaults depend on.
    std::string homeDirectory;
    int screenColumns = 80;

    AreaSettings defaultSettings;

    // Addresses and names.
    std::vector<FtnAddress> addresses;  // ADDRESS and AKA in order
    FtnAddress primaryAddress;          // zone, net, node, point of the first, set after reading
    std::vector<AkaMatch> akaMatches;
    std::vector<UserName> userNames;
    // What an imported tosser configuration names (its addresses, its sysop),
    // used after reading only when the configuration itself names none.
    std::vector<FtnAddress> importedAddresses;
    std::string importedUserName;
    std::vector<std::string> internetAddresses;
    std::vector<AddressBookEntry> addressBook;
    std::optional<std::string> uucpGateName;
    FtnAddress uucpGateAddress;
    std::vector<std::string> robotNames;
    std::vector<std::string> kludges;

    // Areas and message bases.
    uint32_t attribsEcho = 0;
    uint32_t attribsLocal = 0;
    uint32_t attribsNet = 0;
    uint32_t attribsFrq = 0;
    std::optional<std::string> hudsonPath;
    std::optional<std::string> hudsonSysPath;
    int32_t hudsonUserNo = 0;
    int64_t hudsonSizeWarn = 16000000;
    std::optional<std::string> jamPath;
    std::string fidoLastRead = "lastread";
    int32_t fidoUserNo = 0;
    int32_t squishUserNo = 0;
    std::string squishEchoToss = "echotoss.log";
    std::vector<std::pair<std::string, std::string>> pathMaps;
    int32_t idleTime = 0;
    std::vector<Semaphore> semaphores;

    // Area list and message list.
    int32_t areaListSort = 1;
    std::optional<std::string> areaListFormat;
    int32_t areaDisplay = 1;
    bool areaListPageBar = false;
    bool areaListWrap = true;
    bool areaKeepLast = true;
    std::vector<std::string> areaScan, areaScanIncl, areaScanExcl;
    std::vector<std::string> areaPmScan, areaPmScanIncl, areaPmScanExcl;
    bool newUnread = true;

    // Reader and editor.
    uint8_t styleCodeDisp = StyleHide;
    std::string styleCodes = "_/*#";
    std::string styleInvalid = "().,;-+<=>[\\\"]{|}";
    bool editInternal = true;
    bool editMenu = true;
    bool editSaveMenu = true;
    std::string editorProgram;
    std::string editorParameters;
    std::string editFileName = "lectrn.msg";
    std::vector<std::pair<std::string, std::string>> completions;
    std::vector<std::string> searchFor;

    // Composing and saving.
    uint8_t crossPostList = CrossPostAsk;
    std::vector<std::string> frqExtensions;
    bool frqNoMsgText = true;
    std::string invalidateOrigin = " + Origin:";
    std::string invalidateTearline = "-+- ";
    std::string invalidateSeenBy = "SEEN+BY";
    int32_t timeZoneOffset = 0;

    // Printing, files, screen.
    std::array<std::optional<std::string>, kPrinterPorts> printInit;
    std::array<std::optional<std::string>, kPrinterPorts> printReset;
    // PRINTQUEUE: the spooler queue (lpr -P) a port prints to; none: lpr's default.
    std::array<std::optional<std::string>, kPrinterPorts> printQueue;
    bool printFormFeed = true;
    // EXPORTUTF8: text files written and read by the print and export
    // commands are UTF-8 instead of the code page (printers keep the bytes).
    bool exportUtf8 = false;
    int32_t codePage = 437;  // CODEPAGE: the IBM PC code page of the screen and the texts
    bool statusLineClock = true;
    bool statusLineLogo = true;
    bool mouse = true;  // MOUSE: clicks and the wheel, where the terminal has a mouse
    std::array<std::string, 12> monthNames;
    bool keybDefaults = true;
    std::string lectrnKeys;  // default "%s/lectkeys.cfg" with the home directory
    std::string rorirevava;  // default the home directory
    NodelistLookup nodelistLookup;
    std::array<std::string, kV7Bits> nodeV7Flags;
    std::array<std::string, kV7Bits> nodeV7Types;

    // The defaults for a program in homeDirectory on a screen of screenColumns.
    static Settings defaults(const std::string& homeDirectory, int screenColumns);

    // Path of a file in the RORIREVAVA directory.
    std::string rorirevavaFile(const std::string& name) const { return rorirevava + "/" + name; }
    // AREALISTFORMAT as in effect (its default when not configured).
    std::string effectiveAreaListFormat() const;
};

// The settings record an area displays with (defaultSettings outside
// groups). The display toggles of the message list and the reader change it
// in place, so they stay changed for every area of the same group. The
// records are the configuration's own objects, which it keeps for the whole
// run; this is the one place that takes away the const of AreaDef::settings.
AreaSettings& mutableAreaSettings(const AreaDef& area, Settings& settings);

inline constexpr const char* kDefaultAreaListFormat = "TA[4]M D[-*]L[5]N[6]P E[-*] G[3]";
