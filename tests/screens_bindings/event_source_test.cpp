// nextEvent: the event source of the modal loops, on a memory terminal.

#include <gtest/gtest.h>

#include <string>

#include "bindings_test_support.h"
#include "screens/key_commands.h"
#include "ui/control_group.h"

namespace {

int cmd(const char* name) { return commandNumber(name); }

// A dialog control that keeps every character typed into it.
class TTypedText : public TView {
public:
    explicit TTypedText(std::string& out) : TView(TRect(1, 1, 10, 1)), out_(out) {
        eventMask = EventKey;
        options = OptionSelectable;
    }
    void onEvent(UiEvent& event) override {
        if (event.kind != EventKey) return;
        unsigned char ch = event.code & 0xFF;
        if (ch >= 32) {
            out_ += char(ch);
            event.clear();
        }
    }

private:
    std::string& out_;
};

// What a screen does when a command opens a dialog: the dialog's own loop
// reads its events with the dialog context until it closes.
std::string runDialog(int32_t& result) {
    std::string typed;
    TModalBox box(TRect(10, 5, 40, 8), 0);
    box.insert(new TTypedText(typed));
    box.draw();
    result = box.run();
    return typed;
}

UiEvent next(KeyBindings& b, char context) {
    UiEvent e;
    b.nextEvent(e, context);
    return e;
}

}  // namespace

class EventSourceTest : public ScreenTest {};

TEST_F(EventSourceTest, KeysBecomeCommandsOfTheContextAndDialogsGetThemUntranslated) {
    KeyBindings b;
    b.loadDefaultBindings();
    terminal.typeKey(keys::Esc);
    terminal.typeKey(0x4200);  // F8: not bound in the reader
    terminal.typeKey(keys::Esc);
    terminal.typeKey(keys::Esc);

    UiEvent e = next(b, 'R');
    EXPECT_EQ(e.kind, EventCommand);
    EXPECT_EQ(e.code, cmd("READmsglist"));
    e = next(b, 'R');
    EXPECT_EQ(e.kind, EventKey);
    EXPECT_EQ(e.code, 0x4200);
    e = next(b, '*');  // no binding has the dialog context
    EXPECT_EQ(e.kind, EventKey);
    EXPECT_EQ(e.code, keys::Esc);
    setDialogReading(true);  // nor is anything translated while a dialog reads
    e = next(b, 'R');
    EXPECT_EQ(e.kind, EventKey);
    EXPECT_EQ(e.code, keys::Esc);
}

TEST_F(EventSourceTest, PendingKeysComeFirstAndUntranslated) {
    KeyBindings b;
    b.loadDefaultBindings();
    pushKey(keys::Enter);
    terminal.typeKey(keys::Enter);
    UiEvent e = next(b, 'R');
    EXPECT_EQ(e.kind, EventKey);
    EXPECT_EQ(e.code, keys::Enter);
    e = next(b, 'R');
    EXPECT_EQ(e.kind, EventCommand);
    EXPECT_EQ(e.code, cmd("READmsgcontinue"));
}

TEST_F(EventSourceTest, MacroParametersAreTypedInWrittenOrder) {
    RecordingReporter r;
    KeyBindings b = bindingsFrom("F7 READmacro \"ab\" Enter \"c\" @x\n", r, true);
    ASSERT_TRUE(r.reports.empty());
    terminal.typeKey(0x4100);
    UiEvent e = next(b, 'R');
    EXPECT_EQ(e.kind, EventNothing);  // the macro itself is no command
    const KeyCode expected[] = {0x1E61, 0x3062, keys::Enter, 0x2E63, 0x2D00};
    for (KeyCode code : expected) {
        e = next(b, 'R');
        EXPECT_EQ(e.kind, EventKey);  // Enter would be READmsgcontinue if translated
        EXPECT_EQ(e.code, code);
    }
    EXPECT_FALSE(hasPendingKeys());
    EXPECT_EQ(terminal.pendingKeys(), 0u);
}

// F5 starts a reply; the reply opens a dialog; the macro step that follows
// types its text into that dialog.
TEST_F(EventSourceTest, AMacroStepTypesIntoTheDialogTheStepBeforeOpened) {
    RecordingReporter r;
    KeyBindings b = bindingsFrom("F5 READreplymsg READmacro \"hi there\"\n", r, true);
    ASSERT_TRUE(r.reports.empty());
    b.install();
    terminal.typeKey(0x3F00);
    terminal.typeText("!");
    terminal.typeKey(keys::F10);

    UiEvent e;
    nextUiEvent(e, 'R');
    ASSERT_EQ(e.kind, EventCommand);
    ASSERT_EQ(e.code, cmd("READreplymsg"));
    int32_t result = 0;
    EXPECT_EQ(runDialog(result), "hi there!");
    EXPECT_EQ(result, CommandAccept);
    EXPECT_FALSE(b.stepPending());
}

// Any other pending step waits while a dialog reads: the dialog gets the
// keyboard, and the step runs in the next screen that asks.
TEST_F(EventSourceTest, OtherPendingStepsWaitUntilTheDialogHasClosed) {
    RecordingReporter r;
    KeyBindings b = bindingsFrom("F5 READreplymsg EDITsavemsg\n", r, true);
    b.install();
    terminal.typeKey(0x3F00);
    terminal.typeText("ok");
    terminal.typeKey(keys::Esc);

    UiEvent e;
    nextUiEvent(e, 'R');
    ASSERT_EQ(e.code, cmd("READreplymsg"));
    int32_t result = 0;
    EXPECT_EQ(runDialog(result), "ok");
    EXPECT_EQ(result, CommandReject);
    EXPECT_TRUE(b.stepPending());
    // No key is typed any more; the editor's first request gets the step.
    nextUiEvent(e, 'E');
    EXPECT_EQ(e.kind, EventCommand);
    EXPECT_EQ(e.code, cmd("EDITsavemsg"));
}

// With the defaults, a digit in the reader opens the number prompt with the digit in it.
TEST_F(EventSourceTest, ADigitOpensTheNumberPromptWithTheDigitTyped) {
    KeyBindings b;
    b.loadDefaultBindings();
    b.install();
    terminal.typeText("47");
    terminal.typeKey(keys::F10);
    UiEvent e;
    nextUiEvent(e, 'R');
    ASSERT_EQ(e.kind, EventCommand);
    ASSERT_EQ(e.code, READgotomsgno);
    int32_t result = 0;
    EXPECT_EQ(runDialog(result), "47");
    EXPECT_EQ(result, CommandAccept);
}

// A sequence started by a menu or a command runs without a key, even across
// screens, and the keyboard is read again once it is done.
TEST_F(EventSourceTest, StartedSequencesRunWithoutKeys) {
    RecordingReporter r;
    KeyBindings b = bindingsFrom("MenuAll \"Go\" READgotonextarea LISTreader\n", r, true);
    ASSERT_TRUE(b.startMenuEntry(1));
    UiEvent e = next(b, 'R');
    EXPECT_EQ(e.code, cmd("READgotonextarea"));
    e = next(b, 'L');
    EXPECT_EQ(e.code, cmd("LISTreader"));
    terminal.typeKey(keys::Esc);
    e = next(b, 'L');
    EXPECT_EQ(e.code, cmd("LISTarealist"));
}

TEST_F(EventSourceTest, KeypadEnterOfAPcKeyboardAnswersTheEnterBinding) {
    KeyBindings b;
    b.loadDefaultBindings();
    terminal.typeRaw(0x0D, 0xE0);  // the separate keypad's Enter
    terminal.typeRaw(0x0D, 0x32);  // Ctrl-M
    UiEvent e = next(b, 'A');
    EXPECT_EQ(e.kind, EventCommand);
    EXPECT_EQ(e.code, cmd("AREAmsglist"));
    e = next(b, 'A');
    EXPECT_EQ(e.code, cmd("AREAmsglist"));
}
