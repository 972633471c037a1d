// crashmail's prefs file: NETMAIL and AREA lines with the DESCRIPTION and
// GROUP lines that follow an area, and AKA and SYSOP for who we are.

#include "foundation/text_utils.h"
#include "tosser/area_file.h"
#include "tosser/import_support.h"
#include "tosser/text_config.h"

namespace {

int crashmailFormat(const std::string& word) {
    if (equalsNoCase(word, "MSG")) return FormatFido;
    if (equalsNoCase(word, "JAM")) return FormatJam;
    return 0;  // "" and anything else: a pass-through area without a base
}

// BAD is crashmail's own; DEFAULT_* and paths with %a are templates for
// areas it creates on the fly, not areas.
bool isTemplateOrBad(const std::string& tag, const std::string& path) {
    return equalsNoCase(tag, "BAD") || findNoCase(tag, "DEFAULT_") == 0 || path.find("%a") != std::string::npos;
}

}  // namespace

void importCrashmailPrefs(const std::string& file, ImportContext& context) {
    ImportedAreas areas;
    std::optional<AreaDef> open;  // the area that DESCRIPTION and GROUP lines describe
    std::vector<FtnAddress> akas;
    std::string sysop;
    auto closeArea = [&] {
        if (open) areas.add(std::move(*open));
        open.reset();
    };

    forEachTextConfigLine(file, context, [&](const std::string& line, unsigned) {
        std::string_view text = skipBlanks(line);
        if (text.empty() || text[0] == ';') return;
        const std::vector<std::string> words = configWords(std::string(text));
        const std::string& keyword = words[0];
        const bool netmail = equalsNoCase(keyword, "NETMAIL");
        if (netmail || equalsNoCase(keyword, "AREA")) {
            closeArea();
            if (words.size() < 5) return;
            const std::string& tag = words[1];
            const int format = crashmailFormat(words[3]);
            if (format == 0 || isTemplateOrBad(tag, words[4])) return;
            AreaDef area;
            area.tag = tag;
            area.path = importedPath(context, words[4], format == FormatFido);
            area.address = parseFullAddress(words[2], FtnAddress{});
            area.group = 'A';
            area.setType(format, netmail ? KindNet : KindEcho);
            open = std::move(area);
        } else if (equalsNoCase(keyword, "DESCRIPTION")) {
            if (open && words.size() >= 2) open->description = words[1];
        } else if (equalsNoCase(keyword, "GROUP")) {
            if (open && words.size() >= 2) open->group = groupKeyOf(words[1]);
        } else if (equalsNoCase(keyword, "AKA")) {
            if (words.size() >= 2) akas.push_back(parseFullAddress(words[1], FtnAddress{}));
        } else if (equalsNoCase(keyword, "SYSOP")) {
            if (words.size() >= 2) sysop = words[1];
        }
        // Every other keyword (and EXPORT, UNCONFIRMED ... after an area) has
        // nothing to say about areas.
    });
    closeArea();
    context.offerIdentity(akas, sysop);
    areas.addTo(context);
}
