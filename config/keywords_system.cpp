// Printing, files and screen: OUTPUTFILE, PRINT*, COLOR, CODEPAGE, STATUSLINE*, MOUSE,
// LNG_MONTHS, KEYBDEFAULTS, LECTRNKEYS, RORIREVAVA, NODELISTLOOKUP,
// NODEV7FLAGS/NODEV7TYPE, INCLUDE, REM and APP.

#include "config/configuration.h"
#include "config/keywords.h"

namespace {

// PRINTINIT, PRINTRESET, PRINTQUEUE: "LPT" and a digit 1 to 8 (at most 5
// characters), then the string.
template <std::array<std::optional<std::string>, kPrinterPorts> Settings::*Strings>
void printerString(KeywordCall& c) {
    size_t blank = c.args.find(' ');
    std::string_view port = c.args.substr(0, blank);
    // The length is tested first, as port[3] needs at least four characters. "LPT1" and "LPT1:"
    // both pass; a fifth character is accepted whatever it is.
    if (port.size() < 4 || port.size() > 5 || !equalsNoCase(port.substr(0, 3), "LPT") || port[3] < '1' ||
        port[3] > '8') {
        c.badValue(port);
        return;
    }
    std::string_view text = blank == std::string_view::npos ? std::string_view() : skipBlanks(c.args.substr(blank));
    // A port without a string changes nothing, so an earlier string for it stays. Otherwise the
    // digit gives the index: LPT3 fills element 2.
    if (text.empty()) return;
    (c.settings().*Strings)[size_t(port[3] - '1')] = std::string(text);
}

// All twelve names must be on one line. The count is checked before the first one is stored, so a
// short list does not replace part of the names. Longer names are cut to three characters:
// "January" becomes "Jan".
void monthNames(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 13);
    if (a.size() != 12) {
        c.wrongCount();
        return;
    }
    for (size_t i = 0; i < 12; ++i) c.settings().monthNames[i] = a[i].substr(0, 3);
}

// The path is cut to the limit after fileArgument has worked on it, so the limit applies to the
// result and not to the text in the line.
void lectrnKeys(KeywordCall& c) { c.settings().lectrnKeys = cfg::fileArgument(c.args).substr(0, kKeyFileLimit); }

void rorirevava(KeywordCall& c) { c.settings().rorirevava = cfg::directoryArgument(c.args); }

// FIDOUSER is a second spelling of FIDOUSERLIST and gives the same kind.
constexpr cfg::Choice kLookupTypes[] = {
    {"FIDOUSERLIST", LookupFidoUserList}, {"FIDOUSER", LookupFidoUserList},
    {"VERSION7", LookupVersion7},         {"LECTERN", LookupLectern}};

// Checks the type and then the number of words before it fills in the lookup. The two failures
// differ: an unknown type switches the lookup off, while a wrong count leaves the one from an
// earlier line in force.
void nodelistLookup(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 5);
    if (a.empty()) {
        c.wrongCount();
        return;
    }
    NodelistLookup& lookup = c.settings().nodelistLookup;
    int kind = 0;
    if (!cfg::choose(a[0], kLookupTypes, kind)) {
        lookup.kind = LookupNone;
        c.badValue(a[0]);
        return;
    }
    // The count includes the type word: VERSION7 takes a directory, a data file and an index file,
    // the other types a single path.
    const size_t wanted = kind == LookupVersion7 ? 4 : 2;
    if (a.size() != wanted) {
        c.wrongCount();
        return;
    }
    lookup.kind = uint8_t(kind);
    // Each branch writes just the fields of its own kind. The others may still hold values from an
    // earlier line, so kind has to be looked at before any of them is used.
    if (kind == LookupFidoUserList) {
        lookup.file = cfg::fileArgument(a[1]).substr(0, kLookupPathLimit);
    } else if (kind == LookupVersion7) {
        lookup.directory = cfg::directoryArgument(a[1]).substr(0, kLookupPathLimit);
        lookup.dataFile = a[2].substr(0, kLookupNameLimit);
        lookup.indexFile = a[3].substr(0, kLookupNameLimit);
    } else {
        lookup.directory = cfg::fileArgument(a[1]).substr(0, kLookupPathLimit);
    }
}

// An empty text fails, so a lone "B" is no bit number, and so does a sign, which keeps negative
// numbers out of v7Bit.
bool allDigits(std::string_view s) {
    return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

// "B" and the bit number, or a power of two from 1 to 32768; -1 when neither.
int v7Bit(std::string_view text) {
    if (!text.empty() && (text[0] == 'B' || text[0] == 'b')) {
        if (!allDigits(text.substr(1))) return -1;
        long bit = parseLong(text.substr(1));
        // "B3" gives 3. The upper limit matters because the result is used as an array index in
        // v7Names.
        return bit < kV7Bits ? int(bit) : -1;
    }
    if (!allDigits(text)) return -1;
    long value = parseLong(text);
    // Comparing with each power in turn finds the bit and refuses all other numbers: 8 gives 3,
    // while 0 and 6 match nothing and end in -1.
    for (int bit = 0; bit < kV7Bits; ++bit)
        if (value == (1L << bit)) return bit;
    return -1;
}

// Gives one bit a name, in the array chosen by the template argument. "B3" and "8" address the
// same element, and a later line for that bit replaces its name.
template <std::array<std::string, kV7Bits> Settings::*Names>
void v7Names(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 3);
    if (a.size() != 2) {
        c.wrongCount();
        return;
    }
    int bit = v7Bit(a[0]);
    if (bit < 0) {
        c.badValue(a[0]);
        return;
    }
    (c.settings().*Names)[size_t(bit)] = a[1];
}

// CODEPAGE: the IBM PC code page the screen shows and the texts are in.
void codePage(KeywordCall& c) {
    long page = parseLong(c.args);
    // Any other number is reported and the code page stays as it was.
    if (page == 437 || page == 850 || page == 866) c.settings().codePage = int32_t(page);
    else c.badValue(c.args);
}

// The named file is read within this call, by the same reader, so its settings are in place before
// the handler returns.
void include(KeywordCall& c) { c.reader.readConfigFile(cfg::fileArgument(c.args)); }

// REM and APP lines need a handler in the table to count as known keywords; this one accepts their
// arguments unread.
void ignored(KeywordCall&) {}

constexpr Keyword kKeywords[] = {
    {"OUTPUTFILE", cfg::areaFile<&AreaSettings::outputFile>},
    {"PRINTINIT", printerString<&Settings::printInit>},
    {"PRINTRESET", printerString<&Settings::printReset>},
    {"PRINTQUEUE", printerString<&Settings::printQueue>},
    {"PRINTFORMFEED", cfg::flag<&Settings::printFormFeed>},
    {"EXPORTUTF8", cfg::flag<&Settings::exportUtf8>},
    {"COLOR", colourKeyword},
    {"CODEPAGE", codePage},
    {"STATUSLINECLOCK", cfg::flag<&Settings::statusLineClock>},
    {"STATUSLINELOGO", cfg::flag<&Settings::statusLineLogo>},
    {"MOUSE", cfg::flag<&Settings::mouse>},
    {"LNG_MONTHS", monthNames},
    {"KEYBDEFAULTS", cfg::flag<&Settings::keybDefaults>},
    {"LECTRNKEYS", lectrnKeys},
    {"RORIREVAVA", rorirevava},
    {"NODELISTLOOKUP", nodelistLookup},
    {"NODEV7FLAGS", v7Names<&Settings::nodeV7Flags>},
    {"NODEV7TYPE", v7Names<&Settings::nodeV7Types>},
    {"INCLUDE", include},
    {"REM", ignored},
    {"APP", ignored},
};

}  // namespace

std::span<const Keyword> systemKeywords() { return kKeywords; }
