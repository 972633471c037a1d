/*
 * Converts between attribute bits and their three-character words through one table, kWords, which
 * both functions scan from start to end.
 */
#include "config/attribute_words.h"

#include "foundation/text_utils.h"

namespace {

struct AttributeWord {
    const char* word;
    uint32_t bit;
};

// Row order decides the output order and is not the numeric order of the bits: 0x6 gives "CRA LOC
// ", because CRA (0x4) stands before LOC (0x2).
constexpr AttributeWord kWords[] = {
    {"PVT", 0x1},       {"CRA", 0x4},        {"RCV", 0x20},       {"SNT", 0x8},
    {"FIL", 0x2000},    {"FWD", 0x200000},   {"ORP", 0x400000},   {"K/S", 0x10},
    {"LOC", 0x2},       {"HLD", 0x40},       {"DIR", 0x80},       {"FRQ", 0x4000},
    {"RRQ", 0x40000},   {"RRC", 0x80000},    {"CFM", 0x100000},   {"ARQ", 0x20000},
    {"URQ", 0x800000},  {"TRS", 0x1000000},  {"LOK", 0x2000000},  {"KFS", 0x10000},
    {"TFS", 0x8000},    {"A/S", 0x200},      {"IMM", 0x100},      {"UNS", 0x4000000},
    {"DEL", 0x8000000}, {"XMA", 0x400},      {"HUB", 0x800},      {"ZON", 0x1000},
};

}  // namespace

std::string attributeWords(uint32_t bits) {
    std::string out;
    for (const AttributeWord& w : kWords)
        if (bits & w.bit) out += std::string(w.word) + " ";
    return out;
}

// Words are searched for one by one, so their order, repeats and unknown text don't matter.
uint32_t wordsToAttributes(std::string_view text) {
    uint32_t bits = 0;
    for (const AttributeWord& w : kWords)
        if (findNoCase(text, w.word) != std::string_view::npos) bits |= w.bit;
    return bits;
}
