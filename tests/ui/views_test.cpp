/*
 * Checks framed and saved areas, modal boxes and control groups by comparing cells of an 80 x 25
 * memory terminal. Keys are queued in the terminal before run() is called, because the modal loop
 * takes them from there and returns the command that ended it; one test installs its own event
 * source instead. The helper views record or consume what a box passes to them. Screen tests take
 * a snapshot with allCells(), open areas in an inner scope and compare after it closes, since the
 * destructors put the covered cells back. Views made with new belong to the box once inserted, so
 * no test deletes them.
 */
#include "ui/views.h"

#include <cstring>
#include <string>
#include <vector>

#include "ui/control_group.h"
#include "ui_fixture.h"

namespace {

// A control that logs what happens to it.
class Probe : public TView {
public:
    // The log is kept by reference and the name as a bare pointer, so both must exist for as long
    // as events can reach the view. The mask decides which kinds of event arrive: with the default
    // a Probe gets keys but no commands.
    Probe(std::vector<std::string>& log, const char* name, bool selectable, int32_t mask = EventKey)
        : TView(TRect(0, 0, 3, 0)), log_(log), name_(name) {
        if (selectable) options |= OptionSelectable;
        eventMask = mask;
    }
    void focusGained() override { log_.push_back(std::string("focus ") + name_); }
    void onEvent(UiEvent& event) override {
        char text[64];
        // Logged before the key is turned, so the line shows the event as it arrived: the kind in
        // decimal and the code in hexadecimal.
        std::snprintf(text, sizeof text, "%s saw %d:%X", name_, event.kind, event.code);
        log_.push_back(text);
        // A turnKey of 0 switches this off. The event is changed in place, so children later in
        // the box meet the command instead of the key.
        if (turnKey && event.isKey(turnKey)) event.setCommand(turnInto);
    }
    int32_t turnKey = 0;
    int32_t turnInto = 0;

private:
    std::vector<std::string>& log_;
    const char* name_;
};

// Behaves like an edit field: consumes characters and Left/Right, lets the rest pass.
class EditLike : public TView {
public:
    EditLike() : TView(TRect(1, 1, 20, 1)) {
        options |= OptionSelectable;
        eventMask = EventKey;
    }
    void onEvent(UiEvent& event) override {
        // An event that is not cleared stays available to the box, which is how Esc, F10 and
        // Ctrl+Enter still end the loop while this view has the focus.
        if (!focused() || event.kind != EventKey) return;
        int ch = event.code & 0xFF;
        // Compared by the full code, since an arrow has no printable character in its low byte and
        // would otherwise pass through to the box.
        if (event.code == keys::Left || event.code == keys::Right) {
            event.clear();
        } else if (ch >= 32) {
            text += char(ch);
            event.clear();
        }
    }
    std::string text;
};

// Holds raw bytes without a terminator; the string's length is the value size. A test that assigns
// to value must keep that length, or the values of later children in the box move to other
// offsets.
class ValueView : public TView {
public:
    explicit ValueView(int size) : TView(TRect(0, 0, 0, 0)), value(size, 0) {}
    void readValue(void* dest) override { std::memcpy(dest, value.data(), value.size()); }
    void writeValue(const void* src) override { std::memcpy(value.data(), src, value.size()); }
    int valueSize() override { return int(value.size()); }
    std::string value;
};

}  // namespace

using ViewsTest = UiTest;

TEST_F(ViewsTest, FramedAreaDrawsItsFrameAndRestoresExactlyWhatWasUnder) {
    fillPattern();
    std::vector<Cell> before = allCells();
    screenColours().set(SlotFramedArea, 0x5F);
    {
        TFramedArea area(TRect(0, 0, 19, 5), LayoutCentre);  // 20 x 6
        // Bounds include both ends, so the centred position is (80 - 20) / 2 = 30 and (25 - 6) / 2
        // = 9 with the half dropped; the far corner is 30 + 19 and 9 + 5.
        EXPECT_EQ(area.ax, 30);
        EXPECT_EQ(area.ay, 9);
        EXPECT_EQ(area.bx, 49);
        EXPECT_EQ(area.by, 14);
        EXPECT_EQ(area.frameStyle, FrameDouble);
        area.drawFrame();
        // rowText takes the row before the column, while charAt, attrAt and cellAt take the column
        // first. The 18 is the width of 20 less the two corners.
        EXPECT_EQ(terminal.rowText(9, 30, 20), "\xC9" + std::string(18, '\xCD') + "\xBB");
        EXPECT_EQ(terminal.rowText(12, 30, 20), "\xBA" + std::string(18, ' ') + "\xBA");
        EXPECT_EQ(terminal.rowText(14, 30, 20), "\xC8" + std::string(18, '\xCD') + "\xBC");
        EXPECT_EQ(terminal.attrAt(35, 12), 0x5F);
        EXPECT_EQ(terminal.attrAt(30, 9), 0x5F);
        EXPECT_EQ(terminal.cellAt(29, 9), before[9 * 80 + 29]);  // nothing outside

        // The ends decide the characters: on columns 30 and 49 they replace the double frame with
        // joints to a single line, while a separator that stops short of the frame gets plain
        // single tees.
        area.drawSeparator(TRect(30, 11, 49, 11));  // across, meeting both edges
        EXPECT_EQ(terminal.rowText(11, 30, 20), "\xC7" + std::string(18, '\xC4') + "\xB6");
        area.drawSeparator(TRect(32, 13, 40, 13));  // inside
        EXPECT_EQ(terminal.rowText(13, 32, 9), "\xC3" + std::string(7, '\xC4') + "\xB4");
        area.drawSeparator(TRect(40, 9, 40, 14));   // top to bottom
        EXPECT_EQ(terminal.charAt(40, 9), 0xD1);
        EXPECT_EQ(terminal.charAt(40, 10), 0xB3);
        EXPECT_EQ(terminal.charAt(40, 14), 0xCF);
    }
    EXPECT_EQ(allCells(), before);
}

TEST_F(ViewsTest, FramedAreaWithoutFrameDrawsNothingAndSavedAreaRestores) {
    fillPattern();
    std::vector<Cell> before = allCells();
    {
        TFramedArea bare(TRect(2, 2, 10, 6), 0x10, 0x1F, FrameNone, 0);
        bare.drawFrame();
        EXPECT_EQ(allCells(), before);
        TSavedArea full(TRect(0, 0, 79, 24));
        clearScreen();
        // The pattern has only the letters A to Z, so a blank proves that the screen really was
        // cleared before the restore is checked.
        EXPECT_EQ(terminal.charAt(5, 5), ' ');
    }
    EXPECT_EQ(allCells(), before);
    {
        // A window that grew after it saved the screen puts back what it saved.
        TSavedArea small(TRect(2, 2, 10, 6));
        // The saved cells keep the rectangle they were taken from. If the restore used the new
        // bounds, 45 saved cells would be spread over 2000.
        small.setBounds(TRect(0, 0, 79, 24));
        clearScreen();
    }
    for (int y = 2; y <= 6; ++y)
        for (int x = 2; x <= 10; ++x) EXPECT_EQ(terminal.cellAt(x, y), before[size_t(y) * 80 + size_t(x)]);
    // Outside the saved 9 x 5 cells the cleared screen must remain.
    EXPECT_EQ(terminal.charAt(0, 0), ' ');
}

TEST_F(ViewsTest, InsertShiftsChildrenAndValuesAreConcatenated) {
    TModalBox box(TRect(10, 5, 40, 15), 0);
    auto* a = new ValueView(2);
    auto* b = new ValueView(3);
    // Set before insert(), while the coordinates are still relative to the box. Inserting adds the
    // box's corner: 10 + 2 = 12, 5 + 1 = 6 and 10 + 8 = 18, and the width is 18 - 12 + 1 = 7.
    a->setBounds(TRect(2, 1, 8, 1));
    box.insert(a);
    box.insert(b);
    EXPECT_EQ(a->ax, 12);
    EXPECT_EQ(a->ay, 6);
    EXPECT_EQ(a->bx, 18);
    EXPECT_EQ(a->width, 7);
    EXPECT_EQ(a->owner, &box);
    EXPECT_EQ(box.focused, b);  // the one inserted last
    // The order is a ring: after the last child comes the first, and before the first comes the
    // last.
    EXPECT_EQ(box.after(b), a);
    EXPECT_EQ(box.before(a), b);

    // Each child takes valueSize() bytes in order of insertion: bytes 0 and 1 go to a, bytes 2 to
    // 4 to b.
    box.writeValue("xyABC");
    EXPECT_EQ(a->value, "xy");
    EXPECT_EQ(b->value, "ABC");
    // The children write five bytes and no terminator; the zeroed sixth byte makes the result a C
    // string.
    char out[6] = {};
    a->value = "12";
    box.readValue(out);
    EXPECT_STREQ(out, "12ABC");
}

TEST_F(ViewsTest, TabAndShiftTabWrapOverSelectableChildrenOnly) {
    std::vector<std::string> log;
    TModalBox box(TRect(0, 0, 30, 10), LayoutCentre);
    box.insert(new Probe(log, "caption", false));
    box.insert(new Probe(log, "A", true));
    box.insert(new Probe(log, "text", false));
    box.insert(new Probe(log, "B", true));
    box.insert(new Probe(log, "C", true));
    for (KeyCode k : {keys::Tab, keys::Tab, keys::Tab, keys::ShiftTab, keys::ShiftTab, keys::ShiftTab,
                      keys::Down, keys::Up, keys::Esc})
        terminal.typeKey(k);
    EXPECT_EQ(box.run(), CommandReject);

    std::vector<std::string> focus;
    for (const std::string& line : log)
        if (line.rfind("focus ", 0) == 0) focus.push_back(line.substr(6));
    // The leading C comes without a key, as the child inserted last starts with the focus. Three
    // Tabs then give A, B, C, three Shift+Tabs B, A, C, Down wraps to A and Up back to C. Esc adds
    // no entry.
    EXPECT_EQ(focus, (std::vector<std::string>{"C", "A", "B", "C", "B", "A", "C", "A", "C"}));
    int focusedCount = 0;
    // Following next ends at null, unlike after(), so this visits each child once.
    for (TView* v = box.first; v; v = v->next) focusedCount += v->focused();
    EXPECT_EQ(focusedCount, 1);
    EXPECT_TRUE(box.focused->focused());
}

TEST_F(ViewsTest, AChildThatTurnsAKeyIntoACommandEndsRunAfterAllChildrenSawIt) {
    std::vector<std::string> log;
    TModalBox box(TRect(0, 0, 30, 10), 0);
    auto* first = new Probe(log, "first", true);
    auto* turner = new Probe(log, "turner", true);
    turner->turnKey = 0x2D78;  // x
    turner->turnInto = 4242;
    auto* keysOnly = new Probe(log, "keysOnly", true);                           // key events only
    auto* everything = new Probe(log, "everything", true, EventKey | EventCommand);  // commands too
    box.insert(first);
    box.insert(turner);
    box.insert(keysOnly);
    box.insert(everything);
    terminal.typeKey(0x2D78);
    EXPECT_EQ(box.run(), 4242);
    std::vector<std::string> seen;
    for (const std::string& line : log)
        if (line.find(" saw ") != std::string::npos) seen.push_back(line);
    // The key reaches first and turner as kind 4. From there on it is a command of kind 2, which
    // keysOnly does not take, and 4242 is 1092 in hexadecimal.
    EXPECT_EQ(seen, (std::vector<std::string>{"first saw 4:2D78", "turner saw 4:2D78", "everything saw 2:1092"}));
    EXPECT_EQ(terminal.cursorShape(), CursorHidden);
}

TEST_F(ViewsTest, CtrlEnterAndF10AcceptWhileAnEditFieldHasTheFocus) {
    for (KeyCode accept : {keys::CtrlEnter, keys::F10}) {
        TModalBox box(TRect(0, 0, 30, 5), LayoutCentre);
        std::vector<std::string> log;
        box.insert(new Probe(log, "other", true));
        auto* edit = new EditLike;
        box.insert(edit);
        terminal.typeText("ab");
        terminal.typeKey(keys::Left);  // consumed by the field: the focus stays
        terminal.typeKey(accept);
        EXPECT_EQ(box.run(), CommandAccept);
        EXPECT_EQ(edit->text, "ab");
        // Had Left gone through to the box, the focus could have moved to the other selectable
        // child.
        EXPECT_EQ(box.focused, edit);
    }
    TModalBox box(TRect(0, 0, 30, 5), LayoutCentre);
    auto* edit = new EditLike;
    box.insert(edit);
    terminal.typeText("q");
    terminal.typeKey(keys::Esc);
    EXPECT_EQ(box.run(), CommandReject);
}

TEST_F(ViewsTest, RunReadsEventsThroughTheInstalledSourceAsADialog) {
    std::vector<char> contexts;
    std::vector<bool> flags;
    int calls = 0;
    setEventSource([&](UiEvent& event, char context) {
        contexts.push_back(context);
        flags.push_back(dialogReading());
        // Two empty events must keep the loop asking; the third call supplies the command that
        // ends it. Hence three entries in each list.
        if (++calls < 3) event.clear();
        else event.setCommand(CommandHelp);
    });
    std::vector<std::string> log;
    TModalBox box(TRect(0, 0, 30, 5), 0);
    box.insert(new Probe(log, "only", true));
    EXPECT_EQ(box.run(), CommandHelp);
    EXPECT_EQ(contexts, (std::vector<char>{'*', '*', '*'}));
    EXPECT_EQ(flags, (std::vector<bool>{true, true, true}));
    EXPECT_FALSE(dialogReading());
}

TEST_F(ViewsTest, FocusWithoutSelectableChildKeepsTheFocusWhereItIs) {
    std::vector<std::string> log;
    TModalBox box(TRect(0, 0, 30, 5), 0);
    auto* a = new Probe(log, "a", false);
    box.insert(a);
    box.insert(new Probe(log, "b", false));
    box.focus(a);  // must return
    EXPECT_TRUE(log.empty());
}

TEST_F(ViewsTest, GroupDestroysChildrenAndRestoresTheScreen) {
    fillPattern();
    std::vector<Cell> before = allCells();
    // Static because a local struct cannot use the automatic variables of the function around it;
    // it is set to 0 again below so that a repeated run starts afresh.
    static int destroyed = 0;
    struct Counted : TView {
        Counted() { options |= OptionSelectable; }
        ~Counted() override { ++destroyed; }
        void draw() override {
            fill(0, width, '#', 0x4F);
            flush(0, 0, width, 1);
        }
    };
    destroyed = 0;
    {
        TModalBox box(TRect(5, 5, 25, 12), 0x1F, 0x1E, FrameSingle, 0);
        auto* c = new Counted;
        // Relative to the box at (5, 5), so the ten cells start at column 6 of row 6, just inside
        // the frame.
        c->setBounds(TRect(1, 1, 10, 1));
        box.insert(c);
        box.insert(new Counted);
        box.draw();
        EXPECT_EQ(terminal.charAt(5, 5), 0xDA);
        EXPECT_EQ(terminal.rowText(6, 6, 10), std::string(10, '#'));
    }
    EXPECT_EQ(destroyed, 2);
    EXPECT_EQ(allCells(), before);
}

namespace {

// A full-screen window beneath the boxes: a letter per row, at any size.
class Backdrop : public TSavedArea {
public:
    // The base class saves the screen first, and only then is the backdrop drawn over it. The call
    // reaches this class's own version, as virtual calls in a constructor do.
    Backdrop() : TSavedArea(TRect(0, 0, screenColumns() - 1, screenRows() - 1)) { drawAfterResize(); }
    TRect resizedBounds() const override { return TRect(0, 0, screenColumns() - 1, screenRows() - 1); }
    void drawAfterResize() override {
        for (int y = 0; y < height; ++y) {
            fill(0, width, static_cast<unsigned char>('a' + y % 26), 0x07);
            flush(0, y, width, 1);
        }
    }
};

}  // namespace

TEST_F(ViewsTest, AfterAResizeBoxesAreCentredAgainAndPutBackTheRedrawnScreen) {
    Backdrop backdrop;
    std::vector<Cell> redrawnBackdrop;
    {
        TControlGroup box(TRect(0, 0, 19, 5), LayoutCentre);  // 20 x 6
        box.insert(new TView(TRect(2, 2, 5, 2)));
        box.draw();
        TFramedArea corner(TRect(70, 20, 79, 24), 0);  // at the bottom right, not centred
        corner.drawFrame();
        terminal.setSize(132, 50);
        // The new terminal size has to be taken over before relayoutScreen() can place anything by
        // it.
        ASSERT_TRUE(followTerminalSize());
        relayoutScreen();
        // (132 - 20) / 2 = 56 and (50 - 6) / 2 = 22; the child keeps its offset of 2, giving 58
        // and 24.
        EXPECT_EQ(box.ax, 56);
        EXPECT_EQ(box.ay, 22);
        EXPECT_EQ(box.first->ax, 58);  // the children move with their box
        EXPECT_EQ(box.first->ay, 24);
        // The corner box, opened later, lies over it from column 70.
        EXPECT_EQ(terminal.rowText(22, 56, 15), "\xC9" + std::string(13, '\xCD') + "\xBA");
        EXPECT_EQ(corner.ax, 70);  // still inside: it stays
        terminal.setSize(80, 25);
        ASSERT_TRUE(followTerminalSize());
        relayoutScreen();
        EXPECT_EQ(box.ax, 30);
        EXPECT_EQ(box.ay, 9);
        EXPECT_EQ(terminal.charAt(30, 9), 0xC9);
        terminal.setSize(80, 24);
        ASSERT_TRUE(followTerminalSize());
        relayoutScreen();
        EXPECT_EQ(corner.ax, 70);
        // The box is 5 rows high, so on 24 rows its top can be at 24 - 5 = 19 at the lowest.
        EXPECT_EQ(corner.ay, 19);  // moved back inside the smaller screen
        EXPECT_EQ(terminal.charAt(70, 19), 0xC9);
    }
    // The boxes put back the backdrop as it was drawn at this size, not the
    // cells they covered at the first one.
    for (int y = 0; y < 24; ++y)
        EXPECT_EQ(terminal.rowText(y, 0, 80), std::string(80, char('a' + y))) << "row " << y;
    // Both boxes have closed, which leaves the backdrop as the one open layer.
    EXPECT_EQ(openLayerCount(), 1);
}
