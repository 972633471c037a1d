// Reading lectkeys.cfg, finding it, and the start-up step around it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>

#include "bindings_test_support.h"
#include "config/settings.h"
#include "foundation/text_utils.h"
#include "screens/key_bindings.h"
#include "screens/key_commands.h"

namespace {

int cmd(const char* name) { return commandNumber(name); }

// The first key binding of a context for a key word, or null.
const KeyBinding* bindingOf(const KeyBindings& b, char context, const char* word) {
    int kind = 0;
    KeyCode key = keyFromText(word, kind);
    for (const KeyBinding& e : b.table())
        if (!e.isMenuEntry() && e.context == context && e.key == key && e.keyKind == kind) {
            return &e;
        }
    return nullptr;
}

std::vector<int> commandsOf(const KeyBinding& e) {
    std::vector<int> out;
    for (const BindingStep& s : e.steps) out.push_back(s.command);
    return out;
}

// Runs the current directory somewhere else for one test.
class InDirectory {
public:
    explicit InDirectory(const std::string& dir) {
        char buf[4096];
        if (getcwd(buf, sizeof buf)) old_ = buf;
        EXPECT_EQ(chdir(dir.c_str()), 0);
    }
    ~InDirectory() {
        if (!old_.empty()) {
            EXPECT_EQ(chdir(old_.c_str()), 0);
        }
    }

private:
    std::string old_;
};

}  // namespace

TEST(KeyFile, PlatformWordsTakeTheOs2AndUnixLines) {
    RecordingReporter r;
    KeyBindings b = bindingsFrom(
        "OS2 Enter LISTreader\n"
        "DOS F5 LISTreader\n"
        "os2 F6 LISTreader\n"
        "Linux F7 LISTreader\n"
        "W32 F8 LISTreader\n"
        "386 F9 LISTreader\n"
        "UNIX F10 LISTreader\n"
        "OS2\n",
        r);
    EXPECT_TRUE(r.reports.empty());
    ASSERT_EQ(b.table().size(), 4u);
    EXPECT_NE(bindingOf(b, 'L', "Enter"), nullptr);
    EXPECT_NE(bindingOf(b, 'L', "F6"), nullptr);
    EXPECT_NE(bindingOf(b, 'L', "F7"), nullptr);
    EXPECT_NE(bindingOf(b, 'L', "F10"), nullptr);
    EXPECT_EQ(bindingOf(b, 'L', "F5"), nullptr);
    EXPECT_EQ(bindingOf(b, 'L', "F8"), nullptr);
    EXPECT_EQ(bindingOf(b, 'L', "F9"), nullptr);
    EXPECT_EQ(b.nextCommand(keys::Enter, 'L'), cmd("LISTreader"));

    // The same line for DOS binds nothing, so nothing answers Enter.
    RecordingReporter r2;
    KeyBindings dos = bindingsFrom("DOS Enter LISTreader\n", r2);
    EXPECT_TRUE(dos.table().empty());
    EXPECT_EQ(dos.nextCommand(keys::Enter, 'L'), -1);
}

TEST(KeyFile, ASecondBindingOfTheSameKeyReplacesTheFirstInItsPlace) {
    RecordingReporter r;
    KeyBindings b = bindingsFrom(
        "F5 READnewmsg\n"
        "F6 READquotemsg\n"
        "f5 READreplymsg READmacro \"x\"\n"   // same key, context and kind: replaces line 1
        "@F5 READdeletemsg\n"                 // another kind: a binding of its own
        "F5 EDITsavemsg\n",                   // another context: a binding of its own
        r);
    EXPECT_TRUE(r.reports.empty());
    ASSERT_EQ(b.table().size(), 4u);
    EXPECT_EQ(commandsOf(b.table()[0]), (std::vector<int>{cmd("READreplymsg"), READmacro}));
    EXPECT_EQ(commandsOf(b.table()[1]), (std::vector<int>{cmd("READquotemsg")}));
    EXPECT_EQ(b.table()[2].keyKind, KindAlt);
    EXPECT_EQ(b.table()[3].context, 'E');

    // Over the defaults: Esc in L keeps its place ahead of everything else.
    RecordingReporter r2;
    KeyBindings d = bindingsFrom("Esc LISTgotofirst\n", r2, true);
    KeyBindings plain;
    plain.loadDefaultBindings();
    ASSERT_EQ(d.table().size(), plain.table().size());
    for (size_t i = 0; i < d.table().size(); ++i) {
        const KeyBinding& a = d.table()[i];
        const KeyBinding& e = plain.table()[i];
        EXPECT_EQ(a.key, e.key);
        const int want = a.context == 'L' && a.key == keys::Esc ? cmd("LISTgotofirst") : e.steps[0].command;
        EXPECT_EQ(a.steps[0].command, want) << i;
    }
    // Of a key bound twice by default, the first entry is replaced: F3 in the
    // reader then searches no more, and the reply still is shadowed.
    RecordingReporter r3;
    KeyBindings f3 = bindingsFrom("F3 READnewmsg\n", r3, true);
    EXPECT_EQ(f3.nextCommand(0x3D00, 'R'), cmd("READnewmsg"));
}

TEST(KeyFile, StepsParametersAndContext) {
    RecordingReporter r;
    KeyBindings b = bindingsFrom(
        "F5 READreplymsg READmacro \"Hello, \\\"you\\\"\" Enter \"\" # ^A @x Back READmsglist\n"
        "F6 EDITabort READnewmsg\n"       // the first command decides the context
        "F7 READmacro \"a;b\"\n",         // the comment cut applies inside quotes too
        r);
    EXPECT_TRUE(r.reports.empty());
    const KeyBinding* f5 = bindingOf(b, 'R', "F5");
    ASSERT_NE(f5, nullptr);
    ASSERT_EQ(f5->steps.size(), 3u);
    EXPECT_TRUE(f5->steps[0].params.empty());
    const std::vector<std::string>& p = f5->steps[1].params;
    ASSERT_EQ(p.size(), 6u);  // the empty text is left out
    EXPECT_EQ(p[0], "Hello, \"you\"");
    EXPECT_EQ(keyOfParam(p[1]), keys::Enter);
    EXPECT_EQ(keyOfParam(p[2]), 0x0023);
    EXPECT_EQ(keyOfParam(p[3]), 0x1E01);
    EXPECT_EQ(keyOfParam(p[4]), 0x2D00);
    EXPECT_EQ(keyOfParam(p[5]), keys::Backspace);
    EXPECT_EQ(f5->steps[2].command, cmd("READmsglist"));

    const KeyBinding* f6 = bindingOf(b, 'E', "F6");
    ASSERT_NE(f6, nullptr);
    EXPECT_EQ(commandsOf(*f6), (std::vector<int>{cmd("EDITabort"), cmd("READnewmsg")}));

    const KeyBinding* f7 = bindingOf(b, 'R', "F7");
    ASSERT_NE(f7, nullptr);
    ASSERT_EQ(f7->steps[0].params.size(), 1u);
    EXPECT_EQ(f7->steps[0].params[0], "a");
}

TEST(KeyFile, CommentsBlankLinesAndLongLines) {
    std::string longLine = "F5 READnewmsg";
    longLine.resize(8190, ' ');
    longLine += "F6 READquotemsg";  // beyond the line buffer: not a line of its own
    TempDir dir;
    const std::string path = dir.write("keys.cfg",
                                       "; a comment\n"
                                       "% another\n"
                                       "// and another\n"
                                       "\n"
                                       "   \t\r\n"
                                       "F4 READquitnow ; the rest is a comment\r\n" +
                                           longLine + "\n" +                 // 7
                                           ";" + std::string(9000, 'c') + "\n"  // 8: a long comment is still one
                                           "F7 READnosuch READnewmsg\n");      // 9
    RecordingReporter r;
    KeyBindings b;
    ASSERT_TRUE(b.readKeyFile(path, r, 80));
    // The long line is named once with its own number, and the lines after it
    // keep theirs.
    EXPECT_EQ(r.reports, (std::vector<Report>{{24, {path, "F5", "7"}}, {174, {path, "9", "READnosuch"}}}));
    ASSERT_EQ(b.table().size(), 2u);
    EXPECT_EQ(commandsOf(*bindingOf(b, 'R', "F4")), (std::vector<int>{cmd("READquitnow")}));
    EXPECT_EQ(bindingOf(b, 'R', "F5"), nullptr);
    EXPECT_EQ(bindingOf(b, 'R', "F6"), nullptr);
    EXPECT_NE(bindingOf(b, 'R', "F7"), nullptr);
}

TEST(KeyFile, ErrorsAreReportedWithFileAndLine) {
    TempDir dir;
    std::string path = dir.write("keys.cfg",
                                 "F5\n"                                  // 1: no commands
                                 "F6 READnosuch READnewmsg \"t\"\n"      // 2: unknown word skipped
                                 "F7 bogus words\n"                      // 3: binds nothing
                                 "MenuAll Reply READreplymsg\n"          // 4: no quoted title
                                 "MenuAll \"Reply READreplymsg\n"        // 5: one quote only
                                 "MenuAll \"Title\"\n"                   // 6: no commands
                                 "F8 READnewmsg junk \"x\"\n"           // 7: junk ends the step
                                 "F13 READnewmsg\n"                      // 8: no such key
                                 "#Foo READnewmsg\n"                     // 9: no such key either
                                 "F9 READmacro @Foo Enter\n");           // 10: no key to type
    RecordingReporter r;
    KeyBindings b;
    EXPECT_TRUE(b.readKeyFile(path, r, 80));
    const std::vector<Report> expected = {
        {25, {path, "1"}},
        {174, {path, "2", "READnosuch"}},
        {174, {path, "3", "bogus"}},
        {174, {path, "3", "words"}},
        {25, {path, "4"}},
        {25, {path, "5"}},
        {25, {path, "6"}},
        {174, {path, "7", "junk"}},
        {174, {path, "7", "x"}},
        {174, {path, "8", "F13"}},
        {174, {path, "9", "#Foo"}},
        {174, {path, "10", "@Foo"}},
    };
    ASSERT_EQ(r.reports.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(r.reports[i].number, expected[i].number) << i;
        EXPECT_EQ(r.reports[i].args, expected[i].args) << i;
    }
    ASSERT_EQ(b.table().size(), 3u);
    // An unknown key name binds nothing, least of all its first letter.
    EXPECT_EQ(bindingOf(b, 'R', "f"), nullptr);
    EXPECT_EQ(bindingOf(b, 'R', "#F"), nullptr);
    const KeyBinding* f9 = bindingOf(b, 'R', "F9");
    ASSERT_NE(f9, nullptr);
    EXPECT_EQ(f9->steps[0].params, (std::vector<std::string>{keyParam(keys::Enter)}));
    const KeyBinding* f6 = bindingOf(b, 'R', "F6");
    ASSERT_NE(f6, nullptr);
    EXPECT_EQ(commandsOf(*f6), (std::vector<int>{cmd("READnewmsg")}));
    EXPECT_EQ(f6->steps[0].params, (std::vector<std::string>{"t"}));
    const KeyBinding* f8 = bindingOf(b, 'R', "F8");
    ASSERT_NE(f8, nullptr);
    EXPECT_TRUE(f8->steps[0].params.empty());

    // A file that cannot be opened adds nothing and says nothing.
    RecordingReporter quiet;
    EXPECT_FALSE(b.readKeyFile(dir.file("missing.cfg"), quiet, 80));
    EXPECT_TRUE(quiet.reports.empty());
}

TEST(KeyFile, MenuEntries) {
    RecordingReporter r;
    KeyBindings b = bindingsFrom(
        "MenuAll \"~R~eply\" READreplymsg\n"
        "MenuJAM    \"~J~am only\"    READmacro \"x\" READnewmsg\n"
        "MenuOpus \"Fido\" LISTreader\n"
        "MenuHudson \"Hudson\" AREAscan\n"
        "MenuSquish \"Squish\" EDITsavemsg\n"
        "MenuAll \"~R~eply\" READquotemsg\n"  // menu entries never replace
        "OS2 menuall \"A very long title that runs on\" AREAscan\n",
        r, false, 30);
    EXPECT_TRUE(r.reports.empty());
    ASSERT_EQ(b.table().size(), 7u);
    const KeyBinding& reply = b.table()[0];
    EXPECT_EQ(reply.menuNumber, 1);
    EXPECT_EQ(reply.title, "\bR\beply");
    EXPECT_EQ(hotKeyOf(reply.title.c_str()), 'R');
    EXPECT_EQ(visibleLength(reply.title.c_str()), 5u);
    EXPECT_EQ(reply.context, 'R');
    EXPECT_EQ(reply.baseKind, MenuAll);

    const uint8_t kinds[] = {MenuAll, MenuJAM, MenuOpus, MenuHudson, MenuSquish, MenuAll, MenuAll};
    const char contexts[] = "RRLAERA";
    for (size_t i = 0; i < b.table().size(); ++i) {
        EXPECT_EQ(b.table()[i].menuNumber, int(i + 1));
        EXPECT_EQ(b.table()[i].baseKind, kinds[i]) << i;
        EXPECT_EQ(b.table()[i].context, contexts[i]) << i;
    }
    EXPECT_EQ(commandsOf(b.table()[1]), (std::vector<int>{READmacro, cmd("READnewmsg")}));
    // Titles are cut to the screen width less ten.
    EXPECT_EQ(b.table()[6].title, "A very long title th");
    // Menu entries are no key bindings: no key reaches them.
    EXPECT_FALSE(b.hasKeyBinding());
    EXPECT_EQ(b.nextCommand(0x1372, 'R'), -1);
}

TEST(KeyFile, FindingTheFile) {
    TempDir home, cwd, rori;
    Settings s = Settings::defaults(home.path(), 80);
    s.rorirevava = rori.path();
    InDirectory in(cwd.path());

    // Nothing anywhere: the home file is named (an absolute name is not looked
    // for in RORIREVAVA).
    EXPECT_EQ(findKeyFile(s), home.file("lectkeys.cfg"));
    cwd.write("lectkeys.cfg", "F1 AREAscan\n");
    EXPECT_EQ(findKeyFile(s), "lectkeys.cfg");
    home.write("lectkeys.cfg", "F1 AREAscan\n");
    EXPECT_EQ(findKeyFile(s), home.file("lectkeys.cfg"));

    // A relative name: itself, then the current directory, then RORIREVAVA.
    s.lectrnKeys = "my.keys";
    EXPECT_EQ(findKeyFile(s), "lectkeys.cfg");
    std::filesystem::remove(cwd.file("lectkeys.cfg"));
    EXPECT_EQ(findKeyFile(s), rori.file("my.keys"));
    cwd.write("my.keys", "F1 AREAscan\n");
    EXPECT_EQ(findKeyFile(s), "my.keys");
}

TEST(KeyFile, StartUpNeedsAtLeastOneKeyBinding) {
    TempDir home, cwd;
    InDirectory in(cwd.path());
    Settings s = Settings::defaults(home.path(), 80);

    {  // Defaults and no file: fine, nothing said.
        RecordingReporter r;
        KeyBindings b;
        EXPECT_TRUE(loadKeyBindings(b, s, r, 80));
        EXPECT_TRUE(r.reports.empty());
        EXPECT_EQ(b.keysOfCommand("READmsglist"), "Esc, L, @L, F9");
    }
    s.keybDefaults = false;
    {  // Neither defaults nor a file.
        RecordingReporter r;
        KeyBindings b;
        EXPECT_FALSE(loadKeyBindings(b, s, r, 80));
        ASSERT_EQ(r.reports.size(), 1u);
        EXPECT_EQ(r.reports[0].number, 176);
        EXPECT_EQ(r.reports[0].args, (std::vector<std::string>{home.file("lectkeys.cfg")}));
    }
    {  // Menu entries alone cannot be reached by any key.
        home.write("lectkeys.cfg", "MenuAll \"Scan\" AREAscan\n");
        RecordingReporter r;
        KeyBindings b;
        EXPECT_FALSE(loadKeyBindings(b, s, r, 80));
        ASSERT_EQ(r.reports.size(), 1u);
        EXPECT_EQ(r.reports[0].number, 176);
    }
    {  // The file alone, defaults off.
        home.write("lectkeys.cfg", "Esc AREAquitnow\n");
        RecordingReporter r;
        KeyBindings b;
        EXPECT_TRUE(loadKeyBindings(b, s, r, 80));
        EXPECT_TRUE(r.reports.empty());
        EXPECT_EQ(b.table().size(), 1u);
    }
}
