// Filling language texts: the usual conversions, and texts that do not match
// their arguments (a language file is outside input).

#include "config/text_format.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Each braced list converts element by element to TextArg, so one case can mix strings, characters
// and integers, and {} passes no arguments.
std::string fill(const char* format, std::vector<TextArg> args) { return formatText(format, args); }

TEST(TextFormat, ConversionsAsPrintfWritesThem) {
    EXPECT_EQ(fill("[%s, %u] %s %s", {"lectrn.cfg", 12, "AREADEF", "x y"}), "[lectrn.cfg, 12] AREADEF x y");
    EXPECT_EQ(fill("%-6.3s|%5s|%.2s", {"abcdef", "ab", "xyz"}), "abc   |   ab|xy");
    EXPECT_EQ(fill("%d %i %5d %-4d| %05d", {-3, 7, 42, 1, 12}), "-3 7    42 1   | 00012");
    EXPECT_EQ(fill("%x %X %o %08lX", {255, 255, 8, 0x1234}), "ff FF 10 00001234");
    EXPECT_EQ(fill("%c%c %3.1u%%", {'A', 66, 7}), "AB   7%");
    // Each * takes its own argument ahead of the value: 4 is the width for 9, 3 the width for "a",
    // and 2 the precision for "xyz".
    EXPECT_EQ(fill("%*d|%-*s|%.*s", {4, 9, 3, "a", 2, "xyz"}), "   9|a  |xy");
    EXPECT_EQ(fill("\b%u\b, %-5.5s", {3, "Set"}), "\b3\b, Set  ");
}

TEST(TextFormat, IntegerWidthsFollowTheLengthModifiers) {
    // 70000 is 0x11170; its low 16 bits, 0x1170, are 4464.
    EXPECT_EQ(fill("%hi %hu", {70000, -1}), "4464 65535");
    // One l means 32 bits, whatever the host's long is: 4294967295 has all 32 bits set and so
    // prints as -1 under %ld.
    EXPECT_EQ(fill("%u %lu %ld", {-1, -1, 4294967295LL}), "4294967295 4294967295 -1");
    EXPECT_EQ(fill("%lld %llu", {-5000000000LL, 5000000000LL}), "-5000000000 5000000000");
}

TEST(TextFormat, MismatchedTextsNeverReadPastTheArguments) {
    EXPECT_EQ(fill("%s and %s", {"one"}), "one and ");
    EXPECT_EQ(fill("%d %u", {}), "0 0");
    EXPECT_EQ(fill("%d", {"text"}), "0");
    EXPECT_EQ(fill("%s", {12}), "12");
    EXPECT_EQ(fill("%c", {0}), " ");
    EXPECT_EQ(fill("a%nb", {5}), "ab");  // nothing is written through a pointer
    EXPECT_EQ(fill("100%", {}), "100%");
    EXPECT_EQ(fill("%q%y %", {1}), "%q%y %");
    // Widths and precisions are bounded, so a text cannot ask for gigabytes.
    EXPECT_EQ(fill("%999999999d", {1}).size(), 1024u);
    EXPECT_EQ(fill("%*s", {2000000000, "x"}).size(), 1024u);
    // A negative width argument means left alignment, so -3 pads the 1 on its right to three
    // columns.
    EXPECT_EQ(fill("%-*d|", {-3, 1}), "1  |");
}

TEST(TextFormat, ConversionKindsListWhatATextConsumes) {
    EXPECT_EQ(conversionKinds("[%s, %u] %s %s"), "sdss");
    // %% consumes nothing, while the * counts as a d of its own: the letters stand for %lX, %c,
    // the width, %d and %hi.
    EXPECT_EQ(conversionKinds("100%% %-8.8lX %c %*d %hi"), "dcddd");
    EXPECT_EQ(conversionKinds("no conversions %"), "");
    EXPECT_EQ(conversionKinds("%n"), "n");
}

}  // namespace
