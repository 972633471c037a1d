// Composing and saving: ORIGIN, TAGLINE, TEARLINE and their *FILE forms,
// TEMPLATE, QUOTE*, AREAREPLYTO/COPYTO/FREQTO and their switches,
// KILLNETREPLY, CROSSPOSTLIST, FRQ*, USEFLAGS, INVALIDATE, TIMEZONEOFFSET,
// XLATEXPORT.

#include "config/configuration.h"
#include "config/keywords.h"
#include "config/reporter.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"

namespace {

// The most characters kept of a line from a candidate file; trimming the right end may leave
// fewer.
constexpr size_t kCandidateLineLimit = 79;

// ORIGIN, TAGLINE, TEARLINE: a text, or "@"/"<" and a file of candidates,
// which has to exist now.
template <std::vector<TextSource> AreaSettings::*List>
void textSource(KeywordCall& c) {
    TextSource source;
    // Both signs mean the same. Blanks after the sign are skipped, so "@ origins.txt" and
    // "@origins.txt" name the same file.
    if (!c.args.empty() && (c.args[0] == '@' || c.args[0] == '<')) {
        source.kind = TextSource::FileOfLines;
        source.text = cfg::fileArgument(skipBlanks(c.args.substr(1)));
        // A file that does not exist is reported and no entry is added; entries from earlier lines
        // stay.
        if (!fileExists(source.text)) {
            c.reader.reporter().report(TextCannotRead, source.text);
            return;
        }
    } else {
        // Empty arguments come here too and still add an entry.
        source.kind = TextSource::Literal;
        source.text = cfg::quoteStripped(c.args);
    }
    (c.current().*List).push_back(std::move(source));
}

// ORIGINFILE, TAGLINEFILE, TEARLINEFILE: every line of the file becomes a
// text entry now; a missing file is passed over.
template <std::vector<TextSource> AreaSettings::*List>
void textSourceFile(KeywordCall& c) {
    FilePtr file(c.reader.openText(cfg::fileArgument(c.args)));
    if (!file) return;
    std::string line;
    // An int and not a char, so that EOF stays distinct from a character with the value 255.
    int ch;
    bool any = false;
    // Ends one candidate: cuts it, trims it, adds it to the list and resets both variables for the
    // next line. The cut comes before the trim, so blanks that end up last after cutting are
    // removed as well.
    auto flush = [&] {
        std::string text = line.substr(0, kCandidateLineLimit);
        trimRight(text);
        (c.current().*List).push_back({std::move(text), TextSource::Literal});
        line.clear();
        any = false;
    };
    while ((ch = std::getc(file.get())) != EOF) {
        // A blank line is flushed like the others and adds an empty entry.
        if (ch == '\n') {
            flush();
            continue;
        }
        // Keeps at most 80 characters, one more than flush uses, and drops the rest up to the line
        // end. A line of 200 characters takes no more memory than one of 80 and yields its first
        // 79.
        if (line.size() <= kCandidateLineLimit) line.push_back(char(ch));
        any = true;
    }
    // Picks up a last line that has no newline. After a final newline any is false, so no extra
    // empty entry appears.
    if (any) flush();
}

// Values below 32 are raised without a message: 20 becomes 32, while 72 stays.
void quoteMargin(KeywordCall& c) {
    long v = parseLong(c.args);
    c.current().quoteMargin = v < 32 ? 32 : int32_t(v);
}

constexpr cfg::Choice kKillNetReply[] = {
    {"NO", KillNetReplyNo}, {"YES", KillNetReplyYes}, {"ASK", KillNetReplyAsk}};

// Goes to the current area settings, unlike CROSSPOSTLIST, which is kept once in the general
// settings. An unknown word is reported and leaves the earlier value.
void killNetReply(KeywordCall& c) {
    int v = 0;
    if (cfg::choose(c.args, kKillNetReply, v)) c.current().killNetReply = uint8_t(v);
    else c.badValue(c.args);
}

constexpr cfg::Choice kCrossPost[] = {{"YES", CrossPostYes}, {"NO", CrossPostNo}, {"ASK", CrossPostAsk}};

void crossPostList(KeywordCall& c) {
    int v = 0;
    if (cfg::choose(c.args, kCrossPost, v)) c.settings().crossPostList = uint8_t(v);
    else c.badValue(c.args);
}

// Words without a leading dot are skipped without a message: ".zip rar .lzh" adds .zip and .lzh.
// Repeated lines add to the list.
void frqExt(KeywordCall& c) {
    for (std::string& w : cfg::words(c.args))
        if (w[0] == '.') c.settings().frqExtensions.push_back(std::move(w));
}

// INVALIDATE ORIGIN|TEARLINE|SEENBY replacement; anything else is passed over quietly.
void invalidate(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 3);
    if (a.size() != 2) return;
    Settings& s = c.settings();
    // A later line for the same target replaces the earlier text.
    if (equalsNoCase(a[0], "ORIGIN")) s.invalidateOrigin = a[1];
    else if (equalsNoCase(a[0], "TEARLINE")) s.invalidateTearline = a[1];
    else if (equalsNoCase(a[0], "SEENBY")) s.invalidateSeenBy = a[1];
}

// The templates take the member to fill as a template argument, so one function body serves
// several keywords and the table can still be a compile-time constant. A handler from cfg whose
// name starts with "area" fills AreaSettings; the others fill Settings.
constexpr Keyword kKeywords[] = {
    {"ORIGIN", textSource<&AreaSettings::origins>},
    {"TAGLINE", textSource<&AreaSettings::taglines>},
    {"TEARLINE", textSource<&AreaSettings::tearlines>},
    {"ORIGINFILE", textSourceFile<&AreaSettings::origins>},
    {"TAGLINEFILE", textSourceFile<&AreaSettings::taglines>},
    {"TEARLINEFILE", textSourceFile<&AreaSettings::tearlines>},
    {"TEMPLATE", cfg::areaFile<&AreaSettings::templateFile>},
    {"QUOTESTRING", cfg::areaQuoted<&AreaSettings::quoteString>},
    {"QUOTEMARGIN", quoteMargin},
    {"AREAREPLYTO", cfg::areaText<&AreaSettings::replyTo>},
    {"AREACOPYTO", cfg::areaText<&AreaSettings::copyTo>},
    {"AREAFREQTO", cfg::areaText<&AreaSettings::freqTo>},
    {"AREAREPLYDIRECT", cfg::areaFlag<&AreaSettings::replyDirect>},
    {"AREACOPYDIRECT", cfg::areaFlag<&AreaSettings::copyDirect>},
    {"AREAADDORIGID", cfg::areaFlag<&AreaSettings::addOrigId>},
    {"KILLNETREPLY", killNetReply},
    {"CROSSPOSTLIST", crossPostList},
    {"FRQEXT", frqExt},
    {"FRQNOMSGTEXT", cfg::flag<&Settings::frqNoMsgText>},
    {"USEFLAGS", cfg::areaFlag<&AreaSettings::useFlags>},
    {"INVALIDATE", invalidate},
    {"TIMEZONEOFFSET", cfg::number<&Settings::timeZoneOffset>},
    {"XLATEXPORT", cfg::areaText<&AreaSettings::xlatExport>},
};

}  // namespace

// The span points to a table that lasts for the whole run, so callers may keep it.
std::span<const Keyword> composeKeywords() { return kKeywords; }
