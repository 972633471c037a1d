#pragma once
// Control lines (kludges), origin lines and the identity rules built on the
// configured names and addresses: completing a header from its text, reply
// subjects, own-name and robot checks, and choosing the sender address.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "config/area_def.h"
#include "foundation/ftn_address.h"
#include "msgbase/msg_base.h"

// A configured user name with its optional address (zone 0 when none was given).
struct OwnName {
    std::string name;
    FtnAddress address;
};

// "area pattern, address": the sender address chosen when the destination matches.
struct AkaMatchRule {
    std::string pattern;
    FtnAddress address;
};

// The configuration lists these routines read. The configuration fills one
// record for the whole run; tests build their own.
struct ControlLineSettings {
    std::vector<OwnName> userNames;       // USERNAME outside groups
    std::vector<FtnAddress> addresses;    // ADDRESS and AKA
    std::vector<AkaMatchRule> akaMatch;   // AKAMATCH, configuration order
    std::vector<std::string> kludges;     // KLUDGE prefixes
    std::vector<std::string> robotNames;  // ROBOTNAME
};

// Completes header from one line of message text (origin line, INTL, MSGID:,
// TOPT, FMPT, FLAGS); other lines change nothing. Lines are applied in text
// order, so a later line overrides an earlier one. `reference` supplies what a
// partial address leaves out (the primary address).
void applyControlLine(std::string_view line, MsgHeader& header,
                      const FtnAddress& reference = FtnAddress{});

// "Re: " or "Re^n: " for n > 1.
std::string replyPrefix(unsigned n);
// Removes one "Re:"/"Re^n:" prefix (case-insensitive); count is 1 for "Re:",
// n for "Re^n", 0 when the subject has no prefix (then it is returned unchanged).
std::string stripReplyPrefix(std::string_view subject, int& count);

// The name equals a user name, or the address equals a user-name address or one
// of our addresses. Either may be missing; an address with zone 0 never matches.
bool isOwnIdentity(const ControlLineSettings& settings, std::optional<std::string_view> name,
                   const FtnAddress* address);
bool isRobotName(const ControlLineSettings& settings, std::string_view name);
// The line starts with one of the configured kludge prefixes (no case).
bool isKludgePrefix(const ControlLineSettings& settings, std::string_view line);

// The first AKAMATCH rule whose pattern matches the destination copies its
// address to result (true); otherwise result = fallback (false).
bool matchAka(const ControlLineSettings& settings, FtnAddress& result, const FtnAddress& destination,
              const FtnAddress& fallback);

// Bits of the area's first settings byte (AKAMATCHECHO, AKAMATCHLOCAL, AKAMATCHNET).
constexpr uint8_t kAkaMatchEchoBit = 0x01;
constexpr uint8_t kAkaMatchLocalBit = 0x02;
constexpr uint8_t kAkaMatchNetBit = 0x04;
// Whether the sender address is matched to the recipient in an area of this kind.
bool akaMatchEnabled(int areaKind, uint8_t settingsByte);

// A typed address completed from the area's own address, printed 4D.
std::string addressRelativeToArea(std::string_view text, const AreaDef& area);

// The MSGID serial: started from the clock (seconds << 5) once per run; each
// new MSGID takes the next value.
class MsgIdSerial {
public:
    explicit MsgIdSerial(uint32_t start) : last_(start) {}
    static MsgIdSerial fromClock();
    uint32_t next() { return ++last_; }

private:
    uint32_t last_;
};
uint32_t nextMsgIdSerial(MsgIdSerial& serial);
