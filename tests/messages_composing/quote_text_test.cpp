// Quoting an answered text: the prefix from the sender's initials, quotes of
// quotes, paragraphs rewrapped into hard lines, and the lines that must not
// survive as the new message's own.

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "messages/compose/quote_text.h"
#include "tests/support/edit_lines.h"

namespace {

using test_support::linesOf;
using test_support::textsOf;

// Drops the first skip characters of each line, normally the quote prefix, and returns the words
// with one blank after each, so texts can be compared however they were wrapped. The min keeps
// substr from throwing on a line shorter than the prefix.
std::string wordsOf(const std::vector<std::string>& lines, size_t skip) {
    std::string all;
    for (const std::string& l : lines) all += l.substr(std::min(skip, l.size())) + " ";
    std::istringstream in(all);
    std::string word, out;
    while (in >> word) out += word + " ";
    return out;
}

// Shared and constant; a test that needs other values changes a copy.
const Settings kSettings = Settings::defaults("/tmp", 80);

// F, M and L stand for the initials of the first, middle and last name. A single name fills F and
// leaves M and L empty, so "[M]L-F>" gives "[]-X>". Two names fill F and L. Of four names the
// third supplies L and the fourth is ignored. Extra blanks around names do not count.
TEST(QuotePrefix, InitialsFillTheQuoteString) {
    struct Case {
        const char* name;
        const char* quoteString;
        const char* prefix;
    } cases[] = {
        {"Xaver", "FML> ", "X> "},
        {"John Doe", "FML> ", "JD> "},
        {"John Quincy Public", "FML> ", "JQP> "},
        {"  John   Quincy Adams Public ", "FML> ", "JQA> "},
        {"", "FML> ", "> "},
        {"John Doe", " L F>", " D J>"},
        {"Xaver", "[M]L-F>", "[]-X>"},
    };
    for (const Case& c : cases) EXPECT_EQ(quotePrefixFor(c.name, c.quoteString), c.prefix) << c.name;
}

// An origin line is recognised in any case and each separate "---" within a line is changed, but a
// run of four dashes is not a tear line. A bare "---" gains a blank because the replacement brings
// its own.
TEST(Neutralise, OwnLinesOfTheQuotedTextBecomeHarmless) {
    struct Case {
        const char* line;
        const char* result;
    } cases[] = {
        {" * Origin: Somewhere (2:5020/1)\n", " + Origin: Somewhere (2:5020/1)\n"},
        {" * ORIGIN: shouting (1:2/3)\n", " + Origin: shouting (1:2/3)\n"},
        {"---\n", "-+- \n"},
        {"--- GoldED 3.0\n", "-+- GoldED 3.0\n"},
        {"a --- b --- c\n", "a -+- b -+- c\n"},
        {"----\n", "----\n"},
        {"SEEN-BY: 5020/1 2\n", "SEEN+BY: 5020/1 2\n"},
        {"\x01MSGID: 2:5020/1 1234abcd\n", "@MSGID: 2:5020/1 1234abcd\n"},
        {"plain text\n", "plain text\n"},
    };
    for (const Case& c : cases) EXPECT_EQ(neutraliseLine(c.line, kSettings), c.result) << c.line;

    Settings own = kSettings;
    own.invalidateOrigin = " # Origin:";
    own.invalidateTearline = "=== ";
    // Only the marker is exchanged; the text behind it is kept as it is.
    EXPECT_EQ(neutraliseLine(" * Origin: x\n", own), " # Origin: x\n");
    EXPECT_EQ(neutraliseLine("---\n", own), "=== \n");
}

// A line that is already a quote keeps its initials and gets one more angle instead of the new
// prefix, and a blank in front of it goes. Lines that are empty or only blanks become a plain hard
// return and are not marked as quotes. The origin line shows two blanks because the prefix ends
// with one and the line begins with one.
TEST(QuoteText, HardLinesGetThePrefixAndQuotesOneMoreAngle) {
    EditLines lines = linesOf({"Hello Michael,\n", "AB> text\n", " AB> indented\n", ">> deep\n", "   \n",
                               " * Origin: Far away (2:240/5)\n", "---\n", "SEEN-BY: 240/5\n", ""});
    quoteText(lines, "Sabine Huber", "FML> ", 78, kSettings);
    EXPECT_EQ(textsOf(lines), (std::vector<std::string>{"SH> Hello Michael,\n", "AB>> text\n", "AB>> indented\n",
                                                         ">>> deep\n", "\n", "SH>  + Origin: Far away (2:240/5)\n",
                                                         "SH> -+- \n", "SH> SEEN+BY: 240/5\n", "\n"}));
    std::vector<bool> quoted;
    for (const EditLine& l : lines) quoted.push_back(l.isQuote);
    EXPECT_EQ(quoted, (std::vector<bool>{true, true, true, true, false, true, true, true, false}));
}

// A quote line must not stay soft, or the text after it would count as its continuation.
TEST(QuoteText, AQuoteWithoutHardReturnGetsOne) {
    EditLines lines = linesOf({"AB> last line without return"});
    quoteText(lines, "Xaver", "FML> ", 78, kSettings);
    EXPECT_EQ(textsOf(lines), (std::vector<std::string>{"AB>> last line without return\n"}));
}

TEST(QuoteText, SoftParagraphBecomesHardLinesWithinTheMargin) {
    const std::string paragraph =
        "The quick brown fox jumps over the lazy dog and then runs far away into the forest where nobody "
        "can follow it any more, not even the hunters with their dogs and horses.";
    // Stored as the editor keeps a paragraph: soft lines, the last one hard.
    EditLines lines = linesOf({paragraph.substr(0, 60), paragraph.substr(60, 60), paragraph.substr(120) + "\n",
                               "\n", "Next paragraph.\n"});
    const size_t width = 40;
    quoteText(lines, "Michael Meier", "FML> ", width, kSettings);

    std::vector<std::string> texts = textsOf(lines);
    // At least four paragraph lines plus the last two, which also makes end() - 2 valid.
    ASSERT_GE(texts.size(), 6u);
    std::vector<std::string> quotedParagraph(texts.begin(), texts.end() - 2);
    for (const std::string& t : quotedParagraph) {
        EXPECT_TRUE(t.starts_with("MM> ")) << t;
        ASSERT_FALSE(t.empty());
        EXPECT_EQ(t.back(), '\n') << t;
        // The prefix counts towards the width, the hard return does not.
        EXPECT_LE(t.size() - 1, width) << t;
    }
    // Skips the four characters of "MM> "; the unquoted paragraph has nothing to skip.
    EXPECT_EQ(wordsOf(quotedParagraph, 4), wordsOf({paragraph}, 0));
    EXPECT_EQ(texts[texts.size() - 2], "\n");
    EXPECT_EQ(texts.back(), "MM> Next paragraph.\n");
}

TEST(QuoteText, LongQuoteLinesAreRewrappedAndTheirRemnantJoined) {
    const std::string first = "AB> one two three four five six seven eight nine ten eleven";
    const std::string second = "AB> twelve thirteen fourteen\n";
    EditLines lines = linesOf({first + "\n", second, "\n", "end\n"});
    const size_t width = 40;
    quoteText(lines, "Xaver", "FML> ", width, kSettings);

    std::vector<std::string> texts = textsOf(lines);
    std::vector<std::string> quote;
    for (const std::string& t : texts) {
        if (t == "\n") break;
        quote.push_back(t);
    }
    for (const std::string& t : quote) {
        EXPECT_TRUE(t.starts_with("AB>> ")) << t;
        EXPECT_LE(t.size() - (t.back() == '\n' ? 1 : 0), width) << t;
    }
    // The words flow on: nothing is lost, and no remnant line stays between the two.
    EXPECT_EQ(wordsOf(quote, 5), "one two three four five six seven eight nine ten eleven twelve thirteen fourteen ");
    // Behind the five characters of "AB>> " there is room for 35: "one" to "seven" takes 33,
    // "eight" to "twelve" 28, and the last two words fill the third line.
    EXPECT_EQ(quote.size(), 3u);
    EXPECT_EQ(texts.back(), "X> end\n");
}

}  // namespace
