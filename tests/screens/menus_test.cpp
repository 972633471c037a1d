// Every fixed menu of the program with the real language texts: a hot letter
// chooses one item only, and the key shown beside an item chooses that item.

#include <gtest/gtest.h>

#include <map>

#include "foundation/text_utils.h"
#include "platform/key_codes.h"
#include "screens/menus.h"
#include "screens_fixture.h"
#include "ui/choice_menu.h"

namespace {

class MenusTest : public ScreensTest {};

// The key a key text names: "A" (typed), "Alt-C"; 0 for a key the menu
// handles itself (Esc).
int32_t keyOfKeyText(const std::string& keyText) {
    if (keyText.size() == 1) return typedCodeOf((unsigned char)keyText[0]);
    if (keyText.size() == 5 && keyText.compare(0, 4, "Alt-") == 0) return altCodeOf(keyText[4]);
    return 0;
}

}  // namespace

TEST_F(MenusTest, HotLettersAreUniqueAndTheShownKeysChooseTheirItems) {
    for (size_t m = 0; m < std::size(kProgramMenus); ++m) {
        TChoiceItem* items = menuItems(*program, kProgramMenus[m]);
        TChoiceMenu menu(0, 0, nullptr, 0, items);
        std::map<char, std::string> letters;
        for (const MenuLine& line : kProgramMenus[m]) {
            if (line.text == 0) continue;
            const std::string text = program->text(line.text);
            SCOPED_TRACE(testing::Message() << "menu " << m << ", item \"" << text << "\"");
            const char letter = upperAscii(hotKeyOf(text.c_str()));
            ASSERT_NE(letter, 0) << "no hot letter";
            const auto [it, added] = letters.emplace(letter, text);
            EXPECT_TRUE(added) << "hot letter " << letter << " also on \"" << it->second << "\"";
            TChoiceItem* item = menuItemOf(items, line.command);
            EXPECT_EQ(menu.itemForKey(typedCodeOf((unsigned char)(letter | 0x20))), item);
            if (line.keyText == 0) continue;
            const std::string keyText = program->text(line.keyText);
            if (keyText == "Esc") continue;
            const int32_t key = keyOfKeyText(keyText);
            ASSERT_NE(key, 0) << "key text \"" << keyText << "\" names no key";
            EXPECT_EQ(menu.itemForKey(key), item) << "key text \"" << keyText << "\"";
        }
    }
}
