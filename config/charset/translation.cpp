/*
 * Chooses how a message's character set is converted and carries the conversion out on single
 * strings. selectIncoming looks a set up among the read maps by source name, selectOutgoing among
 * the write maps by target name, and both try this system's own code page and UTF-8 before any
 * map. The chosen Translation is then applied text by text, and apply hands each one to the
 * routine for its kind. A Translation made from a map points into the CharMaps lists, so these
 * must not be changed or destroyed while it is in use.
 */
#include "config/charset/translation.h"

#include <cstdint>

#include "foundation/text_utils.h"
#include "foundation/code_pages.h"

namespace {

// Both parts are views into the string given to splitSet and last only as long as that string.
struct SetWords {
    std::string_view name;
    std::string_view level;
};

// "LATIN-1 2": the set name, then its level when there is one.
SetWords splitSet(std::string_view value) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    size_t start = 0;
    while (start < value.size() && isBlank(value[start])) ++start;
    size_t end = start;
    while (end < value.size() && !isBlank(value[end])) ++end;
    // Blank or empty input leaves start equal to end, which gives an empty name; the select
    // functions test for that.
    SetWords words{value.substr(start, end - start), {}};
    size_t levelStart = end;
    while (levelStart < value.size() && isBlank(value[levelStart])) ++levelStart;
    size_t levelEnd = levelStart;
    while (levelEnd < value.size() && !isBlank(value[levelEnd])) ++levelEnd;
    words.level = value.substr(levelStart, levelEnd - levelStart);
    return words;
}

// Only the first five characters count, so a longer word such as "IBMPC2" is taken for the own set
// too.
bool startsWithOwnSet(std::string_view name) {
    return name.size() >= 5 && equalsNoCase(name.substr(0, 5), kOwnSetName);
}

// Map names are compared over their first 8 characters, as long as a name
// field is.
bool sameMapName(std::string_view name, std::string_view mapName) {
    // The cut makes "ISO-8859-1" and "ISO-8859-2" the same name, as both shorten to "ISO-8859";
    // the earlier map in the list then serves both.
    return equalsNoCase(name.substr(0, kMapNameSize), mapName.substr(0, kMapNameSize));
}

// The first match in list order wins, so a later map with the same name is never reached.
const CharMap* findMap(const std::vector<CharMap>& list, std::string_view name, bool bySource) {
    for (const CharMap& map : list)
        if (sameMapName(name, bySource ? map.sourceName : map.targetName)) return &map;
    return nullptr;
}

std::string ownCodePageValue(int codePage) {
    // IBMPC means CP437 to everyone who reads our messages; text of another
    // code page says which it is.
    if (codePage == 437) return "IBMPC 2";
    return "CP" + std::to_string(codePage) + " 2";
}

// Only the character of each pair is used, not its count. Bytes from 128 up stay, and the length
// cannot change.
void applyLevel1(const CharMap& map, std::string& text) {
    for (char& c : text) {
        auto byte = static_cast<uint8_t>(c);
        if (byte < 128) c = static_cast<char>(map.character(byte));
    }
}

// The count of a pair selects the action: 0 or 1 replaces the byte by the character, 2 to 31
// leaves the byte alone, and 32 or more is itself the first of two output characters. The pair
// (65, 101), for example, turns one byte into "Ae". The first loop works in place and stops at the
// first byte that would expand.
void applyLevel2(const CharMap& map, std::string& text, size_t limit) {
    size_t i = 0;
    for (; i < text.size(); ++i) {
        auto byte = static_cast<uint8_t>(text[i]);
        if (byte < 128) continue;
        uint8_t count = map.count(byte - 128);
        uint8_t character = map.character(byte - 128);
        // The pair (1, '?') means no translation and keeps the original byte, whereas (0, '?')
        // really writes a question mark.
        if (count == 1 && character == '?') continue;
        if (count <= 1) text[i] = static_cast<char>(character);
        else if (count >= 32) break;  // the text grows from here: built anew below
    }
    if (i == text.size()) return;

    std::string out;
    out.reserve(text.size() + (text.size() - i) / 4 + 8);
    // Bytes before i are already translated and must not go through the map again; the byte at i
    // has not been touched and is handled first by the loop below.
    out.append(text, 0, i);
    for (; i < text.size(); ++i) {
        auto byte = static_cast<uint8_t>(text[i]);
        if (byte < 128) {
            out.push_back(text[i]);
            continue;
        }
        uint8_t count = map.count(byte - 128);
        uint8_t character = map.character(byte - 128);
        if (count == 1 && character == '?') {
            out.push_back(text[i]);
        } else if (count <= 1) {
            out.push_back(static_cast<char>(character));
        } else if (count >= 32) {
            // The length the text has at this point, untranslated rest included.
            if (limit != kNoLimit && out.size() + (text.size() - i) >= limit) break;
            out.push_back(static_cast<char>(count));
            out.push_back(static_cast<char>(character));
        } else {
            out.push_back(text[i]);
        }
    }
    // After a stop at the limit this copies everything from byte i on untranslated, even bytes
    // that would map one to one. With limit 35, 20 bytes written and 14 left make 34, so one
    // expansion is still made; then 22 and 13 make 35 and the next one stops the loop. When the
    // loop ran to the end, nothing is left to append.
    out.append(text, i, std::string::npos);
    text = std::move(out);
}

// UTF-8 into the code page; a character without a counterpart, and every
// malformed sequence (its longest valid start counted once), becomes "?".
void applyUtf8(std::string& text, int codePage) {
    size_t first = 0;
    while (first < text.size() && static_cast<uint8_t>(text[first]) < 0x80) ++first;
    if (first == text.size()) return;  // plain ASCII, the common line
    std::string out;
    out.reserve(text.size());
    out.append(text, 0, first);
    const size_t n = text.size();
    size_t i = first;
    while (i < n) {
        auto lead = static_cast<uint8_t>(text[i]);
        if (lead < 0x80) {
            out.push_back(text[i++]);
            continue;
        }
        size_t length = 0;
        char32_t ch = 0;
        uint8_t low = 0x80, high = 0xBF;  // range of the second byte
        // Lead bytes outside these three ranges, such as a stray continuation byte, 0xC0 or 0xF5,
        // keep length 0 and give one "?" each.
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
            ch = lead & 0x1F;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            ch = lead & 0x0F;
            if (lead == 0xE0) low = 0xA0;         // no overlong forms
            else if (lead == 0xED) high = 0x9F;   // no surrogates
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            ch = lead & 0x07;
            if (lead == 0xF0) low = 0x90;
            else if (lead == 0xF4) high = 0x8F;   // nothing above U+10FFFF
        }
        // The lead byte is consumed before anything is checked, so the outer loop moves on even
        // for bad input.
        ++i;
        if (length == 0) {
            out.push_back('?');
            continue;
        }
        size_t got = 1;
        for (; got < length && i < n; ++got, ++i) {
            auto next = static_cast<uint8_t>(text[i]);
            uint8_t min = got == 1 ? low : 0x80;
            uint8_t max = got == 1 ? high : 0xBF;
            // The offending byte is not consumed, because it may start a character of its own: E2
            // 82 41 gives "?" and then "A".
            if (next < min || next > max) break;
            // Each continuation byte adds six bits: E2 82 AC runs through 0x2 and 0x82 to 0x20AC.
            ch = (ch << 6) | (next & 0x3F);
        }
        // Also true when the text ends in the middle of a character.
        if (got < length) {
            out.push_back('?');
            continue;
        }
        int byte = unicodeToCodePage(ch, codePage);
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
    }
    text = std::move(out);
}

}  // namespace

void Translation::apply(std::string& text, size_t limit) const {
    switch (kind_) {
    case Kind::None: return;
    case Kind::Utf8: applyUtf8(text, codePage_); return;
    case Kind::ToUtf8: text = codePageTextToUtf8(text, codePage_, limit); return;
    case Kind::Map:
        // Only the level-2 and UTF-8 encoding routines take the limit, since the others never
        // lengthen a text.
        if (map_->level == 1) applyLevel1(*map_, text);
        else applyLevel2(*map_, text, limit);
        return;
    }
}

bool namesCodePage(std::string_view setName, int codePage) {
    std::string number = std::to_string(codePage);
    if (equalsNoCase(setName, "CP" + number) || equalsNoCase(setName, "IBM" + number)) return true;
    return codePage == 866 && equalsNoCase(setName, "+7_FIDO");
}

bool selectIncoming(const CharMaps& maps, std::string_view chrs, Translation& result) {
    SetWords words = splitSet(chrs);
    if (words.name.empty()) return false;
    // Tested before the maps, so a map that carries the name of the own code page is not used.
    if (startsWithOwnSet(words.name) || namesCodePage(words.name, maps.codePage)) {
        result = Translation::none();
        return true;
    }
    if (equalsNoCase(words.name, "UTF-8")) {
        result = Translation::utf8(maps.codePage);
        return true;
    }
    // The level in the value only sets which list is searched first; the other one is still tried.
    // "LATIN-1 2" looks through readLevel2 and then readLevel1.
    bool levelOneFirst = parseLong(words.level) == 1;
    const auto& first = levelOneFirst ? maps.readLevel1 : maps.readLevel2;
    const auto& second = levelOneFirst ? maps.readLevel2 : maps.readLevel1;
    const CharMap* map = findMap(first, words.name, true);
    if (!map) map = findMap(second, words.name, true);
    if (!map) return false;
    result = Translation::byMap(*map);
    return true;
}

bool selectOutgoing(const CharMaps& maps, std::string_view setName, std::string& chrsOut,
                    Translation& result) {
    SetWords words = splitSet(setName);
    if (startsWithOwnSet(words.name) || namesCodePage(words.name, maps.codePage)) {
        chrsOut = ownCodePageValue(maps.codePage);
        result = Translation::none();
        return true;
    }
    if (words.name.empty()) return false;
    if (equalsNoCase(words.name, "UTF-8")) {
        chrsOut = "UTF-8 4";
        result = Translation::toUtf8(maps.codePage);
        return true;
    }
    // Level-2 maps are always preferred here; a level written after the set name is split off but
    // plays no part.
    const CharMap* map = findMap(maps.writeLevel2, words.name, false);
    if (!map) map = findMap(maps.writeLevel1, words.name, false);
    if (!map) return false;
    // For a set in the table the announced level comes from there, even if the map found has
    // another: an "ASCII" map of level 2 is announced as "ASCII 1". The name itself is taken from
    // the map, with the map's spelling.
    int level = tableLevel(words.name);
    if (level == 0) level = map->level;
    chrsOut = map->targetName.substr(0, kMapNameSize) + " " + std::to_string(unsigned(level));
    result = Translation::byMap(*map);
    return true;
}

// Read names come before write names, and level 1 before level 2 within each. A set found in
// several lists appears once for each map, as duplicates are not removed.
std::vector<std::string> mapNames(const CharMaps& maps) {
    std::vector<std::string> names;
    for (const auto* list : {&maps.readLevel1, &maps.readLevel2})
        for (const CharMap& map : *list) names.push_back(map.sourceName.substr(0, kMapNameSize));
    for (const auto* list : {&maps.writeLevel1, &maps.writeLevel2})
        for (const CharMap& map : *list) names.push_back(map.targetName.substr(0, kMapNameSize));
    return names;
}
