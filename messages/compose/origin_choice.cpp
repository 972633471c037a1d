/*
 * Picks the origin, tagline and tear line of a message from configured lists. The area's settings
 * are asked first and the global ones stand in for an empty list; an entry is then taken at random
 * or, for taglines and tear lines, by the area's stored choice. An entry that names a file is
 * turned into one of its lines. An area with an origin choice of its own bypasses the origin list.
 */
#include "messages/compose/origin_choice.h"

#include <algorithm>
#include <array>

#include "foundation/program_name.h"
#include "foundation/text_utils.h"
#include "msgbase/random_line.h"

namespace {

constexpr size_t kOriginLimit = 79;
constexpr size_t kTaglineLimit = 75;
constexpr size_t kTearlineLimit = 79;
constexpr std::string_view kTaglinePrefix = "... ";

const AreaSettings& settingsOf(const AreaDef& area, const Settings& settings) {
    return area.settings ? *area.settings : settings.defaultSettings;
}

const std::vector<TextSource>& listIn(ChoiceList list, const AreaSettings& s) {
    switch (list) {
        case ChoiceList::Origin: return s.origins;
        case ChoiceList::Tagline: return s.taglines;
        case ChoiceList::Tearline: break;
    }
    return s.tearlines;
}

// Entry n (1-based) when that is a stored choice within the list, else one at random.
const TextSource& pickEntry(const std::vector<TextSource>& list, int32_t choice, std::mt19937& random) {
    // Choice 1 is list[0]; 0, or a number past the end of the list, falls through to the random
    // draw, which needs a list that is not empty.
    if (choice >= 1 && size_t(choice) <= list.size()) return list[size_t(choice) - 1];
    return list[random() % list.size()];
}

std::string areaOrigin(const AreaDef& area, std::mt19937& random) {
    if (area.originKind == TextSource::Literal) return area.originText;
    if (area.originKind == TextSource::FileOfLines) {
        int count = 0;  // the area's own origin file keeps no count
        return cutTo(randomLine(area.originText, count, random), kOriginLimit);
    }
    return {};
}

}  // namespace

const std::vector<TextSource>& choiceListOf(ChoiceList list, const AreaDef& area, const Settings& settings) {
    const std::vector<TextSource>& own = listIn(list, settingsOf(area, settings));
    // The global list may be empty as well, so callers test the result before drawing from it.
    return own.empty() ? listIn(list, settings.defaultSettings) : own;
}

std::string sourceText(const TextSource& source, std::mt19937& random) {
    if (source.kind == TextSource::FileOfLines) return randomLine(source.text, source.lineCount, random);
    return source.text;
}

std::string chooseOrigin(const AreaDef& area, const Settings& settings, std::mt19937& random) {
    const std::vector<TextSource>& list = choiceListOf(ChoiceList::Origin, area, settings);
    // The empty test also keeps the modulo below from dividing by zero. A literal entry is
    // returned at full length; only a line from a file is cut.
    if (area.originChoice != 0 || list.empty()) return areaOrigin(area, random);
    const TextSource& entry = list[random() % list.size()];
    if (entry.kind == TextSource::FileOfLines) return cutTo(sourceText(entry, random), kOriginLimit);
    return entry.text;
}

std::string chooseTagline(const AreaDef& area, const Settings& settings, std::mt19937& random) {
    const std::vector<TextSource>& list = choiceListOf(ChoiceList::Tagline, area, settings);
    if (list.empty()) return {};
    std::string tagline(kTaglinePrefix);
    tagline += sourceText(pickEntry(list, area.taglineChoice, random), random);
    // The prefix counts towards the limit: its 4 characters leave 71 for the entry.
    return cutTo(tagline, kTaglineLimit);
}

std::string chooseTearline(const AreaDef& area, const Settings& settings, std::mt19937& random) {
    const std::vector<TextSource>& list = choiceListOf(ChoiceList::Tearline, area, settings);
    if (list.empty()) return kLongProductId;
    // The cut comes before the expansion, so the limit applies to the text with its tokens still
    // in it, and the expanded line can be longer than 79.
    return expandTearline(cutTo(sourceText(pickEntry(list, area.tearlineChoice, random), random), kTearlineLimit));
}

std::string expandTearline(std::string_view text) {
    struct Token {
        std::string_view name;
        std::string_view value;
    };
    static constexpr std::array<Token, 3> kTokens{{
        {"@longpid", kLongProductId},
        {"@pid", kShortProductId},
        {"@version", kProgramVersion},
    }};
    std::string out;
    size_t i = 0;
    while (i < text.size()) {
        // Both characters are consumed together, so the second cannot start a token: "@@pid" stays
        // "@@pid", while "@pid" becomes the short id.
        if (text[i] == '@' && i + 1 < text.size() && text[i + 1] == '@') {
            out += "@@";
            i += 2;
            continue;
        }
        const std::string_view rest = text.substr(i);
        const auto found = std::find_if(kTokens.begin(), kTokens.end(), [&](const Token& t) {
            return equalsNoCase(rest.substr(0, t.name.size()), t.name);
        });
        if (found != kTokens.end()) {
            out += found->value;
            i += found->name.size();
        } else {
            out += text[i++];
        }
    }
    return out;
}
