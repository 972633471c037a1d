// AREAFILE lines of a real configuration file reach the importers.

#include <gtest/gtest.h>

#include "tests/config/config_test_support.h"
#include "config/configuration.h"
#include "tosser/config_importer.h"

namespace {

// Follows AREAFILE lines from the configuration text to the area table. The echo list can describe
// LINUX because the areas.bbs line above it has already defined that area. The last three lines
// fail one after another: no file name gives 25, an unknown type 24, and a file that cannot be
// opened 132 with its path as argument. None of them undoes the two areas imported before.
TEST(AreaFileKeyword, ImportsThroughTheConfigurationReader) {
    World w;
    TosserAreaImporter importer;
    // The reader is handed the address of the importer, so the importer has to exist until the
    // read is over.
    w.reader.setAreaImporter(&importer);
    w.dir.write("areas.bbs", "!/fido/jam/ger FIDO.GER\n$/fido/sq/linux LINUX\n");
    w.dir.write("echo.lst", "LINUX The Linux echo\n");
    w.read("ADDRESS 2:5020/1\n"
           "AREAFILE AREASBBS " + w.dir.file("areas.bbs") + "\n"
           "AREAFILE ECHOLIST " + w.dir.file("echo.lst") + "\n"
           "AREAFILE AREASBBS\n"
           "AREAFILE BINKD x\n"
           "AREAFILE AREASBBS /nonexistent/areas.bbs\n");
    const auto& areas = w.config.areas.entries();
    ASSERT_EQ(areas.size(), 2u);
    EXPECT_EQ(areas[0].tag, "FIDO.GER");
    EXPECT_EQ(areas[0].format(), FormatJam);
    EXPECT_EQ(formatAddress(areas[0].address), "2:5020/1");
    EXPECT_EQ(areas[1].description, "The Linux echo");
    EXPECT_EQ(w.reporter.numbers(), (std::vector<int>{25, 24, 132}));
    EXPECT_EQ(w.reporter.reports[2].args, std::vector<std::string>{"/nonexistent/areas.bbs"});
}

// An echo list changes only the areas defined before its AREAFILE line.
TEST(AreaFileKeyword, EchoListOrderMatters) {
    World w;
    TosserAreaImporter importer;
    w.reader.setAreaImporter(&importer);
    w.dir.write("echo.lst", "EARLY From the list\nLATE From the list\n");
    w.read("ADDRESS 2:5020/1\n"
           "AREADEF EARLY \"Own early\" A Echo JAM /fido/early .\n"
           "AREAFILE ECHOLIST " + w.dir.file("echo.lst") + "\n"
           "AREADEF LATE \"Own late\" A Echo JAM /fido/late .\n");
    // The list also names LATE, which is not defined when the list is read. Such an entry is
    // passed over without a report.
    EXPECT_TRUE(w.reporter.reports.empty());
    const AreaDef* early = w.config.areas.findArea("EARLY");
    const AreaDef* late = w.config.areas.findArea("LATE");
    // Stops the test before a null pointer from findArea is used below.
    ASSERT_TRUE(early && late);
    EXPECT_EQ(early->description, "From the list");
    EXPECT_EQ(late->description, "Own late");
}

TEST(AreaFileKeyword, SecondImportOfATosserRejectsItsNetmailArea) {
    World w;
    TosserAreaImporter importer;
    w.reader.setAreaImporter(&importer);
    // One file serves both keywords. The second import offers NETMAIL and LINUX again, and each is
    // refused with 262, so the echo area is rejected as well as the netmail area.
    w.dir.write("squish.cfg", "NetArea NETMAIL /fido/net\nEchoArea LINUX /fido/linux -$\n");
    w.read("AREAFILE SQUISH " + w.dir.file("squish.cfg") + "\nAREAFILE PARTOSS " + w.dir.file("squish.cfg") + "\n");
    EXPECT_EQ(w.config.areas.size(), 2u);
    EXPECT_EQ(w.reporter.numbers(), (std::vector<int>{262, 262}));
}

// A tosser's addresses and sysop stand in only where the configuration names none.
TEST(AreaFileKeyword, LinuxTosserGivesAddressAndNameOnlyWhenNoneAreConfigured) {
    for (bool own : {false, true}) {
        SCOPED_TRACE(own ? "own address and name" : "none of its own");
        World w;
        TosserAreaImporter importer;
        w.reader.setAreaImporter(&importer);
        w.dir.write("prefs", "SYSOP \"Jo Sysop\"\nAKA 2:200/1\nAKA 2:200/2\n"
                             "NETMAIL \"NETMAIL\" 2:200/1 MSG \"/fido/net\"\n"
                             "AREA \"ECHO\" 2:200/2 JAM \"/fido/echo\"\n");
        // The keyword is written in both cases, and both must reach the same importer. The second
        // import also offers the identity again; the address count below shows that it is not
        // added twice.
        w.read(std::string(own ? "ADDRESS 1:1/1\nUSERNAME Own Name\n" : "") + "AREAFILE CRASHMAIL " +
               w.dir.file("prefs") + "\nAREAFILE crashmail " + w.dir.file("prefs") + "\n");
        EXPECT_EQ(w.reporter.numbers(), (std::vector<int>{262, 262}));  // the second import adds nothing
        EXPECT_FALSE(checkConfiguration(w.config, w.reporter));
        // Without an ADDRESS line both AKAs are taken over in their order, 2:200/1 first. With
        // one, neither is added, so the own address remains alone.
        ASSERT_EQ(w.config.settings.addresses.size(), own ? 1u : 2u);
        EXPECT_EQ(formatAddress(w.config.settings.addresses[0]), own ? "1:1/1" : "2:200/1");
        ASSERT_EQ(w.config.settings.userNames.size(), 1u);
        EXPECT_EQ(w.config.settings.userNames[0].name, own ? "Own Name" : "Jo Sysop");
        EXPECT_EQ(w.config.areas.size(), 2u);
    }
}

}  // namespace
