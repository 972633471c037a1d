// The text configurations of the tossers Linux users run: husky's fidoconfig
// and crashmail's prefs.

#include <gtest/gtest.h>

#include <cstdlib>

#include "fake_context.h"

namespace {

// One expected area. The rows must stand in the order in which the importer stores the areas,
// because expectAreas compares by index.
struct Expected {
    const char* tag;
    int format;
    int kind;
    const char* path;
    char group;
    const char* address;
    const char* description;
};

void expectAreas(const FakeContext& ctx, const std::vector<Expected>& expected) {
    // A mismatch leaves this helper before the loop can index past the end, but the calling test
    // goes on.
    ASSERT_EQ(ctx.areas.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        const AreaDef& a = ctx.areas[i];
        const Expected& e = expected[i];
        SCOPED_TRACE(e.tag);
        EXPECT_EQ(a.tag, e.tag);
        EXPECT_EQ(a.format(), e.format);
        EXPECT_EQ(a.kind(), e.kind);
        EXPECT_EQ(a.path, e.path);
        EXPECT_EQ(a.group, e.group);
        EXPECT_EQ(formatAddress(a.address), e.address);
        EXPECT_EQ(a.description, e.description);
    }
}

TEST(Fidoconfig, AreasOfEveryKindWithOptionsAndDefaults) {
    // Covers which words become areas and where their missing values come from. EchoAreaDefaults
    // also supplies the group of the local area, while -b, -g and -a on a line override the
    // defaults. A group name shrinks to its first letter in upper case, so linux becomes 'L'. Both
    // passthrough spellings and the bad and dupe areas are left out without a report.
    ScratchDir dir;
    dir.write("config",
              "# husky configuration\n"
              "Sysop Jane Doe\n"
              "Address 2:5020/1.7@fidonet\n"
              "Address 2:5020/99\n"
              "EchoAreaDefaults -b Squish -g Fido\n"
              "EchoArea FIDO.GER /fido/sq/fidoger -d \"German echo, with blanks\" -p 14 2:5020/2 -lw 10\n"
              "ECHOAREA LINUX.TALK /fido/jam/linux -b Jam -g linux -a 2:5020/99 -dupeCheck move -sbadd 2:5020/5\n"
              "EchoArea PASS.ECHO passthrough 2:5020/2\n"
              "EchoArea PT.TWO /fido/x -b passthrough\n"
              "BadArea BAD /fido/bad -b Squish\n"
              "DupeArea DUPE /fido/dupe\n"
              "LocalArea MY.LOCAL /fido/local -b Msg   # a comment after the words\n"
              "NetmailAreaDefaults -b Jam\n"
              "NetmailArea NETMAIL /fido/netmail\n"
              "Route crash 2:5020/2 *\n");
    FakeContext ctx;
    importFidoconfig(dir.file("config"), ctx);
    // NETMAIL comes first although its line is near the end of the file. It has group 'A' because
    // NetmailAreaDefaults sets only the base type.
    expectAreas(ctx, {
        {"NETMAIL", FormatJam, KindNet, "/fido/netmail", 'A', "2:5020/1.7", ""},
        {"FIDO.GER", FormatSquish, KindEcho, "/fido/sq/fidoger", 'F', "2:5020/1.7", "German echo, with blanks"},
        {"LINUX.TALK", FormatJam, KindEcho, "/fido/jam/linux", 'L', "2:5020/99", ""},
        {"MY.LOCAL", FormatFido, KindLocal, "/fido/local", 'F', "2:5020/1.7", ""},
    });
    EXPECT_TRUE(ctx.messages.empty());
    ASSERT_EQ(ctx.offeredAddresses.size(), 2u);
    EXPECT_EQ(ctx.offeredAddresses[0].domain, "fidonet");
    EXPECT_EQ(ctx.offeredName, "Jane Doe");
}

TEST(Fidoconfig, IncludeSetAndConditions) {
    ScratchDir dir;
    ::setenv("LECTERN_TEST_FIDO", dir.path().c_str(), 1);
    dir.write("areas.inc",
              "EchoArea INCLUDED [base]/inc -b Jam\n"
              "include config\n");  // a cycle: refused, reported
    // A name in brackets is replaced by a set variable or, as for the first line, by an
    // environment variable. Since module is hpt, the first branch is taken and both the elseif and
    // the else are passed over; the quoted comparison further down is false, so its else branch
    // runs.
    dir.write("config",
              "set base=[LECTERN_TEST_FIDO]/bases\n"
              "set module=hpt\n"
              "if [module]==hpt\n"
              "  EchoArea FOR.HPT [base]/hpt\n"
              "elseif [module] == htick\n"
              "  EchoArea FOR.HTICK [base]/htick\n"
              "else\n"
              "  EchoArea FOR.OTHER [base]/other\n"
              "endif\n"
              "if \"[module]\" != \"hpt\"\n"
              "  EchoArea NOT.HPT [base]/not\n"
              "else\n"
              "  ifdef base\n"
              "    ifndef nothing_here\n"
              "      EchoArea NESTED [base]/nested\n"
              "    endif\n"
              "  endif\n"
              "endif\n"
              "if something odd\n"   // cannot be read: reported once, hides nothing
              "  EchoArea SHOWN [base]/shown\n"
              "endif\n"
              "include areas.inc\n");
    FakeContext ctx;
    importFidoconfig(dir.file("config"), ctx);
    const std::string base = dir.path() + "/bases";
    std::vector<std::string> tags, paths;
    for (const AreaDef& a : ctx.areas) {
        tags.push_back(a.tag);
        paths.push_back(a.path);
    }
    // INCLUDED is last because its include is the last line. Its path shows that base, set in
    // config, also holds inside the included file.
    EXPECT_EQ(tags, (std::vector<std::string>{"FOR.HPT", "NESTED", "SHOWN", "INCLUDED"}));
    EXPECT_EQ(paths, (std::vector<std::string>{base + "/hpt", base + "/nested", base + "/shown", base + "/inc"}));
    // One report per file: the odd condition in config, the cycle in areas.inc.
    EXPECT_EQ(ctx.messages, (std::vector<int>{MsgBadLine, MsgBadLine}));
    EXPECT_EQ(ctx.badLines, (std::vector<unsigned>{19, 2}));
    ::unsetenv("LECTERN_TEST_FIDO");
}

TEST(Fidoconfig, HostileLinesAreReportedAndTheImportGoesOn) {
    ScratchDir dir;
    std::string text = "EchoArea BEFORE /fido/before\n";
    text += "EchoArea HUGE /fido/" + std::string(100000, 'x') + "\n";
    // The explicit length of 11 is needed because the fourth byte is zero and would otherwise end
    // the string after three.
    text += std::string("\x01\x02\xff\x00garbage", 11) + "\n";
    text += "EchoArea AFTER /fido/after\n";
    dir.write("config", text);
    FakeContext ctx;
    importFidoconfig(dir.file("config"), ctx);
    ASSERT_EQ(ctx.areas.size(), 2u);
    EXPECT_EQ(ctx.areas[0].tag, "BEFORE");
    EXPECT_EQ(ctx.areas[1].tag, "AFTER");
    // Only the overlong second line is reported. The line of control bytes is ignored as an
    // unknown word, and the area after it is still read.
    EXPECT_EQ(ctx.badLines, std::vector<unsigned>{2});
    EXPECT_EQ(ctx.areas[0].address, *ctx.aka);  // no Address line: this program's first AKA

    // A separate context, so the report about the unreadable file is not mixed with the one above.
    FakeContext missing;
    importFidoconfig(dir.file("nonexistent"), missing);
    EXPECT_EQ(missing.messages, std::vector<int>{MsgCannotRead});
}

TEST(CrashmailPrefs, AreasWithFollowingLinesAndSkippedTemplates) {
    ScratchDir dir;
    // DESCRIPTION and GROUP belong to the AREA line before them. After the dropped PASSTHRU, its
    // description must not land on R20_INTRESSE, the last area kept. BAD and the entries whose
    // path contains %a are dropped too. A semicolon inside quotes is text and does not start a
    // comment.
    dir.write("crashmail.prefs",
              "; crashmail prefs\n"
              "SYSOP \"Johan Billing\"\n"
              "AKA 2:200/108.7\n"
              "DOMAIN \"FidoNet\"\n"
              "AREA \"BAD\" 2:200/108.7 JAM \"/var/spool/ftn/msg/BAD\"\n"
              "AREA \"DEFAULT_A\" 2:200/108.7 JAM \"/var/spool/ftn/msg/%a\"\n"
              "AREA \"AUTO\" 2:200/108.7 MSG \"/var/spool/ftn/msg/%a\"\n"
              "AREA \"R20_INTRESSE\" 2:200/108.7 JAM \"/var/spool/ftn/msg/R20_INTRESSE\"\n"
              "EXPORT %2:200/100.0\n"
              "DESCRIPTION \"Intresseklubben; med blanka\"\n"
              "GROUP B\n"
              "AREA \"PASSTHRU\" 2:200/108.7 \"\" \"\"\n"
              "DESCRIPTION \"belongs to no kept area\"\n"
              "AREA \"MSG.AREA\" 2:200/207.6 MSG \"/var/spool/ftn/msg/msgarea/\"\n"
              "NETMAIL \"NETMAIL\" 2:200/108.7 MSG \"/var/spool/ftn/netmail\"\n");
    FakeContext ctx;
    importCrashmailPrefs(dir.file("crashmail.prefs"), ctx);
    // NETMAIL is moved to the front again. MSG.AREA loses the slash at the end of its path, and
    // areas without a GROUP line get 'A'.
    expectAreas(ctx, {
        {"NETMAIL", FormatFido, KindNet, "/var/spool/ftn/netmail", 'A', "2:200/108.7", ""},
        {"R20_INTRESSE", FormatJam, KindEcho, "/var/spool/ftn/msg/R20_INTRESSE", 'B', "2:200/108.7",
         "Intresseklubben; med blanka"},
        {"MSG.AREA", FormatFido, KindEcho, "/var/spool/ftn/msg/msgarea", 'A', "2:200/207.6", ""},
    });
    EXPECT_TRUE(ctx.messages.empty());
    EXPECT_EQ(ctx.offeredName, "Johan Billing");
    ASSERT_EQ(ctx.offeredAddresses.size(), 1u);
    EXPECT_EQ(formatAddress(ctx.offeredAddresses[0]), "2:200/108.7");
}

TEST(AreaFileWords, LinuxTossers) {
    // Type words are matched without regard to case. Fidoconfig is given as a file, so
    // namesDirectory has to be false for it.
    EXPECT_EQ(areaFileTypeOf("fidoconfig"), AreaFileType::Fidoconfig);
    EXPECT_EQ(areaFileTypeOf("CrashMail"), AreaFileType::Crashmail);
    EXPECT_FALSE(namesDirectory(AreaFileType::Fidoconfig));
}

}  // namespace
