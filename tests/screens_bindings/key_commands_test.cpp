/*
 * Pins the command table: which number each command name has, which context letter it belongs to,
 * and which commands are macros. The first test walks the table by number and looks each name up
 * again, so the two directions must agree. The others check chosen names, near misses and the
 * named constants against the same lookup.
 */
#include "screens/key_commands.h"

#include <gtest/gtest.h>

#include <string>

#include "foundation/text_utils.h"

namespace {

// Folding case matters for the order check: an underscore sorts after capital letters but before
// small ones.
std::string lower(std::string_view s) {
    std::string out;
    for (char c : s) out += lowerAscii(c);
    return out;
}

}  // namespace

// The numbers are fixed: the groups start where they must, each group is in
// name order, and every name finds its own number again.
TEST(KeyCommands, NumbersFollowTheGroupsInNameOrder) {
    const struct { const char* prefix; int first, last; } groups[] = {
        {"AREA", 1, 30}, {"LIST", 31, 58}, {"READ", 59, 135}, {"EDIT", 136, 180}};
    int covered = 0;
    for (const auto& g : groups) {
        for (int n = g.first; n <= g.last; ++n, ++covered) {
            const char* name = commandName(n);
            // Must stop the test here, since a std::string cannot be built from a null name.
            ASSERT_NE(name, nullptr) << n;
            EXPECT_EQ(std::string(name).substr(0, 4), g.prefix) << name;
            EXPECT_EQ(commandContext(n), g.prefix[0]) << name;
            EXPECT_EQ(commandNumber(name), n) << name;
            // The first name of a group is not compared with its predecessor: EDIT at 136 follows
            // READ at 135 and would fail.
            if (n > g.first) {
                EXPECT_LT(lower(commandName(n - 1)), lower(name)) << name;
            }
        }
    }
    // 30 + 28 + 77 + 45 = 180, so 181 below is the first number past the end.
    EXPECT_EQ(covered, kCommandCount);
    EXPECT_EQ(commandName(0), nullptr);
    EXPECT_EQ(commandName(181), nullptr);
    EXPECT_EQ(commandContext(181), 0);
}

TEST(KeyCommands, LookupIgnoresCaseAndKnowsTheFixedNumbers) {
    const struct { const char* name; int number; } cases[] = {
        {"AREAabort", 1},        {"areamacro", 19},      {"AREAusermenu", 30}, {"LISTarealist", 31},
        {"LISTMACRO", 47},       {"LISTusermenu", 58},   {"READarealist", 59}, {"READgotomsgno", 85},
        {"READmacro", 95},       {"READnewmsg", 109},    {"READwriterealbody", 135},
        {"EDITabort", 136},      {"edit_macro", -1},     {"EDITmacro", 160},   {"EDITgo_BOF", 147},
        {"EDITzapquote", 180},   {"READmsglist", 106},   {"READreplymsg", 114}, {"EDITusermenu", 176},
        {"READusermenu", 131},
        {"", -1},                {"READ", -1},           {"READmsglistx", -1}, {"AREAabor", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(commandNumber(c.name), c.number) << c.name;
}

TEST(KeyCommands, OnlyTheFourMacroCommandsAreMacros) {
    int macros = 0;
    // Starts at 0 and ends at 181 to include the invalid number on either side.
    for (int n = 0; n <= kCommandCount + 1; ++n)
        if (isMacroCommand(n)) {
            ++macros;
            EXPECT_NE(std::string(commandName(n)).find("macro"), std::string::npos);
        }
    EXPECT_EQ(macros, 4);
    // With the count of four above, these leave no room for another macro.
    EXPECT_TRUE(isMacroCommand(19) && isMacroCommand(47) && isMacroCommand(95) && isMacroCommand(160));
    // The named numbers other code uses agree with the table.
    EXPECT_EQ(commandNumber("AREAmacro"), AREAmacro);
    EXPECT_EQ(commandNumber("EDITmacro"), EDITmacro);
    EXPECT_EQ(commandNumber("AREAusermenu"), AREAusermenu);
    EXPECT_EQ(commandNumber("LISTusermenu"), LISTusermenu);
    EXPECT_EQ(commandNumber("READusermenu"), READusermenu);
    EXPECT_EQ(commandNumber("EDITusermenu"), EDITusermenu);
    EXPECT_EQ(commandNumber("READgotomsgno"), READgotomsgno);
    EXPECT_EQ(commandNumber("READnewmsg"), READnewmsg);
}
