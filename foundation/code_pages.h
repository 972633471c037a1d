#pragma once

// The IBM PC code page of this system (setting CODEPAGE): cells and message
// text hold its 8-bit bytes; the terminal shows them as Unicode.

// 256 Unicode characters for the bytes 0..255 of the code page; the CP437
// table for a code page we do not know. Bytes 1..31 and 127 are the CP437
// glyphs (smileys, arrows, the house), byte 0 is a blank, so that no control
// byte from a message ever reaches the terminal. The frame and box block
// 0xB0..0xDF is always CP437's: the program draws its frames with those bytes.
const char32_t* codePageToUnicode(int codePage);

// The byte of the code page for a Unicode character, -1 when it has none.
// ASCII (control characters included) maps to itself; the glyphs shown for
// bytes 1..31 and 127 give -1, so that typing a smiley can never start a
// control line (byte 1). Under 850 the letters that the frame block hides
// (for example U+00E3 at 0xC6) still give their real CP850 byte, as do the
// box characters shown there.
int unicodeToCodePage(char32_t ch, int codePage);

// 437, 850 and 866.
bool isSupportedCodePage(int codePage);

#include <string>
#include <string_view>

// Appends the UTF-8 form of a character of the Basic Multilingual Plane.
void appendUtf8(std::string& out, char32_t ch);
// Code page bytes as the terminal shows them, in UTF-8.
std::string codePageToUtf8(std::string_view bytes, int codePage);

// What a byte of message text stands for in the code page: ASCII and the
// control bytes as themselves (a text keeps its line ends and ^A lines), and
// under 850 the real letters of the frame block.
char32_t codePageTextCharacter(unsigned char byte, int codePage);
// Message text of the code page in UTF-8; with a limit (0: none) the result
// ends before the first character that would pass it.
std::string codePageTextToUtf8(std::string_view bytes, int codePage, size_t limit = 0);
