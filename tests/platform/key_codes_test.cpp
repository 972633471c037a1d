/*
 * Checks the conversions between characters, key names and 16-bit key codes, which hold a scan
 * code in the high byte and a character in the low byte, with 0 as the answer where there is none.
 */
#include "platform/key_codes.h"

#include <gtest/gtest.h>

TEST(KeyCodes, ConversionsOfLettersAndDigits) {
    EXPECT_EQ(altCodeOf('a'), 0x1E00);
    EXPECT_EQ(altCodeOf('M'), 0x3200);
    EXPECT_EQ(altCodeOf('1'), 0x7800);
    EXPECT_EQ(altCodeOf('='), 0x8300);
    EXPECT_EQ(altCodeOf(char(0xF0)), 0x0200);
    EXPECT_EQ(altCodeOf('#'), 0);
    EXPECT_EQ(plainCodeOf('L'), 0x266C);
    EXPECT_EQ(shiftCodeOf('l'), 0x264C);
    EXPECT_EQ(plainCodeOf('#'), 0x0023);
    EXPECT_EQ(ctrlCodeOf('q'), 0x1011);
    EXPECT_EQ(ctrlCodeOf('Y'), 0x2C19);  // QWERTZ: the Y key sends Z's scan code
    EXPECT_EQ(ctrlCodeOf('Z'), 0x151A);
    EXPECT_EQ(ctrlCodeOf('1'), 0);
    EXPECT_EQ(ctrlLetterOf(0x1011), 'Q');
    // 0x1C is Enter's scan code, yet the answer is M: the character 0x0D is the 13th control
    // character. 0x61 in the next check is no control character.
    EXPECT_EQ(ctrlLetterOf(0x1C0D), 'M');
    EXPECT_EQ(ctrlLetterOf(0x1E61), 0);
}

TEST(KeyCodes, AltLetterTableRoundTrips) {
    // Capitals only, since altLetterOf answers with capitals: 'a' would become 0x1E00 and come
    // back as 'A'.
    for (char c : std::string("QWERTYUIOPASDFGHJKLZXCVBNM1234567890-="))
        EXPECT_EQ(altLetterOf(altCodeOf(c)), c) << c;
    EXPECT_EQ(altLetterOf(0x0200), char(0xF0));
    EXPECT_EQ(altLetterOf(0x1E61), 0);  // has a character
    EXPECT_EQ(altLetterOf(0x1A00), 0);  // scan code 26: no letter
    EXPECT_EQ(altLetterOf(0x3B00), 0);  // F1
}

TEST(KeyCodes, NamedKeysAndUsScanCodes) {
    EXPECT_EQ(namedKeyCode("pgdn", KindCtrl), 0x7600);
    EXPECT_EQ(namedKeyCode("Back", KindCtrl), 0x0E7F);
    EXPECT_EQ(namedKeyCode("F12", KindShift), 0x8800);
    EXPECT_EQ(namedKeyCode("Nope", KindPlain), 0);
    EXPECT_EQ(typedCodeOf('a'), 0x1E61);
    EXPECT_EQ(typedCodeOf('A'), 0x1E41);
    EXPECT_EQ(typedCodeOf(' '), 0x3920);
    EXPECT_EQ(typedCodeOf('#'), 0x0423);
    EXPECT_EQ(typedCodeOf('~'), 0x297E);
    EXPECT_EQ(typedCodeOf(0x84), 0x0084);
}
