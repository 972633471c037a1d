#pragma once
// Translating a message between a foreign character set and the IBM PC code
// page of this system, by the maps of readmaps.dat and writmaps.dat or, for
// UTF-8, by decoding.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "config/charset/char_maps.h"

constexpr size_t kTranslateNameLimit = 35;     // sender and recipient
constexpr size_t kTranslateSubjectLimit = 71;  // subject
constexpr size_t kNoLimit = 0;

// What one message is translated with: nothing, one map, the built-in UTF-8
// decoding into the code page, or encoding the code page as UTF-8.
class Translation {
public:
    enum class Kind { None, Map, Utf8, ToUtf8 };

    static Translation none() { return Translation(Kind::None, nullptr, 437); }
    static Translation byMap(const CharMap& map) { return Translation(Kind::Map, &map, 437); }
    static Translation utf8(int codePage) { return Translation(Kind::Utf8, nullptr, codePage); }
    static Translation toUtf8(int codePage) { return Translation(Kind::ToUtf8, nullptr, codePage); }

    Kind kind() const { return kind_; }
    const CharMap* map() const { return map_; }

    // Translates text in place. With a limit (kNoLimit for none) a level-2
    // map makes no expansion once the text is that long, and the rest of the
    // text stays as it is; UTF-8 decoding never makes a text longer; UTF-8
    // encoding ends the text before a character that would pass the limit.
    void apply(std::string& text, size_t limit) const;

private:
    Translation(Kind kind, const CharMap* map, int codePage) : kind_(kind), map_(map), codePage_(codePage) {}

    Kind kind_;
    const CharMap* map_;
    int codePage_;
};

// The translation for a message being read whose CHRS (or CHARSET) value is
// chrs: set name, then optionally its level. False when no map fits. The
// pointer inside the result refers into maps.
bool selectIncoming(const CharMaps& maps, std::string_view chrs, Translation& result);

// The translation for a message being written in the set setName (the
// XLATEXPORT of its area); chrsOut receives the value for the CHRS line.
// False (chrsOut unchanged) when no map fits.
bool selectOutgoing(const CharMaps& maps, std::string_view setName, std::string& chrsOut,
                    Translation& result);

// Names, subject and every text line but the control lines (those starting
// with byte 1). Message is anything with from, to, subject and a list of
// lines with a text member (the message header of the message bases).
template <typename Message>
void applyToMessage(const Translation& translation, Message& message) {
    if (translation.kind() == Translation::Kind::None) return;
    translation.apply(message.from, kTranslateNameLimit);
    translation.apply(message.to, kTranslateNameLimit);
    translation.apply(message.subject, kTranslateSubjectLimit);
    for (auto& line : message.bodyLines)
        if (line.text.empty() || line.text[0] != '\x01') translation.apply(line.text, kNoLimit);
}

// 1 when a translation was applied or none was needed, 0 when no map fits
// (the message stays as it is).
template <typename Message>
int translateIncoming(const CharMaps& maps, std::string_view chrs, Message& message) {
    Translation translation = Translation::none();
    if (!selectIncoming(maps, chrs, translation)) return 0;
    applyToMessage(translation, message);
    return 1;
}

template <typename Message>
int translateOutgoing(const CharMaps& maps, std::string_view setName, std::string& chrsOut,
                      Message& message) {
    Translation translation = Translation::none();
    if (!selectOutgoing(maps, setName, chrsOut, translation)) return 0;
    applyToMessage(translation, message);
    return 1;
}

// Whether a set name is the code page of this system under one of its usual
// names (CP866, IBM866, and +7_FIDO for 866), so that its text needs no map.
bool namesCodePage(std::string_view setName, int codePage);

// The names of the maps of both directions (reading: source names; writing:
// target names), as a pick list of sets shows them, in file order.
std::vector<std::string> mapNames(const CharMaps& maps);
