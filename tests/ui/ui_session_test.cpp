#include "ui/ui_session.h"

#include <gtest/gtest.h>

#include "config/language.h"
#include "platform/memory_terminal.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/input_histories.h"
#include "ui/screen.h"
#include "ui/status_row.h"
#include "ui/ui_texts.h"

// Whatever one session changed is gone for the next: a test that forgets to
// undo a binding cannot leak it into the tests after it.
TEST(UiSession, BindsForItsLifetimeAndLeavesAFreshStateBehind) {
    LanguageTexts texts;
    texts.append("");
    texts.append("Y/N");
    InputHistories histories;
    uint8_t colours[kColourSlotCount] = {};
    colours[SlotDialogWindow] = 0x5D;
    MemoryTerminal terminal(40, 10);
    terminal.open();
    const uint8_t defaultDialogWindow = UiColours().slot(SlotDialogWindow);
    ASSERT_NE(defaultDialogWindow, 0x5D);

    int ticks = 0;
    {
        UiSession ui(terminal, &texts, colours, &histories);
        EXPECT_TRUE(screenIsOpen());
        EXPECT_EQ(screenColumns(), 40);
        EXPECT_STREQ(uiText(TextYesNoHint), "Y/N");
        EXPECT_EQ(inputHistory(HistoryFileNames), histories.at(HistoryFileNames));
        EXPECT_EQ(colourOf(SlotDialogWindow), 0x5D);
        screenColours().set(SlotDialogWindow, 0x2E);  // COLOR lines change the program's table
        EXPECT_EQ(colours[SlotDialogWindow], 0x2E);

        setIdleHook([&ticks] { ++ticks; });
        setEventSource([](UiEvent& event, char) { event.setCommand(CommandQuit); });
        setDialogReading(true);
        setStatusRowSettings(false, false);
        ASSERT_NE(createStatusRow(), nullptr);
        pushKey('x');
        runIdleTick();
        EXPECT_EQ(ticks, 1);
    }

    EXPECT_FALSE(screenIsOpen());
    EXPECT_EQ(screenColumns(), 0);
    EXPECT_STREQ(uiText(TextYesNoHint), "");
    EXPECT_EQ(inputHistory(HistoryFileNames), nullptr);
    EXPECT_EQ(statusRow(), nullptr);
    EXPECT_EQ(colourOf(SlotDialogWindow), defaultDialogWindow);
    EXPECT_FALSE(dialogReading());
    EXPECT_EQ(popKey(), -1);
    runIdleTick();
    EXPECT_EQ(ticks, 1);

    // The next session starts from there; the status row has its defaults back.
    UiSession next(terminal, nullptr, nullptr, nullptr);
    UiEvent event;
    nextUiEvent(event, '*');
    EXPECT_NE(event.kind, EventCommand);
    TStatusRow* row = createStatusRow();
    ASSERT_NE(row, nullptr);
    resetStatus();
    EXPECT_TRUE(row->showClock);
    EXPECT_TRUE(row->showLogo);
}
