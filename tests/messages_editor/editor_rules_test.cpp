// Fixed facts the editor relies on: its command numbers are those of the
// binding table, and its model stays free of the screen.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "messages/editor/edit_commands.h"
#include "screens/key_commands.h"

namespace {

// Looks a sample of editor command names up in the binding table and compares the numbers, then
// walks the editor's whole range. A command inserted, removed or moved on one side only shifts the
// numbers, and a key would then run the wrong command.
TEST(EditorRules, CommandNumbersMatchTheBindingTable) {
    const struct {
        int number;
        const char* name;
    } commands[] = {
        {Cmd::EDITabort, "EDITabort"},           {Cmd::EDITblockquote, "EDITblockquote"},
        {Cmd::EDITdelete, "EDITdelete"},         {Cmd::EDITexitmsg, "EDITexitmsg"},
        {Cmd::EDITgo_bof, "EDITgo_bof"},         {Cmd::EDITgo_wordright, "EDITgo_wordright"},
        {Cmd::EDITmacro, "EDITmacro"},           {Cmd::EDITnewline, "EDITnewline"},
        {Cmd::EDITsavemsg, "EDITsavemsg"},       {Cmd::EDITtab, "EDITtab"},
        {Cmd::EDITtoggleins, "EDITtoggleins"},   {Cmd::EDITusermenu, "EDITusermenu"},
        {Cmd::EDITwriterealbody, "EDITwriterealbody"}, {Cmd::EDITzapquote, "EDITzapquote"},
    };
    // The name is streamed into the message because the numbers alone would not tell which entry
    // is off.
    for (const auto& c : commands) EXPECT_EQ(commandNumber(c.name), c.number) << c.name;
    // Every number from the first to the last has the name of its place.
    for (int n = Cmd::EDITabort; n <= Cmd::EDITzapquote; ++n) EXPECT_EQ(commandContext(n), 'E') << n;
    // The editor's commands close the table, so the last one's number must equal the count.
    EXPECT_EQ(int(Cmd::EDITzapquote), kCommandCount);
}

// Reads the source files in the editor's folder as text and rejects direct includes from ui/ or
// screens/. The view and the driver are skipped by name prefix, since they are the part that
// draws.
TEST(EditorRules, TheModelIncludesNoScreenCode) {
    const std::filesystem::path folder = std::filesystem::path(LECTERN_SOURCE_DIR) / "messages/editor";
    int checked = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("editor_view", 0) == 0 || name.rfind("edit_driver", 0) == 0 || name == "CMakeLists.txt") continue;
        std::ifstream in(entry.path());
        std::string line;
        while (std::getline(in, line)) {
            if (line.rfind("#include", 0) != 0) continue;
            EXPECT_EQ(line.find("\"ui/"), std::string::npos) << name << ": " << line;
            EXPECT_EQ(line.find("\"screens/"), std::string::npos) << name << ": " << line;
        }
        ++checked;
    }
    // Without a minimum, a wrong or emptied folder would pass with nothing checked.
    EXPECT_GE(checked, 4);
}

}  // namespace
