// "areafile.inc": the exact lines written, and reading them back.

#include <algorithm>
#include <functional>

#include "config/area_file.h"
#include "tests/config/config_test_support.h"

namespace {

// Besides the columns, the expected text shows what is normalised on the way: Fido is written as
// Opus, "()" on an echo area comes out as (LOC), the dot becomes the full address, and a missing
// origin becomes an empty pair of quotes. Separators keep their place between the areas.
TEST(AreaFile, WritesAlignedAreaDefAndAreaSepLines) {
    World w;
    w.read("ADDRESS 2:5020/1\n"
           "AREADEF FIDO.ONE \"Say \\\"hi\\\"\" A Echo Fido /msg/fido 2:5020/1.2 () \"Origin\"\n"
           "AREASEP #3 \"Sep\"\n"
           "AREADEF HUD Hudson #3 Local Hudson 12 .\n");
    ASSERT_TRUE(w.reporter.reports.empty());
    // Writing gets its own reporter, so its messages are not mixed with those from reading the
    // configuration.
    RecordingReporter r;
    ASSERT_TRUE(writeAreaFile(w.dir.file("areafile.inc"), w.config.areas, r));
    // Tag column: longest tag + 2 = 10. Description column: longest description
    // + 2 = 10, grown to 12 by the escaped quotes. Location column: longest path.
    EXPECT_EQ(w.dir.read("areafile.inc"),
              "; Areafile created by Lectern 1.50.beta6\n\n"
              "AREADEF FIDO.ONE   \"Say \\\"hi\\\"\"     A Echo  Opus    /msg/fido 2:5020/1.2 (LOC) \"Origin\"\n"
              "AREASEP #3         \"Sep\"\n"
              "AREADEF HUD        \"Hudson\"        #3 Local Hudson  12        2:5020/1 (LOC) \"\"\n");
    EXPECT_TRUE(r.reports.empty());
}

TEST(AreaFile, ReadsBackToTheSameTable) {
    // The second reading needs these lines again. A Hudson area is written with its board number
    // where others have a path, so its path can only come from HUDSONPATH.
    const std::string common = "ADDRESS 2:5020/1@fidonet\nHUDSONPATH /msg/hudson\n";
    World w;
    // Covers the awkward fields together: bare and escaped quotes, a tag with blanks, a comma in
    // the origin, numeric groups including a negative one, and lines with and without attributes.
    w.read(common +
           "AREADEF NETMAIL \"Netmail\" N Net Fido /msg/net 2:5020/1\n"
           "AREASEP E \"The \"best\" echoes\"\n"
           "AREADEF \"MY AREA\" \"Blanks in the tag\" E Echo Squish /msg/my 2:5020/1.3 () \"An origin, with comma\"\n"
           "AREADEF QUOTES \"He said \\\"hello\\\" twice\" E Echo JAM /msg/quotes .\n"
           "AREADEF HUDSON.7 Hudson #12 Local Hudson 7 1:2/3\n"
           "AREADEF MAIL \"E-mail\" m EMail JAM /msg/mail . (PVT CRA)\n"
           "AREADEF NEWS News #-4 News Squish /msg/news . (LOC)\n");
    ASSERT_TRUE(w.reporter.reports.empty()) << w.reporter.reports[0];
    RecordingReporter r;
    ASSERT_TRUE(writeAreaFile(w.dir.file("areafile.inc"), w.config.areas, r));

    World back;
    back.read(common + w.dir.read("areafile.inc"));
    ASSERT_TRUE(back.reporter.reports.empty()) << back.reporter.reports[0];
    const auto& before = w.config.areas.entries();
    const auto& after = back.config.areas.entries();
    // The loop below uses one index for both tables, so the counts must agree before it starts.
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        SCOPED_TRACE(before[i].tag);
        std::string tag = before[i].tag;
        // Blanks in a tag are written as underscores, so this is the one text field that is
        // expected to differ: "MY AREA" comes back as "MY_AREA".
        std::replace(tag.begin(), tag.end(), ' ', '_');
        EXPECT_EQ(after[i].tag, tag);
        EXPECT_EQ(after[i].description, before[i].description);
        EXPECT_EQ(after[i].path, before[i].path);
        EXPECT_EQ(after[i].board, before[i].board);
        EXPECT_EQ(after[i].group, before[i].group);
        EXPECT_EQ(after[i].state, before[i].state);
        EXPECT_EQ(after[i].format(), before[i].format());
        EXPECT_EQ(after[i].kind(), before[i].kind());
        EXPECT_EQ(after[i].attributes, before[i].attributes);
        EXPECT_EQ(after[i].originText, before[i].originText);
        // The area file writes addresses without their domain.
        FtnAddress address = before[i].address;
        address.domain.clear();
        EXPECT_EQ(after[i].address, address);
    }
    // Entry 1 is the separator, which sits in the same table as the areas and is counted with
    // them.
    EXPECT_EQ(after[1].description, "The \"best\" echoes");
    EXPECT_EQ(after[2].tag, "MY_AREA");
    EXPECT_EQ(after[3].description, "He said \"hello\" twice");
}

// Imported areas can hold any byte. Each field is written as what reading it
// back gives, and the line is always read back (or, for an area that cannot be
// opened, skipped as a comment) without a message.
TEST(AreaFile, FieldsFromAnySourceAreWrittenSoTheyReadBack) {
    // Each case spoils one field of a good area and states what reading it back must give. A group
    // that no line can carry becomes "A"; 278 must not be cut down to its low byte, 22. Separators
    // in a tag become underscores. In a description the semicolon becomes a comma, and each
    // control character and a final backslash become a blank. The path loses its last slash.
    struct Case {
        const char* name;
        std::function<void(AreaDef&)> change;
        std::function<void(const AreaDef&)> check;  // on the area read back
    } cases[] = {
        {"no group", [](AreaDef& a) { a.group = 0; }, [](const AreaDef& a) { EXPECT_EQ(a.group, 'A'); }},
        {"semicolon group", [](AreaDef& a) { a.group = ';'; }, [](const AreaDef& a) { EXPECT_EQ(a.group, 'A'); }},
        {"group past a byte", [](AreaDef& a) { a.group = 278; }, [](const AreaDef& a) { EXPECT_EQ(a.group, 'A'); }},
        {"CP437 letter group", [](AreaDef& a) { a.group = 0x8E; }, [](const AreaDef& a) { EXPECT_EQ(a.group, 0x8E); }},
        {"long numeric group",
         [](AreaDef& a) {
             // The lowest 16-bit value is the longest group number. The flag matters: without it
             // the value would be taken as a character and not as a number.
             a.group = -32768;
             a.state |= StateNumericGroup;
         },
         [](const AreaDef& a) { EXPECT_EQ(a.group, -32768); }},
        {"tag separators", [](AreaDef& a) { a.tag = "\"A,B\tC;D"; },
         [](const AreaDef& a) { EXPECT_EQ(a.tag, "_A_B_C_D"); }},
        {"description controls", [](AreaDef& a) { a.description = "one;\ttwo\r\nthree\\"; },
         [](const AreaDef& a) { EXPECT_EQ(a.description, "one, two  three "); }},
        {"path with blanks and quotes", [](AreaDef& a) { a.path = "/fido/my \"area\"/"; },
         [](const AreaDef& a) { EXPECT_EQ(a.path, "/fido/my \"area\""); }},
        {"empty path", [](AreaDef& a) { a.path.clear(); }, [](const AreaDef& a) { EXPECT_EQ(a.path, ""); }},
        {"origin with quotes", [](AreaDef& a) { a.originText = "The \"Best\" BBS\\"; },
         [](const AreaDef& a) { EXPECT_EQ(a.originText, "The \"Best\" BBS\\"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        AreaDef area;
        area.tag = "TAG";
        area.description = "Description";
        area.group = 'E';
        area.setType(FormatJam, KindEcho);
        area.path = "/fido/tag";
        c.change(area);
        // The area goes straight into the table, not through a configuration line, since a line
        // could not carry most of these bytes.
        w.config.addArea(area, w.reporter);
        RecordingReporter r;
        ASSERT_TRUE(writeAreaFile(w.dir.file("areafile.inc"), w.config.areas, r));
        World back;
        back.read(w.dir.read("areafile.inc"));
        EXPECT_TRUE(back.reporter.reports.empty()) << w.dir.read("areafile.inc");
        // Exactly one area must come back. A line turned into a comment would also read without a
        // message, so the empty report list alone would not show the loss.
        ASSERT_EQ(back.config.areas.size(), 1u) << w.dir.read("areafile.inc");
        c.check(back.config.areas[0]);
    }
}

// A storage or kind without a word, or a path no line can hold, cannot be
// written as AREADEF: the area stays visible as a comment that reads back silently.
TEST(AreaFile, AnAreaThatCannotBeWrittenBecomesAComment) {
    World w;
    AreaDef base;
    base.tag = "OK";
    base.group = 'E';
    base.setType(FormatJam, KindEcho);
    base.path = "/fido/ok";
    // The description was left empty, so the tag takes its place and "OK" appears twice in the
    // written line.
    w.config.addArea(base, w.reporter);
    AreaDef noFormat = base;
    noFormat.tag = "NOFORMAT";
    // Type 0 has no word for the storage column.
    noFormat.setType(0, KindEcho);
    w.config.addArea(noFormat, w.reporter);
    AreaDef semicolon = base;
    semicolon.tag = "SEMICOLON";
    // A semicolon starts a comment, so the rest of the line would be lost when it is read.
    semicolon.path = "/fido/a;b";
    w.config.addArea(semicolon, w.reporter);
    RecordingReporter r;
    ASSERT_TRUE(writeAreaFile(w.dir.file("areafile.inc"), w.config.areas, r));
    const std::string text = w.dir.read("areafile.inc");
    // The commented areas do not widen the columns. The longest tag that reads back is "OK", so
    // the tag column is 2 + 2 = 4 wide; counting SEMICOLON it would be 11.
    EXPECT_NE(text.find("\n; AREADEF NOFORMAT "), std::string::npos) << text;
    EXPECT_NE(text.find("\n; AREADEF SEMICOLON "), std::string::npos) << text;
    // The columns are those of the areas that read back.
    EXPECT_NE(text.find("\nAREADEF OK   \"OK\"     E Echo  JAM     /fido/ok "), std::string::npos) << text;
    World back;
    back.read(text);
    EXPECT_TRUE(back.reporter.reports.empty());
    ASSERT_EQ(back.config.areas.size(), 1u);
    EXPECT_EQ(back.config.areas[0].tag, "OK");
}

TEST(AreaFile, AnAreaWithoutAttributesIsWrittenWithAnEmptyList) {
    World w;
    w.read("AREADEF NEWS News N News JAM /n 1:1/1\n");
    // -1 stands for "no attributes given". A news area gets no default for its kind, so the value
    // survives reading.
    ASSERT_EQ(w.config.areas[0].attributes, -1);
    RecordingReporter r;
    writeAreaFile(w.dir.file("areafile.inc"), w.config.areas, r);
    EXPECT_NE(w.dir.read("areafile.inc").find(" 1:1/1 () \"\"\n"), std::string::npos);
}

TEST(AreaFile, AFileThatCannotBeCreatedIsNamed) {
    World w;
    w.read("AREADEF A A A Echo Fido /a .\n");
    RecordingReporter r;
    // The directory does not exist and is not created, so opening the file fails and the report
    // must carry the full path.
    std::string path = w.dir.file("missing/areafile.inc");
    EXPECT_FALSE(writeAreaFile(path, w.config.areas, r));
    EXPECT_EQ(r.reports, (std::vector<Report>{{172, {path}}}));
}

}  // namespace
