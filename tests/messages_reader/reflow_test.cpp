// Rewrapping a paragraph of a body being written.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "messages/text/reflow.h"
#include "messages/text/wrap_rule.h"

namespace {

// makeEditLine works out from the text whether a line is a quote, so the tests never set that flag
// themselves.
EditLines linesOf(const std::vector<std::string>& texts) {
    EditLines lines;
    for (const std::string& t : texts) lines.push_back(makeEditLine(t));
    return lines;
}

std::vector<std::string> textsOf(const EditLines& lines) {
    std::vector<std::string> out;
    for (const EditLine& l : lines) out.push_back(l.text);
    return out;
}

// Each case gives the lines before, the index of the line to start from and the width. It expects
// both the new lines and whether reflow reports a change.
TEST(Reflow, Cases) {
    struct Case {
        const char* what;
        std::vector<std::string> before;
        size_t start;
        size_t width;
        bool changed;
        std::vector<std::string> after;
    };
    // In the first case "four " would bring the line to 21 columns, over 20, so it moves down; in
    // the second the pulled words end at 19 and "five " would make 24. A word cut hard at width 10
    // leaves pieces of 9, one column short of the width.
    const Case cases[] = {
        {"typing past the width pushes the last word down, nothing comes back",
         {"onexx two three four ", "five six\n"}, 0, 20, true,
         {"onexx two three ", "four five six\n"}},
        {"a shortened line pulls words back from the soft lines after it",
         {"one two ", "three four five six ", "seven\n"}, 0, 20, true,
         {"one two three four ", "five six seven\n"}},
        {"a hard return ends the paragraph",
         {"one two\n", "three four\n"}, 0, 20, false,
         {"one two\n", "three four\n"}},
        {"a quote line never takes text from a line that is not one",
         {"JD> quoted text ", "plain text\n"}, 0, 40, false,
         {"JD> quoted text ", "plain text\n"}},
        {"a split quote line repeats its prefix on the new line",
         {"JD> alpha beta gamma delta epsilon\n"}, 0, 30, true,
         {"JD> alpha beta gamma delta ", "JD> epsilon\n"}},
        {"text moved into a following quote line goes behind its prefix",
         {"JD> alpha beta gamma delta epsilon ", "JD> zeta\n"}, 0, 30, true,
         {"JD> alpha beta gamma delta ", "JD> epsilon zeta\n"}},
        {"a word longer than the width is cut hard",
         {"abcdefghijklmnopqrstuvwxyz\n"}, 0, 10, true,
         {"abcdefghi", "jklmnopqr", "stuvwxyz\n"}},
        {"joining adds one blank between words",
         {"one", "two\n"}, 0, 20, true,
         {"one two\n"}},
        {"a soft line before an empty line takes its hard return",
         {"end of para ", "\n", "next para\n"}, 0, 40, true,
         {"end of para \n", "next para\n"}},
        {"only the paragraph from the start line is touched",
         {"a b c d e f g h i j k l m n o p\n", "x ", "y\n"}, 1, 20, true,
         {"a b c d e f g h i j k l m n o p\n", "x y\n"}},
    };
    for (const Case& c : cases) {
        EditLines lines = linesOf(c.before);
        EXPECT_EQ(reflow(lines, std::next(lines.begin(), static_cast<long>(c.start)), c.width), c.changed) << c.what;
        // Also compared where no change is reported, so a false result must mean untouched lines.
        EXPECT_EQ(textsOf(lines), c.after) << c.what;
    }
}

TEST(Reflow, NewLinesOfAQuoteParagraphAreQuotes) {
    EditLines lines = linesOf({"AB> one two three four five six seven eight\n"});
    // The quote flag on the first line is what the rest of the test builds on.
    ASSERT_TRUE(lines.front().isQuote);
    reflow(lines, lines.begin(), 20);
    // Without a split the loop below would prove nothing about new lines.
    ASSERT_GT(lines.size(), 1u);
    for (const EditLine& l : lines) {
        EXPECT_TRUE(l.isQuote) << l.text;
        EXPECT_EQ(l.text.rfind("AB> ", 0), 0u) << l.text;
    }
}

// Random paragraphs: every line fits, no character is lost or added, and a
// second pass over the result changes nothing, also after a deletion.
TEST(Reflow, RandomParagraphsKeepTheirTextAndSettle) {
    // The fixed seed and plain % instead of a library distribution give the same paragraphs on
    // every run and platform.
    std::mt19937 random(20261220);
    for (int round = 0; round < 300; ++round) {
        const size_t width = 20 + random() % 60;
        std::string paragraph;
        const int words = 1 + static_cast<int>(random() % 60);
        for (int w = 0; w < words; ++w) {
            if (w) paragraph += ' ';
            // Words of 1 to 12 small letters stay below the least width of 20 and hold no '>', so
            // no quote prefix is repeated and the joined lines must equal the paragraph exactly.
            paragraph += std::string(1 + random() % 12, static_cast<char>('a' + random() % 26));
        }
        paragraph += '\n';
        EditLines lines = linesOf({paragraph});
        reflow(lines, lines.begin(), width);

        // The first pass checks the paragraph as wrapped, the second checks it after one character
        // has been taken out.
        for (int pass = 0; pass < 2; ++pass) {
            std::string joined;
            for (const EditLine& l : lines) {
                EXPECT_LE(columnsOf(l.text), width) << l.text;
                joined += l.text;
            }
            EXPECT_EQ(joined, paragraph);
            // False means the lines have settled: wrapping a wrapped paragraph again has nothing
            // to move.
            EXPECT_FALSE(reflow(lines, lines.begin(), width)) << "width " << width;

            // Take one character out of the first line and rewrap from there.
            std::string& first = lines.front().text;
            const size_t at = random() % first.size();
            // The paragraph has to keep its hard return, so the round ends when that is the
            // character picked.
            if (first[at] == '\n') break;
            // The first line begins where the paragraph does, so the same index names the same
            // character in both.
            paragraph.erase(at, 1);
            first.erase(at, 1);
            reflow(lines, lines.begin(), width);
        }
    }
}

}  // namespace
