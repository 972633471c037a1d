// The compiler's configuration file: keywords, options, messages and error
// counts, and the choice among wildcard matches by day of the year.

#include <utime.h>

#include "nodelist/nodelist_parser.h"
#include "tests/nodelist/nodelist_test_support.h"

using namespace nodelist_test;
using namespace std::string_literals;

namespace {

// Runs readLencConfig over small configuration texts and compares what it prints, its error count
// and the configuration it returns. In the table-driven part the text of a ConfigCase goes to
// lenc.cfg in a scratch directory, the reader writes its messages to a captured stream, and the
// result is checked against the same case. The separate tests below look into the returned fields,
// such as layout, default zone and the include lists. The last one calls chooseNodelistFile
// directly and then through a configuration whose NODELIST paths hold wildcards.
struct ConfigCase {
    const char* name;
    std::string text;
    std::string messages;  // what reading prints
    // Errors and nodelists are counted apart, because a line with a bad option is an error and
    // still adds its nodelist: "NODELIST a.lst Points25" gives 1 and 1.
    int errors;
    size_t nodelists;
};

// GoogleTest finds this overload through the argument's namespace and prints the case name in a
// failure, not the raw bytes of the struct.
void PrintTo(const ConfigCase& c, std::ostream* os) { *os << c.name; }

class ConfigMessages : public ::testing::TestWithParam<ConfigCase> {};

TEST_P(ConfigMessages, PrintsAndCountsAsExpected) {
    const ConfigCase& c = GetParam();
    ScratchDir dir;
    std::string file = dir.write("lenc.cfg", c.text);
    LencConfig config;
    // The configuration leaves through the captured reference, since captureOutput returns the
    // printed text. The last argument is the day of the year, which plays no part here because no
    // NODELIST path in the table holds a wildcard.
    std::string out = captureOutput([&](std::FILE* f) { config = readLencConfig(file, f, 0); });
    EXPECT_EQ(out, c.messages);
    EXPECT_EQ(config.errors, c.errors);
    EXPECT_EQ(config.nodelists.size(), c.nodelists);
}

// The closing NODEPATH line is an ordinary line after 30 nodelists. After 31 it lies behind the
// point where reading stops.
std::string manyNodelists(int n) {
    std::string text;
    for (int i = 0; i < n; ++i) text += "NODELIST list." + std::to_string(i) + "\n";
    return text + "NODEPATH /after/the/limit\n";
}

// The final lambda turns the case name into the test's name, so names must be unique and made of
// letters and digits. In LongLinesAreCut "NODELIST " takes 9 characters and the path 246, together
// 255, so the cut falls just before " Boss". BinaryGarbage needs the s suffix: a plain literal
// would end at its first NUL when it becomes a std::string.
INSTANTIATE_TEST_SUITE_P(
    Files, ConfigMessages,
    ::testing::Values(
        ConfigCase{"CommentMarksAndSemicolons",
                   "# hash\n%percent\n*star\n+plus\n-minus\n/slash\n:colon\n;semi\n<lt\n>gt\n|bar\n"
                   "\n   \t \nNODELIST a.lst ; the rest is a comment\n;NODELIST b.lst\n",
                   "", 0, 1},
        ConfigCase{"UnknownKeywordsWithLineNumbers", "NODEPATH /tmp\nFOO bar\n\nnodelistx y\n",
                   "Unknown keyword 'FOO', line 2.\nUnknown keyword 'nodelistx', line 4.\n", 2, 0},
        ConfigCase{"KeywordsWithoutRegardToCase", "nodelist a\nNodePath /tmp\ninclude 2:*\nExClUdE *\n", "", 0, 1},
        ConfigCase{"BadOptionIsASyntaxErrorButTheNodelistStays", "NODELIST a.lst Points25\n",
                   "Syntax error 'Points25', line 1.\n", 1, 1},
        // Wrong numbers and missing arguments would give a wrong zone or nothing to act on.
        ConfigCase{"ZoneNumbersAndMissingArguments",
                   "NODELIST a.lst 70000\nNODELIST b.lst Boss x2\nNODELIST\nNODEPATH\nINCLUDE\nEXCLUDE\n",
                   "Syntax error '70000', line 1.\nSyntax error 'x2', line 2.\nSyntax error 'NODELIST', line 3.\n"
                   "Syntax error 'NODEPATH', line 4.\nSyntax error 'INCLUDE', line 5.\n"
                   "Syntax error 'EXCLUDE', line 6.\n",
                   6, 2},
        ConfigCase{"ThirtyNodelistsAreFine", manyNodelists(30), "", 0, 30},
        ConfigCase{"TheThirtyFirstStopsReading", manyNodelists(31), "Too many nodelists.\n", 1, 30},
        // A line over 255 characters keeps its first 255; its tail is not read as a line.
        ConfigCase{"LongLinesAreCut", "NODELIST " + std::string(246, 'x') + " Boss\nNODELIST b\n", "", 0, 2},
        // A NUL ends a line's text, as in a C line buffer.
        ConfigCase{"BinaryGarbage", "\x01\x02\xff\xfe NODELIST\n\0\0\0\nNODELIST a\0 Boss\n"s,
                   "Unknown keyword '\x01\x02\xff\xfe', line 1.\n", 1, 1}),
    [](const ::testing::TestParamInfo<ConfigCase>& info) { return std::string(info.param.name); });

TEST(LencConfig, NodelistOptionsGiveLayoutAndDefaultZone) {
    ScratchDir dir;
    std::string file = dir.write("lenc.cfg",
                                 "NODELIST plain\nNODELIST zoned 3\nNODELIST p24 Points24\nNODELIST boss BOSS\n"
                                 "NODELIST p24z points24 4\nNODELIST bossz boss 5\nNODELIST bad Bad 6\n"
                                 "NODEPATH /out/dir\nINCLUDE 2:*\nEXCLUDE *\nEXCLUDE 1:*\n");
    LencConfig c;
    captureOutput([&](std::FILE* f) { c = readLencConfig(file, f, 0); });
    // This has to be an ASSERT, since the loop below indexes seven entries.
    ASSERT_EQ(c.nodelists.size(), 7u);
    struct Expected {
        const char* path;
        int layout;
        uint16_t zone;
    } expected[] = {{"plain", kLayoutStandard, 0}, {"zoned", kLayoutStandard, 3}, {"p24", kLayoutPoints24, 2},
                    {"boss", kLayoutBoss, 0},      {"p24z", kLayoutPoints24, 4}, {"bossz", kLayoutBoss, 5},
                    {"bad", kLayoutStandard, 6}};
    // With no zone given, only the Points24 layout brings one of its own, 2; the others stay at 0.
    // An explicit number wins over it, as p24z shows with 4.
    for (size_t i = 0; i < 7; ++i) {
        EXPECT_EQ(c.nodelists[i].path, expected[i].path);
        EXPECT_EQ(c.nodelists[i].layout, expected[i].layout) << i;
        EXPECT_EQ(c.nodelists[i].defaultZone, expected[i].zone) << i;
    }
    EXPECT_EQ(c.outputDirectory, "/out/dir");
    EXPECT_EQ(c.includes, std::vector<std::string>{"2:*"});
    EXPECT_EQ(c.excludes, (std::vector<std::string>{"*", "1:*"}));
    // The one error is the word Bad. Its entry stays with the standard layout, and the 6 after the
    // bad word is still read as the zone.
    EXPECT_EQ(c.errors, 1);
}

TEST(LencConfig, MissingFileIsAnError) {
    ScratchDir dir;
    LencConfig c;
    std::string out = captureOutput([&](std::FILE* f) { c = readLencConfig(dir.file("none.cfg"), f, 0); });
    EXPECT_EQ(out, "Error opening configuration " + dir.file("none.cfg") + ".\n");
    EXPECT_EQ(c.errors, 1);
}

// Among nodelist.093 and nodelist.100 the one closest to the day of the year
// (0 = 1 January) is taken; names whose extension is no day number do not count.
TEST(LencConfig, WildcardPicksTheExtensionClosestToTheDay) {
    ScratchDir dir;
    // nodelist.000 is passed over even for day 0, where its distance would be nothing.
    for (const char* name : {"nodelist.093", "nodelist.100", "nodelist.000", "nodelist.abc", "nodelist", "other.095"})
        dir.write(name, "x");
    // A directory matches the pattern too and would be the exact choice for day 96, so this case
    // shows that only files are taken.
    std::filesystem::create_directory(dir.file("nodelist.096"));
    const std::string pattern = dir.path() + "/nodelist.*";
    // The extension is compared with the day as it stands: day 96 is 3 from 093 and 4 from 100,
    // day 97 is 4 and 3. The distance does not wrap at the year's end, so day 365 is 272 from 093
    // and 265 from 100 and takes 100.
    struct {
        int day;
        const char* chosen;
    } cases[] = {{0, "nodelist.093"}, {95, "nodelist.093"}, {96, "nodelist.093"}, {97, "nodelist.100"},
                 {120, "nodelist.100"}, {365, "nodelist.100"}};
    for (auto& c : cases) EXPECT_EQ(chooseNodelistFile(pattern, c.day), dir.path() + "/" + c.chosen) << c.day;
    // Letter case is ignored in the match, and the result carries the file's real name.
    EXPECT_EQ(chooseNodelistFile(dir.path() + "/NODELIST.?9?", 50), dir.path() + "/nodelist.093");
    EXPECT_EQ(chooseNodelistFile(dir.path() + "/none.*", 50), "");
    // A path without wildcards comes back as given, whatever the day.
    EXPECT_EQ(chooseNodelistFile(dir.path() + "/nodelist.100", 50), dir.path() + "/nodelist.100");

    std::string file = dir.write("lenc.cfg", "NODELIST " + pattern + "\nNODELIST " + dir.path() + "/none.*\n");
    LencConfig c;
    captureOutput([&](std::FILE* f) { c = readLencConfig(file, f, 99); });
    ASSERT_EQ(c.nodelists.size(), 2u);
    EXPECT_EQ(c.nodelists[0].path, dir.path() + "/nodelist.100");
    // A wildcard that matches nothing keeps its place in the list with an empty path and is no
    // configuration error.
    EXPECT_EQ(c.nodelists[1].path, "");
    EXPECT_EQ(c.errors, 0);
}

}  // namespace
