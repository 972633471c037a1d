#pragma once
// Attribute bits as words: the FLAGS control line, attribute lists in the
// configuration and the area file, and the short display strings of the
// message list and the reader.

#include <cstdint>
#include <string>
#include <string_view>

struct AttributeWord {
    const char* word;
    uint32_t bit;
};

// The 28 words in their fixed order (attributeWords prints in this order).
constexpr int kAttributeWordCount = 28;
extern const AttributeWord kAttributeWords[kAttributeWordCount];

// Words of every set bit, table order, each followed by a blank.
std::string attributeWords(uint32_t bits);
// OR of the bits of every table word found anywhere in the text, without regard
// to case: a word inside a longer token counts ("xmail" gives XMA).
uint32_t wordsToAttributes(std::string_view text);
// The words the composer writes into the FLAGS control line, each followed by a
// blank; the other attributes travel in the formats' own attribute fields.
std::string flagsWords(uint32_t bits);
// Display string ("DEL LOK UNS pvt ..."), each word followed by a blank.
std::string attributeDisplay(uint32_t bits);
