// Template files: sections by area type and kind, directives, the quoted and
// forwarded text, the cursor line and the rewrap of every built line.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include "template_test_support.h"
#include "tests/support/scratch_dir.h"

using namespace template_test;

namespace {

// Checks templates read from files: which lines apply to a message, what the directives insert,
// and how the result is wrapped. FileWorld::buildText writes a text to its scratch folder, makes
// it the area's template and runs TemplateWorld::build; the tests then compare the joined lines
// and the cursor position. The first test instead uses a template and an expected text kept in the
// fixtures folder.
const std::string kFixtures = LECTERN_SOURCE_DIR "/tests/messages_compose/fixtures";

struct FileWorld : TemplateWorld {
    test_support::ScratchDir dir;

    // The template path must be set before build, as it replaces the missing file that
    // TemplateWorld starts with.
    TemplateBody buildText(const std::string& text, uint32_t kinds, uint32_t areaType, const TemplateVars& vars,
                           EditLines quoted = {}, EditLines forwarded = {}) {
        area.templateFile = dir.write("lectrn.tpl", text);
        return build(kinds, areaType, vars, std::move(quoted), std::move(forwarded));
    }
};

TEST(TemplateFile, EveryTokenAgainstAFilledRecord) {
    FileWorld world;
    // The map is set at run time because the folder depends on where the sources lie.
    world.settings.pathMaps = {{"FIXTURES", kFixtures}};
    world.area.templateFile = kFixtures + "/every_token.tpl";
    TemplateBody body = world.build(ComposeQuoted, AreaTypeEcho, filledVars(),
                                    editLines({"SH> quoted line one\n", "SH> quoted line two\n"}),
                                    editLines({"forwarded line\n"}));
    EXPECT_EQ(bodyText(body.lines), test_support::readFile(kFixtures + "/every_token.expected"));
    EXPECT_EQ(body.cursorLine, 11u);
    // An empty list proves that the file itself was used: the fallback to the built-in template
    // would have left a report.
    EXPECT_TRUE(world.reporter.numbers.empty());
}

struct LineCase {
    const char* name;
    const char* templateText;
    uint32_t kinds;
    uint32_t areaType;
    const char* expected;
};

TEST(TemplateFile, SelectsLinesAndInsertsTheTextsOnce) {
    // A line stays only if each of its prefixes fits, so "@echo@quoted" needs both the area type
    // and the kind. The blank after a prefix is kept, hence " moved". A line with @quote or
    // @message is replaced as a whole, the words around it included, and a second @quote line
    // vanishes.
    const LineCase cases[] = {
        {"quote for quoted echomail replies", "@echo@quoted@quote\nend\n", ComposeQuoted, AreaTypeEcho,
         "SH> quoted\nend\n"},
        {"no quote for an unquoted reply", "@echo@quoted@quote\nend\n", ComposeReply, AreaTypeEcho, "end\n"},
        {"no quote in netmail", "@echo@quoted@quote\nend\n", ComposeQuoted, AreaTypeNet, "end\n"},
        {"prefixes without regard to case", "@ECHO@Quoted@QUOTE\n@NET@quoted net\n", ComposeQuoted, AreaTypeEcho,
         "SH> quoted\n"},
        {"two quote lines insert once", "@quote\nmiddle\nbefore @quote after\nend\n", ComposeQuoted, AreaTypeEcho,
         "SH> quoted\nmiddle\nend\n"},
        {"the message line with its text", "top\n@forward* fwd @message *\n", ComposeForward, AreaTypeLocal,
         "top\nforwarded\n"},
        {"a moved comment has both kinds", "@moved moved\n@comment comment\n@reply reply\n",
         ComposeMoved | ComposeComment, AreaTypeEcho, " moved\n comment\n"},
        {"comments and the end line", "; a comment\none\n@End\ntwo\n", ComposeNew, AreaTypeEcho, "one\n"},
        {"a tagline line goes without a tagline", "x\n@tagline and more\ny\n", ComposeNew, AreaTypeEcho, "x\ny\n"},
        {"the news prefix is not the new kind", "@news@new news\n@new new\n", ComposeNew, AreaTypeNews,
         " news\n new\n"},
    };
    for (const LineCase& c : cases) {
        SCOPED_TRACE(c.name);
        FileWorld world;
        TemplateVars vars = filledVars();
        // Needed for the case whose @tagline line must go; the other cases do not use the tagline.
        vars.tagline.clear();
        // Both texts are supplied in each case, so one that is absent from the result was left out
        // by the template's selection.
        TemplateBody body = world.buildText(c.templateText, c.kinds, c.areaType, vars, editLines({"SH> quoted\n"}),
                                            editLines({"forwarded\n"}));
        EXPECT_EQ(bodyText(body.lines), c.expected);
    }
}

TEST(TemplateFile, DirectivesOfUnusableFilesAddNothing) {
    FileWorld world;
    // The length 4 keeps the null byte and what follows it; without it the string would end after
    // "a".
    const std::string binary = world.dir.write("binary.txt", std::string("a\0b\n", 4));
    const std::string pipe = world.dir.file("pipe");
    // Opening a pipe that has no writer normally blocks, and /dev/zero never ends, so a build that
    // simply opened and read these would hang.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    std::string text;
    // Five unusable files, each named by one @include and one @random, account for the five empty
    // lines expected below.
    for (const std::string& file : {world.dir.file("missing.txt"), world.dir.path(), binary, pipe,
                                    std::string("/dev/zero")})
        text += "@include " + file + "\n@random " + file + "\n";
    TemplateBody body = world.buildText(text + "end\n", ComposeNew, AreaTypeEcho, filledVars());
    // A random line of nothing is an empty line; includes of nothing add no line.
    EXPECT_EQ(bodyText(body.lines), "\n\n\n\n\nend\n");
}

TEST(TemplateFile, RandomLineIsTemplateTextWithMapPath) {
    FileWorld world;
    world.dir.write("tags.txt", "@ofname says hi\n");
    // The map name is in capitals and the template uses small letters, so the match must ignore
    // case.
    world.settings.pathMaps = {{"%TPL%", world.dir.path()}};
    TemplateBody body = world.buildText("@random %tpl%/tags.txt\n", ComposeNew, AreaTypeEcho, filledVars());
    // The drawn line is expanded like template text: @ofname becomes the first name of "Sabine
    // Huber".
    EXPECT_EQ(bodyText(body.lines), "Sabine says hi\n");
}

TEST(TemplateFile, BuiltLinesAreRewrappedAndQuoteFlagged) {
    FileWorld world;
    // Lines are wrapped after their tokens are expanded. "Sabine Huber wrote a rather " takes 28
    // columns and "long" would reach 32, so it moves to the next line. A wrapped piece keeps its
    // last blank, and only the final piece ends in a newline.
    world.area.editQuoteMargin = 32;
    const std::string text = "@oname wrote a rather long line about @osubject today\nSH> a quote\n@position\n";
    TemplateBody body = world.buildText(text, ComposeNew, AreaTypeEcho, filledVars());
    std::vector<std::pair<std::string, bool>> lines;
    for (const EditLine& line : body.lines) lines.emplace_back(line.text, line.isQuote);
    const std::vector<std::pair<std::string, bool>> expected = {
        {"Sabine Huber wrote a rather ", false},
        {"long line about about the ", false},
        {"template today\n", false},
        {"SH> a quote\n", true},
        {"\n", false},
    };
    EXPECT_EQ(lines, expected);
    // The position counts built lines, not template lines: @position is on the third template
    // line, but the first one became three lines, so its index is 4.
    EXPECT_EQ(body.cursorLine, 4u);
}

TEST(TemplateFile, NoCursorLineWithoutPosition) {
    FileWorld world;
    // The doubled "@" makes this plain text, so it must not set the cursor.
    TemplateBody body = world.buildText("@@position\n", ComposeNew, AreaTypeEcho, filledVars());
    EXPECT_EQ(bodyText(body.lines), "@position\n");
    EXPECT_FALSE(body.cursorLine.has_value());
}

}  // namespace
