#pragma once
// Attribute bits as words: the FLAGS control line, attribute lists in the
// configuration and the area file, and the short display strings of the
// message list and the reader. The 28-word table itself (attributeWords,
// wordsToAttributes) lives with the configuration, which reads attribute
// lists before any message base exists.

#include <cstdint>
#include <string>

#include "config/attribute_words.h"

// The words the composer writes into the FLAGS control line, each followed by a
// blank; the other attributes travel in the formats' own attribute fields.
std::string flagsWords(uint32_t bits);
// Display string ("DEL LOK UNS pvt ..."), each word followed by a blank.
std::string attributeDisplay(uint32_t bits);
