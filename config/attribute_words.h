#pragma once
// The attribute words of messages (PVT, CRA, LOC, ...): one table serves the
// configuration (default attributes, AREADEF), the area file and the FLAGS
// control line.

#include <cstdint>
#include <string>
#include <string_view>

// The words of every set bit in table order, each followed by a blank.
std::string attributeWords(uint32_t bits);
// The OR of the bits of every table word found anywhere in text, without case
// (a word inside a longer token counts, so "xmail" gives XMA).
uint32_t wordsToAttributes(std::string_view text);
