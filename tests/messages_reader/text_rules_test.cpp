// The small text rules of the reader: wrapping, quotes, style codes, ROT13.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/text/message_body.h"
#include "messages/text/quote_rules.h"
#include "messages/text/rot13.h"
#include "messages/text/style_codes.h"
#include "messages/text/wrap_rule.h"

namespace {

std::vector<std::string> segments(const std::string& line, size_t width) {
    std::vector<std::string> out;
    wrapLine(line, width, [&](WrapSegment s) { out.push_back(line.substr(s.offset, s.length)); });
    return out;
}

TEST(WrapRule, BreakPositions) {
    struct Case {
        const char* rest;
        size_t width;
        bool needed;
        size_t next;
    };
    const Case cases[] = {
        {"short\n", 10, false, 0},
        {"abcdefghi\n", 10, false, 0},
        {"abcdef hij\n", 10, false, 0},     // exactly the width: the line end takes no column
        {"abcdef hij\r\n", 10, false, 0},
        {"abcdef hijk\n", 10, true, 7},
        {"abcdef ghijk\n", 10, true, 7},    // back to the blank
        {"abcd efghijk\n", 10, true, 9},    // blank below half the width: hard cut at width - 1
        {"0123456789AB\n", 10, true, 9},    // no blank at all
        {"abcdefghi jklm\n", 10, true, 10}, // blank in the last column
        {"abcdefghi  jk\n", 10, true, 11},  // blanks skipped up to the width
        {"abcdefghi   jk\n", 10, true, 11}, // but not beyond it
        {"abcdefghi \n", 10, false, 0},     // only blanks follow: no break
        {"abcdefghi\nzz", 10, false, 0},    // line end in the last column
        {"a\tcdefghi\tjk\n", 10, true, 10}, // a tab counts as a blank
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rest);
        WrapBreak b = findWrapBreak(c.rest, c.width);
        EXPECT_EQ(b.needed, c.needed);
        if (c.needed) {
            EXPECT_EQ(b.next, c.next);
        }
    }
}

TEST(WrapRule, SegmentsOfWholeLines) {
    EXPECT_EQ(segments("the quick brown fox jumps\n", 10),
              (std::vector<std::string>{"the quick ", "brown fox ", "jumps\n"}));
    // A long word is cut hard so that each segment keeps width - 1 characters.
    EXPECT_EQ(segments("abcdefghijklmnopqrstuvwxyz\n", 10),
              (std::vector<std::string>{"abcdefghi", "jklmnopqr", "stuvwxyz\n"}));
    // No break found but still too wide: cut at the width.
    EXPECT_EQ(segments("abcdefghi  \n", 10), (std::vector<std::string>{"abcdefghi ", " \n"}));
    EXPECT_EQ(segments("\n", 10), (std::vector<std::string>{"\n"}));
}

TEST(WrapRule, LaterSegmentsUseTheirOwnWidth) {
    std::vector<std::string> out;
    const std::string line = "JD> one two three four five\n";
    wrapLine(line, 12, 8, [&](WrapSegment s) { out.push_back(line.substr(s.offset, s.length)); });
    EXPECT_EQ(out, (std::vector<std::string>{"JD> one two ", "three ", "four ", "five\n"}));
}

TEST(QuoteRules, TestPrefixAndLevel) {
    struct Case {
        const char* line;
        bool quote;
        size_t prefix;
        int level;
    };
    const Case cases[] = {
        {"JD> text\n", true, 4, 1},        // initials, '>' and a blank
        {"JD>text\n", true, 3, 1},
        {">text\n", true, 1, 1},           // '>' then a letter: the '>' alone
        {"> text\n", true, 1, 1},          // the only '>' first: no blank in the prefix
        {">> text\n", true, 3, 2},         // two '>' and a blank
        {"MB>> deeper\n", true, 5, 2},
        {"  JD> hello\n", true, 6, 1},
        {"<grin> > no\n", false, 0, 0},    // '<' first: never a quote
        {"a \"b\" > c\n", false, 0, 0},    // a quote character before the '>'
        {"it's > six\n", false, 0, 0},
        {"plain text\n", false, 0, 0},
        {"abcdef> late\n", false, 0, 0},   // the '>' is past the first six characters
        {"JD>\n", true, 2, 0},             // '>' as the last character is left out
        {"\n", false, 0, 0},
        {"", false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(isQuoteLine(c.line), c.quote);
        const size_t prefix = quotePrefixLength(c.line);
        if (c.quote) {
            EXPECT_EQ(prefix, c.prefix);
            EXPECT_EQ(quoteLevel(c.line, prefix), c.level);
        }
    }
    // A '<' before the start of the search moves the start in front of it.
    EXPECT_EQ(quotePrefixLength("ab> x<y> z\n"), 4u);
    EXPECT_EQ(quotePrefixLength("<ab> x\n"), 0u);
}

TEST(StyleCodes, Runs) {
    const std::string codes = "_/*#";
    const std::string invalid = "().,;-+<=>[\\\"]{|}";
    struct Case {
        const char* text;
        size_t at;
        bool found;
        int styles;
        const char* styled;
    };
    const Case cases[] = {
        {"*bold*", 0, true, StyleBold, "bold"},
        {"a *bold* b", 2, true, StyleBold, "bold"},
        {"*two words* x", 0, true, StyleBold, "two words"},
        {"*/both/*", 0, true, StyleBold | StyleItalic, "both"},
        {"**double**", 0, true, StyleBold, "double"},
        {"_under_", 0, true, StyleUnderline, "under"},
        {"#rev#!", 0, true, StyleReverse, "rev"},
        {"*bold*.", 0, true, StyleBold, "bold"},  // a stop after the run is fine
        {"* not bold*", 0, false, 0, ""},          // blank after the opening marker
        {"*bold*x", 0, false, 0, ""},              // letter after the closing marker
        {"*bold*7", 0, false, 0, ""},
        {"*bold", 0, false, 0, ""},                // the line ends first
        {"*bold *", 0, false, 0, ""},              // blank before the closing marker
        {"*a, b*", 0, false, 0, ""},               // an invalid character inside
        {"**", 0, false, 0, ""},
        {"/usr/bin", 0, false, 0, ""},
        {"x*y*", 0, false, 0, ""},                 // not a marker at `at`
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        auto run = findStyleRun(c.text, c.at, codes, invalid);
        ASSERT_EQ(run.has_value(), c.found);
        if (!run) continue;
        EXPECT_EQ(run->end, std::string(c.text).find_first_not_of("_/*#", run->textEnd) == std::string::npos
                                ? std::string(c.text).size()
                                : std::string(c.text).find_first_not_of("_/*#", run->textEnd));
        EXPECT_EQ(run->styles, c.styles);
        EXPECT_EQ(std::string(c.text).substr(run->textBegin, run->textEnd - run->textBegin), c.styled);
    }
    // A marker that is not among the configured codes opens nothing.
    EXPECT_FALSE(findStyleRun("*bold*", 0, "_/#", invalid).has_value());
}

TEST(Rot13, LinesAndTwice) {
    struct Case {
        const char* in;
        const char* out;
    };
    const Case cases[] = {
        {"Hello, World 123\n", "Uryyb, Jbeyq 123\n"},
        {"--- Lectern\n", "--- Lectern\n"},
        {"---\n", "---\n"},
        {" * Origin: Test Station (2:5020/1)\n", " * Origin: Grfg Fgngvba (2:5020/1)\n"},
        {" * Origin: (no) address (2:5020/1)\n", " * Origin: (ab) nqqerff (2:5020/1)\n"},
        {" * Origin: no parenthesis\n", " * Origin: no parenthesis\n"},
    };
    for (const Case& c : cases) {
        std::string line = c.in;
        rot13Line(line);
        EXPECT_EQ(line, c.out);
        rot13Line(line);
        EXPECT_EQ(line, c.in);
    }
    TextLines lines = {TextLine{"\x01MSGID: 2:5020/1 abc\n"}, TextLine{"From: a@b\n", true},
                       TextLine{"abc\n"}};
    applyRot13(lines);
    EXPECT_EQ(lines.front().text, "\x01MSGID: 2:5020/1 abc\n");
    EXPECT_EQ(std::next(lines.begin())->text, "From: a@b\n");
    EXPECT_EQ(lines.back().text, "nop\n");
}

}  // namespace
