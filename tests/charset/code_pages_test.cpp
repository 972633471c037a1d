/*
 * Checks the two directions of the console code pages 437, 850 and 866: codePageToUnicode gives
 * the character shown for a byte, and unicodeToCodePage gives the byte of a typed character, or -1
 * when the page has none. Each direction is tested on fixed samples, then one is run through the
 * other for the upper half of every page. A page number that isSupportedCodePage denies still
 * works in both, as 437.
 */
#include <gtest/gtest.h>

#include "foundation/code_pages.h"

namespace {

TEST(CodePages, ControlBytesShowAsGlyphsOnEveryPage) {
    for (int page : {437, 850, 866}) {
        const char32_t* table = codePageToUnicode(page);
        EXPECT_EQ(table[0], U' ') << page;
        EXPECT_EQ(table[1], U'\u263A') << page;   // smiley
        EXPECT_EQ(table[10], U'\u25D9') << page;  // inverse circle, not a line feed
        EXPECT_EQ(table[27], U'\u2190') << page;  // arrow, not an escape
        EXPECT_EQ(table[127], U'\u2302') << page; // house
        // The refused ranges stop just short of the blank (0x20) and the no-break space (0xA0), so
        // byte 0, shown as a blank, passes.
        for (int b = 0; b < 256; ++b) {
            EXPECT_FALSE(table[b] < 0x20 || (table[b] >= 0x7F && table[b] < 0xA0))
                << "page " << page << " byte " << b << " reaches the terminal as a control character";
        }
    }
}

TEST(CodePages, LettersAndFramesOfEachPage) {
    struct Case {
        int page;
        int byte;
        char32_t shown;
    };
    const Case cases[] = {
        {437, 0x81, U'\u00FC'}, {437, 0xE1, U'\u00DF'}, {437, 0xC9, U'\u2554'}, {437, 0xB5, U'\u2561'},
        {866, 0x80, U'\u0410'}, {866, 0xAF, U'\u043F'}, {866, 0xE0, U'\u0440'}, {866, 0xF0, U'\u0401'},
        {866, 0xC9, U'\u2554'}, {866, 0xB5, U'\u2561'},
        {850, 0x9B, U'\u00F8'}, {850, 0xE0, U'\u00D3'}, {850, 0xC9, U'\u2554'},
        // The frame block of 850 is drawn with the 437 pieces, not its letters.
        {850, 0xC6, U'\u255E'}, {850, 0xB5, U'\u2561'},
        // An unknown page is shown as 437.
        {1251, 0x80, U'\u00C7'}, {0, 0xC9, U'\u2554'},
    };
    for (const Case& c : cases) EXPECT_EQ(codePageToUnicode(c.page)[c.byte], c.shown) << c.page << " " << c.byte;
    // Covers the 48 bytes 0xB0 to 0xDF, the block that all three pages must draw alike.
    for (int b = 0xB0; b < 0xE0; ++b) {
        EXPECT_EQ(codePageToUnicode(866)[b], codePageToUnicode(437)[b]) << b;
        EXPECT_EQ(codePageToUnicode(850)[b], codePageToUnicode(437)[b]) << b;
    }
}

TEST(CodePages, EveryShownUpperCharacterTypesBackAsItsByte) {
    for (int page : {437, 850, 866}) {
        const char32_t* table = codePageToUnicode(page);
        // This can hold only while no two upper bytes of a page show the same character, since one
        // character types as one byte.
        for (int b = 128; b < 256; ++b) EXPECT_EQ(unicodeToCodePage(table[b], page), b) << page << " " << b;
    }
}

// On page 850 two characters lead to byte 0xC6: a-tilde, typed here, and the frame piece U+255E,
// which is what the byte shows.
TEST(CodePages, TypedCharacters) {
    struct Case {
        char32_t ch;
        int page;
        int byte;
    };
    const Case cases[] = {
        {U'A', 866, 'A'},       {U'\r', 437, '\r'},
        {U'\u0416', 866, 0x86}, {U'\u0416', 437, -1},  // Ж
        {U'\u00E4', 437, 0x84}, {U'\u00E4', 866, -1},  // ä
        {U'\u00E3', 850, 0xC6}, {U'\u00C1', 850, 0xB5},  // 850 letters under its frame block
        {U'\u263A', 437, -1},   {U'\u2302', 866, -1},    // glyphs of control bytes never type as them
        {U'\U0001F600', 437, -1}, {U'\u0416', 1251, -1}, {U'\u00FC', 1251, 0x81},
    };
    for (const Case& c : cases) EXPECT_EQ(unicodeToCodePage(c.ch, c.page), c.byte) << std::hex << unsigned(c.ch);
}

TEST(CodePages, SupportedPages) {
    EXPECT_TRUE(isSupportedCodePage(437));
    EXPECT_TRUE(isSupportedCodePage(850));
    EXPECT_TRUE(isSupportedCodePage(866));
    EXPECT_FALSE(isSupportedCodePage(1251));
    EXPECT_FALSE(isSupportedCodePage(0));
}

}  // namespace
