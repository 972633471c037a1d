#include <gtest/gtest.h>

#include "fake_context.h"

namespace {

TEST(AreaFileWords, ElevenTypeWordsWithoutCase) {
    EXPECT_EQ(areaFileTypeOf("fastecho"), AreaFileType::FastEcho);
    EXPECT_EQ(areaFileTypeOf("PARTOSS"), AreaFileType::Squish);
    EXPECT_EQ(areaFileTypeOf("Squish"), AreaFileType::Squish);
    EXPECT_EQ(areaFileTypeOf("EchoList"), AreaFileType::EchoList);
    EXPECT_EQ(areaFileTypeOf("rorive"), AreaFileType::Rorive);
    EXPECT_EQ(areaFileTypeOf("BINKD"), AreaFileType::Unknown);
    EXPECT_TRUE(namesDirectory(AreaFileType::FMail));
    EXPECT_FALSE(namesDirectory(AreaFileType::FastEcho));
}

TEST(AreasBbs, LocationDecidesTheFormat) {
    ScratchDir dir;
    dir.write("areas.bbs",
              "; a comment line\n"
              "!/fido/jam/ger  FIDO.GER 2:240/1\r\n"
              "$/fido/sq/linux LINUX    1:1/1\n"
              "12              HUDSON.ECHO\n"
              "/fido/msg/local MSG.ECHO ; comment\n"
              "P/passthru      PASS.ECHO\n");
    FakeContext ctx;
    importAreasBbs(dir.file("areas.bbs"), ctx);
    ASSERT_EQ(ctx.areas.size(), 4u);
    EXPECT_EQ(ctx.areas[0].format(), FormatJam);
    EXPECT_EQ(ctx.areas[0].path, "/fido/jam/ger");
    EXPECT_EQ(ctx.areas[0].kind(), KindEcho);
    EXPECT_EQ(ctx.areas[1].format(), FormatSquish);
    EXPECT_EQ(ctx.areas[2].format(), FormatHudson);
    EXPECT_EQ(ctx.areas[2].board, 12);
    EXPECT_EQ(ctx.areas[2].path, "/fido/hudson");
    EXPECT_EQ(ctx.areas[3].format(), FormatFido);
    EXPECT_EQ(ctx.areas[3].tag, "MSG.ECHO");
    for (const AreaDef& a : ctx.areas) {
        EXPECT_EQ(a.group, 'A') << a.tag;  // the list has no groups: the default one
        EXPECT_TRUE(a.originText.empty()) << a.tag;
    }
}

// The area's address: the AKA matched by the connected node, else what a line
// without a node gets (the first address), never an empty one while any exists.
TEST(AreasBbs, AddressOfTheConnectedNode) {
    struct Case {
        const char* line;
        std::optional<FtnAddress> firstAka;
        const char* address;
    } cases[] = {
        {"/fido/a A 2:240/1", FtnAddress{2, 5020, 1, 0, ""}, "2:5020/9999"},  // matched by AKAMATCH
        {"/fido/a A 1:1/1", FtnAddress{2, 5020, 1, 0, ""}, "2:5020/1"},       // no match: first address
        {"/fido/a A", FtnAddress{2, 5020, 1, 0, ""}, "2:5020/1"},             // no node: first address
        {"/fido/a A 1:1/1 1:1/2", FtnAddress{2, 5020, 1, 0, ""}, "2:5020/1"},  // only the first node counts
        {"/fido/a A 1:1/1", std::nullopt, "0/0"},                             // no address configured at all
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("areas.bbs", std::string(c.line) + "\n");
        FakeContext ctx;
        ctx.aka = c.firstAka;
        importAreasBbs(dir.file("areas.bbs"), ctx);
        ASSERT_EQ(ctx.areas.size(), 1u) << c.line;
        EXPECT_EQ(formatAddress(ctx.areas[0].address), c.address) << c.line;
    }
}

// A first line with a lone "!" names the system; its text before the "!" is
// the origin of the areas. Anywhere else, or without a lone "!", a line is an area.
TEST(AreasBbs, SystemLine) {
    struct Case {
        const char* text;
        std::vector<std::string> tags;
        const char* origin;
    } cases[] = {
        {"The Best BBS ! John Sysop\n!/fido/jam/a A\n", {"A"}, "The Best BBS"},
        {"; areas of my point\n\n  Point  Station  !  Me\n/fido/a A\n", {"A"}, "Point  Station"},
        {"! Sysop only\n/fido/a A\n", {"A"}, ""},
        {"!/fido/jam/a A\n/fido/b B\n", {"A", "B"}, ""},            // a JAM location is no lone "!"
        {"/fido/a A\nOther BBS ! Sysop\n", {"A", "BBS"}, ""},       // only the first line names the system
        {"My BBS !Sysop\n/fido/b B\n", {"BBS", "B"}, ""},           // "!Sysop" is a word, not a lone "!"
    };
    for (const Case& c : cases) {
        ScratchDir dir;
        dir.write("areas.bbs", c.text);
        FakeContext ctx;
        importAreasBbs(dir.file("areas.bbs"), ctx);
        std::vector<std::string> tags;
        for (const AreaDef& a : ctx.areas) {
            tags.push_back(a.tag);
            EXPECT_EQ(a.originText, c.origin) << c.text;
            EXPECT_EQ(a.originKind, *c.origin ? 2 : 0) << c.text;
        }
        EXPECT_EQ(tags, c.tags) << c.text;
    }
}

TEST(SquishConfig, OptionsKindsAndSkips) {
    ScratchDir dir;
    dir.write("squish.cfg",
              "EchoArea LINUX /fido/sq/linux -$ -$gB 2:5020/5\n"
              "EchoArea GONE  /fido/sq/gone -$ -0\n"
              "NetArea  NETMAIL /fido/net -p1:2/3.4\n"
              "DupeArea DUPES /fido/dupes\n"
              "Origin   this line is not an area\n"
              "EchoArea SHORT\n");
    FakeContext ctx;
    importSquishConfig(dir.file("squish.cfg"), ctx);
    ASSERT_EQ(ctx.areas.size(), 3u);
    EXPECT_EQ(ctx.areas[0].format(), FormatSquish);
    EXPECT_EQ(ctx.areas[0].group, 'B');
    EXPECT_EQ(ctx.areas[1].format(), FormatFido);
    EXPECT_EQ(ctx.areas[1].kind(), KindNet);
    EXPECT_EQ(ctx.areas[1].group, 'A');
    EXPECT_EQ(formatAddress(ctx.areas[1].address), "1:2/3.4");
    EXPECT_EQ(ctx.areas[2].kind(), KindLocal);
    EXPECT_EQ(formatAddress(ctx.areas[2].address), "2:5020/1");
}

TEST(EchoList, ReplacesDescriptionsOfKnownAreasOnly) {
    ScratchDir dir;
    dir.write("echo.lst", "  LINUX   Linux for everybody\n; LINUX ignored\nLATER defined later\n");
    FakeContext ctx;
    AreaDef linux;
    linux.tag = "linux";
    linux.description = "old";
    ctx.areas.push_back(linux);
    importEchoList(dir.file("echo.lst"), ctx);
    EXPECT_EQ(ctx.areas[0].description, "Linux for everybody");
    EXPECT_EQ(ctx.areas.size(), 1u);
    importEchoList(dir.file("missing.lst"), ctx);  // silently ignored
    EXPECT_TRUE(ctx.messages.empty());
}

TEST(TextImporters, UnreadableFilesReport132) {
    FakeContext ctx;
    importAreasBbs("/nonexistent/areas.bbs", ctx);
    importSquishConfig("/nonexistent/squish.cfg", ctx);
    EXPECT_EQ(ctx.messages, (std::vector<int>{132, 132}));
}

}  // namespace
