/*
 * Tests the reading of the character map files, from single records up to the choice of directory.
 * readMaps sorts the records of readmaps.dat and writmaps.dat into lists by direction and level
 * and returns a status; loadMaps picks the directory through the code page, replaces earlier maps
 * and ends the program on a bad file. The files are built in scratch directories with fileImage
 * and identityMap, and the names inside the maps tell which record or file was read.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>

#include "charset_test_support.h"
#include "config/charset/char_maps.h"
#include "config/charset/translation.h"

using namespace charset_test;

namespace {

TEST(MapFiles, RecordsGoToFourListsInFileOrder) {
    ScratchDir dir;
    CharMap odd = identityMap(2, "LATIN-1", "IBMPC");
    odd.level = 3;  // neither 7-bit nor 8-bit: not a map
    CharMap blankPadded = identityMap(2, "KOI8-R  ", "IBMPC   ");
    // The levels run 1, 2, 3, 2, 1, so each read list should end up with two maps, in the order of
    // the file, and the level 3 record in neither.
    std::string read = fileImage({identityMap(1, "ASCII", "IBMPC"), identityMap(2, "LATIN-1", "IBMPC"), odd,
                                  blankPadded, identityMap(1, "SWEDISH", "IBMPC")});
    read += std::string(100, 'x');  // a record cut short is no record
    writeFile(dir.path() + "/readmaps.dat", read);
    writeFile(dir.path() + "/writmaps.dat", fileImage({identityMap(2, "IBMPC", "CYRILLIC")}));

    CharMaps maps;
    ASSERT_EQ(readMaps(dir.path(), maps), MapStatus::Ok);
    // ASSERT rather than EXPECT, because the lines below index into the list and would run past a
    // shorter one.
    ASSERT_EQ(maps.readLevel1.size(), 2u);
    EXPECT_EQ(maps.readLevel1[0].sourceName, "ASCII");
    EXPECT_EQ(maps.readLevel1[1].sourceName, "SWEDISH");
    ASSERT_EQ(maps.readLevel2.size(), 2u);
    EXPECT_EQ(maps.readLevel2[0].sourceName, "LATIN-1");
    // The blanks that pad the name in the record are gone after reading.
    EXPECT_EQ(maps.readLevel2[1].sourceName, "KOI8-R");
    EXPECT_EQ(maps.readLevel2[1].targetName, "IBMPC");
    EXPECT_TRUE(maps.writeLevel1.empty());
    ASSERT_EQ(maps.writeLevel2.size(), 1u);
    EXPECT_EQ(maps.writeLevel2[0].targetName, "CYRILLIC");  // all 8 characters, no terminator
    EXPECT_EQ(maps.writeLevel2[0].pairs, identityMap(2, "", "").pairs);
}

// A missing file is no error, unlike a file that exists but has no proper head.
TEST(MapFiles, MissingFilesMeanNoMaps) {
    ScratchDir dir;
    CharMaps maps;
    EXPECT_EQ(readMaps(dir.path(), maps), MapStatus::Ok);
    EXPECT_TRUE(maps.readLevel1.empty() && maps.readLevel2.empty() && maps.writeLevel1.empty() &&
                maps.writeLevel2.empty());
}

TEST(MapFiles, WrongHeadIsReportedPerFile) {
    struct Case {
        std::string readImage;
        std::string writeImage;
        MapStatus status;
    };
    // Each bad image is paired with this good one, so the status has to name the file that is at
    // fault.
    const std::string good = fileImage({identityMap(2, "LATIN-1", "IBMPC")});
    const Case cases[] = {
        {fileImage({}, "IBMXX"), good, MapStatus::BadReadMaps},
        {good, fileImage({}, "ibmpc"), MapStatus::BadWriteMaps},  // the head is compared exactly
        {"\0\0\0\0IBM", good, MapStatus::BadReadMaps},           // shorter than a head
        {std::string(), good, MapStatus::BadReadMaps},
        {good, std::string("\0\0\0\0IBMPC\0\0\0", 12), MapStatus::Ok},  // a head alone: no maps
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        writeFile(dir.path() + "/readmaps.dat", c.readImage);
        writeFile(dir.path() + "/writmaps.dat", c.writeImage);
        CharMaps maps;
        // The sizes identify the case on failure; the images themselves are binary and would
        // garble the output.
        EXPECT_EQ(readMaps(dir.path(), maps), c.status) << c.readImage.size() << " " << c.writeImage.size();
    }
}

// The start-up path ends the program: the message goes to standard output
// after the screen has been put away. Inside the death test standard output
// is sent to standard error, where the death test can see it.
void loadBrokenMaps(const std::string& home) {
    // Text still buffered for standard output has to leave before the descriptor is redirected, or
    // it would turn up in the captured error output.
    std::fflush(stdout);
    ::dup2(2, 1);
    CharsetSettings settings{437, home, home};
    CharMaps maps;
    // The callback leaves a mark, and the expected pattern wants it directly before the message,
    // which proves the order.
    loadMaps(settings, maps, [] { std::fputs("[screen restored]", stderr); });
}

TEST(MapFilesDeathTest, WrongHeadEndsTheProgram) {
    // In this style the child runs the test from its start up to the EXPECT_EXIT, so it makes a
    // scratch directory and files of its own.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    ScratchDir dir;
    writeFile(dir.path() + "/readmaps.dat", fileImage({}, "XXXXX"));
    EXPECT_EXIT(loadBrokenMaps(dir.path()), testing::ExitedWithCode(255),
                "\\[screen restored\\]Invalid charset translation file readmaps\\.dat\\.\n");

    // The read file is made valid first, so that the check gets as far as the write file.
    writeFile(dir.path() + "/readmaps.dat", fileImage({}));
    writeFile(dir.path() + "/writmaps.dat", fileImage({}, "IBMP "));
    EXPECT_EXIT(loadBrokenMaps(dir.path()), testing::ExitedWithCode(255),
                "\\[screen restored\\]Invalid charset translation file writmaps\\.dat\\.\n");
}

TEST(MapFiles, DirectoryFollowsTheCodePage) {
    // home holds only a read file, own only a write file, and bare nothing. One file of the two is
    // enough for a directory to count as having a pair, as the case of 866 with own shows.
    ScratchDir home;
    ScratchDir own;
    ScratchDir bare;
    writeFile(own.path() + "/writmaps.dat", fileImage({}));
    writeFile(home.path() + "/readmaps.dat", fileImage({}));  // the 437 pair beside the program
    // Never created here: the expected path is returned whether or not the directory exists.
    const std::string charmaps866 = home.path() + "/charmaps/866";
    struct Case {
        int codePage;
        std::string rorirevava;
        std::string expected;
    };
    // The path ending in /. is another spelling of home and must be recognised as the same
    // directory; comparing the strings alone would miss it.
    const Case cases[] = {
        {437, home.path(), home.path()},
        {437, own.path(), own.path()},
        {437, bare.path(), bare.path()},             // as configured, even without maps
        {1251, own.path(), own.path()},              // unsupported pages are 437
        {866, home.path(), charmaps866},             // never the 437 pair for 866
        {866, home.path() + "/.", charmaps866},
        {866, own.path(), own.path()},               // the user's own pair wins
        {866, bare.path(), charmaps866},
        {850, "", home.path() + "/charmaps/850"},
    };
    for (const Case& c : cases) {
        CharsetSettings settings{c.codePage, c.rorirevava, home.path()};
        EXPECT_EQ(mapDirectory(settings), c.expected) << c.codePage << " " << c.rorirevava;
    }
}

TEST(MapFiles, LoadMapsReadsTheChosenPairAndSetsTheCodePage) {
    ScratchDir home;
    // The two read files differ in the source name: CP866 marks the one in home, CP437 the one
    // under charmaps/866.
    writeFile(home.path() + "/readmaps.dat", fileImage({identityMap(2, "CP866", "IBMPC")}));
    std::filesystem::create_directories(home.path() + "/charmaps/866");
    writeFile(home.path() + "/charmaps/866/readmaps.dat", fileImage({identityMap(2, "CP437", "IBMPC")}));

    CharMaps maps;
    maps.writeLevel1.push_back(identityMap(1, "IBMPC", "ASCII"));  // a previous load is replaced
    loadMaps(CharsetSettings{866, home.path(), home.path()}, maps);
    EXPECT_EQ(maps.codePage, 866);
    ASSERT_EQ(maps.readLevel2.size(), 1u);
    EXPECT_EQ(maps.readLevel2[0].sourceName, "CP437");
    // The chosen directory has no write file, so the entry added above can be gone only if loading
    // clears the old lists.
    EXPECT_TRUE(maps.writeLevel1.empty());

    // 1251 is handled as 437, which takes the pair in home itself, and codePage records the page
    // in effect, not the one asked for.
    loadMaps(CharsetSettings{1251, home.path(), home.path()}, maps);
    EXPECT_EQ(maps.codePage, 437);
    ASSERT_EQ(maps.readLevel2.size(), 1u);
    EXPECT_EQ(maps.readLevel2[0].sourceName, "CP866");
}

// Names match in any case but only as a whole: LATIN-12 must not pass for LATIN-1. Unknown names
// give 0, even KOI8-R, which a map file may well carry with a level of its own.
TEST(MapFiles, LevelTable) {
    EXPECT_EQ(tableLevel("ascii"), 1);
    EXPECT_EQ(tableLevel("LATIN-1"), 2);
    EXPECT_EQ(tableLevel("Mac"), 2);
    EXPECT_EQ(tableLevel("SWEDISH"), 1);
    EXPECT_EQ(tableLevel("VT100"), 1);
    EXPECT_EQ(tableLevel("KOI8-R"), 0);
    EXPECT_EQ(tableLevel("LATIN-12"), 0);
}

}  // namespace
