// The menus saving asks on the screen: each entry gives its mode, Esc the
// cancelled one; a key pressed while copies are written stops the writing.

#include "messages/compose_view/save_menus.h"
#include "tests/screens/screens_fixture.h"

namespace {

// Answers the save menus with queued keys and compares the mode each call returns; the last test
// covers the two questions that show no menu of their own.
class SaveMenusTest : public ScreensTest {};

TEST_F(SaveMenusTest, CarbonCopyMenuEntriesGiveTheirModes) {
    struct Case {
        int key;
        int mode;
    } cases[] = {
        {'a', CcCancelled}, {'s', CcKeepLine}, {'l', CcLinePerCopy}, {'h', CcOneList}, {'n', CcKludgeLines},
        {keys::Esc, CcCancelled},
    };
    ScreenSaveInteraction screen(*program);
    for (const Case& c : cases) {
        bool titled = false;
        // Queued ahead of the key, so it looks at the screen while the menu is still up. It writes
        // to a local by reference, which therefore has to outlive chooseCcMode.
        then([&] { titled = rows(0, 25).find("Carbon copies") != std::string::npos; });
        if (c.key == keys::Esc) press({c.key});
        else type(std::string(1, char(c.key)));
        EXPECT_EQ(screen.chooseCcMode(), c.mode) << char(c.key);
        EXPECT_TRUE(titled);
    }
}

TEST_F(SaveMenusTest, CrosspostMenuEntriesGiveTheirModesAndEscCrosspostsWithNotes) {
    ScreenSaveInteraction screen(*program);
    type("k");
    EXPECT_EQ(screen.chooseCrosspostMode(), CrossKeepLine);
    type("n");
    EXPECT_EQ(screen.chooseCrosspostMode(), CrossNone);
    type("c");
    EXPECT_EQ(screen.chooseCrosspostMode(), CrossWithNotes);
    // Esc does not cancel here: it gives the same mode as 'c', unlike the carbon copy menu, where
    // it gives CcCancelled.
    press({keys::Esc});
    EXPECT_EQ(screen.chooseCrosspostMode(), CrossWithNotes);
}

TEST_F(SaveMenusTest, AKeyStopsWritingAndTheAreaPickIsPassedOn) {
    // Without a picking function the answer is -1, which stands for no area.
    ScreenSaveInteraction none(*program);
    EXPECT_EQ(none.pickArea(), -1);
    ScreenSaveInteraction picking(*program, [] { return 3; });
    EXPECT_EQ(picking.pickArea(), 3);

    // With no key waiting the question returns false at once instead of blocking.
    EXPECT_FALSE(picking.stopRequested());
    terminal.typeKey(KeyCode(typedCodeOf('x')));
    EXPECT_TRUE(picking.stopRequested());
    EXPECT_FALSE(picking.stopRequested());  // the key was taken
}

}  // namespace
