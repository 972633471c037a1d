// Addresses and names: ADDRESS, AKA, AKAMATCH*, USERNAME, the address book
// (ADDRESSMACRO, USENETMACRO, NAMESFILE), UUCPGATE, RFC*, ROBOTNAME, WHOTO.

#include "config/attribute_words.h"
#include "config/configuration.h"
#include "config/keywords.h"

namespace {

// Until the configuration has been read there is no primary address: partial
// addresses are completed with zeros.
FtnAddress parseConfigAddress(std::string_view text) { return parseFullAddress(text, FtnAddress{}); }

// Order matters: the first address in the list becomes the primary one in checkConfiguration and
// is what "." means in area lines.
void address(KeywordCall& c) { c.settings().addresses.push_back(parseConfigAddress(c.args)); }

// The pattern and address may be parted by blanks or a comma; words after the second are ignored.
void akaMatch(KeywordCall& c) {
    std::vector<std::string> w = cfg::words(c.args);
    if (w.size() < 2) {
        c.badValue(c.args);
        return;
    }
    c.settings().akaMatches.push_back({w[0], parseConfigAddress(w[1])});
}

// The first comma ends the name, and only the first word after it is read, as the address. Without
// a comma, substr(0, npos) takes the whole text.
void userName(KeywordCall& c) {
    size_t comma = c.args.find(',');
    UserName user;
    user.name = cfg::quoteStripped(trimRightView(c.args.substr(0, comma)));
    if (comma != std::string_view::npos) {
        std::vector<std::string> after = cfg::words(c.args.substr(comma + 1));
        if (!after.empty()) user.address = parseConfigAddress(after[0]);
    }
    // Inside a group a later USERNAME replaces the earlier one; outside, the names add up.
    if (c.config().groups.isOpen()) c.current().groupUser = std::move(user);
    else c.settings().userNames.push_back(std::move(user));
}

// An ADDRESSMACRO value: macro, name [, address [, subject [, attributes]]].
void addAddressMacro(KeywordCall& c, std::string_view value) {
    // An empty field holds its place: "m, Name,, Hello" has four fields, so the subject is Hello
    // and addressGiven stays false.
    std::vector<std::string> f = cfg::commaFields(value);
    if (f.size() < 2 || f.size() > 5) {
        c.wrongCount();
        return;
    }
    AddressBookEntry e;
    e.macro = f[0];
    e.name = f[1];
    if (f.size() > 2 && !f[2].empty()) {
        e.address = parseConfigAddress(f[2]);
        e.addressGiven = true;
    }
    if (f.size() > 3) e.subject = f[3];
    if (f.size() > 4) e.attributes = int32_t(wordsToAttributes(f[4]));
    c.settings().addressBook.push_back(std::move(e));
}

void addressMacro(KeywordCall& c) { addAddressMacro(c, c.args); }

// macro, Internet address [, subject [, gate name [, gate address [, attributes]]]];
// without gate name or address those of UUCPGATE apply when the entry is used.
void usenetMacro(KeywordCall& c) {
    // Unlike ADDRESSMACRO, the second field is the Internet address, so the name moves to the
    // fourth field and the FTN address to the fifth.
    std::vector<std::string> f = cfg::commaFields(c.args);
    if (f.size() < 2 || f.size() > 6) {
        c.wrongCount();
        return;
    }
    AddressBookEntry e;
    e.usenet = true;
    e.macro = f[0];
    e.email = f[1];
    if (f.size() > 2) e.subject = f[2];
    // nameGiven and addressGiven record what the line itself supplied, so that an empty field
    // counts the same as a missing one.
    e.nameGiven = f.size() > 3 && !f[3].empty();
    if (e.nameGiven) e.name = f[3];
    if (f.size() > 4 && !f[4].empty()) {
        e.address = parseConfigAddress(f[4]);
        e.addressGiven = true;
    }
    if (f.size() > 5) e.attributes = int32_t(wordsToAttributes(f[5]));
    c.settings().addressBook.push_back(std::move(e));
}

void namesFile(KeywordCall& c) {
    std::string name = cfg::fileArgument(c.args);
    // readLines makes the names file the current place, so a wrong field count is reported with
    // that file's name and line, not those of the NAMESFILE line.
    c.reader.readLines(name, [&](std::string_view line) {
        std::optional<std::string> stripped = stripComment(line);
        if (!stripped) return;
        std::string_view value = trimRightView(*stripped);
        // A blank line would give no fields and be reported as a wrong count.
        if (skipBlanks(value).empty()) return;
        addAddressMacro(c, value);
    });
}

// Name and address are set together; with any other count the earlier gate stays as it was.
void uucpGate(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 3);
    if (a.size() != 2) {
        c.wrongCount();
        return;
    }
    c.settings().uucpGateName = a[0];
    c.settings().uucpGateAddress = parseConfigAddress(a[1]);
}

// A group holds one address, replaced by each further line; outside a group each line adds one to
// the list.
void rfcAddress(KeywordCall& c) {
    if (c.config().groups.isOpen()) c.current().rfcAddress = std::string(c.args);
    else c.settings().internetAddresses.emplace_back(c.args);
}

void rfcOrganization(KeywordCall& c) { c.current().rfcOrganization = std::string(c.args); }

void robotName(KeywordCall& c) { c.settings().robotNames.push_back(cfg::quoteStripped(c.args)); }

// The order of entries and the case of their names don't matter, since KeywordIndex converts the
// names to upper case and sorts them.
constexpr Keyword kKeywords[] = {
    {"ADDRESS", address},
    {"AKA", address},
    {"AKAMATCH", akaMatch},
    {"AKAMATCHECHO", cfg::areaFlag<&AreaSettings::akaMatchEcho>},
    {"AKAMATCHLOCAL", cfg::areaFlag<&AreaSettings::akaMatchLocal>},
    {"AKAMATCHNET", cfg::areaFlag<&AreaSettings::akaMatchNet>},
    {"USERNAME", userName},
    {"ADDRESSMACRO", addressMacro},
    {"USENETMACRO", usenetMacro},
    {"NAMESFILE", namesFile},
    {"UUCPGATE", uucpGate},
    {"RFCADDRESS", rfcAddress},
    {"RFCORGANIZATION", rfcOrganization},
    {"RFCMSGID", cfg::areaFlag<&AreaSettings::rfcMsgId>},
    {"RFCBODY", cfg::areaFlag<&AreaSettings::rfcBody>},
    {"ROBOTNAME", robotName},
    {"WHOTO", cfg::areaText<&AreaSettings::whoTo>},
};

}  // namespace

// The span refers to a static array, which the pointers held by KeywordIndex require.
std::span<const Keyword> addressKeywords() { return kKeywords; }
