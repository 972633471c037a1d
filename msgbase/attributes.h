#pragma once
// Attribute bits as words: the FLAGS control line, attribute lists in the
// configuration and the area file, and the short display strings of the
// message list and the reader. The 28-word table itself (attributeWords,
// wordsToAttributes) lives with the configuration, which reads attribute
// lists before any message base exists.

#include <cstdint>
#include <span>
#include <string>

#include "config/attribute_words.h"

// The words the composer writes into the FLAGS control line, each followed by a
// blank; the other attributes travel in the formats' own attribute fields.
std::string flagsWords(uint32_t bits);
// Display string ("DEL LOK UNS pvt ..."), each word followed by a blank.
std::string attributeDisplay(uint32_t bits);

// One bit of a format's own attribute field and the attribute it stands for;
// each format keeps a table of them and converts both ways through it.
struct StoredBit {
    uint32_t stored;
    uint32_t attribute;
};
inline uint32_t attributesFromStored(uint32_t stored, std::span<const StoredBit> map) {
    uint32_t attributes = 0;
    for (const StoredBit& b : map)
        if (stored & b.stored) attributes |= b.attribute;
    return attributes;
}
inline uint32_t storedFromAttributes(uint32_t attributes, std::span<const StoredBit> map) {
    uint32_t stored = 0;
    for (const StoredBit& b : map)
        if (attributes & b.attribute) stored |= b.stored;
    return stored;
}
