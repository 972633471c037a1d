#include "screens/key_bindings.h"

#include <gtest/gtest.h>

#include <string>

#include "bindings_test_support.h"
#include "screens/key_commands.h"

namespace {

int cmd(const char* name) { return commandNumber(name); }

KeyBindings defaults() {
    KeyBindings b;
    b.loadDefaultBindings();
    return b;
}

// The command a single key gives in a context, with no sequence left over.
int commandFor(KeyBindings& b, int key, char context) {
    int command = b.nextCommand(key, context);
    while (b.stepPending()) b.nextCommand(0, context);
    return command;
}

}  // namespace

TEST(KeyFromText, PrefixesNamesAndCharacters) {
    const struct { const char* word; KeyCode code; int kind; } cases[] = {
        {"Enter", 0x1C0D, 0},  {"enter", 0x1C0D, 0}, {"@Enter", 0x1C00, 1}, {"^Enter", 0x1C0A, 2},
        {"#Enter", 0x1C0D, 3}, {"#Tab", 0x0F00, 3},  {"^Tab", 0x9400, 2},   {"@Tab", 0xA500, 1},
        {"Back", 0x0E08, 0},   {"^Back", 0x0E7F, 2}, {"#F4", 0x5700, 3},    {"@F12", 0x8C00, 1},
        {"^PgDn", 0x7600, 2},  {"@Esc", 0x0100, 1},  {"Space", 0x3920, 0},  {"^Ins", 0x0400, 2},
        {"#Del", 0x5300, 3},
        // Characters: Alt and Ctrl codes of letters, the QWERTZ swap of Ctrl-Y/Z,
        // Alt with a digit, the first character of a longer word.
        {"@a", 0x1E00, 1},     {"@X", 0x2D00, 1},    {"@1", 0x7800, 1},     {"^Q", 0x1011, 2},
        {"^y", 0x2C19, 2},     {"^Z", 0x151A, 2},    {"^M", 0x320D, 2},     {"#a", 0x1E41, 3},
        {"l", 0x266C, 0},      {"L", 0x266C, 0},     {"xyz", 0x2D78, 0},    {"5", 0x7C35, 0},
        // A prefix counts only in words of two characters or more.
        {"#", 0x0023, 0},      {"@", 0x0040, 0},     {"^", 0x005E, 0},      {".", 0x002E, 0},
        // Ctrl has no code for a digit; an empty word is no key.
        {"^1", 0x0000, 2},     {"", 0x0000, 0},
    };
    for (const auto& c : cases) {
        int kind = -1;
        EXPECT_EQ(keyFromText(c.word, kind), c.code) << c.word;
        EXPECT_EQ(kind, c.kind) << c.word;
    }
}

TEST(KeyParams, ThreeBytesWithTheCodeLowByteFirst) {
    std::string p = keyParam(0x1C0D);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0], '\0');
    EXPECT_EQ((unsigned char)p[1], 0x0D);
    EXPECT_EQ((unsigned char)p[2], 0x1C);
    EXPECT_TRUE(isKeyParam(p));
    EXPECT_EQ(keyOfParam(p), 0x1C0D);
    EXPECT_FALSE(isKeyParam("abc"));
    EXPECT_FALSE(isKeyParam(std::string(1, '\0')));
    EXPECT_EQ(keyOfParam("abc"), 0);
}

TEST(DefaultBindings, EveryLineNamesAKnownCommandOfItsContext) {
    KeyBindings b = defaults();
    ASSERT_FALSE(b.table().empty());
    size_t perContext[4] = {};
    for (const KeyBinding& e : b.table()) {
        ASSERT_FALSE(e.steps.empty());
        EXPECT_GT(e.steps[0].command, 0) << int(e.context) << " " << e.key;
        EXPECT_EQ(commandContext(e.steps[0].command), e.context) << commandName(e.steps[0].command);
        EXPECT_NE(e.key, 0) << commandName(e.steps[0].command);
        EXPECT_EQ(e.menuNumber, 0);
        ++perContext[std::string("ALRE").find(e.context)];
    }
    // The lists as written, the reader's nine digits included.
    EXPECT_EQ(perContext[0], 31u);
    EXPECT_EQ(perContext[1], 39u);
    EXPECT_EQ(perContext[2], 121u + 9u);
    EXPECT_EQ(perContext[3], 46u);
    EXPECT_TRUE(b.hasKeyBinding());
}

TEST(DefaultBindings, DigitsInTheReaderOpenTheNumberPromptWithTheDigitTyped) {
    KeyBindings b = defaults();
    const KeyBinding& last = b.table().back();
    EXPECT_EQ(last.context, 'R');
    EXPECT_EQ(last.key & 0xFF, '9');
    for (char digit = '1'; digit <= '9'; ++digit) {
        EXPECT_EQ(b.nextCommand(typedCodeOf((unsigned char)digit), 'R'), READgotomsgno) << digit;
        const std::string* param = b.nextParam();
        EXPECT_EQ(param, nullptr);
        EXPECT_EQ(b.nextCommand(0, 'R'), READmacro);
        param = b.nextParam();
        ASSERT_NE(param, nullptr);
        EXPECT_EQ(*param, std::string(1, digit));
        EXPECT_EQ(b.nextParam(), nullptr);
        EXPECT_FALSE(b.stepPending());
    }
    // Not in the other contexts.
    EXPECT_EQ(b.nextCommand(typedCodeOf('1'), 'L'), -1);
}

// The first entry that answers a key wins, so these defaults never fire.
TEST(DefaultBindings, EarlierEntriesShadowLaterOnes) {
    KeyBindings b = defaults();
    const struct { char context; const char* key; const char* gives; } cases[] = {
        {'L', "@Left", "LISTgotoprevunread"}, {'L', "@Right", "LISTgotonextunread"},
        {'R', "^R", "READtoggleunread"},      {'R', "F3", "READfindtext"},
        {'R', "^H", "READchangeheader"},      {'R', "^I", "READchangetagline"},
        {'R', "^M", "READusermenu"},          {'R', "Back", "READgotobookmark"},
        {'R', "Tab", "READtogglebookmark"},   {'R', "Enter", "READmsgcontinue"},
        {'E', "^M", "EDITnewline"},           {'E', "@U", "EDITusermenu"},
    };
    for (const auto& c : cases) {
        int kind = 0;
        EXPECT_EQ(commandFor(b, keyFromText(c.key, kind), c.context), cmd(c.gives)) << c.context << " " << c.key;
    }
}

TEST(Lookup, PlainEntriesAnswerEveryKeyWithTheirCharacter) {
    KeyBindings b = defaults();
    // Enter answers Ctrl-M (1C0D and 320D share the character 0D) and the
    // keypad Enter of a PC keyboard (E00D).
    EXPECT_EQ(commandFor(b, 0x1C0D, 'A'), cmd("AREAmsglist"));
    EXPECT_EQ(commandFor(b, 0x320D, 'A'), cmd("AREAmsglist"));
    EXPECT_EQ(commandFor(b, 0xE00D, 'A'), cmd("AREAmsglist"));
    // "l" answers any key that types an l, but not L; "#" any key typing '#'.
    EXPECT_EQ(commandFor(b, 0x266C, 'R'), cmd("READmsglist"));
    EXPECT_EQ(commandFor(b, 0x006C, 'R'), cmd("READmsglist"));
    EXPECT_EQ(commandFor(b, 0x264C, 'R'), -1);
    EXPECT_EQ(commandFor(b, 0x0423, 'L'), cmd("LISTreplytree"));
    // Entries with a kind answer only their own code: Ctrl-Enter is not Enter.
    EXPECT_EQ(commandFor(b, 0x1C0A, 'A'), -1);
    EXPECT_EQ(commandFor(b, 0x1C0A, 'R'), cmd("READtogglebookmark"));
    // Dialog context and no key.
    EXPECT_EQ(commandFor(b, 0x011B, '*'), -1);
    EXPECT_EQ(b.nextCommand(0, 'R'), -1);
}

TEST(Lookup, SequencesRunStepByStepAndParametersRestartPerStep) {
    RecordingReporter r;
    KeyBindings b = bindingsFrom(
        "F8 READrunexternal \"prog arg\" Enter READmacro \"x\" READmsglist\n", r);
    ASSERT_TRUE(r.reports.empty());
    EXPECT_EQ(b.nextCommand(0x4200, 'R'), cmd("READrunexternal"));
    const std::string* p = b.nextParam();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, "prog arg");
    p = b.nextParam();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(keyOfParam(*p), keys::Enter);
    EXPECT_EQ(b.nextParam(), nullptr);
    EXPECT_EQ(b.nextParam(), nullptr);
    // A pending step comes before any key: the key is not looked up.
    EXPECT_TRUE(b.stepPending());
    EXPECT_EQ(b.nextCommand(0x011B, 'R'), READmacro);
    p = b.nextParam();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(*p, "x");
    EXPECT_EQ(b.nextCommand(0, 'R'), cmd("READmsglist"));
    EXPECT_EQ(b.nextParam(), nullptr);
    EXPECT_FALSE(b.stepPending());
    EXPECT_EQ(b.nextCommand(0, 'R'), -1);
}

TEST(Lookup, RepeatingTheLastStepAndStartingAMenuEntryQueueTheirSteps) {
    RecordingReporter r;
    KeyBindings b = bindingsFrom(
        "F8 READreplymsg READmacro \"hello\"\n"
        "F9 READreplymsg\n"
        "MenuAll \"~O~ne\" AREAscan\n"
        "MenuAll \"~T~wo\" AREAjump \"NET\" AREAreader\n",
        r);
    ASSERT_TRUE(r.reports.empty());
    // The binding that was pressed comes again, not the first one that starts
    // with the same command.
    int kind = 0;
    EXPECT_EQ(b.nextCommand(keyFromText("F9", kind), 'R'), cmd("READreplymsg"));
    b.repeatLastStep();
    EXPECT_TRUE(b.stepPending());
    EXPECT_EQ(b.nextCommand(0, 'R'), cmd("READreplymsg"));
    EXPECT_FALSE(b.stepPending());
    EXPECT_EQ(b.nextCommand(keyFromText("F8", kind), 'R'), cmd("READreplymsg"));
    b.repeatLastStep();
    EXPECT_EQ(b.nextCommand(0, 'R'), cmd("READreplymsg"));
    EXPECT_EQ(b.nextCommand(0, 'R'), READmacro);
    ASSERT_NE(b.nextParam(), nullptr);
    EXPECT_FALSE(b.stepPending());

    ASSERT_TRUE(b.startMenuEntry(2));
    EXPECT_EQ(b.nextCommand(0, 'A'), cmd("AREAjump"));
    ASSERT_NE(b.nextParam(), nullptr);
    EXPECT_EQ(b.nextParam(), nullptr);
    // Repeated from within a sequence: that step with its parameters, then the rest.
    b.repeatLastStep();
    EXPECT_EQ(b.nextCommand(0, 'A'), cmd("AREAjump"));
    ASSERT_NE(b.nextParam(), nullptr);
    EXPECT_EQ(b.nextCommand(0, 'A'), cmd("AREAreader"));
    EXPECT_FALSE(b.stepPending());
    EXPECT_FALSE(b.startMenuEntry(3));
    EXPECT_FALSE(b.startMenuEntry(0));
}

TEST(KeysOfCommand, NamesTheKeysInTableOrder) {
    KeyBindings b = defaults();
    EXPECT_EQ(b.keysOfCommand("READmsglist"), "Esc, L, @L, F9");
    EXPECT_EQ(b.keysOfCommand("readmsglist"), "Esc, L, @L, F9");
    EXPECT_EQ(b.keysOfCommand("AREAaskexit"), "Esc, @X, @F4");
    EXPECT_EQ(b.keysOfCommand("LISTgotobookmark"), "#Tab, Back");
    EXPECT_EQ(b.keysOfCommand("READtogglebookmark"), "^Enter, Tab");
    EXPECT_EQ(b.keysOfCommand("READquitnow"), "^Q");
    EXPECT_EQ(b.keysOfCommand("LISTreplytree"), "#");
    EXPECT_EQ(b.keysOfCommand("READgotomsgno"), "^G, 1(*), 2(*), 3(*), 4(*), 5(*), 6(*), 7(*), 8(*), 9(*)");
    EXPECT_EQ(b.keysOfCommand("READmakeuserlist"), "n/a");
    EXPECT_EQ(b.keysOfCommand("NOSUCHcommand"), "n/a");
}

TEST(KeysOfCommand, StopsGrowingPastSeventyCharacters) {
    KeyBindings b;
    for (int f = 1; f <= 12; ++f)
        for (const char* prefix : {"", "@", "^", "#"}) {
            KeyBinding e;
            int kind = 0;
            e.key = keyFromText(std::string(prefix) + "F" + std::to_string(f), kind);
            e.keyKind = uint8_t(kind);
            e.context = 'A';
            e.steps.push_back({cmd("AREAjump"), {}});
            b.addBinding(e);
        }
    std::string text = b.keysOfCommand("AREAjump");
    // F1, @F1, ^F1, #F1, F2, ... : each entry is added while the text is at
    // most 70 characters long, so it ends with the first entry past that.
    EXPECT_EQ(text, "F1, @F1, ^F1, #F1, F2, @F2, ^F2, #F2, F3, @F3, ^F3, #F3, F4, @F4, ^F4, #F4");
    EXPECT_GT(text.size(), 70u);
    EXPECT_LE(text.size() - std::string(", #F4").size(), 70u);
}

TEST(AddBinding, SameKeyContextAndKindReplacesInPlace) {
    KeyBindings b = defaults();
    const size_t size = b.table().size();
    size_t escAt = 0;
    for (size_t i = 0; i < size; ++i)
        if (b.table()[i].context == 'L' && b.table()[i].key == keys::Esc) {
            escAt = i;
            break;
        }
    KeyBinding e;
    e.key = keys::Esc;
    e.context = 'L';
    e.steps.push_back({cmd("LISTgotofirst"), {}});
    b.addBinding(e);
    EXPECT_EQ(b.table().size(), size);
    EXPECT_EQ(b.table()[escAt].steps[0].command, cmd("LISTgotofirst"));
    // Same code in another kind is another binding.
    e.keyKind = KindCtrl;
    b.addBinding(e);
    EXPECT_EQ(b.table().size(), size + 1);

    b.clear();
    EXPECT_TRUE(b.table().empty());
    EXPECT_FALSE(b.hasKeyBinding());
}
