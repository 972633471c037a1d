/*
 * Builds a table of areas, puts a TAreaList over it and checks what scripted keys do to the
 * screen, the area states and the tag files. press() and type() queue keys and then() queues a
 * check between them; nothing happens until a list, a picker or a message box reads the script.
 * runList() adds the quit key and starts the list, so it comes last. Some tests call
 * setDisplayMode(), catchUpAreas() or the tag file functions directly and look at the results
 * without a run. The table, settings and bindings belong to the fixture and are put in place
 * before the run that depends on them.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "screens/area_list.h"
#include "screens/area_tags.h"
#include "screens/browse_commands.h"
#include "screens_fixture.h"

namespace {

// Colour slots passed to slot(), which gives the attribute the list is expected to paint with.
// RowColours compares them with the cells on the screen.
constexpr int kAreaBorder = 69, kAreaSelector = 71, kAreaPickup = 72, kAreaWindow = 73, kAreaHighlight = 74,
              kAreaSep = 75;
const KeyCode kQuit = ctrlCodeOf('Q');

// Reads in binary so that line ends compare byte for byte. A file that cannot be opened gives an
// empty string, which fails the comparison in the test instead of stopping it.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Replaces what the file held. The stream closes on return, so the text is on disk before the code
// under test opens the file.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// gtest constructs a fixture without arguments, so the terminal size has to be part of the type:
// each size is its own alias and its own test suite.
template <int Columns, int Rows>
class AreaListScreen : public ScreensTest {
protected:
    AreaListScreen() : ScreensTest(Columns, Rows) {}

    // A table with separators, counts and markers as a scan leaves them.
    void addScannedAreas() {
        // The table becomes six rows: a separator, two areas, a separator, two areas. The counts
        // are picked for their display: 120 - 100 = 20 unread with a new-mail marker, 50 - 50 = 0
        // without one, and 7 - 2 = 5 with a personal mark as well.
        addSeparator('A', "Fidonet");
        scanned(addArea("FIDO.SYSOP", FormatJam, 'A', "Sysops' chat"), 120, 100, 0);
        scanned(addArea("FIDO.NEWS", FormatJam, 'A', "FidoNews"), 50, 50, 0);
        addSeparator('B', "Linux");
        scanned(addArea("LINUX.HELP", FormatJam, 'B', "Linux help"), 7, 2, 3);
        // The index is kept to tag this area. Without StateScanned its counts show as "-", and it
        // can be tagged without having new mail, which the display mode test relies on.
        const size_t kernel = addArea("LINUX.KERNEL", FormatSquish, 'B', "Kernel talk");  // never scanned
        config->areas[kernel].state |= StateTagged;
    }
    // Leaves the area as if its base had been counted, with no base on disk. StateScanned is what
    // makes the counts show as numbers.
    void scanned(size_t index, int count, int lastRead, int personal) {
        AreaDef& a = config->areas[index];
        a.messageCount = count;
        a.lastRead = lastRead;
        a.personalCount = personal;
        a.state |= StateScanned;
        // New mail means something lies beyond the last read message: 100 of 120 sets the flag, 50
        // of 50 does not. An empty area never gets it, even with a negative lastRead.
        if (count != 0 && lastRead < count) a.state |= StateNewMail;
    }
    // Tags run from AREA1 to AREAn, so in a table with nothing else the tag's number is the index
    // plus one. With n = 0 nothing is added.
    void addNumberedAreas(int n) {
        for (int i = 1; i <= n; ++i) addArea("AREA" + std::to_string(i), FormatJam, 'A');
    }
    // The corners are inclusive and the bottom screen row is left to the status line. On 80 x 25
    // the list covers rows 0 to 23: the search line, the frame's top at row 1, 21 rows of areas
    // and the frame's bottom at row 23.
    TRect whole() const { return TRect(0, 0, terminal.columns() - 1, terminal.rows() - 2); }
    // Runs the list with the keys scripted so far, then quits.
    int runList(TAreaList& list) {
        // The quit key must be queued last: whatever is scripted after it would not be read by
        // this run.
        press({kQuit});
        return list.run();
    }
    // areaAt() can return null; the placeholder then makes the comparison fail with a readable
    // text where a dereference would crash.
    std::string selectedTag(TAreaList& list) {
        AreaDef* a = list.areaAt(list.selected);
        return a ? a->tag : std::string("(none)");
    }
};

using AreaListTest = AreaListScreen<80, 25>;

// Frame pieces of the wide golden screen.
std::string repeat(const char* piece, int n) {
    // The pieces are box-drawing characters of three bytes each in UTF-8, so std::string(n, c)
    // cannot repeat them.
    std::string s;
    for (int i = 0; i < n; ++i) s += piece;
    return s;
}
std::string bar(int n) { return repeat("═", n); }
std::string line(int n) { return repeat("─", n); }
using WideAreaListTest = AreaListScreen<132, 50>;

}  // namespace

TEST_F(AreaListTest, DefaultFormatOn80Columns) {
    config->settings.areaListPageBar = true;
    addScannedAreas();
    TAreaList list(*program, whole(), true);
    // The list opens on the first area, the separator above it being passed over. One Down goes to
    // FIDO.NEWS, which is why the status line below names that area.
    press({keys::Down});
    std::string screen;
    // The picture is copied while the list is still up; the quit key comes after this step.
    then([&] { screen = rows(0, 25); });
    EXPECT_EQ(runList(list), CommandQuit);
    // Separators take no number, so the areas count 1 to 4 across both groups. The marks come from
    // the states: ► for new mail, * for personal mail, ■ at the left for a tagged area. The thumb
    // on the right border stands for the third of six rows.
    EXPECT_EQ(screen,
              " Search:                                                                        \n"
              "╔═Area══Description═════════════════════════New══Msgs══Tag════════════════Grp══╗\n"
              "║──── Fidonet ─────────────────────────────────────────────────────────────────▲\n"
              "║    1► Sysops' chat                         20   120  FIDO.SYSOP           A  ▓\n"
              "║    2  FidoNews                              0    50  FIDO.NEWS            A  ▓\n"
              "║──── Linux ───────────────────────────────────────────────────────────────────▓\n"
              "║    3► Linux help                            5     7* LINUX.HELP           B  ▓\n"
              "║■   4  Kernel talk                           -     -  LINUX.KERNEL         B  ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ■\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▓\n"
              "║                                                                              ▼\n"
              "╚══════════════════════════════════════════════════════════════════════════════╝\n"
              " Lectern/2 1.50.beta6 │FIDO.NEWS: last read 50, 50 messages, 0 personal         \n");
}

TEST_F(AreaListTest, RowColours) {
    addScannedAreas();
    TAreaList list(*program, whole(), true);
    then([&] {
        // attrAt() takes the column first, then the row. Column 6 holds the new-mail marker and
        // column 10 a letter of the description, so each area row is probed at both of its
        // possible colours.
        EXPECT_EQ(attrAt(1, 0), slot(kAreaPickup));
        EXPECT_EQ(attrAt(3, 1), uint8_t(colourOf(68)));  // heading in AREA TITLE
        EXPECT_EQ(attrAt(0, 1), slot(kAreaBorder));
        // The first area row is selected: everything in the selector colour.
        EXPECT_EQ(attrAt(6, 3), slot(kAreaSelector));
        // Selection wins over the marker's own colour: this cell and the marker's both have the
        // selector attribute, while row 6 below shows the two apart.
        EXPECT_EQ(attrAt(10, 3), slot(kAreaSelector));
        // Another row: the new-mail marker in the second colour.
        EXPECT_EQ(attrAt(6, 6), slot(kAreaHighlight));
        EXPECT_EQ(attrAt(10, 6), slot(kAreaWindow));
        // Separators: the line in the border colour, the text in AREASEP.
        EXPECT_EQ(attrAt(2, 2), slot(kAreaBorder));
        // Column 7 is inside the word "Fidonet"; column 2 is still in the line that leads up to
        // it.
        EXPECT_EQ(attrAt(7, 2), slot(kAreaSep));
        // The cursor stays on the selected row, here the first area below the separator.
        EXPECT_EQ(terminal.cursorY(), 3);
    });
    EXPECT_EQ(runList(list), CommandQuit);
}

// The 52 extra columns are shared between description and tag, 26 each, so the gap after "Sysops'
// chat" grows from 25 blanks to 51. The other columns keep their widths.
TEST_F(WideAreaListTest, DefaultFormatOn132By50) {
    config->settings.areaListPageBar = true;
    addScannedAreas();
    TAreaList list(*program, whole(), true);
    std::string screen;
    then([&] { screen = rows(0, 50); });
    EXPECT_EQ(runList(list), CommandQuit);
    // Split into rows so that a mismatch names its row. The count is asserted, not just expected,
    // because the rows are indexed from here on.
    std::istringstream lines(screen);
    std::vector<std::string> got;
    for (std::string line; std::getline(lines, line);) got.push_back(line);
    ASSERT_EQ(got.size(), 50u);
    const std::vector<std::string> top = {
        " Search:" + std::string(124, ' '),
        "╔═Area══Description" + bar(51) + "New══Msgs══Tag" + bar(42) + "Grp══╗",
        "║──── Fidonet " + line(117) + "▲",
        "║    1► Sysops' chat" + std::string(51, ' ') + "20   120  FIDO.SYSOP" + std::string(37, ' ') + "A  ▓",
        "║    2  FidoNews" + std::string(56, ' ') + "0    50  FIDO.NEWS" + std::string(38, ' ') + "A  ▓",
        "║──── Linux " + line(119) + "▓",
        "║    3► Linux help" + std::string(54, ' ') + "5     7* LINUX.HELP" + std::string(37, ' ') + "B  ▓",
        "║■   4  Kernel talk" + std::string(53, ' ') + "-     -  LINUX.KERNEL" + std::string(35, ' ') + "B  ▓",
    };
    for (size_t i = 0; i < top.size(); ++i) EXPECT_EQ(got[i], top[i]) << "row " << i;
    const std::string empty = "║" + std::string(130, ' ');
    // substr() counts bytes: three for the border and 130 for the blanks make 133. This leaves out
    // the last cell, where the page bar differs from row to row.
    for (size_t i = top.size(); i < 47; ++i) EXPECT_EQ(got[i].substr(0, 133), empty) << "row " << i;
    EXPECT_EQ(got[47], "║" + std::string(130, ' ') + "▼");
    EXPECT_EQ(got[48], "╚" + [] {
        std::string s;
        for (int i = 0; i < 130; ++i) s += "═";
        return s;
    }() + "╝");
    // 76 bytes are the text up to "personal", the │ taking three of them. The padding after it is
    // not compared.
    EXPECT_EQ(got[49].substr(0, 76), " Lectern/2 1.50.beta6 │FIDO.SYSOP: last read 100, 120 messages, 0 personal");
    // The thumb of the page bar: the second of six rows on a track of 44.
    EXPECT_EQ(got[12].substr(got[12].size() - 3), "■");
}

TEST_F(AreaListTest, QuickSearchByNumberAndByTagFragment) {
    addNumberedAreas(3);
    addArea("FIDO.ECHO");
    addArea("ECHO.LIST");
    addArea("MY.ECHO");
    addNumberedAreas(0);
    // Six areas come before these, so counting from 7 makes the number in each tag equal to the
    // area's number in the list: MORE12 is area 12.
    for (int i = 7; i <= 14; ++i) addArea("MORE" + std::to_string(i));
    TAreaList list(*program, whole(), true);
    type("12");
    then([&] {
        EXPECT_EQ(selectedTag(list), "MORE12");
        EXPECT_EQ(row(0, 0, 12), " Search: 12 ");
    });
    press({keys::Up});  // any other event clears the search text
    then([&] { EXPECT_EQ(row(0, 0, 12), " Search:    "); });
    // Three tags contain the text: FIDO.ECHO at position 5, ECHO.LIST at 0 and MY.ECHO at 3. The
    // lowest position wins, not the first area in the table.
    type("echo");  // upper-cased as typed
    then([&] {
        EXPECT_EQ(selectedTag(list), "ECHO.LIST");  // at position 0, the earliest
        EXPECT_EQ(list.searchText, "ECHO");
    });
    // One Backspace for each letter of "ECHO", so that the next search is for "ZZZ" alone.
    press({keys::Backspace, keys::Backspace, keys::Backspace, keys::Backspace});
    type("ZZZ");  // no tag has it: the selection stays
    then([&] { EXPECT_EQ(selectedTag(list), "ECHO.LIST"); });
    EXPECT_EQ(runList(list), CommandQuit);
}

TEST_F(AreaListTest, SearchWeightsAndTheResortOfAreaListSort5) {
    // A lower weight is a better match. Text found whole weighs its position; text of which only a
    // beginning is found weighs 0x7FFF less the length of that beginning, 2 for the "FI" of "FIX";
    // no match at all weighs 0x7FFF. A whole match thus ranks before a partial one.
    EXPECT_EQ(searchWeight("FIDO.ECHO", "ECHO"), 5);
    EXPECT_EQ(searchWeight("FIDONET", "FIX"), 0x7FFF - 2);
    EXPECT_EQ(searchWeight("ABC", "X"), 0x7FFF);
    config->settings.areaListSort = 5;
    addArea("ZETA.ECHO");
    addArea("ALPHA");
    addArea("ECHO.Z");
    addArea("ECHO.A");
    TAreaList list(*program, whole(), true);
    type("ECHO");
    then([&] {
        std::vector<std::string> order;
        for (const AreaDef& a : config->areas.entries()) order.push_back(a.tag);
        // ECHO.A and ECHO.Z both weigh 0 and come out in tag order although they were added the
        // other way round. ZETA.ECHO weighs 5, and ALPHA, without a match, goes last.
        EXPECT_EQ(order, (std::vector<std::string>{"ECHO.A", "ECHO.Z", "ZETA.ECHO", "ALPHA"}));
        EXPECT_EQ(selectedTag(list), "ECHO.A");
        // ALPHA was at index 1 before the search. The lookup by tag has to follow the sorting, or
        // it would lead to another area.
        EXPECT_EQ(config->areas.findByTag("ALPHA"), 3);
    });
    EXPECT_EQ(runList(list), CommandQuit);
}

TEST_F(AreaListTest, MovingPastTheEndsWrapsOnlyWithAreaListWrap) {
    addNumberedAreas(30);
    // The list is made and run within each pass, because the queued checks refer to this pass's
    // wrap and list.
    for (bool wrap : {false, true}) {
        config->settings.areaListWrap = wrap;
        TAreaList list(*program, whole(), true);
        press({keys::End});
        then([&] { EXPECT_EQ(selectedTag(list), "AREA30"); });
        press({keys::Down});
        then([&] {
            EXPECT_EQ(selectedTag(list), wrap ? "AREA1" : "AREA30");
            // With 21 rows of areas and the last of 30 selected, the first one shown is index 30 -
            // 21 = 9. Wrapping to the first area scrolls back to 0.
            EXPECT_EQ(list.top, wrap ? 0 : 30 - 21);
        });
        press({keys::Up});
        // The same key from two places: with wrapping the selection is on AREA1 and goes round to
        // the end, without it the selection is still on AREA30 and moves up by one.
        then([&] { EXPECT_EQ(selectedTag(list), wrap ? "AREA30" : "AREA29"); });
        EXPECT_EQ(runList(list), CommandQuit);
    }
}

TEST_F(AreaListTest, DisplayModesShowQualifyingAreasAndTheirSeparators) {
    addScannedAreas();
    TAreaList list(*program, whole(), true);
    // LINUX.KERNEL is tagged: mode 2 shows its separator only.
    list.setDisplayMode(DisplayTagged);
    // Asserted because the rows are dereferenced next, and areaAt() gives null for a row that is
    // not there.
    ASSERT_EQ(list.visibleCount(), 2);
    EXPECT_TRUE(list.isSeparatorRow(0));
    EXPECT_EQ(list.areaAt(0)->description, "Linux");
    EXPECT_EQ(list.areaAt(1)->tag, "LINUX.KERNEL");
    // The selection lands on the area, not on the separator in row 0.
    EXPECT_EQ(list.selected, 1);
    // Mode 4: unread messages in two areas of both groups.
    list.setDisplayMode(DisplayNewMail);
    // Two separators and two areas: FIDO.NEWS is read to its end and LINUX.KERNEL was never
    // scanned, so neither counts as having new mail.
    ASSERT_EQ(list.visibleCount(), 4);
    EXPECT_EQ(list.areaAt(1)->tag, "FIDO.SYSOP");
    EXPECT_EQ(list.areaAt(3)->tag, "LINUX.HELP");
    // Tagged with new mail: nobody; the message box, then all areas.
    std::string box;
    // Both steps are queued before the call: the message box opens inside setDisplayMode() and
    // reads the script itself, so no list has to run. The picture is taken first, as Enter closes
    // the box.
    then([&] { box = rows(11, 3); });
    press({keys::Enter});
    list.setDisplayMode(DisplayTaggedNewMail);
    EXPECT_NE(box.find("No tagged area has new mail."), std::string::npos) << box;
    // A mode that would leave the list empty is not kept. The list falls back to all six rows,
    // separators included.
    EXPECT_EQ(list.displayMode, DisplayAll);
    EXPECT_EQ(list.visibleCount(), 6);
}

TEST_F(AreaListTest, TaggingMovesOnAndTheTagMenuTagsByPattern) {
    addNumberedAreas(5);
    TAreaList list(*program, whole(), true);
    // Space tags the selected area and then moves down, so two in a row tag two neighbours and
    // leave the selection on the third.
    press({keys::Space, keys::Space});
    then([&] {
        EXPECT_TRUE(config->areas[0].state & StateTagged);
        EXPECT_TRUE(config->areas[1].state & StateTagged);
        EXPECT_EQ(selectedTag(list), "AREA3");
        // Here the arguments are row, column and width. With no separators the second area is on
        // screen row 3, and column 1 holds the tag mark.
        EXPECT_EQ(row(3, 1, 1), "■");
    });
    // Tag menu: untag all, then tag by pattern "*[45]".
    press({altCodeOf('M'), typedCodeOf('u')});
    then([&] {
        for (const AreaDef& a : config->areas.entries()) EXPECT_FALSE(a.state & StateTagged) << a.tag;
    });
    press({altCodeOf('M'), typedCodeOf('p')});
    // The brackets match one character out of the set, so of AREA1 to AREA5 only those ending in 4
    // or 5 qualify.
    type("*[45]");
    press({keys::Enter});
    then([&] {
        std::string tagged;
        for (const AreaDef& a : config->areas.entries())
            if (a.state & StateTagged) tagged += a.tag + " ";
        EXPECT_EQ(tagged, "AREA4 AREA5 ");
    });
    EXPECT_EQ(runList(list), CommandQuit);
}

TEST_F(AreaListTest, TagSetWrittenAndReadBack) {
    addArea("FIDO.SYSOP");
    addArea("LINUX.HELP");
    addArea("OS2.PROG");
    // A separator is an entry of the same table; it must not find its way into the written file.
    addSeparator('A', "A line");
    config->areas[0].state |= StateTagged;
    config->areas[2].state |= StateTagged;
    TAreaList list(*program, whole(), true);
    // Write set 3 through the menu, with a description.
    press({altCodeOf('W')});
    // No file for set 3 exists yet, so the chooser lists it as empty. The text after the number
    // becomes the description once the set is written.
    then([&] { EXPECT_NE(rows(6, 13).find("3, (empty)"), std::string::npos) << rows(6, 13); });
    press({typedCodeOf('3')});
    type("My echoes");
    press({keys::Enter});
    then([&] {
        // The description goes first as a comment line, then one tag a line in table order. The
        // untagged LINUX.HELP is left out.
        EXPECT_EQ(readFile(dir + "/lectrn3.tag"), "; My echoes\nFIDO.SYSOP\nOS2.PROG\n");
        // The tags are dropped in the middle of the run, so the checks at the end can only pass if
        // reading the file puts them back.
        for (AreaDef& a : config->areas.entries()) a.state &= uint8_t(~StateTagged);
    });
    // The chooser shows the description now; reading restores the tags.
    press({altCodeOf('R')});
    then([&] { EXPECT_NE(rows(6, 13).find("3, My echoes"), std::string::npos) << rows(6, 13); });
    press({typedCodeOf('3')});
    then([&] {
        EXPECT_TRUE(config->areas[0].state & StateTagged);
        EXPECT_FALSE(config->areas[1].state & StateTagged);
        EXPECT_TRUE(config->areas[2].state & StateTagged);
    });
    EXPECT_EQ(runList(list), CommandQuit);
}

// A set that cannot be saved says so: the user must not believe it saved.
TEST_F(AreaListTest, ATagSetFileThatCannotBeCreatedIsNamed) {
    addArea("FIDO.SYSOP");
    config->areas[0].state |= StateTagged;
    // The command is bound to a key with the path as its parameter, since the menu's numbered sets
    // would write into the test's own directory, where creating the file works. Context 'A' makes
    // the binding count in the area list.
    KeyBinding binding;
    binding.key = altCodeOf('9');
    binding.keyKind = KindAlt;
    binding.context = 'A';
    binding.steps.push_back(BindingStep{Cmd::AREAtagsetwrite, {"/nonexistent/dir/x.tag"}});
    bindings.addBinding(binding);
    TAreaList list(*program, whole(), true);
    press({altCodeOf('9')});
    then([&] {
        EXPECT_NE(rows(0, 25).find("Cannot open file /nonexistent/dir/x.tag."), std::string::npos) << rows(0, 25);
    });
    // Enter has to close the message box first; otherwise the quit key would go to the box and not
    // to the list.
    press({keys::Enter});
    then([&] { EXPECT_EQ(rows(0, 25).find("Cannot open file"), std::string::npos) << rows(0, 25); });
    EXPECT_EQ(runList(list), CommandQuit);
}

TEST_F(AreaListTest, TagSetLinesTagByTheirFirstWordOnly) {
    addArea("FIDO.SYSOP");
    addArea("LINUX.HELP");
    addArea("OS2.PROG");
    addArea("MY");
    config->areas[3].state |= StateTagged;  // cleared by reading
    writeFile(dir + "/set.tag",
              "; MY description line\n"
              " LINUX.HELP indented: tags nothing\n"
              "fido.sysop and further words\n"
              "OS2.PROG;comment\n");
    // Of the four lines two tag an area: the first word is compared without regard to case, and a
    // ';' ends it as a blank does. A line that starts with ';' or a blank tags nothing, so MY in
    // the description does not keep its tag.
    EXPECT_TRUE(readTagSetFile(*program, dir + "/set.tag"));
    EXPECT_TRUE(config->areas[0].state & StateTagged);
    EXPECT_FALSE(config->areas[1].state & StateTagged);
    EXPECT_TRUE(config->areas[2].state & StateTagged);
    EXPECT_FALSE(config->areas[3].state & StateTagged);
    // A missing file leaves the tags alone.
    EXPECT_FALSE(readTagSetFile(*program, dir + "/missing.tag"));
    EXPECT_TRUE(config->areas[0].state & StateTagged);
    // The description comes back without the ';' and the blank after it. A missing file gives no
    // value at all, which differs from an empty description.
    EXPECT_EQ(tagSetDescription(dir + "/set.tag").value_or("-"), "MY description line");
    EXPECT_FALSE(tagSetDescription(dir + "/missing.tag").has_value());
}

TEST_F(AreaListTest, CatchUpOfTaggedAreasSetsLastReadToTheCountInTheBases) {
    const size_t a = addArea("AREA.A");
    const size_t b = addArea("AREA.B");
    const size_t c = addArea("AREA.C");
    // The arguments after the index are the messages and the last read position: 1 of 4, 2 of 6
    // and 0 of 3. B stays untagged to show that the command leaves other areas alone.
    fillArea(a, std::vector<TestMessage>(4), 1);
    fillArea(b, std::vector<TestMessage>(6), 2);
    fillArea(c, std::vector<TestMessage>(3), 0);
    config->areas[a].state |= StateTagged;
    config->areas[c].state |= StateTagged;
    KeyBinding binding;
    binding.key = 0x3F00;  // F5
    binding.context = 'A';
    binding.steps.push_back(BindingStep{Cmd::AREAcatchup, {"[tagged]"}});
    bindings.addBinding(binding);
    TAreaList list(*program, whole(), true);
    press({0x3F00});
    EXPECT_EQ(runList(list), CommandQuit);
    // Opens the base again, so the value comes from what was stored and not from the table in
    // memory. A base that cannot be opened gives -1, which no expected value equals.
    auto lastRead = [&](size_t index) {
        auto base = openBase(index);
        return base ? base->getLastRead() : -1;
    };
    EXPECT_EQ(lastRead(a), 4);
    EXPECT_EQ(lastRead(b), 2);
    EXPECT_EQ(lastRead(c), 3);
    // The table must agree with the base without another scan: count and last read are both 4, the
    // area counts as scanned, and its new-mail flag is gone.
    EXPECT_EQ(config->areas[a].lastRead, 4);
    EXPECT_EQ(config->areas[a].messageCount, 4);
    EXPECT_TRUE(config->areas[a].state & StateScanned);
    EXPECT_FALSE(config->areas[a].state & StateNewMail);
    EXPECT_FALSE(config->areas[b].state & StateScanned);
}

TEST_F(AreaListTest, CatchUpParameterForms) {
    addArea("FIDO.ONE", FormatJam, 'A');
    addArea("FIDO.TWO", FormatJam, 'B');
    addArea("LINUX.ONE", FormatJam, 'B');
    TAreaList list(*program, whole(), true);
    // Clears the states, catches up with the given parameters and lists the areas that came out
    // scanned. The cleared states make each call independent of the one before; they also mean
    // that no area is tagged, so "[untagged]" selects all three.
    auto caughtUp = [&](const std::vector<std::string>& params) {
        for (AreaDef& a : config->areas.entries()) a.state = 0;
        catchUpAreas(list, params);
        std::string tags;
        for (const AreaDef& a : config->areas.entries())
            if (a.state & StateScanned) tags += a.tag + " ";
        return tags;
    };
    EXPECT_EQ(caughtUp({"fido.*"}), "FIDO.ONE FIDO.TWO ");
    // The group may follow in the same parameter or come as the next one, and the keyword is read
    // in either case.
    EXPECT_EQ(caughtUp({"[GROUP] B"}), "FIDO.TWO LINUX.ONE ");
    EXPECT_EQ(caughtUp({"[group]", "A"}), "FIDO.ONE ");
    EXPECT_EQ(caughtUp({"[untagged]"}), "FIDO.ONE FIDO.TWO LINUX.ONE ");
    EXPECT_EQ(caughtUp({}), "FIDO.ONE ");  // the selected area
    config->areas[2].state |= StateNumericGroup;
    config->areas[2].group = 7;
    // Clears everything but the numeric-group bit. caughtUp() cannot be used here: it sets the
    // state to 0, and group 7 would then no longer be taken as a number.
    for (AreaDef& a : config->areas.entries()) a.state &= StateNumericGroup;
    catchUpAreas(list, {"[group] #7"});
    EXPECT_TRUE(config->areas[2].state & StateScanned);
    EXPECT_FALSE(config->areas[1].state & StateScanned);
}

TEST_F(AreaListTest, ScanCountsEveryVisibleAreaAndShowsTheNewCounts) {
    const size_t a = addArea("AREA.A");
    const size_t b = addArea("AREA.B");
    fillArea(a, std::vector<TestMessage>(5), 2);
    fillArea(b, std::vector<TestMessage>(3), 3);
    TAreaList list(*program, whole(), true);
    press({altCodeOf('S')});
    then([&] {
        // The unread column is the count less the last read: 5 - 2 = 3 for the first area and 3 -
        // 3 = 0 for the second, which therefore gets no new-mail marker.
        EXPECT_EQ(row(2, 42, 19), "    3     5  AREA.A");
        EXPECT_EQ(row(3, 42, 19), "    0     3  AREA.B");
        EXPECT_EQ(row(2, 6, 1), "►");
        EXPECT_EQ(row(3, 6, 1), " ");
    });
    EXPECT_EQ(runList(list), CommandQuit);
}

TEST_F(AreaListTest, PickerReturnsTheChosenAreaOrMinusOne) {
    addNumberedAreas(4);
    // The keys are queued before pickArea() because it runs its own list and returns when that
    // ends. Starting on index 1, Down and Enter choose index 2.
    press({keys::Down, keys::Enter});
    EXPECT_EQ(pickArea(*program, 1, TRect(10, 2, 60, 14)), 2);
    press({keys::Esc});  // Esc asks to leave; a picker leaves at once
    EXPECT_EQ(pickArea(*program, 1, TRect(10, 2, 60, 14)), -1);
    EXPECT_EQ(program->currentArea, 0u);  // a picker never changes the current area
}

TEST_F(AreaListTest, ReaderNewMessageKeyWritesIntoTheSelectedArea) {
    addNumberedAreas(3);
    TAreaList list(*program, whole(), true);
    std::vector<size_t> written;
    // The hook only notes the index it is given. One Down from the first area makes that 1, and a
    // single entry in the list also shows that the second reader key wrote nothing.
    program->hooks.newMessage = [&](size_t index) { written.push_back(index); };
    press({keys::Down, altCodeOf('E')});  // the reader's new-message key, unbound here
    press({altCodeOf('Q')});              // another reader key: nothing is written
    EXPECT_EQ(runList(list), CommandQuit);
    EXPECT_EQ(written, std::vector<size_t>{1});
}
