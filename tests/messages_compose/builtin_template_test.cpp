// The built-in template, used whenever the template file cannot be read.

#include <gtest/gtest.h>

#include "config/text_ids.h"
#include "template_test_support.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/edit_lines.h"

using namespace template_test;

namespace {

using test_support::textsOf;

// Checks the message text that is built when no template file can be used. TemplateWorld starts
// with a path that does not exist, so a build reports TextTemplateUnreadable and falls back to the
// built-in template. The table test feeds message kinds, area type and tagline through
// TemplateWorld::build and compares whole lines and the cursor position. The other tests put
// unusable files in the template's place, or change the code page before building.
struct BuiltinCase {
    const char* name;
    // A set of Compose bits, not a single value: a moved comment carries ComposeMoved and
    // ComposeComment together.
    uint32_t kinds;
    uint32_t areaType;
    bool tagline;
    std::vector<std::string> expected;
    // Index into the expected lines, counted from zero: 4 in the first case is the second blank
    // line below "Hallo Sabine.".
    size_t cursorLine;
};

// The expected lines are exact, blank ones included, so a change to the built-in template has to
// be repeated in each case it touches.
TEST(BuiltinTemplate, BuildsEachKindOfMessageLineByLine) {
    const std::vector<BuiltinCase> cases = {
        {"echomail reply with a tagline", ComposeReply, AreaTypeEcho, true,
         {"Reply auf eine Mail vom 03 Mai 26 12:34:56, von Sabine Huber an All.\n", "\n", "Hallo Sabine.\n", "\n",
          "\n", "\n", "Servus, Michael\n", "\n", "... Tagline text\n", "--- Lectern/2 1.50.beta6+\n",
          " * Origin: Somewhere BBS (2:5020/1.3)\n"},
         4},
        {"echomail reply without a tagline", ComposeReply, AreaTypeEcho, false,
         {"Reply auf eine Mail vom 03 Mai 26 12:34:56, von Sabine Huber an All.\n", "\n", "Hallo Sabine.\n", "\n",
          "\n", "\n", "Servus, Michael\n", "\n", "--- Lectern/2 1.50.beta6+\n",
          " * Origin: Somewhere BBS (2:5020/1.3)\n"},
         4},
        {"netmail reply: tear line, no origin", ComposeReply, AreaTypeNet, false,
         {"Reply auf eine Mail vom 03 Mai 26 12:34:56, von Sabine Huber an All.\n", "\n", "Hallo Sabine.\n", "\n",
          "\n", "\n", "Servus, Michael\n", "\n", "--- Lectern/2 1.50.beta6+\n"},
         4},
        {"quoted echomail reply: the quote after the cursor line", ComposeQuoted, AreaTypeEcho, false,
         {"03 Mai 26 12:34:56, Sabine Huber schrieb an All:\n", "\n", "Hallo Sabine.\n", "\n", "\n",
          "SH> quoted\n", "\n", "\n", "Servus, Michael\n", "\n", "--- Lectern/2 1.50.beta6+\n",
          " * Origin: Somewhere BBS (2:5020/1.3)\n"},
         4},
        {"forward in a news area: no tear line or origin", ComposeForward, AreaTypeNews, false,
         {"Hallo Sabine.\n", "\n", "\n", "\n", "* Weitergeleitet aus SYSOP.GER von Michael Meier (2:5020/1.3).\n",
          "* Original von: Sabine Huber (2:240/5@fidonet), 03 Mai 26 12:34:56.\n", "* Original an : All.\n", "\n",
          "forwarded\n", "\n", "Servus, Michael\n", "\n"},
         2},
        {"moved comment in a local area", ComposeMoved | ComposeComment, AreaTypeLocal, false,
         {"* Reply auf eine Mail in SYSOP.GER (German sysops)\n", "\n",
          "03 Mai 26 12:34:56, Sabine Huber schrieb an All:\n", "\n", "Hallo Sabine.\n", "\n", "\n", "SH> quoted\n",
          "\n", "\n", "Servus, Michael\n", "\n", "--- Lectern/2 1.50.beta6+\n"},
         6},
    };
    for (const BuiltinCase& c : cases) {
        SCOPED_TRACE(c.name);
        // A new world for each case keeps the reporter's list from carrying over, so the check at
        // the end sees the reports of this build alone.
        TemplateWorld world;
        TemplateVars vars = filledVars();
        // An empty tagline takes its line away altogether; no blank line stays in its place, as
        // the first two cases show.
        if (!c.tagline) vars.tagline.clear();
        // Both texts are handed over in each case, and the kinds decide which one appears. The
        // plain replies show neither, the quoted reply and the moved comment show the quote, the
        // forward shows the forwarded text.
        TemplateBody body =
            world.build(c.kinds, c.areaType, vars, editLines({"SH> quoted\n"}), editLines({"forwarded\n"}));
        EXPECT_EQ(textsOf(body.lines), c.expected);
        // The body's cursor line is optional, and an empty optional equals no number, so this also
        // fails if no cursor was set.
        EXPECT_EQ(body.cursorLine, c.cursorLine);
        EXPECT_EQ(world.reporter.numbers, std::vector<int>{TextTemplateUnreadable});
    }
}

TEST(BuiltinTemplate, StandsInForATemplateThatIsNoTextFile) {
    test_support::ScratchDir dir;
    // A folder exists but holds no text, and the second file has a null byte. Its length of 13 is
    // given because the string would otherwise end at that byte, after "Hallo".
    const std::vector<std::string> templates = {dir.path(),
                                                dir.write("binary.tpl", std::string("Hallo\0@cname\n", 13))};
    for (const std::string& file : templates) {
        SCOPED_TRACE(file);
        TemplateWorld world;
        world.area.templateFile = file;
        TemplateBody body = world.build(ComposeNew, AreaTypeEcho, filledVars());
        EXPECT_EQ(world.reporter.numbers, std::vector<int>{TextTemplateUnreadable});
        // front() on an empty list is undefined, so the test must stop here when nothing was
        // built.
        ASSERT_FALSE(body.lines.empty());
        EXPECT_EQ(body.lines.front().text, "Hallo Sabine.\n");
    }
}

TEST(BuiltinTemplate, WritesTheUmlautInTheSystemCodePage) {
    // CP850 keeps 0x84 for the letter; CP866 has none, so it is spelled out.
    const std::pair<int, std::string> cases[] = {{437, "\x84"}, {850, "\x84"}, {866, "ae"}};
    for (const auto& [codePage, umlaut] : cases) {
        SCOPED_TRACE(codePage);
        TemplateWorld world;
        world.settings.codePage = codePage;
        TemplateBody body = world.build(ComposeChanged, AreaTypeEcho, filledVars());
        ASSERT_FALSE(body.lines.empty());
        // With 437 and 850 the umlaut is a single byte; with 866 the word becomes "Geaendert". The
        // sender's address loses its "@fidonet" domain on this line.
        EXPECT_EQ(body.lines.front().text,
                  "* Ge" + umlaut + "ndert von Michael Meier (2:5020/1.3), 20 Dez 26 17:45:00.\n");
    }
}

}  // namespace
