/*
 * Builds the keyword manual page from the description file in the source tree and checks it
 * against the program's keyword tables. One test uses the real page template; the others use a
 * tiny one and change a single description, expecting either an error or escaped text. Because
 * every keyword must be described, the changed cases start from the complete file.
 */
#include <gtest/gtest.h>

#include <string>

#include "config/keywords.h"
#include "tests/support/scratch_dir.h"
#include "tools/mkcfgman/keyword_manual.h"

namespace {

const std::string kTemplate = ".TH T 5\n.SH KEYWORDS\n@KEYWORDS@\n.SH END\n";

std::string sourceFile(const std::string& name) {
    return test_support::readFile(std::string(LECTERN_SOURCE_DIR) + "/man/" + name);
}

}  // namespace

// The page the build installs: every keyword of the reader's table has its
// entry, in bold as the page sets keyword names.
TEST(KeywordManual, ThePageNamesEveryKeyword) {
    std::string page, error;
    ASSERT_TRUE(buildKeywordManual(sourceFile("lectrn.cfg.5.in"), sourceFile("keywords.txt"), page, error)) << error;
    for (auto part : {addressKeywords(), areaKeywords(), displayKeywords(), composeKeywords(), systemKeywords()})
        for (const Keyword& k : part) {
            std::string name = k.name;
            EXPECT_NE(page.find("\\fB" + name + "\\fR"), std::string::npos) << name;
        }
    // The placeholder line must be replaced by the entries, not left beside them.
    EXPECT_EQ(page.find("@KEYWORDS@"), std::string::npos);
}

TEST(KeywordManual, DescriptionsMustMatchTheTable) {
    const std::string all = sourceFile("keywords.txt");
    struct Case {
        std::string descriptions;
        std::string error;  // part of the reason
    } cases[] = {
        {all + "NOSUCHWORD | text | none | nothing\n", "NOSUCHWORD is not a keyword"},
        {all + "WHOTO | text | none | again\n", "WHOTO is described twice"},
        {all + "ADDRESS only two | fields\n", "not \"names"},
    };
    // Each case adds one bad line to a complete file, so that line alone can cause the error.
    for (const Case& c : cases) {
        std::string page, error;
        EXPECT_FALSE(buildKeywordManual(kTemplate, c.descriptions, page, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
    }
    // A keyword left out of the descriptions stops the page.
    std::string withoutWhoTo = all;
    // The leading line feed ties the match to the start of a line, so the word inside another
    // description is not taken.
    size_t line = withoutWhoTo.find("\nWHOTO |");
    ASSERT_NE(line, std::string::npos);
    // Removes the line together with its own line feed: with line feeds at 100 and 130, 30
    // characters from 101 on go, and no blank line stays behind.
    withoutWhoTo.erase(line + 1, withoutWhoTo.find('\n', line + 1) - line);
    std::string page, error;
    EXPECT_FALSE(buildKeywordManual(kTemplate, withoutWhoTo, page, error));
    EXPECT_EQ(error, "WHOTO has no description");
}

TEST(KeywordManual, TextIsEscapedForGroff) {
    std::string page, error;
    std::string descriptions = sourceFile("keywords.txt");
    size_t at = descriptions.find("\nWHOTO |");
    // Here the closing line feed is kept, hence the length one shorter than in the erase above.
    descriptions.replace(at + 1, descriptions.find('\n', at + 1) - at - 1, "WHOTO | text | \"All\" | .a \\ b-c");
    ASSERT_TRUE(buildKeywordManual(kTemplate, descriptions, page, error)) << error;
    // A line that starts with a dot is a request to groff, so \& goes before it. The backslash
    // becomes \e, the hyphen \-, and a full stop is added at the end.
    EXPECT_NE(page.find("\n\\&.a \\e b\\-c.\n"), std::string::npos);
}
