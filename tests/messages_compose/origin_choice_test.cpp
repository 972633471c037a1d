// Origins, taglines and tear lines from the area's lists, the global ones or
// the area itself; and the external editor's command line.

#include <gtest/gtest.h>

#include <set>

#include "messages/compose/editor_command.h"
#include "messages/compose/origin_choice.h"
#include "tests/support/scratch_dir.h"

namespace {

// Checks which origin, tagline and tear line a message gets, and how the external editor's
// arguments are put together. ChoiceWorld holds an area, its group settings and the global
// settings; the tests fill these step by step and ask again after each change, so later
// expectations depend on the earlier assignments. An entry is either a literal text or a file
// whose lines are drawn from.
TextSource literal(const std::string& text) { return TextSource{text, TextSource::Literal}; }
TextSource fileOf(const std::string& path) { return TextSource{path, TextSource::FileOfLines}; }

struct ChoiceWorld {
    Settings settings = Settings::defaults("/tmp", 80);
    AreaSettings group;
    AreaDef area;
    std::mt19937 random{11};
    test_support::ScratchDir dir;

    ChoiceWorld() {
        // The area points at the group in the same object, so a change to w.group counts at the
        // next call. A copied ChoiceWorld would still point at the group of the original.
        area.settings = &group;
        area.originText = "The area's own origin";
        area.originKind = TextSource::Literal;
    }
};

TEST(ChooseOrigin, TakesTheAreaOwnOriginUnlessAListDraws) {
    ChoiceWorld w;
    EXPECT_EQ(chooseOrigin(w.area, w.settings, w.random), "The area's own origin");

    w.settings.defaultSettings.origins = {literal("Global origin")};
    EXPECT_EQ(chooseOrigin(w.area, w.settings, w.random), "Global origin");
    // The global list is still filled here, which shows that the group's list goes before it.
    w.group.origins = {literal("Group origin")};
    EXPECT_EQ(chooseOrigin(w.area, w.settings, w.random), "Group origin");

    // READchangeorigin put its choice into the area's own origin.
    w.area.originChoice = 1;
    // Both lists still have entries, but a set originChoice puts the area's own origin before
    // them.
    w.area.originText = "Chosen origin";
    EXPECT_EQ(chooseOrigin(w.area, w.settings, w.random), "Chosen origin");

    w.area.originText = w.dir.write("origins.txt", "From a file   \n");
    w.area.originKind = TextSource::FileOfLines;
    // Blanks at the end of a file line are cut along with the newline.
    EXPECT_EQ(chooseOrigin(w.area, w.settings, w.random), "From a file");
    // With kind 0 the text is neither taken literally nor read as a file, and the origin is empty.
    w.area.originKind = 0;
    EXPECT_EQ(chooseOrigin(w.area, w.settings, w.random), "");
}

TEST(ChooseOrigin, DrawsEveryEntryAndCutsFileLines) {
    ChoiceWorld w;
    w.group.origins = {literal("one"), literal("two"), literal("three")};
    std::set<std::string> seen;
    // With even draws, the chance that one of three entries never turns up in 60 is about 3 *
    // (2/3)^60, far below one in a billion.
    for (int i = 0; i < 60; ++i) seen.insert(chooseOrigin(w.area, w.settings, w.random));
    EXPECT_EQ(seen, (std::set<std::string>{"one", "two", "three"}));

    // A long line is read in pieces; whichever piece is drawn stays within 79.
    w.group.origins = {fileOf(w.dir.write("long.txt", std::string(120, 'o') + "\n"))};
    std::set<size_t> lengths;
    for (int i = 0; i < 20; ++i) lengths.insert(chooseOrigin(w.area, w.settings, w.random).size());
    // The 120 characters are read as pieces of 80 and 40, and the first is then cut to 79.
    EXPECT_EQ(lengths, (std::set<size_t>{40, 79}));
    EXPECT_EQ(w.group.origins[0].lineCount, 2);  // counted once, kept with the entry
}

TEST(ChooseTagline, PrefixesTheChosenEntryWithinSeventyFive) {
    ChoiceWorld w;
    // With no entries the result is empty, without the "... " prefix.
    EXPECT_EQ(chooseTagline(w.area, w.settings, w.random), "");

    w.settings.defaultSettings.taglines = {literal("first"), literal("second"), literal(std::string(90, 't'))};
    // The choice counts from 1, so 2 names the second entry.
    w.area.taglineChoice = 2;
    EXPECT_EQ(chooseTagline(w.area, w.settings, w.random), "... second");
    w.area.taglineChoice = 3;
    // The prefix counts towards the limit: 4 + 71 = 75.
    EXPECT_EQ(chooseTagline(w.area, w.settings, w.random), "... " + std::string(71, 't'));
    w.area.taglineChoice = 9;  // beyond the list: drawn at random
    // Any of the three entries may be drawn, so only the prefix can be checked.
    EXPECT_EQ(chooseTagline(w.area, w.settings, w.random).substr(0, 4), "... ");

    w.group.taglines = {fileOf(w.dir.write("tags.txt", "A tagline from a file\t\n"))};
    w.area.taglineChoice = 1;
    EXPECT_EQ(chooseTagline(w.area, w.settings, w.random), "... A tagline from a file");
}

TEST(ChooseTearline, ExpandsProductTokens) {
    ChoiceWorld w;
    // Without a list, the product's name and version stand in.
    EXPECT_EQ(chooseTearline(w.area, w.settings, w.random), "Lectern/2 1.50.beta6+");

    // Tokens match in either case, while "@@pid", "@os2" and a lone "@" stay as they are, unlike
    // in template lines. In the last case 78 dashes and "@pid" are 82 characters; the cut to 79
    // leaves only the "@", so there is no token left to expand.
    const std::pair<std::string, std::string> cases[] = {
        {"@pid/@version", "LEC2 1.50.b6/1.50.beta6"},
        {"@LongPid on @VERSION", "Lectern/2 1.50.beta6+ on 1.50.beta6"},
        {"@@pid @os2 @", "@@pid @os2 @"},
        {std::string(78, '-') + "@pid", std::string(78, '-') + "@"},  // cut before the tokens
    };
    for (const auto& [entry, expected] : cases) {
        SCOPED_TRACE(entry);
        w.group.tearlines = {literal(entry)};
        EXPECT_EQ(chooseTearline(w.area, w.settings, w.random), expected);
    }
}

TEST(EditorCommand, ReplacesFileAndLineWithoutRegardToCaseInEachArgument) {
    using Argv = std::vector<std::string>;
    Settings settings = Settings::defaults("/tmp", 80);
    // Without an editor program there is no command at all, not even the file name.
    EXPECT_EQ(editorCommand(settings, "lectrn.msg", 3), Argv{});
    settings.editorProgram = "vim";
    EXPECT_EQ(editorCommand(settings, "lectrn.msg", 3), Argv{"vim"});
    settings.editorParameters = "+[LINE] [file] -- [File]";
    EXPECT_EQ(editorCommand(settings, "/tmp/lectrn.msg", 12),
              (Argv{"vim", "+12", "/tmp/lectrn.msg", "--", "/tmp/lectrn.msg"}));
    settings.editorParameters = "[file]";
    EXPECT_EQ(editorCommand(settings, "[line].msg", 7), (Argv{"vim", "[line].msg"}));  // an inserted name is not scanned
    // A work file in a folder with blanks is one argument; a quoted parameter too.
    settings.editorParameters = "\"+call cursor([line], 1)\" [file]";
    // The parameters are split into arguments first and the tokens replaced afterwards, so a blank
    // in the inserted path cannot split it. The quotes themselves are dropped.
    EXPECT_EQ(editorCommand(settings, "/home/Joe Sysop/lectrn.msg", 4),
              (Argv{"vim", "+call cursor(4, 1)", "/home/Joe Sysop/lectrn.msg"}));
}

}  // namespace
