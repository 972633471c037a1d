// The text sources of AREAFILE: AREAS.BBS lists, Squish-style configurations
// and echo description lists.

#include <utility>

#include "foundation/line_reader.h"
#include "foundation/text_utils.h"
#include "tosser/area_file.h"
#include "tosser/import_support.h"

namespace {

constexpr size_t kListLineLimit = 1024;
constexpr size_t kEchoListLineLimit = 8190;

// Without any AKA the result is a default address, so callers need no test of their own.
FtnAddress firstAkaOrEmpty(const ImportContext& context) {
    std::optional<FtnAddress> aka = context.firstAka();
    return aka ? *aka : FtnAddress{};
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

// Areas for bad and duplicate messages count as local. The result 0 marks a keyword that declares
// no area, and importSquishConfig drops such lines.
int squishKind(std::string_view word) {
    if (equalsNoCase(word, "EchoArea")) return KindEcho;
    if (equalsNoCase(word, "NetArea")) return KindNet;
    if (equalsNoCase(word, "LocalArea") || equalsNoCase(word, "BadArea") || equalsNoCase(word, "DupeArea"))
        return KindLocal;
    return 0;
}

// Every line of a list file that is not a comment, comments cut off;
// language text 132 when the file cannot be read.
template <typename OnLine>
void forEachListLine(const std::string& file, ImportContext& context, OnLine onLine) {
    LineReader reader(file, kListLineLimit);
    if (!reader.isOpen()) {
        context.report(MsgCannotRead, {file});
        return;
    }
    std::string line;
    while (reader.next(line)) {
        if (std::optional<std::string> content = stripComment(line)) {
            // Lines left blank once the comment is cut are dropped here, so they cannot use up the
            // first-line test in importAreasBbs.
            if (!skipBlanks(*content).empty()) onLine(*content);
        }
    }
}

// The first line of a classic AREAS.BBS names the system: "origin text ! sysop".
// Its text before the "!" is the origin of the file's areas.
std::optional<std::string> systemLineOrigin(const std::string& line) {
    // Looks for an "!" standing as a word of its own. "My System ! Joe" gives "My System", while
    // "!/jam/general TAG" has no such word and gives nothing. A line that begins with a lone "!"
    // gives an empty text, which still marks it as the system line.
    std::string_view text = line;
    for (size_t at = 0; at < text.size();) {
        at = text.find_first_not_of(" \t", at);
        if (at == std::string_view::npos) break;
        size_t end = text.find_first_of(" \t", at);
        if (end == std::string_view::npos) end = text.size();
        if (text.substr(at, end - at) == "!") return std::string(trimRightView(skipBlanks(text.substr(0, at))));
        // Goes on behind the word just examined; the search at the top of the loop then skips the
        // blanks.
        at = end;
    }
    return std::nullopt;
}

}  // namespace

void importAreasBbs(const std::string& file, ImportContext& context) {
    const FtnAddress firstAka = firstAkaOrEmpty(context);
    bool firstLine = true;
    std::string origin;
    forEachListLine(file, context, [&](const std::string& line) {
        // The flag falls at the first usable line whatever it holds, so a lone "!" further down is
        // not taken for a system line. A first line without one is read as an area below.
        if (std::exchange(firstLine, false)) {
            if (std::optional<std::string> text = systemLineOrigin(line)) {
                origin = *text;
                return;
            }
        }
        std::vector<std::string> args = splitArguments(line, 6);
        // An area needs at least a location and a tag. Locations starting with a capital P are
        // passed over.
        if (args.size() < 2 || startsWith(args[0], "P")) return;
        AreaDef area;
        const std::string& location = args[0];
        int format = FormatFido;
        // The first character of the location selects the message base: "$/msg/general" is a
        // Squish base at /msg/general, "!" does the same for JAM, and "12" is Hudson board 12 in
        // the configured Hudson directory. Anything else is a Fido directory.
        if (startsWith(location, "!")) {
            format = FormatJam;
            area.path = location.substr(1);
        } else if (startsWith(location, "$")) {
            format = FormatSquish;
            area.path = location.substr(1);
        } else if (location[0] >= '0' && location[0] <= '9') {
            format = FormatHudson;
            area.board = int16_t(parseLong(location));
            area.path = context.hudsonPath();
        } else {
            area.path = location;
        }
        area.setType(format, KindEcho);
        area.tag = args[1];
        // A connected node picks the AKA of its zone or net; without a match
        // the area has the address of a line without a node, never an empty one.
        area.address = args.size() >= 3 ? context.matchAka(parseFullAddress(args[2], FtnAddress{}), firstAka)
                                        : firstAka;
        // Without a system line, or with an empty text in it, the areas keep the origin settings
        // of a new AreaDef.
        if (!origin.empty()) {
            area.originText = origin;
            area.originKind = 2;
        }
        context.addArea(std::move(area));
    });
}

void importSquishConfig(const std::string& file, ImportContext& context) {
    forEachListLine(file, context, [&](const std::string& line) {
        std::vector<std::string> args = splitArguments(line, 10);
        // Keyword, tag and path must be present; the options after them may be missing.
        if (args.size() < 3) return;
        int kind = squishKind(args[0]);
        if (kind == 0) return;
        AreaDef area;
        area.tag = args[1];
        area.path = args[2];
        area.group = 'A';
        // These are the defaults for group, address and format, set before the options so that the
        // loop can override them.
        area.address = firstAkaOrEmpty(context);
        int format = FormatFido;
        bool skip = false;
        for (const std::string& arg : args) {
            // "-$gB" sets group B and, since it also starts with "-$", selects Squish in the next
            // test. That is why the two tests are not joined by an else. The length check makes
            // sure there is a character at index 3.
            if (startsWith(arg, "-$g") && arg.size() > 3) area.group = uint8_t(arg[3]);
            // Options apply in the order written, so of "-f" and "-$" the last one decides the
            // format.
            if (startsWith(arg, "-$")) format = FormatSquish;
            else if (arg == "-f") format = FormatFido;
            else if (arg == "-0") skip = true;
            else if (startsWith(arg, "-p")) area.address = parseFullAddress(arg.substr(2), FtnAddress{});
        }
        // The "-0" option drops the area, wherever it stands among the options.
        if (skip) return;
        area.setType(format, kind);
        context.addArea(std::move(area));
    });
}

// Changes only the descriptions of areas already in the table, so the areas must have been added
// before the list is read. Tags unknown to the table are ignored.
void importEchoList(const std::string& file, ImportContext& context) {
    LineReader reader(file, kEchoListLineLimit);
    std::string line;
    while (reader.next(line)) {
        std::string_view text = skipBlanks(line);
        if (text.empty() || text[0] == ';') continue;
        // For a line that is only a tag, end is npos: the tag takes the whole text and the
        // description becomes empty, replacing the one the area had.
        size_t end = text.find_first_of(" \t");
        std::string tag(text.substr(0, end));
        std::string description =
            end == std::string_view::npos ? std::string() : std::string(skipBlanks(text.substr(end)));
        if (AreaDef* area = context.findArea(tag)) area->description = description;
    }
}
