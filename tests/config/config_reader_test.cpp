// Reading configuration files: line rules, conditions, INCLUDE, the trace and
// the reader's own error texts.

#include "tests/config/config_test_support.h"

namespace {

TEST(ConfigReader, CommentAndIgnoredLinesAreNotActedOn) {
    World w;
    // The last line is the only one to be acted on. It also shows that keywords match in any case
    // and that a semicolon after the argument cuts the rest, together with the blank before it.
    w.read("# WHOTO hash\n"
           "-WHOTO minus\n"
           ":WHOTO colon\n"
           "|WHOTO bar\n"
           "   ; WHOTO blanks then semicolon\n"
           "// WHOTO slashes\n"
           "\n"
           "   \n"
           "whoto Joe Average ; the rest is a comment\n");
    // A line that slipped through would carry its mark into the keyword, such as "-WHOTO", and be
    // reported as an unknown word, so the empty list is what proves the skipping.
    EXPECT_TRUE(w.reporter.reports.empty());
    EXPECT_EQ(w.config.settings.defaultSettings.whoTo, "Joe Average");
}

TEST(ConfigReader, BlanksBeforeAnIgnoredCharacterKeepTheLine) {
    World w;
    // "#" only hides a line in the first column; here it is the keyword.
    w.read("  #WHOTO x\n");
    ASSERT_EQ(w.reporter.reports.size(), 1u);
    EXPECT_EQ(w.reporter.reports[0].number, 28);
    EXPECT_EQ(w.reporter.reports[0].args[1], "#WHOTO");
}

TEST(ConfigReader, TabsExpandToEightColumnStopsAndArgumentsAreTrimmed) {
    World w;
    // Three blanks and WHOTO fill columns 0 to 7, so the first tab leads to column 16. "Tab" ends
    // at 19 and the second tab adds five blanks to reach 24. The trailing blanks and the carriage
    // return are dropped.
    w.read("   WHOTO\tTab\tStop  \r\n");
    EXPECT_EQ(w.config.settings.defaultSettings.whoTo, "Tab     Stop");
}

// One whole configuration text and the WHOTO value left after reading it. "All" is the default, so
// it stands for a text in which no WHOTO line was read.
struct ConditionCase {
    const char* text;
    const char* whoTo;
};

class Conditions : public ::testing::TestWithParam<ConditionCase> {};

TEST_P(Conditions, FlatSwitchWithoutNesting) {
    World w;
    w.read(GetParam().text);
    EXPECT_TRUE(w.reporter.reports.empty());
    EXPECT_EQ(w.config.settings.defaultSettings.whoTo, GetParam().whoTo);
}

// OS2 is the true platform here and DOS a false one. Later WHOTO lines overwrite earlier ones, so
// each expected value names the last block that was read.
INSTANTIATE_TEST_SUITE_P(
    ConfigReader, Conditions,
    ::testing::Values(
        ConditionCase{"IF OS2\nWHOTO first\nELSE\nWHOTO second\nENDIF\n", "first"},
        ConditionCase{"IF DOS\nWHOTO first\nELSE\nWHOTO second\nENDIF\n", "second"},
        ConditionCase{"if os2\nWHOTO lower\nendif\n", "lower"},
        // Every other platform name, and an empty condition, is false.
        ConditionCase{"IF Linux\nWHOTO linux\nENDIF\n", "All"},
        ConditionCase{"IF\nWHOTO empty\nENDIF\n", "All"},
        // ELIF does not look back: both true blocks are read.
        ConditionCase{"IF OS2\nWHOTO a\nELIF OS2\nWHOTO b\nENDIF\n", "b"},
        ConditionCase{"IF DOS\nWHOTO a\nELSEIF OS2\nWHOTO b\nENDIF\n", "b"},
        // No nesting: a true IF inside a skipped block switches reading on.
        ConditionCase{"IF DOS\nIF OS2\nWHOTO inner\nENDIF\nWHOTO after\nENDIF\n", "after"},
        ConditionCase{"IF DOS\nIF OS2\nWHOTO inner\nENDIF\nENDIF\n", "inner"},
        // IGNORE inverts: two of them enclose a block that is passed over.
        ConditionCase{"IGNORE\nWHOTO hidden\nIGNORE\n", "All"},
        ConditionCase{"IF DOS\nIGNORE\nWHOTO shown\nENDIF\n", "shown"}));

TEST(ConfigReader, SkippingEndsWithTheIncludedFile) {
    World w;
    // The IF is left open on purpose. If the skipping state outlived the included file, the outer
    // WHOTO line would be passed over as well.
    std::string inner = w.dir.write("inner.cfg", "IF DOS\nWHOTO never\n");
    w.read("INCLUDE " + inner + "\nWHOTO outer\n");
    EXPECT_TRUE(w.reporter.reports.empty());
    EXPECT_EQ(w.config.settings.defaultSettings.whoTo, "outer");
}

TEST(ConfigReader, IncludeReadsAtThatPointAndExpandsTheEnvironment) {
    World w;
    w.dir.write("second.cfg", "WHOTO included\nunknownword x\n");
    // The variable is set in upper case but written in lower case between the percent signs, so
    // the lookup has to bridge the difference. It must be set before the read, which expands it.
    setenv("LECTERN_TEST_DIR", w.dir.path().c_str(), 1);
    w.read("WHOTO first\nINCLUDE %lectern_test_dir%/second.cfg\nQUOTESTRING \"after\"\n");
    unsetenv("LECTERN_TEST_DIR");
    EXPECT_EQ(w.config.settings.defaultSettings.whoTo, "included");
    EXPECT_EQ(w.config.settings.defaultSettings.quoteString, "after");
    // Errors name the included file and its own line numbers.
    ASSERT_EQ(w.reporter.reports.size(), 1u);
    EXPECT_EQ(w.reporter.reports[0], (Report{28, {w.dir.file("second.cfg"), "unknownword", "2"}}));
}

TEST(ConfigReader, IncludeChainBackToAnOpenFileIsRefused) {
    World w;
    // Each file names the other, so the path of a.cfg is needed before its text can be written.
    std::string a = w.dir.file("a.cfg");
    std::string b = w.dir.write("b.cfg", "WHOTO b\nINCLUDE " + a + "\n");
    w.dir.write("a.cfg", "INCLUDE " + b + "\nKLUDGE AfterLoop\n");
    // The reader is called directly because World::read would write a file of its own first.
    w.reader.readConfigFile(a);
    ASSERT_EQ(w.reporter.reports.size(), 1u);
    EXPECT_EQ(w.reporter.reports[0], (Report{23, {a}}));
    // Reading goes on after the refused line, in both files.
    EXPECT_EQ(w.config.settings.defaultSettings.whoTo, "b");
    EXPECT_EQ(w.config.settings.kludges.back(), "AfterLoop");
}

TEST(ConfigReader, SelfIncludeThroughAnotherSpellingIsRefused) {
    World w;
    // The path differs from the open file's only by "/./", so comparing the spellings alone would
    // not recognise the file.
    w.read("INCLUDE " + w.dir.path() + "/./lectrn.cfg\nWHOTO once\n");
    ASSERT_EQ(w.reporter.numbers(), std::vector<int>{23});
    EXPECT_EQ(w.config.settings.defaultSettings.whoTo, "once");
}

TEST(ConfigReader, MissingFileAndUnknownWordsAreReported) {
    World w;
    std::string path = w.read("QUOTECHARS x\nUNIXFSLOWERCASE\nINCLUDE /nonexistent/lectern.cfg\n");
    ASSERT_EQ(w.reporter.reports.size(), 3u);
    // Reserved words are reported like any word that is not a keyword.
    EXPECT_EQ(w.reporter.reports[0], (Report{28, {path, "QUOTECHARS", "1"}}));
    EXPECT_EQ(w.reporter.reports[1], (Report{28, {path, "UNIXFSLOWERCASE", "2"}}));
    EXPECT_EQ(w.reporter.reports[2], (Report{23, {"/nonexistent/lectern.cfg"}}));

    World missing;
    missing.reader.readConfigFile("/nonexistent/main.cfg");
    EXPECT_EQ(missing.reporter.reports, (std::vector<Report>{{23, {"/nonexistent/main.cfg"}}}));
}

TEST(ConfigReader, OverlongLinesAreReadAsSeveralLines) {
    World w;
    std::string tail(9000 - 8184, 'y');
    w.read("WHOTO " + std::string(8184, 'x') + tail + "\nKLUDGE next\n");
    // The first 8190 characters are one line, the rest the next.
    EXPECT_EQ(w.config.settings.defaultSettings.whoTo, std::string(8184, 'x'));
    ASSERT_EQ(w.reporter.reports.size(), 1u);
    EXPECT_EQ(w.reporter.reports[0].number, 28);
    EXPECT_EQ(w.reporter.reports[0].args[1], tail);
    EXPECT_EQ(w.reporter.reports[0].args[2], "2");
    EXPECT_EQ(w.config.settings.kludges.back(), "next");
}

TEST(ConfigReader, BinaryGarbageOnlyGivesMessages) {
    World w;
    std::string garbage;
    // 131 is odd, so every 256 steps run through all byte values once, line ends and zero bytes
    // included. The sequence is fixed, which makes a failure repeatable.
    for (int i = 0; i < 4096; ++i) garbage.push_back(char((i * 131 + 7) % 256));
    w.read(garbage);
    EXPECT_FALSE(w.reporter.reports.empty());
    for (const Report& r : w.reporter.reports) EXPECT_TRUE(r.number >= 23 && r.number <= 28) << r;
}

TEST(ConfigReader, TraceRecordsEveryActedOnLineWhenTheLogExists) {
    World w;
    std::string log = w.dir.write("config.log", "old contents\n");
    ASSERT_TRUE(prepareConfigTrace(log));
    EXPECT_EQ(w.dir.read("config.log"), "");
    w.reader.setTrace(true, log);
    std::string inc = w.dir.write("inc.cfg", "KLUDGE Inc\n");
    std::string path = w.read("IF OS2\nWhoTo  Somebody  \nELSE\nWHOTO skipped\nENDIF\nINCLUDE " + inc + "\nbogus\n");
    // IF, ELSE, ENDIF and skipped lines leave no record. INCLUDE is written before the lines of
    // its file, words keep their case, and the blank after the keyword stays even without an
    // argument.
    EXPECT_EQ(w.dir.read("config.log"), "[" + path + ", 2] WhoTo Somebody\n" +
                                            "[" + path + ", 6] INCLUDE " + inc + "\n" +
                                            "[" + inc + ", 1] KLUDGE Inc\n" +
                                            "[" + path + ", 7] bogus \n");

    // Tracing is switched on by the presence of the log: without one, preparation returns false
    // and creates nothing.
    World none;
    EXPECT_FALSE(prepareConfigTrace(none.dir.file("config.log")));
    EXPECT_FALSE(std::filesystem::exists(none.dir.file("config.log")));
}

TEST(ConfigReader, IsTrueAcceptsOnlyYesYAndOne) {
    for (const char* yes : {"YES", "yes", "Y", "y", "1"}) EXPECT_TRUE(isTrue(yes)) << yes;
    // The whole word has to match: "YESS" fails although it begins with YES, and the blank in " 1"
    // is not trimmed.
    for (const char* no : {"", "NO", "ON", "TRUE", "2", "YESS", " 1"}) EXPECT_FALSE(isTrue(no)) << no;
}

}  // namespace
