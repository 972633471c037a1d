#pragma once
// The keyword table of the configuration: one action per keyword, looked up
// without regard to case. The actions are grouped by subject in the
// keywords_*.cpp files; this header is internal to the configuration reader.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "config/config_reader.h"

class Configuration;
struct AreaSettings;
struct Settings;

struct KeywordCall {
    ConfigReader& reader;
    std::string_view keyword;  // as written
    std::string_view args;     // argument text, trimmed

    Configuration& config() { return reader.configuration(); }
    Settings& settings();
    AreaSettings& current() { return reader.current(); }
    void badValue(std::string_view text) { reader.reportBadValue(text); }
    void wrongCount() { reader.reportWrongCount(); }
};

using KeywordAction = void (*)(KeywordCall&);

struct Keyword {
    const char* name;
    KeywordAction action;
};

std::span<const Keyword> addressKeywords();
std::span<const Keyword> areaKeywords();
std::span<const Keyword> displayKeywords();
std::span<const Keyword> composeKeywords();
std::span<const Keyword> systemKeywords();

// nullptr when the word is not a keyword (reserved words included).
const Keyword* findKeyword(std::string_view word);

// Argument helpers shared by the keyword actions.
namespace cfg {

// From after the first double quote (if any) up to the last double quote (if any).
std::string quoteStripped(std::string_view text);
// A file name: environment references expanded.
std::string fileArgument(std::string_view text);
// A directory: expanded, one trailing separator removed.
std::string directoryArgument(std::string_view text);
// Comma-separated fields with the blanks around each removed; none for an empty text.
std::vector<std::string> commaFields(std::string_view text);
// Words separated by blanks, tabs and commas.
std::vector<std::string> words(std::string_view text);

struct Choice {
    const char* word;
    int value;
};
// The value of word in choices (without case); false when it is none of them.
bool choose(std::string_view word, std::span<const Choice> choices, int& value);

// The area group of AREADEF, AREADESC and AREASEP: "#" and a number is a
// numeric group, else the code of the first character.
void parseGroup(std::string_view text, int16_t& group, uint8_t& state);

}  // namespace cfg

// Actions for the plain "set" keywords, by the field they fill: fields of the
// current settings record (global outside a group, the group's inside one)
// or of the process-wide settings.
#include "config/area_settings.h"
#include "config/settings.h"
#include "foundation/text_utils.h"

namespace cfg {

template <bool AreaSettings::*Field>
void areaFlag(KeywordCall& c) { c.current().*Field = isTrue(c.args); }
template <std::string AreaSettings::*Field>
void areaText(KeywordCall& c) { c.current().*Field = std::string(c.args); }
template <std::string AreaSettings::*Field>
void areaQuoted(KeywordCall& c) { c.current().*Field = quoteStripped(c.args); }
template <std::string AreaSettings::*Field>
void areaFile(KeywordCall& c) { c.current().*Field = fileArgument(c.args); }

template <bool Settings::*Field>
void flag(KeywordCall& c) { c.settings().*Field = isTrue(c.args); }
template <std::string Settings::*Field>
void text(KeywordCall& c) { c.settings().*Field = std::string(c.args); }
template <std::string Settings::*Field>
void file(KeywordCall& c) { c.settings().*Field = fileArgument(c.args); }
template <int32_t Settings::*Field>
void number(KeywordCall& c) { c.settings().*Field = int32_t(parseLong(c.args)); }

}  // namespace cfg

// COLOR (keywords_colour.cpp).
void colourKeyword(KeywordCall& c);

// The type words of AREAFILE, for callers that offer them to the user.
std::span<const cfg::Choice> areaFileTypes();
