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
#include "config/settings.h"
#include "foundation/ftn_address.h"
#include "msgbase/msg_base.h"

// Completes header from one line of message text (origin line, INTL, MSGID:,
// TOPT, FMPT, FLAGS); other lines change nothing. Lines are applied in text
// order, so a later line overrides an earlier one. `reference` supplies what a
// partial address leaves out (the primary address).
void applyControlLine(std::string_view line, MsgHeader& header,
                      const FtnAddress& reference = FtnAddress{});

// A message as a read gives it holds its control lines inside the text, in
// the order a *.msg file keeps them: kludges at the top, SEEN-BY, PATH and Via
// lines at the bottom. For writing it into a base of `format` this moves them
// to controlLines as that format keeps control lines apart: the kludges at
// the top always, those of the trailer too except SEEN-BY, PATH and Via, which
// stay at the end of the text unless the format is JAM (subfields for all of
// them). Control lines inside the text proper stay where they are.
void separateControlLines(MsgHeader& header, int format);

// The character set a CHRS or CHARSET control line names (its value, at most
// kCharsetLimit characters); nothing for any other line.
std::optional<std::string> charsetOfLine(std::string_view line);

// The set the text of a message in an area of this kind is taken to be in
// when the message names none: mail from e-mail and news gateways is LATIN-1;
// elsewhere nothing is translated.
std::string_view defaultCharsetOf(int areaKind);

// "Re: " or "Re^n: " for n > 1.
std::string replyPrefix(unsigned n);
// Removes one "Re:"/"Re^n:" prefix (case-insensitive); count is 1 for "Re:",
// n for "Re^n", 0 when the subject has no prefix (then it is returned unchanged).
std::string stripReplyPrefix(std::string_view subject, int& count);

// The name equals a user name, or the address equals a user-name address or one
// of our addresses. Either may be missing; an address with zone 0 never matches.
// (USERNAME entries, ADDRESS/AKA addresses of the settings.)
bool isOwnIdentity(const Settings& settings, std::optional<std::string_view> name, const FtnAddress* address);
// The name is one of the ROBOTNAME entries (no case).
bool isRobotName(const Settings& settings, std::string_view name);
// The line starts with one of the KLUDGE prefixes (no case).
bool isKludgePrefix(const Settings& settings, std::string_view line);

// The first AKAMATCH rule whose pattern matches the destination copies its
// address to result (true); otherwise result = fallback (false).
bool matchAka(const Settings& settings, FtnAddress& result, const FtnAddress& destination,
              const FtnAddress& fallback);

// Whether the sender address is matched to the recipient in this area: the
// AKAMATCHECHO, AKAMATCHNET or AKAMATCHLOCAL switch of its settings by the
// area's kind; never for e-mail and news areas.
bool akaMatchEnabled(const AreaDef& area);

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
