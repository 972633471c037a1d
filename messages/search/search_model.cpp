/*
 * Renders criterion flags as a fixed-width text and tells whether a search has to load message
 * lines.
 */
#include "messages/search/search_model.h"

namespace {

constexpr char kLetters[] = "BKFTSWCN";

}  // namespace

std::string searchFlagDisplay(uint8_t flags) {
    std::string out = "(----- ---)";
    for (int bit = 0; bit < 8; ++bit) {
        if (!(flags & (1u << bit))) continue;
        // Bits 5 to 7 step over the blank at index 6: bit 5 goes to 7.
        const size_t at = bit < 5 ? size_t(1 + bit) : size_t(2 + bit);
        out[at] = kLetters[bit];
    }
    return out;
}

bool searchNeedsText(const std::vector<SearchSet>& sets) {
    for (const SearchSet& set : sets)
        for (const SearchCriterion& c : set)
            if (c.flags & kSearchTextFlags) return true;
    return false;
}
