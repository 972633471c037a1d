#pragma once
// One row of the nodelist lookup, whichever nodelist it came from.

#include <cstddef>
#include <string>
#include <string_view>

#include "foundation/ftn_address.h"

constexpr size_t kSysopNameLimit = 35;
constexpr size_t kSystemNameLimit = 39;
constexpr size_t kLocationLimit = 39;
constexpr size_t kPhoneLimit = 39;
constexpr size_t kFlagsLimit = 59;
constexpr size_t kSpeedLimit = 11;
constexpr size_t kRawLineRead = 200;  // bytes read from the raw nodelist per node

// One row of the lookup list.
struct NodeEntry {
    FtnAddress address;
    std::string sysopName;
    std::string systemName;
    std::string location;
    std::string phone;
    std::string flags;
    std::string speed;  // with the comma that follows it when flags follow
    bool hasDetails = false;
};

// Splits the text of a raw nodelist line from its system-name field on into the
// fields of a NodeEntry (the address is left alone).
void splitNodeLine(std::string_view text, NodeEntry& entry);
