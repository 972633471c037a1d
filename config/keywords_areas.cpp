// Areas, groups, message-base locations and the area list: AREADEF, AREADESC,
// AREASEP, AREAFILE, AREAEXCL, AREAGROUPORDER, GROUP/MEMBER/ENDGROUP,
// ATTRIBUTES and ATTRIBS*, HUDSON*, JAMPATH, FIDO*, SQUISH*, MAPPATH,
// SEMAPHORE, AREALIST*, AREADISPLAY, AREAKEEPLAST, the scan lists, MSGLIST*.

#include "config/attribute_words.h"
#include "config/configuration.h"
#include "config/keywords.h"
#include "config/reporter.h"
#include "foundation/paths.h"

namespace {

// "." (any argument starting with it) is the first configured address, or
// none while there is none yet.
FtnAddress areaAddress(KeywordCall& c, std::string_view text) {
    // The list is looked up while the line is being read, so ADDRESS lines must come before area
    // lines that use ".".
    if (!text.empty() && text[0] == '.') {
        const auto& list = c.settings().addresses;
        return list.empty() ? FtnAddress{} : list.front();
    }
    return parseFullAddress(text, FtnAddress{});
}

// Arguments in order: tag, description, group, kind, format, path or board number, address, then
// optionally attributes and origin text. The entry is built locally and handed over only at the
// end, so a rejected line leaves the table unchanged.
void areaDef(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 10);
    if (a.size() < 7) {
        c.wrongCount();
        return;
    }
    AreaDef e;
    e.tag = a[0];
    e.description = a[1];
    cfg::parseGroup(a[2], e.group, e.state);
    int kind = kindFromWord(a[3]);
    int format = formatFromWord(a[4]);
    // Both lookups give 0 for an unknown word. The kind is tested first, so a line with both words
    // wrong gets one report, for the kind.
    if (!kind) {
        c.badValue(a[3]);
        return;
    }
    if (!format) {
        c.badValue(a[4]);
        return;
    }
    e.setType(format, kind);
    // For Hudson the sixth argument is a board number, and the path is the HUDSONPATH value known
    // at this point, or empty if none has been read yet.
    if (format == FormatHudson) {
        e.board = int16_t(parseLong(a[5]));
        e.path = c.settings().hudsonPath.value_or(std::string());
    } else {
        e.path = cfg::directoryArgument(a[5]);
    }
    e.address = areaAddress(c, a[6]);
    // -1 marks a line that gives no attributes argument.
    e.attributes = a.size() > 7 ? int32_t(wordsToAttributes(a[7])) : -1;
    if (a.size() > 8) {
        e.originText = cfg::quoteStripped(a[8]);
        e.originKind = TextSource::Literal;
    }
    // Groups claim areas only through their member patterns, even when the
    // line stands inside a group.
    e.settings = &c.settings().defaultSettings;
    c.config().addArea(std::move(e), c.reader.reporter());
}

// Amends an area already in the table, so its AREADEF or import must come earlier. Only the
// arguments present change anything: with three, the description and group are replaced, while
// address, attributes and origin stay.
void areaDesc(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 7);
    if (a.size() < 2 || a.size() > 6) {
        c.wrongCount();
        return;
    }
    AreaDef* area = c.config().areas.findArea(a[0]);
    if (!area) {
        c.reader.reporter().report(TextAreaDescNoArea, a[0]);
        return;
    }
    area->description = a[1];
    if (a.size() > 2) cfg::parseGroup(a[2], area->group, area->state);
    if (a.size() > 3) area->address = areaAddress(c, a[3]);
    if (a.size() > 4) area->attributes = int32_t(wordsToAttributes(a[4]));
    // Here the last argument names a file of origin lines, whereas in AREADEF it is the origin
    // text itself; originKind tells the two apart.
    if (a.size() > 5) {
        area->originText = a[5];
        area->originKind = TextSource::FileOfLines;
    }
}

// The group is the text up to the first blank and the rest is the description: A "Local areas"
// gives group 65 and the description Local areas.
void areaSep(KeywordCall& c) {
    std::string_view text = c.args;
    size_t blank = text.find_first_of(" \t");
    std::string_view word = text.substr(0, blank);
    if (word.empty()) {
        c.badValue(c.args);
        return;
    }
    AreaDef e;
    cfg::parseGroup(word, e.group, e.state);
    // A separator is an ordinary table entry told apart by this bit.
    e.state |= StateSeparator;
    if (blank != std::string_view::npos) e.description = cfg::quoteStripped(skipBlanks(text.substr(blank)));
    c.config().addArea(std::move(e), c.reader.reporter());
}

// Named because areaFile tests for it; the other type numbers are passed on to the importer.
enum AreaFileType { Rorive = 5 };

// SQUISH and PARTOSS are two words for the same type, 6. The numbers are what importAreas
// receives, so they must stay in step with the importer.
constexpr cfg::Choice kAreaFileTypes[] = {
    {"FASTECHO", 1}, {"IMAIL", 2},     {"AREASBBS", 3}, {"FMAIL", 4},     {"RORIVE", Rorive}, {"SQUISH", 6},
    {"PARTOSS", 6},  {"FRONTDOOR", 7}, {"GECHO", 8},    {"WATERGATE", 9}, {"ECHOLIST", 10},
    {"FIDOCONFIG", 11}, {"CRASHMAIL", 12},
};

// These are IMAIL, FMAIL, FRONTDOOR, GECHO and WATERGATE, whose argument is a directory. A new
// type of that sort must be added here too, or its path keeps the trailing separator.
bool isDirectoryType(int type) { return type == 2 || type == 4 || type == 7 || type == 8 || type == 9; }

void areaFile(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 3);
    if (a.size() != 2) {
        c.wrongCount();
        return;
    }
    int type = 0;
    if (!cfg::choose(a[0], kAreaFileTypes, type)) {
        c.badValue(a[0]);
        return;
    }
    std::string path = expandEnvironment(a[1]);
    if (isDirectoryType(type)) stripTrailingSeparator(path);
    // This type is a configuration file in its own right and is read on the spot, like an include:
    // its lines act on the same settings and areas, and readConfigFile refuses a file that is
    // already being read. With other types the line has no effect when no importer is set.
    if (type == Rorive) {
        c.reader.readConfigFile(path);
    } else if (AreaImporter* importer = c.reader.areaImporter()) {
        importer->importAreas(type, path, c.reader);
    }
}

// A pattern, or "@"/"<" and a file whose lines are patterns.
void addPatterns(KeywordCall& c, std::vector<std::string>& list) {
    // Blanks after the "@" or "<" are allowed. Lines from the file are taken without quote
    // removal, unlike a pattern written on the keyword line itself.
    if (!c.args.empty() && (c.args[0] == '@' || c.args[0] == '<')) {
        c.reader.readListFile(cfg::fileArgument(skipBlanks(c.args.substr(1))),
                              [&](std::string pattern) { list.push_back(std::move(pattern)); });
        return;
    }
    list.push_back(cfg::quoteStripped(c.args));
}

// The patterns are gathered in a local list first because addPatterns fills a vector, while the
// area table takes exclusions one at a time.
void areaExcl(KeywordCall& c) {
    std::vector<std::string> patterns;
    addPatterns(c, patterns);
    for (std::string& p : patterns) c.config().areas.addExclusion(std::move(p));
}

// One action serves the six scan keywords, with the member pointer choosing the list. Repeated
// lines add to the list rather than replace it.
template <std::vector<std::string> Settings::*List>
void scanList(KeywordCall& c) { addPatterns(c, c.settings().*List); }

void areaGroupOrder(KeywordCall& c) { c.config().areas.setGroupOrder(c.args); }

// Shared by GROUP and MEMBER; each argument becomes one member pattern, trimmed of surrounding
// blanks. The caller must make sure a group is open.
void addMembers(KeywordCall& c, std::string_view text) {
    for (std::string& part : splitArguments(text, 31)) {
        std::string trimmed(trimRightView(skipBlanks(part)));
        c.config().groups.addMember(std::move(trimmed));
    }
}

void group(KeywordCall& c) {
    // The group must be open before addMembers runs. From here until it is closed, current()
    // yields this group's settings, so the per-area keywords that follow fill those instead of the
    // defaults.
    c.config().groups.open(c.settings().defaultSettings);
    // A text ending in ":" is only a label.
    if (!c.args.empty() && c.args.back() != ':') addMembers(c, c.args);
}

// Outside a group the line is skipped without a report, whereas ENDGROUP reports that case.
void member(KeywordCall& c) {
    if (c.config().groups.isOpen()) addMembers(c, c.args);
}

void endGroup(KeywordCall& c) {
    if (!c.config().groups.close())
        c.reader.reporter().report(TextWithoutGroup, c.reader.fileName(), c.keyword, c.reader.lineNumber());
}

// Goes to the open group if there is one, while the ATTRIBSECHO, ATTRIBSLOCAL, ATTRIBSNET and
// ATTRIBSFRQ masks are process-wide wherever they stand.
void attributes(KeywordCall& c) { c.current().attributes = int32_t(wordsToAttributes(c.args)); }

template <uint32_t Settings::*Field>
void attributeList(KeywordCall& c) { c.settings().*Field = wordsToAttributes(c.args); }

// Assigning gives the optional a value even when the argument is empty, so for HUDSONPATH
// checkConfiguration then sees the path as set.
template <std::optional<std::string> Settings::*Field>
void optionalFile(KeywordCall& c) { c.settings().*Field = cfg::fileArgument(c.args); }

// Once set, even to an empty path, this keeps checkConfiguration from using the Hudson path
// instead.
void jamPath(KeywordCall& c) { c.settings().jamPath = cfg::directoryArgument(c.args); }

// Has its own action because cfg::number takes only int32_t fields and narrows the value to fit;
// here the result of parseLong is assigned without that cast.
void hudsonSizeWarn(KeywordCall& c) { c.settings().hudsonSizeWarn = parseLong(c.args); }

// Both paths are stored as written, with no environment expansion. Each line adds a pair, in the
// order read.
void mapPath(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 3);
    if (a.size() != 2) {
        c.wrongCount();
        return;
    }
    c.settings().pathMaps.emplace_back(a[0], a[1]);
}

constexpr cfg::Choice kSemaphoreKinds[] = {
    {"IDLETIME", SemaphoreIdleTime}, {"SCAN", SemaphoreScan},         {"PMSCAN", SemaphorePmScan},
    {"NETSCAN", SemaphoreNetScan},   {"ECHOSCAN", SemaphoreEchoScan}, {"EXITNOW", SemaphoreExitNow},
    {"BUSY", SemaphoreBusy},
};

// The count is checked twice: two arguments are the least for any kind, and the exact number is
// known only once the kind is.
void semaphore(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 5);
    if (a.size() < 2) {
        c.wrongCount();
        return;
    }
    int kind = 0;
    if (!cfg::choose(a[0], kSemaphoreKinds, kind)) {
        c.badValue(a[0]);
        return;
    }
    // SCAN and PMSCAN take a selection before the file, as in "SCAN ALL file"; the other kinds
    // have just one argument after the kind.
    const size_t wanted = (kind == SemaphoreScan || kind == SemaphorePmScan) ? 3 : 2;
    if (a.size() != wanted) {
        c.wrongCount();
        return;
    }
    Settings& s = c.settings();
    // IDLETIME carries a number, not a file, so it sets a plain setting and adds no semaphore
    // entry.
    if (kind == SemaphoreIdleTime) {
        s.idleTime = int32_t(parseLong(a[1]));
        return;
    }
    Semaphore sem;
    sem.kind = uint8_t(kind);
    if (wanted == 3) {
        // ALL, NET and ECHO are kept as typed, so later comparisons must ignore case. Any other
        // selection is taken as a file name and expanded.
        bool named = equalsNoCase(a[1], "ALL") || equalsNoCase(a[1], "NET") || equalsNoCase(a[1], "ECHO");
        sem.selection = named ? a[1] : cfg::fileArgument(a[1]);
        sem.file = cfg::fileArgument(a[2]);
    } else {
        sem.file = cfg::fileArgument(a[1]);
    }
    s.semaphores.push_back(std::move(sem));
}

// Only stores the order; arrangeAreas sorts after reading, so the line may stand before or after
// the areas.
void areaListSort(KeywordCall& c) {
    long value = parseLong(c.args);
    if (value < 1 || value > 6)
        c.reader.reporter().report(TextBadAreaListSort, c.reader.fileName(), c.args, c.reader.lineNumber());
    c.settings().areaListSort = int32_t(value);  // kept even when reported
}

// A line with no argument sets an empty format, and the default is then not used, since
// checkConfiguration fills it in only when the keyword is absent.
void areaListFormat(KeywordCall& c) { c.settings().areaListFormat = std::string(c.args); }

// The values combine as bits: TAGGEDNEWMAIL is TAGGED 2 plus NEWMAIL 4, which makes 6.
constexpr cfg::Choice kAreaDisplay[] = {{"ALL", 1}, {"TAGGED", 2}, {"NEWMAIL", 4}, {"TAGGEDNEWMAIL", 6}};

void areaDisplay(KeywordCall& c) {
    int value = 0;
    if (cfg::choose(c.args, kAreaDisplay, value)) c.settings().areaDisplay = value;
    else c.badValue(c.args);
}

constexpr cfg::Choice kAutoNext[] = {{"No", AutoNextNo}, {"Yes", AutoNextYes}, {"Scan", AutoNextScan}};

// Applies to the open group, else to the defaults. An unknown word is reported and the previous
// setting stays.
void areaAutoNext(KeywordCall& c) {
    int value = 0;
    if (cfg::choose(c.args, kAutoNext, value)) c.current().autoNext = uint8_t(value);
    else c.badValue(c.args);
}

// Entries built with areaFlag follow the open group, while flag, number and file always write the
// process-wide settings, even between GROUP and ENDGROUP. Choosing the wrong template would change
// the keyword's scope.
constexpr Keyword kKeywords[] = {
    {"AREADEF", areaDef},
    {"AREADESC", areaDesc},
    {"AREASEP", areaSep},
    {"AREAFILE", areaFile},
    {"AREAEXCL", areaExcl},
    {"AREAGROUPORDER", areaGroupOrder},
    {"GROUP", group},
    {"MEMBER", member},
    {"ENDGROUP", endGroup},
    {"ATTRIBUTES", attributes},
    {"ATTRIBSECHO", attributeList<&Settings::attribsEcho>},
    {"ATTRIBSLOCAL", attributeList<&Settings::attribsLocal>},
    {"ATTRIBSNET", attributeList<&Settings::attribsNet>},
    {"ATTRIBSFRQ", attributeList<&Settings::attribsFrq>},
    {"HUDSONPATH", optionalFile<&Settings::hudsonPath>},
    {"HUDSONSYSPATH", optionalFile<&Settings::hudsonSysPath>},
    {"HUDSONUSERNO", cfg::number<&Settings::hudsonUserNo>},
    {"HUDSONSIZEWARN", hudsonSizeWarn},
    {"JAMPATH", jamPath},
    {"FIDOLASTREAD", cfg::file<&Settings::fidoLastRead>},
    {"FIDOUSERNO", cfg::number<&Settings::fidoUserNo>},
    {"SQUISHUSERNO", cfg::number<&Settings::squishUserNo>},
    {"SQUISHECHOTOSS", cfg::file<&Settings::squishEchoToss>},
    {"MAPPATH", mapPath},
    {"SEMAPHORE", semaphore},
    {"AREALISTSORT", areaListSort},
    {"AREALISTFORMAT", areaListFormat},
    {"AREADISPLAY", areaDisplay},
    {"AREALISTPAGEBAR", cfg::flag<&Settings::areaListPageBar>},
    {"AREALISTWRAP", cfg::flag<&Settings::areaListWrap>},
    {"AREAKEEPLAST", cfg::flag<&Settings::areaKeepLast>},
    {"AREASCAN", scanList<&Settings::areaScan>},
    {"AREASCANINCL", scanList<&Settings::areaScanIncl>},
    {"AREASCANEXCL", scanList<&Settings::areaScanExcl>},
    {"AREAPMSCAN", scanList<&Settings::areaPmScan>},
    {"AREAPMSCANINCL", scanList<&Settings::areaPmScanIncl>},
    {"AREAPMSCANEXCL", scanList<&Settings::areaPmScanExcl>},
    {"AREACLOSEPMSCAN", cfg::areaFlag<&AreaSettings::closePmScan>},
    {"AREAAUTONEXT", areaAutoNext},
    {"MSGLISTFAST", cfg::areaFlag<&AreaSettings::msgListFast>},
    {"MSGLISTHEADER", cfg::areaFlag<&AreaSettings::msgListHeader>},
    {"MSGLISTPAGEBAR", cfg::areaFlag<&AreaSettings::msgListPageBar>},
    {"MSGLISTREPLYTREE", cfg::areaFlag<&AreaSettings::msgListReplyTree>},
    {"MSGLISTWIDESUBJ", cfg::areaFlag<&AreaSettings::msgListWideSubj>},
    {"MSGLISTWRAP", cfg::areaFlag<&AreaSettings::msgListWrap>},
    {"NEWUNREAD", cfg::flag<&Settings::newUnread>},
};

}  // namespace

std::span<const Keyword> areaKeywords() { return kKeywords; }
// This is the same table areaFile matches against, so the words offered to the user are exactly
// those accepted, both words for type 6 included.
std::span<const cfg::Choice> areaFileTypes() { return kAreaFileTypes; }
