/*
 * Pins down the text helpers by passing literal input and comparing the result, including the odd
 * corners that callers may depend on. The splitter and the wildcard matcher run from tables whose
 * rows print their input on failure, so a further rule is one more row. Tests build their own
 * inputs, but the variables set for the expansion test stay in the process environment afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "foundation/text_utils.h"

namespace {

using Args = std::vector<std::string>;

// In the first row the argument after the comma is " y z", leading and inner blanks included.
// Between plain words the limit drops the surplus instead: with a maximum of 2, "three" is lost
// and not joined to "two". Two commas in a row yield an empty argument, a line of blanks yields
// none.
TEST(SplitArguments, RulesOfTheSplitter) {
    struct Case {
        const char* line;
        size_t maximum;
        Args expected;
    } cases[] = {
        {"KEY \"a text\" x, y z", 4, {"KEY", "a text", "x", " y z"}},
        {"KEY \"a text\" x,y z", 4, {"KEY", "a text", "x", "y z"}},
        {"one two three", 2, {"one", "two"}},
        {"A (PVT LOC) \"say \\\"hi\\\"\"", 5, {"A", "PVT LOC", "say \"hi\""}},
        {"a,,b", 5, {"a", "", "b"}},
        {"\"unclosed text", 3, {"unclosed text"}},
        {"\"q\",next", 3, {"q", "next"}},
        {"   \t  ", 3, {}},
    };
    for (const Case& c : cases) EXPECT_EQ(splitArguments(c.line, c.maximum), c.expected) << c.line;
}

// Callers have to test for presence, not for emptiness: a comment line gives no value, an empty
// line gives an empty string.
TEST(StripComment, CommentLinesAndSemicolons) {
    EXPECT_FALSE(stripComment("; comment"));
    EXPECT_FALSE(stripComment("% comment"));
    EXPECT_FALSE(stripComment("// comment"));
    EXPECT_EQ(*stripComment("KEY value ; note"), "KEY value ");
    EXPECT_EQ(*stripComment("/not a comment"), "/not a comment");
    EXPECT_EQ(*stripComment(""), "");
}

TEST(ExpandEnvironment, ReplacesNamesUpperCased) {
    setenv("LECT_TEST_DIR", "/var/fido", 1);
    setenv("LECT_PCT", "50%", 1);
    EXPECT_EQ(expandEnvironment("%lect_test_dir%/in %LECT_TEST_DIR%"), "/var/fido/in /var/fido");
    // An undefined name is replaced by nothing, while a percent sign without a partner stays as
    // text.
    EXPECT_EQ(expandEnvironment("%LECT_UNDEFINED_X%x"), "x");
    EXPECT_EQ(expandEnvironment("100% sure"), "100% sure");
    // A value with a percent sign is not expanded again.
    EXPECT_EQ(expandEnvironment("%LECT_PCT%LECT_TEST_DIR%"), "50%LECT_TEST_DIR%");
    // A name longer than 30 characters is not a reference.
    std::string longName = "%" + std::string(31, 'A') + "%";
    EXPECT_EQ(expandEnvironment(longName), longName);
    EXPECT_EQ(expandEnvironment(std::string(2000, 'x')).size(), kExpandedLineLimit);
}

// The pattern must account for the whole text: "a[bc" takes "ab" from "abd", and the remaining "d"
// makes it fail.
TEST(Wildcards, PatternLanguage) {
    struct Case {
        const char* text;
        const char* pattern;
        bool noCase;
        bool expected;
    } cases[] = {
        {"FIDO.GER", "fido.ger*", true, true},
        {"FIDO.GER", "fido.ger*", false, false},
        {"b", "[b-d]", false, true},
        {"-", "[b-d]", false, true},
        {"c", "[b-d]", false, false},  // no ranges
        {"abc", "a?c", false, true},
        {"ac", "a?c", false, false},
        {"", "", false, true},
        {"x", "", false, false},
        {"", "?", false, false},
        {"anything", "*", false, true},
        {"R50.SYSOP", "R50.*", true, true},
        {"xy", "*y", false, true},
        {"a*b", "a**b", false, true},  // a second star is a literal
        {"axb", "a**b", false, false},
        {"abd", "a[bc", false, false},  // unclosed set runs to the end
        {"ab", "a[bc", false, true},
        {"abcd", "*[xd]", false, true},
    };
    for (const Case& c : cases) {
        bool got = c.noCase ? wildcardMatchNoCase(c.text, c.pattern) : wildcardMatch(c.text, c.pattern);
        EXPECT_EQ(got, c.expected) << c.text << " ~ " << c.pattern;
    }
}

TEST(Words, NamesAndWords) {
    EXPECT_EQ(lastNameFirst("John Q Public"), "Public, John Q");
    EXPECT_EQ(lastNameFirst("Sysop"), "Sysop");
    // The split is at the last blank even when nothing follows it, so the last name comes out
    // empty in front of the comma.
    EXPECT_EQ(lastNameFirst("Trailing "), ", Trailing");
    EXPECT_EQ(lastNameFirst(" Leading"), "Leading, ");
    EXPECT_EQ(firstWord("John Q Public"), "John");
    EXPECT_EQ(*lastWord("John Q Public"), "Public");
    EXPECT_FALSE(lastWord("Single"));
    EXPECT_EQ(firstWord(std::string(100, 'n')).size(), kWordLimit);
    EXPECT_EQ(lastWord("Mr " + std::string(100, 'n'))->size(), kWordLimit);
    std::string nl = "John_Q_Public";
    underscoresToBlanks(nl);
    EXPECT_EQ(nl, "John Q Public");
}

TEST(Replace, CaseInsensitiveAndNoLoop) {
    std::string s = "Hello hello HELLO";
    // The replacement contains the search text, so the scan has to resume behind what it inserted:
    // three matches give six words, and the call ends.
    replaceAll(s, "hello", "hello hello");
    EXPECT_EQ(s, "hello hello hello hello hello hello");
    std::string t = "[subj] and [SUBJ]";
    replaceAll(t, "[subj]", "x");
    EXPECT_EQ(t, "x and x");
    EXPECT_EQ(findNoCase("Area FIDO", "fido"), 5u);
    EXPECT_EQ(findNoCase("Area", "fido"), std::string_view::npos);
    // The second argument is a set of characters: the backslash at 3 wins over the slash at 1.
    EXPECT_EQ(lastOf("a/b\\c", "/\\"), 3u);
    EXPECT_EQ(lastOf("abc", "/"), std::string_view::npos);
}

// The backspace bytes around the hot key do not count as visible: six bytes give a length of 4.
TEST(Labels, HotKeyAndVisibleLength) {
    EXPECT_EQ(hotKeyOf("\bq\buit"), 'Q');
    EXPECT_EQ(hotKeyOf("Quit"), 0);
    EXPECT_EQ(hotKeyOf(nullptr), 0);
    EXPECT_EQ(visibleLength("\bq\buit"), 4u);
    EXPECT_EQ(visibleLength(nullptr), 0u);
}

// Reading stops at the first character that is not a digit. Text without a number gives 0, the
// same as a real zero.
TEST(Numbers, AtoiLike) {
    EXPECT_EQ(parseLong("  -12x"), -12);
    EXPECT_EQ(parseLong("+7"), 7);
    EXPECT_EQ(parseLong("abc"), 0);
    EXPECT_EQ(parseLong(""), 0);
    EXPECT_EQ(std::string(trimRightView("ab \t\r\n")), "ab");
    EXPECT_EQ(std::string(skipBlanks(" \t x ")), "x ");
}

}  // namespace
