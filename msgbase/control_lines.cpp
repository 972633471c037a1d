/*
 * Takes control lines out of the text of a message and reads what they say into its header.
 * separateControlLines sorts the lines between body and controlLines, depending on the format;
 * applyControlLine takes one line at a time and sets addresses, points and attributes. An address
 * from a later line replaces that of an earlier one, so the order of the calls counts. The other
 * functions handle reply prefixes, character set lines, message serials and the matching of names
 * and addresses against the settings.
 */
#include "msgbase/control_lines.h"

#include <ctime>
#include <iterator>

#include "foundation/text_utils.h"
#include "msgbase/attributes.h"

namespace {

constexpr size_t kLineLimit = 255;   // longest control line looked at
constexpr size_t kMaxArguments = 32;

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// " * Origin: text (2:5020/1.3)": the address is in the last pair of parentheses,
// because the text itself may hold parentheses of its own.
void applyOrigin(std::string_view line, MsgHeader& header, const FtnAddress& reference) {
    size_t open = line.rfind('(');
    if (open == std::string_view::npos) return;
    size_t close = line.rfind(')');
    if (close == std::string_view::npos || close < open) return;
    std::string_view inside = line.substr(open + 1, close - open - 1);
    if (isFullAddress(inside)) header.orig = parseFullAddress(inside, reference);
}

void applyKludge(std::string_view line, MsgHeader& header, const FtnAddress& reference) {
    std::vector<std::string> args = splitArguments(line, kMaxArguments);
    // A lone ^A has no keyword, and keyword[0] below needs at least one character.
    if (args.empty() || args[0].size() < 2) return;
    std::string_view keyword = std::string_view(args[0]).substr(1);
    switch (keyword[0]) {
        case 'I':
            // The destination comes first: "INTL 2:5020/1 2:5030/2" goes to 2:5020/1 and comes
            // from 2:5030/2. The points are saved because the assignment replaces the whole
            // address, and an FMPT or TOPT line may have been applied before.
            if (equalsNoCase(keyword, "INTL") && args.size() >= 3) {
                // INTL carries zone:net/node only; the points come from FMPT/TOPT.
                int16_t origPoint = header.orig.point;
                int16_t destPoint = header.dest.point;
                if (isFullAddress(args[1])) header.dest = parseFullAddress(args[1], reference);
                if (isFullAddress(args[2])) header.orig = parseFullAddress(args[2], reference);
                header.orig.point = origPoint;
                header.dest.point = destPoint;
            }
            break;
        case 'M':
            // Unlike INTL, this replaces the point of the origin as well.
            if (equalsNoCase(keyword, "MSGID:") && args.size() >= 2 && isFullAddress(args[1]))
                header.orig = parseFullAddress(args[1], reference);
            break;
        case 'T':
            if (equalsNoCase(keyword, "TOPT") && args.size() >= 2)
                header.dest.point = int16_t(parseLong(args[1]));
            break;
        case 'F':
            if (equalsNoCase(keyword, "FMPT") && args.size() >= 2) {
                header.orig.point = int16_t(parseLong(args[1]));
            } else if (equalsNoCase(keyword, "FLAGS")) {
                // The words only add bits; those set before stay set.
                for (size_t i = 1; i < args.size(); ++i) header.attributes |= wordsToAttributes(args[i]);
            }
            break;
        default:
            break;
    }
}

bool isControl(const TextLine& line) { return !line.text.empty() && line.text[0] == '\x01'; }

bool isSeenBy(const TextLine& line) { return startsWithNoCase(line.text, "SEEN-BY: "); }

// The trailer lines that the formats without subfields keep in the text.
bool staysInText(const TextLine& line) {
    return isSeenBy(line) || startsWithNoCase(line.text, "\x01PATH: ") || startsWithNoCase(line.text, "\x01Via ");
}

}  // namespace

// Takes the control lines at the start of the text and those of its trailer; one between ordinary
// lines stays where it is. With the body MSGID, "Hello", SEEN-BY, PATH the first line moves, and
// the last two move for JAM but stay in the text for other formats.
void separateControlLines(MsgHeader& header, int format) {
    TextLines& body = header.bodyLines;
    TextLines& control = header.controlLines;
    while (!body.empty() && isControl(body.front())) control.splice(control.end(), body, body.begin());
    // The trailer: the run of control and SEEN-BY lines that ends the text. An
    // empty line without a line end stands for no text and writes nothing.
    auto trailer = body.end();
    while (trailer != body.begin()) {
        auto before = std::prev(trailer);
        if (before->text.empty() || isControl(*before) || isSeenBy(*before)) trailer = before;
        else break;
    }
    for (auto it = trailer; it != body.end();) {
        // The iterator advances before the splice, since a moved node belongs to controlLines and
        // its successor would be looked up there.
        auto line = it++;
        if (line->text.empty()) continue;
        if (format == FormatJam || !staysInText(*line)) control.splice(control.end(), body, line);
    }
}

void applyControlLine(std::string_view line, MsgHeader& header, const FtnAddress& reference) {
    line = line.substr(0, kLineLimit);
    if (startsWithNoCase(line, " * Origin:")) {
        applyOrigin(line, header, reference);
    } else if (!line.empty() && line[0] == '\x01') {
        applyKludge(line, header, reference);
    }
}

// 0 and 1 both give the plain form, 3 gives "Re^3: ".
std::string replyPrefix(unsigned n) {
    if (n > 1) return "Re^" + std::to_string(n) + ": ";
    return "Re: ";
}

std::optional<std::string> charsetOfLine(std::string_view line) {
    size_t nameLength = 0;
    // The literals are split because the letter C would otherwise be read as another hex digit of
    // the escape. The lengths count the ^A: 6 for CHRS, 9 for CHARSET. Case matters here, unlike
    // in the other keyword checks.
    if (line.starts_with("\x01" "CHRS:")) nameLength = 6;
    else if (line.starts_with("\x01" "CHARSET:")) nameLength = 9;
    else return std::nullopt;
    std::string_view value = line.substr(nameLength);
    while (!value.empty() && value.front() == ' ') value.remove_prefix(1);
    value = value.substr(0, value.find_first_of("\r\n"));
    return cutTo(value, kCharsetLimit);
}

std::string_view defaultCharsetOf(int areaKind) {
    return areaKind == KindEmail || areaKind == KindNews ? "LATIN-1 2" : "";
}

// Removes one prefix only: "Re: Re: Hi" gives "Re: Hi" and a count of 1.
std::string stripReplyPrefix(std::string_view subject, int& count) {
    count = 0;
    if (startsWithNoCase(subject, "RE:")) {
        count = 1;
    } else if (startsWithNoCase(subject, "RE^")) {
        count = int(parseLong(subject.substr(3)));
    } else {
        return std::string(subject);
    }
    size_t colon = subject.find(':');
    if (colon == std::string_view::npos) return std::string(subject);
    std::string_view rest = subject.substr(colon + 1);
    if (!rest.empty() && rest[0] == ' ') rest.remove_prefix(1);
    return std::string(rest);
}

// Either match is enough; a name or address that is not given is not compared.
bool isOwnIdentity(const Settings& settings, std::optional<std::string_view> name, const FtnAddress* address) {
    for (const UserName& own : settings.userNames) {
        if (name && equalsNoCase(*name, own.name)) return true;
        if (address && sameAddress(*address, own.address)) return true;
    }
    if (address) {
        for (const FtnAddress& aka : settings.addresses)
            if (sameAddress(*address, aka)) return true;
    }
    return false;
}

bool isRobotName(const Settings& settings, std::string_view name) {
    for (const std::string& robot : settings.robotNames)
        if (equalsNoCase(name, robot)) return true;
    return false;
}

bool isKludgePrefix(const Settings& settings, std::string_view line) {
    // An empty prefix would match every line, so it is skipped.
    for (const std::string& prefix : settings.kludges)
        if (!prefix.empty() && startsWithNoCase(line, prefix)) return true;
    return false;
}

bool matchAka(const Settings& settings, FtnAddress& result, const FtnAddress& destination,
              const FtnAddress& fallback) {
    // The first matching rule wins, so narrow patterns have to stand before wide ones. The domain
    // is part of the compared text only when the pattern itself has an '@'.
    for (const AkaMatch& rule : settings.akaMatches) {
        std::string printed = rule.pattern.find('@') != std::string::npos
                                  ? formatAddressDomain(destination)
                                  : formatAddress(destination);
        if (wildcardMatch(printed, rule.pattern)) {
            result = rule.address;
            return true;
        }
    }
    result = fallback;
    return false;
}

bool akaMatchEnabled(const AreaDef& area) {
    // Serves areas that have no settings of their own; built once, on first use.
    static const AreaSettings kDefaults;
    const AreaSettings& s = area.settings ? *area.settings : kDefaults;
    switch (area.kind()) {
        case KindEcho: return s.akaMatchEcho;
        case KindNet: return s.akaMatchNet;
        case KindLocal: return s.akaMatchLocal;
        default: return false;
    }
}

std::string addressRelativeToArea(std::string_view text, const AreaDef& area) {
    return formatAddress(parseAddress(text, area.address));
}

// The shift leaves 32 serials for each second of clock time, so a start one second later begins 32
// higher. It also drops the top five bits, which makes the starting values repeat after 2^27
// seconds, about 4.25 years.
MsgIdSerial MsgIdSerial::fromClock() { return MsgIdSerial(uint32_t(std::time(nullptr)) << 5); }

uint32_t nextMsgIdSerial(MsgIdSerial& serial) { return serial.next(); }
