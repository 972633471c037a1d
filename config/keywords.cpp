/*
 * Finds the action for a configuration word and supplies the argument parsers that the actions
 * share. The five subject tables are merged once into a sorted index, which findKeyword searches
 * in upper case. The cfg helpers keep no state: each works on the text it is handed and returns or
 * fills in a result.
 */
#include "config/keywords.h"

#include <algorithm>

#include "config/configuration.h"
#include "foundation/paths.h"
#include "foundation/text_utils.h"

Settings& KeywordCall::settings() { return reader.configuration().settings; }

namespace {

struct KeywordIndex {
    std::vector<std::pair<std::string, const Keyword*>> entries;  // upper-case name, sorted

    KeywordIndex() {
        // The index stores pointers into the subject tables, so those tables must live as long as
        // the program.
        for (auto part : {addressKeywords(), areaKeywords(), displayKeywords(), composeKeywords(), systemKeywords()})
            for (const Keyword& k : part) entries.push_back({upperCopy(k.name), &k});
        // The binary search in findKeyword relies on this order.
        std::sort(entries.begin(), entries.end());
    }
};

}  // namespace

const Keyword* findKeyword(std::string_view word) {
    static const KeywordIndex index;  // built once, never changed
    std::string key = upperCopy(word);
    auto it = std::lower_bound(index.entries.begin(), index.entries.end(), key,
                               [](const auto& e, const std::string& k) { return e.first < k; });
    // lower_bound stops at the first name not less than the key, which may be a different word, so
    // equality is still checked.
    return it != index.entries.end() && it->first == key ? it->second : nullptr;
}

namespace cfg {

// The quotes found are the outermost ones, so inner quotes survive: "a "b" c" gives a "b" c. With
// a single quote the result is whatever follows it.
std::string quoteStripped(std::string_view text) {
    size_t first = text.find('"');
    if (first != std::string_view::npos) text.remove_prefix(first + 1);
    size_t last = text.rfind('"');
    if (last != std::string_view::npos) text = text.substr(0, last);
    return std::string(text);
}

std::string fileArgument(std::string_view text) { return expandEnvironment(text); }

std::string directoryArgument(std::string_view text) {
    std::string dir = expandEnvironment(text);
    stripTrailingSeparator(dir);
    return dir;
}

// Empty fields are kept so that positions stay meaningful: "a,,b" gives three fields, the middle
// one empty.
std::vector<std::string> commaFields(std::string_view text) {
    std::vector<std::string> fields;
    if (skipBlanks(text).empty()) return fields;
    size_t start = 0;
    for (;;) {
        size_t comma = text.find(',', start);
        std::string_view field = text.substr(start, comma == std::string_view::npos ? text.npos : comma - start);
        fields.emplace_back(trimRightView(skipBlanks(field)));
        if (comma == std::string_view::npos) break;
        start = comma + 1;
    }
    return fields;
}

// Runs of separators count as one, so unlike commaFields this never yields an empty word.
std::vector<std::string> words(std::string_view text) {
    std::vector<std::string> out;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSeparator(text[i])) ++i;
        size_t start = i;
        while (i < text.size() && !isSeparator(text[i])) ++i;
        if (i > start) out.emplace_back(text.substr(start, i - start));
    }
    return out;
}

// On no match value is left untouched.
bool choose(std::string_view word, std::span<const Choice> choices, int& value) {
    for (const Choice& c : choices) {
        if (equalsNoCase(word, c.word)) {
            value = c.value;
            return true;
        }
    }
    return false;
}

// "#12" gives group 12 with the numeric bit set; "A" gives 65 with it cleared. Other state bits
// are kept. The step through uint8_t keeps character codes above 127 positive.
void parseGroup(std::string_view text, int16_t& group, uint8_t& state) {
    if (!text.empty() && text[0] == '#') {
        group = int16_t(parseLong(text.substr(1)));
        state |= StateNumericGroup;
    } else {
        group = text.empty() ? 0 : int16_t(uint8_t(text[0]));
        state &= uint8_t(~StateNumericGroup);
    }
}

}  // namespace cfg
