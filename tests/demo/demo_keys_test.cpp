// The key file of the demo reads without a complaint and adds what it says.

#include <gtest/gtest.h>

#include "platform/key_codes.h"
#include "screens/key_bindings.h"
#include "screens/key_commands.h"
#include "tests/demo/demo_test_support.h"

using namespace demo_test;

TEST(DemoKeys, KeyFileReadsCleanly) {
    KeyBindings bindings;
    bindings.loadDefaultBindings();
    const size_t defaults = bindings.table().size();
    CollectingReporter reporter;
    ASSERT_TRUE(bindings.readKeyFile(kSource + "/lectkeys.cfg", reporter, 80));
    EXPECT_EQ(reporter.text, "");
    int menuEntries = 0;
    for (const KeyBinding& b : bindings.table())
        if (b.menuNumber != 0) ++menuEntries;
    EXPECT_EQ(menuEntries, 7);
    // F8, Shift-F2 and Alt-N are new keys, not replacements of defaults.
    EXPECT_EQ(bindings.table().size(), defaults + 3 + 7);
    EXPECT_EQ(bindings.nextCommand(0x4200, 'R'), commandNumber("READtogglekludge"));
    EXPECT_EQ(bindings.nextCommand(namedKeyCode("F2", KindShift), 'R'), commandNumber("READchangeheader"));
    EXPECT_EQ(bindings.nextCommand(altCodeOf('N'), 'A'), commandNumber("AREAjump"));
}
