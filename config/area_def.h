#pragma once
// One entry of the process-wide area table: a message area or a separator line.

#include <cstdint>
#include <string>
#include <vector>

#include "foundation/ftn_address.h"

struct AreaSettings;  // per-group settings (config/area_settings.h)

enum AreaFormat : uint8_t { FormatFido = 1, FormatHudson = 2, FormatJam = 3, FormatSquish = 4 };
enum AreaKind : uint8_t { KindEcho = 1, KindNet = 2, KindLocal = 3, KindEmail = 4, KindNews = 5 };

enum AreaState : uint8_t {
    StateNumericGroup = 1,
    StateScanned = 2,
    StateNewMail = 4,
    StateTagged = 8,
    StateSeparator = 16,
};

struct AreaDef {
    int16_t number = 0;  // 1, 2, ... in table order; 0 for separators
    std::string tag;
    std::string description;
    std::string path;    // base path or directory; Hudson: the Hudson directory
    int16_t board = 0;   // Hudson board
    int16_t group = 0;   // character code, or number when StateNumericGroup
    uint8_t state = 0;
    uint8_t baseFormat = 0;  // AreaFormat; 0 until set
    uint8_t mailKind = 0;    // AreaKind; 0 until set

    // Run-time counters, carried across runs by the last-read store.
    int32_t lastRead = 0;
    int32_t messageCount = 0;
    int32_t personalCount = 0;

    int32_t attributes = -1;  // default attribute bits of new messages; -1 none
    FtnAddress address;
    std::string originText;
    uint8_t originKind = 0;   // 2 origin line itself, 1 file of origin lines

    // Further run-time fields of the screens.
    int32_t bookmark = 0;
    int32_t listMode = 0;
    int32_t searchWeight = 0;
    int32_t storePosition = 0;           // position recorded by the last-read store
    std::vector<int32_t> markedNumbers;  // sorted absolute numbers of marked messages
    // Choices of READchangeorigin, READchangetagline and READchangetearline:
    // 0 draws an entry at random for every message, n takes entry n.
    int32_t originChoice = 0;
    int32_t taglineChoice = 0;
    int32_t tearlineChoice = 0;

    const AreaSettings* settings = nullptr;

    int format() const { return baseFormat; }
    int kind() const { return mailKind; }
    bool isSeparator() const { return (state & StateSeparator) != 0; }
    // Values as the tosser configurations carry them: four bits each.
    void setType(int format, int kind) {
        baseFormat = uint8_t(format & 0x0F);
        mailKind = uint8_t(kind & 0x0F);
    }
};
