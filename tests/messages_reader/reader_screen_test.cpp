// Golden screens of the reader on a memory terminal.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>

#include "reader_screen_support.h"
#include "ui/screen_layers.h"

using namespace reader_test;

namespace {

// Adds no members of its own. googletest builds a new fixture object for every TEST_F, so the
// settings, areas and events a test changes through members are not carried into the next one.
class ReaderScreen : public ReaderScreenTest {};

// Holds the three sorts of line the reader can leave out or show: control lines starting with
// \x01, the SEEN-BY line, and ordinary text. The PATH line is a control line here because of its
// \x01, while SEEN-BY has none and follows the other switch.
const std::vector<std::string> kKludgeMessage = {
    "\x01MSGID: 2:5020/99 12345678\n", "\x01PID: Lectern\n", "Hello Joe,\n", "\n", "JD> a quoted line\n",
    "--- Lectern\n", " * Origin: Somewhere (2:5020/99)\n", "SEEN-BY: 5020/1 99\n", "\x01PATH: 5020/99\n"};

TEST_F(ReaderScreen, KludgesAndHiddenLinesOffAndOn) {
    const size_t a = addArea("LINUX");
    Message m;
    m.from = "John Doe";
    m.to = "Joe Sysop";
    m.subject = "Kernel news";
    m.body = kKludgeMessage;
    addMessage(a, m);
    openReader(a);
    // Both ends count, so 0 to 11 is twelve rows: four of header, the indicator, then text from
    // row 5. "1 of 1" is the position and #2 the number in the base, which need not agree. The
    // share of 24% is the 18 bytes of the quoted line in the 75 outside control and SEEN-BY lines;
    // of all 150 bytes it would be 12%.
    EXPECT_EQ(rows(0, 11), (std::vector<std::string>{
                               " Msg   1 of 1 (#2)                                                         rcv",
                               " From  John Doe                       2:5020/99              15 Jun 25 12:30:00",
                               " To    Joe Sysop",
                               " Subj  Kernel news",
                               "--100%-[  ]--151 bytes, 24% quoted----------------------------------------------",
                               "Hello Joe,",
                               "",
                               "JD> a quoted line",
                               "--- Lectern",
                               " * Origin: Somewhere (2:5020/99)",
                               "",
                               "",
                           }));

    // Switches both kinds on at once, which the indicator shows as [KH]. Size and quote share must
    // stay as they were, since they do not depend on which lines are shown. A leading \x01 is
    // drawn as ^.
    view->dispatch(Cmd::READtogglehiddklud);
    EXPECT_EQ(rows(4, 15), (std::vector<std::string>{
                               "--100%-[KH]--151 bytes, 24% quoted----------------------------------------------",
                               "^MSGID: 2:5020/99 12345678",
                               "^PID: Lectern",
                               "Hello Joe,",
                               "",
                               "JD> a quoted line",
                               "--- Lectern",
                               " * Origin: Somewhere (2:5020/99)",
                               "SEEN-BY: 5020/1 99",
                               "^PATH: 5020/99",
                               "",
                               "",
                           }));
    // Rows 5 and 13 are the MSGID and PATH lines, row 12 is SEEN-BY, so the two kinds must differ
    // in colour and not only in the switch that shows them.
    EXPECT_EQ(colourRow(5, 0, 10), "KKKKKKKKKK");
    EXPECT_EQ(colourRow(12, 0, 10), "HHHHHHHHHH");
    EXPECT_EQ(colourRow(13, 0, 10), "KKKKKKKKKK");

    // Only the hidden lines.
    view->dispatch(Cmd::READtogglekludge);
    // From both on, this command takes away the control lines alone, so K goes from the indicator
    // and H stays.
    EXPECT_EQ(row(4, 0, 12), "--100%-[ H]-");
    EXPECT_EQ(rows(5, 11), (std::vector<std::string>{"Hello Joe,", "", "JD> a quoted line", "--- Lectern",
                                                     " * Origin: Somewhere (2:5020/99)", "SEEN-BY: 5020/1 99", ""}));
}

TEST_F(ReaderScreen, NestedQuotesAlternateAndWrapIndented) {
    const size_t a = addArea("QUOTES");
    config.settings.defaultSettings.dispMargin = 40;  // as DISPMARGIN 40 sets it
    config.settings.defaultSettings.dispMarginFromWidth.reset();
    Message m;
    m.body = {"JD> first level\n", "JD>> MB> third level\n",
              "MB> a long quoted line that is much wider than the forty columns of the margin\n", "plain\n"};
    addMessage(a, m);
    openReader(a);
    // The third line breaks before "wider", which would take it from 35 to 41 columns. Its
    // continuation rows start with four blanks, the width of "MB> ", and these count towards the
    // margin: the second row is 39 columns wide.
    EXPECT_EQ(rows(5, 10), (std::vector<std::string>{
                               "JD> first level",
                               "JD>> MB> third level",
                               "MB> a long quoted line that is much",
                               "    wider than the forty columns of the",
                               "    margin",
                               "plain",
                           }));
    // Each '>' starts a new level and takes that level's colour itself; the initials before the
    // first one keep the window colour.
    EXPECT_EQ(colourRow(5, 0, 8), "WW111111");
    // There are two quote colours in turn: the first '>' gives 1, the second gives 2, which also
    // covers " MB", and the third goes back to 1.
    EXPECT_EQ(colourRow(6, 0, 12), "WW1222211111");
    EXPECT_EQ(colourRow(8, 0, 10), "WWWW111111");  // the continuation in the first level's colour
    EXPECT_EQ(colourRow(10, 0, 5), "WWWWW");
    // The indicator shows everything fits, the quote share is on the edge.
    EXPECT_EQ(row(4, 0, 12), "--100%-[  ]-");
}

TEST_F(ReaderScreen, StyleCodesHiddenAndShown) {
    const size_t a = addArea("STYLE");
    Message m;
    m.body = {"This is *bold* and _underlined_ text.\n"};
    addMessage(a, m);
    config.settings.styleCodeDisp = StyleHide;
    openReader(a);
    // With the codes left out the text moves left, so "bold" starts at column 8, "and" at 13 and
    // "underlined" at 17. The checks below rely on these columns.
    EXPECT_EQ(row(5), "This is bold and underlined text.");
    EXPECT_EQ(terminal.attrAt(8, 5), 0x40);   // B
    EXPECT_EQ(terminal.attrAt(17, 5), 0x47);  // U
    EXPECT_EQ(terminal.attrAt(13, 5), slotColour(SlotReaderWindow));

    config.settings.styleCodeDisp = StyleShow;
    // The style codes are dealt with while drawing, so a redraw is enough and the message need not
    // be loaded again.
    view->redraw();
    EXPECT_EQ(row(5), "This is *bold* and _underlined_ text.");
    EXPECT_EQ(terminal.attrAt(8, 5), 0x40);
    // Column 13 is now the closing '*', where the plain "and" stood before: a code that is shown
    // takes the colour of the word it marks.
    EXPECT_EQ(terminal.attrAt(13, 5), 0x40);

    // Chosen from the menu: the fourth entry is SPACE.
    events.key(keys::Down);
    // The keys are queued before the dispatch because the menu reads them while the command runs.
    // Two steps down reach the fourth entry, so the menu opens on the second and not on the first.
    events.key(keys::Down);
    events.key(keys::Enter);
    view->dispatch(Cmd::READtogglestylecodes);
    EXPECT_EQ(config.settings.styleCodeDisp, StyleSpace);
    // Each code becomes one blank, so the words stay in the columns they have when the codes are
    // shown.
    EXPECT_EQ(row(5), "This is  bold  and  underlined  text.");
}

TEST_F(ReaderScreen, HardReturnsShowBlanksAndLineEnds) {
    const size_t a = addArea("HARDCR");
    config.settings.defaultSettings.dispHardCr = true;
    Message m;
    // The literal is split after \x01 because a hex escape takes in every hex digit that follows,
    // and the A of AREA is one.
    m.body = {"\x01" "AREA:HARD.ECHO\n", "two words\n", "\n", "end\n"};
    addMessage(a, m);
    openReader(a);
    // Blanks are drawn as dots and each line end as $, so the empty line shows a lone $. The area
    // name checked next is 15 characters long and is followed by one dash, hence the start at
    // column 80 - 1 - 15.
    EXPECT_EQ(rows(5, 8), (std::vector<std::string>{"two.words$", "$", "end$", ""}));
    // The area named by the AREA line, at the right end of the indicator row.
    EXPECT_EQ(row(4).substr(80 - 1 - 15), "Area: HARD.ECHO-");
}

// A line as wide as the pane fits on its row: its line end takes no column
// unless DISPHARDCR draws it.
TEST_F(ReaderScreen, ALineAsWideAsThePaneKeepsItsRow) {
    const size_t a = addArea("WIDE");
    std::string wide;
    while (wide.size() < 75) wide += "word ";
    wide += "last";  // 79 characters
    Message m;
    // The two lines lie on either side of the limit: 80 characters fill the row exactly, 79 leave
    // one column free for a mark.
    m.body = {wide + "s\n", wide + "\n", "next\n"};
    addMessage(a, m);
    openReader(a);
    EXPECT_EQ(rows(5, 7), (std::vector<std::string>{wide + "s", wide, "next"}));

    config.settings.defaultSettings.dispHardCr = true;
    // The mark takes a column and so changes where lines break. The message is loaded again to be
    // wrapped anew, where a redraw alone would do for a setting that only affects drawing.
    view->loadMessage(1);
    view->redraw();
    // The expected text with its blanks as dots. Its first 74 characters are the fifteen words
    // without the blank after the last one, which is not drawn at the break.
    std::string dotted = wide;
    std::replace(dotted.begin(), dotted.end(), ' ', '.');
    // The 80-character line gives its last word to the next row, where its
    // line end is shown; the 79-character one keeps its mark in the last column.
    EXPECT_EQ(rows(5, 8), (std::vector<std::string>{dotted.substr(0, 74), "lasts$", dotted + "$", "next$"}));
}

TEST_F(ReaderScreen, FileAttachShowsCountAndSize) {
    const size_t a = addArea("NETMAIL", KindNet);
    const std::string file = dir.path() + "/report.zip";
    // The unnamed stream is closed at the end of this statement, so all 3000 bytes are on disk
    // before the reader asks for the size.
    std::ofstream(file, std::ios::binary) << std::string(3000, 'x');
    Message m;
    m.attributes = AttrFileAttach;
    // With the file attach attribute the subject is a list of paths parted by blanks. The missing
    // file still counts as one of the two but adds nothing to the size, and 3000 bytes are cut
    // down to 2 KB, not rounded up to 3.
    m.subject = file + " " + dir.path() + "/missing.txt";
    addMessage(a, m);
    openReader(a);
    EXPECT_NE(row(4).find("2 file(s), 2 KB"), std::string::npos) << row(4);
}

TEST_F(ReaderScreen, BlankedTwitShowsTheHeaderAndHidesTheBody) {
    const size_t a = addArea("TWITS");
    // The pattern with its '*' has to match the sender "Annoying Person" for the body to be held
    // back.
    config.settings.defaultSettings.twits = {{1, "Annoying*", "*", TwitBlank}};
    Message m;
    m.from = "Annoying Person";
    m.body = {"Noise\n"};
    addMessage(a, m);
    openReader(a);
    EXPECT_EQ(row(1, 0, 22), " From  Annoying Person");
    EXPECT_EQ(row(5), "");
    EXPECT_EQ(row(6), std::string(" ") + program.text(TextHiddenBody));
    // Going to the top of the message is what uncovers the body: the notice on row 6 goes and the
    // text starts on row 5 as usual.
    view->dispatch(Cmd::READmsghome);
    EXPECT_EQ(row(5), "Noise");
    EXPECT_EQ(row(6), "");
}

TEST_F(ReaderScreen, EmailAreaHidesTheRfcHeaderButCapturesIt) {
    const size_t a = addArea("EMAIL", KindEmail);
    Message m;
    m.from = "UUCP";
    m.body = {"From: Jane Doe <jane@example.org>\n", "Reply-To: list@example.org\n", "Subject: hello\n", "\n",
              "The body.\n"};
    addMessage(a, m);
    openReader(a);
    // The blank line that ends the RFC header is not hidden with it, so the body starts on row 6.
    EXPECT_EQ(rows(5, 7), (std::vector<std::string>{"", "The body.", ""}));
    ASSERT_NE(view->model.current(), nullptr);
    // The values are taken from the lines although these are not on screen; hiding must not come
    // before capturing.
    EXPECT_EQ(view->model.current()->derived.rfcFrom, "Jane Doe <jane@example.org>");
    EXPECT_EQ(view->model.current()->derived.rfcReplyTo, "list@example.org");
    // RFC header lines follow the switch for control lines and share their colour, but are drawn
    // without a ^.
    view->dispatch(Cmd::READtogglekludge);
    EXPECT_EQ(row(5), "From: Jane Doe <jane@example.org>");
    EXPECT_EQ(colourRow(5, 0, 5), "KKKKK");
}

TEST_F(ReaderScreen, GatedMailShowsThePersonAndKeepsTheGatewayForReplies) {
    const size_t a = addArea("NETMAIL", KindNet);
    Message m;
    m.from = "UUCP";
    m.orig = FtnAddress{2, 9999, 500, 0, ""};
    // REPLYADDR names the person the header is to show, REPLYTO the gateway that a reply has to go
    // through.
    m.body = {"\x01REPLYADDR ben@example.org\n", "\x01REPLYTO 2:9999/500 UUCP\n", "Hello from the Internet.\n"};
    addMessage(a, m);
    openReader(a);
    EXPECT_NE(row(1).find("From  ben@example.org"), std::string::npos) << row(1);
    // Neither the gateway's name nor its address may be left on the From row; they are kept in
    // rfcSender, checked below.
    EXPECT_EQ(row(1).find("UUCP"), std::string::npos) << row(1);
    EXPECT_EQ(row(1).find("9999/500"), std::string::npos) << row(1);
    ASSERT_NE(view->model.current(), nullptr);
    EXPECT_EQ(view->model.current()->derived.rfcSender, "2:9999/500 UUCP");
}

// The message list's header box (MSGLISTHEADER) reads the selected message
// as the reader does: the zone of both addresses comes from the INTL line, the
// text size and quote share from the text, which the fast list never reads.
TEST_F(ReaderScreen, TheListsHeaderBoxShowsTheMessageAsTheReaderDoes) {
    const size_t a = addArea("NETMAIL", KindNet);
    config.settings.defaultSettings.msgListHeader = true;
    config.settings.defaultSettings.msgListFast = true;
    Message m;
    m.from = "AreaFix";
    m.to = "Kai Lindner";  // not the user: reading it sets no attribute
    // Zone 0 in both addresses makes sure that a 2 on screen can only have come from the INTL
    // line, which gives the destination first and then the origin.
    m.orig = FtnAddress{0, 9999, 1, 0, ""};
    m.dest = FtnAddress{0, 9999, 42, 0, ""};
    m.body = {"\x01INTL 2:9999/42 2:9999/1\n", "JD> what was asked\n", "The answer.\n"};
    addMessage(a, m);
    installShownHeaderReading(program);

    std::vector<std::string> listBox;
    // The list asks for an event once it has drawn itself, so the first call copies rows 0 to 4
    // while the box is on screen. Every call answers with the command that leaves for the area
    // list, which ends the visit.
    setEventSource([&](UiEvent& event, char) {
        if (listBox.empty())
            for (int y = 0; y <= 4; ++y) listBox.push_back(row(y));
        event.setCommand(Cmd::LISTarealist);
    });
    EXPECT_EQ(visitArea(program, a, VisitList, ReaderRunner{}), VisitAreaList);
    ASSERT_EQ(listBox.size(), 5u);
    // The blank after the node keeps 2:9999/1 from matching a longer node number that begins with
    // 1.
    EXPECT_NE(listBox[1].find("2:9999/1 "), std::string::npos) << listBox[1];
    EXPECT_NE(listBox[2].find("2:9999/42"), std::string::npos) << listBox[2];
    EXPECT_EQ(listBox[4].find("0 bytes"), std::string::npos) << listBox[4];

    // Puts the scripted events back in place of the lambda above before the reader is opened.
    events.install(terminal);
    openReader(a);
    for (int y = 0; y <= 3; ++y) EXPECT_EQ(listBox[size_t(y)], row(y)) << y;
    // The first 13 columns hold the percentage and the [KH] flags, which belong to the reader's
    // scrolling. Only the part from the size onwards has to agree.
    EXPECT_EQ(listBox[4].substr(13, 30), row(4).substr(13, 30));
}

TEST_F(ReaderScreen, ALinkToADeletedMessageIsAbsent) {
    // JAM: 1 <- 2 <- 3 and 1 -> 2; then 2 goes. Its number now reads as the
    // message below it, which no link may lead to.
    const size_t a = addArea("LINKS", KindEcho, false, FormatJam);
    Message root;
    root.replies = {2};
    addMessage(a, root);
    Message middle;
    middle.replyTo = 1;
    addMessage(a, middle);
    Message last;
    last.replyTo = 2;
    addMessage(a, last);
    {
        auto base = openBase(config.areas[a], config.settings);
        ASSERT_TRUE(base && base->select(2) && base->remove());
        // After the removal two messages are left. Number 2 has no position, given as 0, and
        // number 3 has moved to position 2, so a link number must not be used as a position.
        EXPECT_EQ(relOfMessage(*base, 2), 0);
        EXPECT_EQ(relOfMessage(*base, 3), 2);
    }
    openReader(a, 2);
    // The number after # is still 3 while the position is 2. Comparing 40 columns also proves that
    // no link is shown after it.
    EXPECT_EQ(row(0, 0, 40), " Msg   2 of 2 (#3)");
    view->dispatch(Cmd::READgotodownlink);
    // A command for a link that is absent leaves the reader where it is, here and for the reply
    // link of message 1 below.
    EXPECT_EQ(view->model.currentNumber(), 2);
    openReader(a, 1);
    EXPECT_EQ(row(0, 0, 40), " Msg   1 of 2 (#1)");
    view->dispatch(Cmd::READgotouplink);
    EXPECT_EQ(view->model.currentNumber(), 1);
}

TEST_F(ReaderScreen, HeaderOfAReplyWithLinksBothWays) {
    // Squish keeps several replies per message; numbers start at 1.
    const size_t a = addArea("THREAD", KindEcho, false, FormatSquish);
    Message root;
    root.subject = "Question";
    root.replies = {2};
    addMessage(a, root);
    Message reply;
    reply.from = "Joe Sysop";
    reply.orig = FtnAddress{2, 5020, 1, 0, ""};
    reply.subject = "Re: Question";
    reply.replyTo = 1;
    // Links are stored on both sides by hand: this message points back to 1 and on to 3 and 4, and
    // each of those points back to 2.
    reply.replies = {3, 4};
    addMessage(a, reply);
    Message r1;
    r1.replyTo = 2;
    addMessage(a, r1);
    addMessage(a, r1);
    openReader(a, 2);
    // -1 is the message this one answers, +3 4 are the answers to it.
    EXPECT_EQ(row(0, 0, 40), " Msg   2 of 4 (#2) -1 +3 4");
    EXPECT_EQ(terminal.attrAt(7, 0), slotColour(SlotHeaderUnread));
    // The sender is the user of these tests, so the From row takes the colour for one's own mail.
    EXPECT_EQ(terminal.attrAt(7, 1), slotColour(SlotHeaderFromYou));

    view->dispatch(Cmd::READgotodownlink);
    EXPECT_EQ(view->model.currentNumber(), 1);
    EXPECT_EQ(row(0, 0, 40), " Msg   1 of 4 (#1) +2");
    view->dispatch(Cmd::READgotouplink);  // one reply: straight there
    EXPECT_EQ(view->model.currentNumber(), 2);
    // Two replies: the pick list, second line chosen.
    events.key(keys::Down);
    // The keys must wait in the queue before the command runs, since the pick list takes them
    // before dispatch returns. One step down goes from reply 3 to reply 4.
    events.key(keys::Enter);
    view->dispatch(Cmd::READgotouplink);
    EXPECT_EQ(view->model.currentNumber(), 4);
    ASSERT_FALSE(events.snapshots.empty());
    // The list is closed again by now, so its lines can only be found in the screens kept while it
    // was open.
    EXPECT_TRUE(events.sawText("00003 + "));
    EXPECT_TRUE(events.sawText("00004 + "));
}

TEST_F(ReaderScreen, ScrollingMovesTheIndicatorAndThePageBar) {
    const size_t a = addArea("LONG");
    config.settings.defaultSettings.dispPageBar = true;
    Message m;
    // Drops the default "Hello" line, which would shift every line number below by one.
    m.body.clear();
    for (int i = 1; i <= 60; ++i) m.body.push_back("Line " + std::to_string(i) + "\n");
    addMessage(a, m);
    openReader(a);
    // 19 text rows of 60 lines.
    EXPECT_EQ(row(4, 0, 11), "--31%--[  ]");
    // Only 79 columns are compared because the page bar has the last one.
    EXPECT_EQ(row(5, 0, 79), "Line 1");
    EXPECT_EQ(terminal.charAt(79, 5), 0x1E);  // the page bar's up arrow
    view->dispatch(Cmd::READmsglinedown);
    EXPECT_EQ(row(5, 0, 79), "Line 2");
    EXPECT_EQ(row(23, 0, 79), "Line 20");
    view->dispatch(Cmd::READmsgpgdn);  // pane height - 2
    // The page moves 18 lines, one fewer than the 19 rows, so the last line seen becomes the first
    // and nothing is skipped.
    EXPECT_EQ(row(5, 0, 79), "Line 20");
    view->dispatch(Cmd::READmsgend);
    // The last page is a full one: 60 - 19 leaves 41 lines above it.
    EXPECT_EQ(row(5, 0, 79), "Line 42");
    EXPECT_EQ(row(23, 0, 79), "Line 60");
    EXPECT_EQ(row(4, 0, 11), "--100%-[  ]");
    view->dispatch(Cmd::READtogglepagebar);
    EXPECT_EQ(terminal.charAt(79, 5), ' ');
}

TEST_F(ReaderScreen, TheWheelScrollsThreeLinesANotchWithinTheText) {
    const size_t a = addArea("WHEEL");
    Message m;
    m.body.clear();
    for (int i = 1; i <= 30; ++i) m.body.push_back("Line " + std::to_string(i) + "\n");
    addMessage(a, m);
    struct Case {
        const char* what;
        int notches[3];
        const char* first;  // on the first text row, the middle one and the last (19 rows)
        const char* middle;
        const char* last;
    };
    const Case cases[] = {
        {"two down, one up", {2, -1, 0}, "Line 4", "Line 13", "Line 22"},
        {"past the top", {1, -5, 0}, "Line 1", "Line 10", "Line 19"},
        {"past the end: the last page", {3, 2, 0}, "Line 12", "Line 21", "Line 30"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Opening the message again starts each case from the top, whatever the one before left.
        openReader(a);
        for (int n : c.notches) events.wheel(n);
        EXPECT_EQ(view->run(ReaderNormal), VisitList);  // the script ends by going to the list
        EXPECT_EQ(row(5, 0, 79), c.first);
        EXPECT_EQ(row(14, 0, 79), c.middle);
        EXPECT_EQ(row(23, 0, 79), c.last);
    }
}

TEST_F(ReaderScreen, FindTextIsHighlighted) {
    const size_t a = addArea("FIND");
    Message m;
    m.body = {"nothing here\n", "JD> find the Needle here\n"};
    addMessage(a, m);
    openReader(a);
    events.text("needle");
    events.key(keys::Enter);
    view->dispatch(Cmd::READfindtext);
    EXPECT_EQ(session.searchText, "needle");
    // The search ignores case, as "needle" finds "Needle". The six L are the hit at columns 13 to
    // 18; the rest of the row is in W, without the quote colour it would have otherwise.
    EXPECT_EQ(colourRow(6, 0, 24), "WWWWWWWWWWWWWLLLLLLWWWWW");
    EXPECT_EQ(colourRow(5, 0, 4), "WWWW");
}

}  // namespace

namespace {

// Each paragraph is 91 or 92 characters long, so it takes two rows at 80 columns and one at 132. A
// change of width therefore changes the number of rows, not only their length.
std::vector<std::string> longParagraphs() {
    std::vector<std::string> body;
    for (int i = 1; i <= 60; ++i)
        body.push_back("Paragraph " + std::to_string(i) +
                       " is long enough to wrap at eighty columns but not at one hundred and thirty-two.\n");
    return body;
}

// The order matters: the terminal gets its new size, the program takes it over, and only then is
// the screen laid out again. It returns void because ASSERT_TRUE needs that; a failure leaves this
// helper but not the test that called it.
void resizeTo(MemoryTerminal& terminal, int columns, int rows) {
    terminal.setSize(columns, rows);
    ASSERT_TRUE(followTerminalSize());
    relayoutScreen();
}

}  // namespace

TEST_F(ReaderScreen, AResizedReaderIsDrawnAsAFreshOneAndKeepsItsTopLine) {
    const size_t a = addArea("LINUX");
    Message m;
    m.body = longParagraphs();
    addMessage(a, m);
    openReader(a);
    const std::vector<std::string> fresh80 = rows(0, 25);
    resizeTo(terminal, 132, 50);
    const std::vector<std::string> resized132 = rows(0, 50);
    resizeTo(terminal, 80, 25);
    EXPECT_EQ(rows(0, 25), fresh80);
    openReader(a);
    EXPECT_EQ(rows(0, 25), fresh80);
    resizeTo(terminal, 132, 50);
    openReader(a);
    EXPECT_EQ(rows(0, 50), resized132);
    EXPECT_EQ(terminal.rowText(5).substr(0, 12), "Paragraph 1 ");
    // The default width is the screen's, whatever it was at start.
    EXPECT_EQ(row(5).substr(row(5).size() - 11), "thirty-two.") << row(5);

    // Scrolled to paragraph 15 on the tall screen, it is still the top line
    // on the short one.
    while (terminal.rowText(5).rfind("Paragraph 15 ", 0) != 0 && view->model.topLine < view->model.maxTop())
        view->dispatch(Cmd::READmsglinedown);
    // The loop also ends at the lowest possible top line, so it has to be checked that paragraph
    // 15 was really reached.
    ASSERT_EQ(terminal.rowText(5).substr(0, 13), "Paragraph 15 ");
    // The row number cannot simply be kept: paragraph 15 is at index 14 with one row each, but at
    // 28 with two. Index 14 would show paragraph 8 on the narrow screen.
    resizeTo(terminal, 80, 25);
    EXPECT_EQ(terminal.rowText(5).substr(0, 13), "Paragraph 15 ");
    EXPECT_EQ(terminal.rowText(24).find("Paragraph"), std::string::npos);  // the status row's place
}
