// The text sources of AREAFILE: AREAS.BBS lists, Squish-style configurations
// and echo description lists.

#include "foundation/line_reader.h"
#include "foundation/text_utils.h"
#include "tosser/area_file.h"
#include "tosser/import_support.h"

namespace {

constexpr size_t kListLineLimit = 1024;
constexpr size_t kEchoListLineLimit = 8190;

FtnAddress firstAkaOrEmpty(const ImportContext& context) {
    std::optional<FtnAddress> aka = context.firstAka();
    return aka ? *aka : FtnAddress{};
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.substr(0, prefix.size()) == prefix;
}

int squishKind(std::string_view word) {
    if (equalsNoCase(word, "EchoArea")) return KindEcho;
    if (equalsNoCase(word, "NetArea")) return KindNet;
    if (equalsNoCase(word, "LocalArea") || equalsNoCase(word, "BadArea") || equalsNoCase(word, "DupeArea"))
        return KindLocal;
    return 0;
}

// The arguments of every line of a list file that is not a comment;
// language text 132 when the file cannot be read.
template <typename OnLine>
void forEachListLine(const std::string& file, size_t maxArguments, ImportContext& context, OnLine onLine) {
    LineReader reader(file, kListLineLimit);
    if (!reader.isOpen()) {
        context.report(MsgCannotRead, {file});
        return;
    }
    std::string line;
    while (reader.next(line)) {
        if (std::optional<std::string> content = stripComment(line))
            onLine(splitArguments(*content, maxArguments));
    }
}

}  // namespace

void importAreasBbs(const std::string& file, ImportContext& context) {
    forEachListLine(file, 6, context, [&](const std::vector<std::string>& args) {
        if (args.size() < 2 || startsWith(args[0], "P")) return;
        AreaDef area;
        const std::string& location = args[0];
        int format = FormatFido;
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
        if (args.size() >= 3)
            area.address = context.matchAka(parseFullAddress(args[2], FtnAddress{}), FtnAddress{});
        else
            area.address = firstAkaOrEmpty(context);
        context.addArea(std::move(area));
    });
}

void importSquishConfig(const std::string& file, ImportContext& context) {
    forEachListLine(file, 10, context, [&](const std::vector<std::string>& args) {
        if (args.size() < 3) return;
        int kind = squishKind(args[0]);
        if (kind == 0) return;
        AreaDef area;
        area.tag = args[1];
        area.path = args[2];
        area.group = 'A';
        area.address = firstAkaOrEmpty(context);
        int format = FormatFido;
        bool skip = false;
        for (const std::string& arg : args) {
            if (startsWith(arg, "-$g") && arg.size() > 3) area.group = uint8_t(arg[3]);
            if (startsWith(arg, "-$")) format = FormatSquish;
            else if (arg == "-f") format = FormatFido;
            else if (arg == "-0") skip = true;
            else if (startsWith(arg, "-p")) area.address = parseFullAddress(arg.substr(2), FtnAddress{});
        }
        if (skip) return;
        area.setType(format, kind);
        context.addArea(std::move(area));
    });
}

void importEchoList(const std::string& file, ImportContext& context) {
    LineReader reader(file, kEchoListLineLimit);
    std::string line;
    while (reader.next(line)) {
        std::string_view text = skipBlanks(line);
        if (text.empty() || text[0] == ';') continue;
        size_t end = text.find_first_of(" \t");
        std::string tag(text.substr(0, end));
        std::string description =
            end == std::string_view::npos ? std::string() : std::string(skipBlanks(text.substr(end)));
        if (AreaDef* area = context.findArea(tag)) area->description = description;
    }
}
