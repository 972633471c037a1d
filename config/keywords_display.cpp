// Reader and editor: DISP*, VIEW*, KLUDGE*, STYLECODE*, TWIT*, EDIT*,
// IMPORT*, EXPORTFILE, SEARCHFOR.

#include "config/configuration.h"
#include "config/keywords.h"

namespace {

// Zero and negative values become 1, so the stored indent is at least 1.
void dispIndent(KeywordCall& c) {
    long v = parseLong(c.args);
    c.current().dispIndent = v <= 0 ? 1 : int32_t(v);
}

// A positive value is the margin itself. Zero or a negative value counts back from the screen
// width known when the line is read: with 80 columns, -2 gives 78.
void dispMargin(KeywordCall& c) {
    long v = parseLong(c.args);
    c.current().dispMargin = int32_t(v <= 0 ? c.settings().screenColumns + v : v);
    // Keeps the offset itself beside the computed margin. A fixed margin clears it, so that an
    // offset from an earlier line does not remain in force next to the new value.
    c.current().dispMarginFromWidth = v <= 0 ? std::optional<int32_t>(int32_t(v)) : std::nullopt;
}

// Adds to the list, so the keyword may be repeated, once for each kludge.
void kludge(KeywordCall& c) { c.settings().kludges.push_back(cfg::quoteStripped(c.args)); }

constexpr cfg::Choice kStyleDisplay[] = {
    {"SHOW", StyleShow}, {"HIDE", StyleHide}, {"IGNORE", StyleIgnore}, {"SPACE", StyleSpace}};

void styleCodeDisp(KeywordCall& c) {
    int v = 0;
    if (cfg::choose(c.args, kStyleDisplay, v)) c.settings().styleCodeDisp = uint8_t(v);
    else c.badValue(c.args);
}

constexpr cfg::Choice kTwitModes[] = {
    {"NONE", TwitNone}, {"SHOW", TwitShow}, {"BLANK", TwitBlank}, {"SKIP", TwitSkip}, {"IGNORE", TwitIgnore}};

// Writes mode only when the word is known. The callers rely on this: they put their default in
// first and keep it when the call returns false.
bool twitMode(std::string_view word, uint8_t& mode) {
    int v = 0;
    if (!cfg::choose(word, kTwitModes, v)) return false;
    mode = uint8_t(v);
    return true;
}

// TWITFROM, TWITTO, TWITNAME: pattern [, address pattern] [, mode].
template <int Kind>
void twitName(KeywordCall& c) {
    std::vector<std::string> f = cfg::commaFields(c.args);
    if (f.empty() || f.size() > 3) {
        c.badValue(c.args);
        return;
    }
    // Starts from the widest rule, any address and TwitNone, and lets the optional fields narrow
    // it.
    TwitEntry rule;
    rule.kind = Kind;
    rule.pattern = f[0];
    rule.addressPattern = "*";
    rule.mode = TwitNone;
    if (f.size() == 2) {
        if (!twitMode(f[1], rule.mode)) rule.addressPattern = f[1];
    } else if (f.size() == 3) {
        // With three fields the position decides, so a last field that is no mode is an error and
        // the whole rule is dropped.
        rule.addressPattern = f[1];
        if (!twitMode(f[2], rule.mode)) {
            c.badValue(f[2]);
            return;
        }
    }
    c.current().twits.push_back(std::move(rule));
}

void twitSubject(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 3);
    if (a.empty() || a.size() > 2) {
        c.badValue(c.args);
        return;
    }
    TwitEntry rule;
    // Kinds 1 to 3 come from the template arguments in kKeywords; this number must stay different
    // from them.
    rule.kind = 4;
    rule.pattern = a[0];
    // Copies the area's mode as it stands when this line is read. A TWITMODE line further down
    // does not change the entry, so it has to come before the subjects it is meant for.
    rule.mode = c.current().twitMode;
    if (a.size() == 2) twitMode(a[1], rule.mode);
    c.current().twits.push_back(std::move(rule));
}

void twitModeKeyword(KeywordCall& c) {
    if (!twitMode(c.args, c.current().twitMode)) c.badValue(c.args);
}

// Splits at the first blank: "ed -w  file" gives the program "ed" and the parameters "-w  file".
// Both fields are written each time, so a line without parameters clears those of an earlier one.
void editor(KeywordCall& c) {
    size_t blank = c.args.find(' ');
    c.settings().editorProgram = std::string(c.args.substr(0, blank));
    // The test is needed because substr throws when it is given npos as its start. The line above
    // may use npos, as there it is a length and means the whole text.
    c.settings().editorParameters =
        blank == std::string_view::npos ? std::string() : std::string(skipBlanks(c.args.substr(blank)));
}

// The same lower limit of 32 as for QUOTEMARGIN, but written to the field the caller passes in.
void quoteMarginAtLeast32(KeywordCall& c, int32_t& field) {
    long v = parseLong(c.args);
    field = v < 32 ? 32 : int32_t(v);
}

void editQuoteMargin(KeywordCall& c) { quoteMarginAtLeast32(c, c.current().editQuoteMargin); }

// Exactly two words make a pair, which is added to those from earlier lines.
void editCompletion(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 3);
    if (a.size() != 2) {
        c.wrongCount();
        return;
    }
    c.settings().completions.emplace_back(a[0], a[1]);
}

// The newline is added here, so the stored text is a complete line. Empty arguments give a line
// with nothing on it.
template <std::string AreaSettings::*Field>
void importFrame(KeywordCall& c) { c.current().*Field = cfg::quoteStripped(c.args) + "\n"; }

void searchFor(KeywordCall& c) { c.settings().searchFor.push_back(cfg::quoteStripped(c.args)); }

// The number given to twitName becomes the kind of the entry and is the one thing that tells the
// three keywords apart once they are stored.
constexpr Keyword kKeywords[] = {
    {"DISPAUTONEXT", cfg::areaFlag<&AreaSettings::dispAutoNext>},
    {"DISPHARDCR", cfg::areaFlag<&AreaSettings::dispHardCr>},
    {"DISPPAGEBAR", cfg::areaFlag<&AreaSettings::dispPageBar>},
    {"DISPINDENT", dispIndent},
    {"DISPMARGIN", dispMargin},
    {"VIEWHIDDEN", cfg::areaFlag<&AreaSettings::viewHidden>},
    {"VIEWKLUDGE", cfg::areaFlag<&AreaSettings::viewKludge>},
    {"VIEWQUOTE", cfg::areaFlag<&AreaSettings::viewQuote>},
    {"KLUDGE", kludge},
    {"KLUDGECHRS", cfg::areaFlag<&AreaSettings::kludgeChrs>},
    {"STYLECODEDISP", styleCodeDisp},
    {"STYLECODES", cfg::text<&Settings::styleCodes>},
    {"STYLEINVALID", cfg::text<&Settings::styleInvalid>},
    {"TWITFROM", twitName<1>},
    {"TWITTO", twitName<2>},
    {"TWITNAME", twitName<3>},
    {"TWITSUBJ", twitSubject},
    {"TWITMODE", twitModeKeyword},
    {"EDITINTERNAL", cfg::flag<&Settings::editInternal>},
    {"EDITMENU", cfg::flag<&Settings::editMenu>},
    {"EDITSAVEMENU", cfg::flag<&Settings::editSaveMenu>},
    {"EDITOR", editor},
    {"EDITFILENAME", cfg::file<&Settings::editFileName>},
    {"EDITFULLSCREEN", cfg::areaFlag<&AreaSettings::editFullScreen>},
    {"EDITHARDCR", cfg::areaFlag<&AreaSettings::editHardCr>},
    {"EDITPAGEBAR", cfg::areaFlag<&AreaSettings::editPageBar>},
    {"EDITREPLYRE", cfg::areaFlag<&AreaSettings::editReplyRe>},
    {"EDITQUOTEMARGIN", editQuoteMargin},
    {"EDITCOMPLETION", editCompletion},
    {"IMPORTBEGIN", importFrame<&AreaSettings::importBegin>},
    {"IMPORTEND", importFrame<&AreaSettings::importEnd>},
    {"IMPORTFILE", cfg::areaFile<&AreaSettings::importFile>},
    {"EXPORTFILE", cfg::areaFile<&AreaSettings::exportFile>},
    {"SEARCHFOR", searchFor},
};

}  // namespace

std::span<const Keyword> displayKeywords() { return kKeywords; }
