// The reading commands: moves, the end of the area, areas, toggles.

#include <gtest/gtest.h>

#include "messages/compose/origin_choice.h"
#include "reader_screen_support.h"
#include "screens/key_bindings.h"
#include "ui/status_row.h"

using namespace reader_test;

namespace {

// Sends reader commands to a ReaderView on real Fido areas and checks the message number, the
// area, the exit code or the stored base afterwards. openReader replaces the visit and the view,
// and its load already marks the message read, so the base carries state from one opening to the
// next. Keys for dialogs are queued in events before dispatch, because a dialog takes them while
// dispatch is still running. The areas share config.settings.defaultSettings by pointer, so a
// change there reaches them at once.
class ReaderCommands : public ReaderScreenTest {
protected:
    // Message n comes from senders[n - 1]. The result is an index into the area table, which still
    // holds after more areas are appended.
    size_t areaWith(const std::string& tag, const std::vector<std::string>& senders) {
        const size_t a = addArea(tag);
        for (const std::string& from : senders) {
            Message m;
            m.from = from;
            m.subject = "From " + from;
            addMessage(a, m);
        }
        return a;
    }
    int number() const { return view->model.currentNumber(); }
};

TEST_F(ReaderCommands, ContinuePagesThenMovesOn) {
    const size_t a = addArea("LONG");
    Message longOne;
    // A default Message already has body text, which would make the line count differ from 30.
    longOne.body.clear();
    for (int i = 1; i <= 30; ++i) longOne.body.push_back("Line " + std::to_string(i) + "\n");
    addMessage(a, longOne);
    addMessage(a, Message{});
    openReader(a);
    // With 30 lines in a pane of 20, the last page starts at 11. Paging by 18 from the top would
    // give 18, so the first command below ends at 11.
    ASSERT_EQ(view->model.maxTop(), 30 - 20 + 1);
    view->dispatch(Cmd::READmsgcontinue);  // pages (pane height - 2)
    EXPECT_EQ(number(), 1);
    EXPECT_EQ(view->model.topLine, 11);  // clamped to the last page
    view->dispatch(Cmd::READmsgcontinue);  // on the last page: the next message
    EXPECT_EQ(number(), 2);
    EXPECT_EQ(view->model.topLine, 0);
}

// The writing commands go to the services with the message on screen; those
// that need a message do nothing without one.
TEST_F(ReaderCommands, WritingCommandsGoToTheServices) {
    std::vector<std::pair<int, bool>> calls;  // command, with a message
    // Records each call with whether a header came along. The command must reach this handler
    // directly from dispatch, since no keys are queued.
    session.services.command = [&](AreaVisit&, int command, const MsgHeader* current) {
        calls.emplace_back(command, current != nullptr);
        return false;
    };
    const int commands[] = {Cmd::READreplymsg, Cmd::READmovequotemsg, Cmd::READchangeheader,
                            Cmd::READfilerequest, Cmd::READwritemsg, Cmd::READnewmsg};
    openReader(addArea("EMPTY"));
    for (int command : commands) EXPECT_TRUE(view->dispatch(command));
    // Without a message all six commands still count as handled, but only the one for a new
    // message gets through, with a null header.
    EXPECT_EQ(calls, (std::vector<std::pair<int, bool>>{{Cmd::READnewmsg, false}}));

    calls.clear();
    openReader(areaWith("FULL", {"Ann"}));
    for (int command : commands) EXPECT_TRUE(view->dispatch(command));
    std::vector<std::pair<int, bool>> expected;
    for (int command : commands) expected.emplace_back(command, true);
    EXPECT_EQ(calls, expected);
}

TEST_F(ReaderCommands, WalksPassTwitsAndEndTheArea) {
    // Two different actions are used because a walk treats them differently once a message is
    // addressed to the user.
    config.settings.defaultSettings.twits = {{1, "Twit", "*", TwitIgnore}, {1, "Skipper", "*", TwitSkip}};
    // Numbers 1 and 4 are the friends, 2, 5 and 6 ignored twits, and 3 a skipped one.
    const size_t a = areaWith("WALK", {"Friend", "Twit", "Skipper", "Friend", "Twit", "Twit"});
    struct Case {
        int start;
        int command;
        int expected;
    };
    const Case cases[] = {
        {1, Cmd::READgotonextmsg, 4},   // past an IGNORE and a SKIP twit
        {4, Cmd::READgotoprevmsg, 1},
        {1, Cmd::READgotolastmsg, 4},   // the last messages are all twits
        {6, Cmd::READgotofirstmsg, 1},
        {4, Cmd::READgotonextmsg, 4},   // nothing further: stays (AREAAUTONEXT No)
    };
    config.settings.defaultSettings.autoNext = AutoNextNo;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.start << " " << c.command);
        // Opening on a given number works even when that message is a twit, as in the case that
        // starts on 6. Only the walks pass over twits.
        openReader(a, c.start);
        view->dispatch(c.command);
        EXPECT_EQ(number(), c.expected);
        // Exit code 0 means the reader goes on, so reaching the end of the area must not close it
        // here.
        EXPECT_EQ(view->exitCode, 0);
    }
    // A SKIP twit's message to the user is not passed over.
    Message toMe;
    toMe.from = "Skipper";
    toMe.to = "Joe Sysop";
    addMessage(a, toMe);
    openReader(a, 4);
    // From 4 the walk passes the ignored 5 and 6 and stops at 7, although its sender is on the
    // SKIP entry.
    view->dispatch(Cmd::READgotonextmsg);
    EXPECT_EQ(number(), 7);
}

TEST_F(ReaderCommands, EveryMessageATwitRunsTheEndOfArea) {
    // With each message ignored, the jump to the last one finds no target and has to fall into the
    // end of area handling instead of showing a twit.
    config.settings.defaultSettings.twits = {{1, "*", "*", TwitIgnore}};
    config.settings.defaultSettings.autoNext = AutoNextYes;
    const size_t a = areaWith("ALLTWITS", {"A", "B"});
    areaWith("NEXT", {"C"});
    openReader(a, 1);
    events.key(keys::Esc);
    view->dispatch(Cmd::READgotolastmsg);
    // The box is gone once dispatch returns. sawText finds it in the screen copy recorded when the
    // dialog asked for its key.
    EXPECT_TRUE(events.sawText(program.text(TextEndOfArea)));
    EXPECT_TRUE(events.sawText(program.text(TextPrevAreaKey)));
    EXPECT_EQ(view->exitCode, VisitAreaList);
    EXPECT_EQ(program.currentArea, 1u);  // one step in the direction of travel (wrapping)
    // The message on screen stays the one that was open, since no other was loaded.
    EXPECT_EQ(number(), 1);
}

TEST_F(ReaderCommands, EndOfAreaGoesToTheNextAreaWithUnreadMail) {
    config.settings.defaultSettings.autoNext = AutoNextScan;
    // The table becomes FIRST 0, SEP 1, READ 2, UNREAD 3. A scan from 0 has to pass the separator
    // and the area already read, and stop at 3.
    const size_t a = areaWith("FIRST", {"A"});
    addArea("SEP", KindEcho, true);
    const size_t read = areaWith("READ", {"B"});
    const size_t unread = areaWith("UNREAD", {"C", "D"});
    {  // READ has been read to its end.
        auto base = openBase(config.areas[read], config.settings);
        // READ holds one message, so a last-read of 1 leaves nothing unread in it. The handle goes
        // at the closing brace, before the reader scans the areas.
        base->setLastRead(1);
    }
    openReader(a, 1);
    events.key(keys::Enter);
    view->dispatch(Cmd::READgotonextmsg);
    EXPECT_EQ(visit->areaIndex, unread);
    EXPECT_EQ(program.currentArea, unread);
    EXPECT_EQ(visit->area().tag, "UNREAD");
    EXPECT_TRUE(visit->area().state & StateNewMail);
    EXPECT_EQ(view->model.current()->from, "C");
    // The area left behind keeps its last-read message.
    auto first = openBase(config.areas[a], config.settings);
    // Moving on must write the pointer of the old area, because this handle is opened afresh and
    // sees only what was stored.
    EXPECT_EQ(first->getLastRead(), 1);

    // From there, no other area has unread mail.
    auto base = openBase(config.areas[unread], config.settings);
    // With 2 of 2 read here and 1 of 1 in both FIRST and READ, the scan comes round without a hit
    // and the reader stays where it is.
    base->setLastRead(2);
    // Closed before openReader opens the same area again.
    base->close();
    openReader(unread, 2);
    events.key(keys::Enter);
    view->dispatch(Cmd::READgotonextmsg);
    EXPECT_TRUE(events.sawText(program.text(TextNoOtherArea)));
    EXPECT_EQ(visit->areaIndex, unread);
}

TEST_F(ReaderCommands, NextAreaWrapsAndSkipsSeparators) {
    const size_t a = areaWith("ONE", {"A"});
    addArea("SEP", KindEcho, true);
    const size_t b = areaWith("TWO", {"B", "C"});
    struct Case {
        size_t from;
        int command;
        size_t to;
    };
    // The areas are ONE 0, SEP 1 and TWO 2. Next from 2 wraps to 0 and next from 0 steps over 1 to
    // 2; previous from 0 wraps to 2 and previous from 2 steps over 1 to 0.
    const Case cases[] = {{b, Cmd::READgotonextarea, a},
                          {a, Cmd::READgotonextarea, b},
                          {a, Cmd::READgotoprevarea, b},
                          {b, Cmd::READgotoprevarea, a}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.command);
        openReader(c.from, 1);
        view->dispatch(c.command);
        EXPECT_EQ(visit->areaIndex, c.to);
        EXPECT_FALSE(config.areas[visit->areaIndex].isSeparator());
    }
    // The same ring without a reader: the separator must not be returned by the function itself.
    EXPECT_EQ(adjacentArea(config.areas.entries(), a, true), b);
    EXPECT_EQ(adjacentArea(config.areas.entries(), b, true), a);
}

// Read and write maps name the same sets: the picker lists each set once.
TEST_F(ReaderCommands, TheCharacterSetPickerListsEachSetOnce) {
    CharMaps maps;
    for (const char* name : {"LATIN-1", "CP850"}) {
        CharMap read, written;
        // A read map has the foreign set as its source and a write map has it as its target. Over
        // the four maps LATIN-1 and CP850 are each named twice and IBMPC four times.
        read.sourceName = written.targetName = name;
        read.targetName = written.sourceName = "IBMPC";
        maps.readLevel2.push_back(read);
        maps.writeLevel2.push_back(written);
    }
    program.charMaps = &maps;
    openReader(areaWith("XLAT", {"A"}));
    events.key(keys::Up);  // from the present set, IBMPC, to the one above it
    events.key(keys::Enter);
    view->dispatch(Cmd::READchangexlat);
    // Stops here if the picker never asked for a key, as front() on an empty vector is undefined.
    ASSERT_FALSE(events.snapshots.empty());
    std::string list;
    for (const std::string& line : events.snapshots.front()) list += line + "\n";
    for (const char* name : {"LATIN-1", "CP850", "IBMPC"}) {
        size_t count = 0;
        // Restarts one character past each hit, so a second listing of the same name is counted.
        for (size_t at = list.find(name); at != std::string::npos; at = list.find(name, at + 1)) ++count;
        EXPECT_EQ(count, 1u) << name << "\n" << list;
    }
    // CP850 is the entry just above IBMPC, which shows that the choice made in the picker reaches
    // the model.
    EXPECT_EQ(view->model.view().xlatExport, "CP850");
}

TEST_F(ReaderCommands, GotoNumberRelativeAndByMessageNumber) {
    const size_t a = areaWith("NUMBERS", {"A", "B", "C"});  // Fido: #2, #3, #4
    struct Case {
        const char* typed;
        int expected;
        bool complaint;
    };
    // A plain number is a position, while # asks for the message number: "3" gives the third
    // message, "#3" the second, because numbering starts at #2. Position 4 is past the end and a
    // bare # has no number, so both complain and stay on 1.
    const Case cases[] = {{"3", 3, false}, {"#3", 2, false}, {"#99", 1, true}, {"0", 1, true},
                          {"4", 1, true},  {"#", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        openReader(a, 1);
        // Drops the screens of the previous case, or its complaint would still be found for this
        // one.
        events.snapshots.clear();
        events.text(c.typed);
        events.key(keys::Enter);
        // Queued only when a box will come up. Otherwise the key would stay in the queue and be
        // taken by the dialog of the next case.
        if (c.complaint) events.key(keys::Enter);  // closes the message box
        view->dispatch(Cmd::READgotomsgno);
        EXPECT_EQ(number(), c.expected);
        EXPECT_EQ(events.sawText(program.text(TextNoSuchMessage)), c.complaint);
    }
}

TEST_F(ReaderCommands, BookmarkSwapsAndUnreadSearch) {
    const size_t a = areaWith("MARKS", {"A", "B", "C", "D"});
    openReader(a, 1);
    view->dispatch(Cmd::READtogglebookmark);
    // The bookmark is compared with the header's own number, whereas number() gives the position
    // in the area.
    EXPECT_EQ(visit->area().bookmark, view->model.current()->number);
    view->dispatch(Cmd::READgotonextmsg);
    view->dispatch(Cmd::READgotonextmsg);
    EXPECT_EQ(number(), 3);
    // Jumping leaves a bookmark at the place it came from: from 3 to 1 sets it on 3, so the second
    // jump goes back there.
    view->dispatch(Cmd::READgotobookmark);
    EXPECT_EQ(number(), 1);
    view->dispatch(Cmd::READgotobookmark);
    EXPECT_EQ(number(), 3);

    // 1..3 have been read now; 4 is the only unread one.
    view->dispatch(Cmd::READgotoprevunread);
    EXPECT_EQ(number(), 3);
    view->dispatch(Cmd::READgotonextunread);
    EXPECT_EQ(number(), 4);
    view->dispatch(Cmd::READgotonextunread);  // none later: stays
    EXPECT_EQ(number(), 4);
}

TEST_F(ReaderCommands, ToggleUnreadDoesNotCountTwice) {
    const size_t a = areaWith("UNREAD", {"A"});
    openReader(a, 1);
    // Opening already raised the stored counter to 1, while the header on screen keeps the old 0.
    // The first toggle must bring the screen to 1 without raising the stored value to 2.
    ASSERT_EQ(view->model.current()->timesRead, 0);
    EXPECT_EQ(stored(a, 1).timesRead, 1);
    view->dispatch(Cmd::READtoggleunread);  // shown as unread: marked read
    EXPECT_EQ(stored(a, 1).timesRead, 1);
    EXPECT_EQ(view->model.current()->timesRead, 1);
    view->dispatch(Cmd::READtoggleunread);  // read: unread again, without the received mark
    EXPECT_EQ(stored(a, 1).timesRead, 0);
    EXPECT_EQ(view->model.current()->timesRead, 0);
    EXPECT_FALSE(hasAttribute(stored(a, 1), AttrReceived));
}

TEST_F(ReaderCommands, TwitMenuBlanksAndTagsToggle) {
    // The entry matches sender A but asks for no action of its own, so the body starts visible and
    // hides only when the mode chosen below is BLANK.
    config.settings.defaultSettings.twits = {{1, "A", "*", TwitNone}};
    const size_t a = areaWith("MENUS", {"A", "B"});
    openReader(a, 1);
    EXPECT_TRUE(view->model.bodyVisible);
    events.key(keys::Down);  // the menu starts on NONE, the last entry
    events.key(keys::Enter);
    view->dispatch(Cmd::READtoggletwits);
    EXPECT_EQ(config.settings.defaultSettings.twitMode, TwitShow);  // wraps from the last entry
    // The menu now opens on SHOW, the mode just set, and one step down is BLANK.
    events.key(keys::Down);
    events.key(keys::Enter);
    view->dispatch(Cmd::READtoggletwits);
    EXPECT_EQ(config.settings.defaultSettings.twitMode, TwitBlank);
    EXPECT_FALSE(view->model.bodyVisible);

    view->dispatch(Cmd::READtoggletag);
    EXPECT_TRUE(visit->tags().find(view->model.current()->number).present);
    // Read straight from the terminal, so the toggle itself has to redraw the header for the tag
    // mark to appear.
    EXPECT_EQ((unsigned char)terminal.charAt(6, 0), 0x10);
    view->dispatch(Cmd::READtoggletag);
    EXPECT_EQ(visit->tags().count(), 0u);

    view->dispatch(Cmd::READtogglerot13);
    view->dispatch(Cmd::READmsghome);
    // ROT13 of the default body's "Hello". Toggling again must redraw the row, since no other
    // command comes between.
    EXPECT_EQ(row(5), "Uryyb");
    view->dispatch(Cmd::READtogglerot13);
    EXPECT_EQ(row(5), "Hello");
}

TEST_F(ReaderCommands, DeleteCopyMoveAndRenumberChangeTheStoredArea) {
    const size_t a = areaWith("OPS", {"A", "B", "C", "D"});  // Fido: #2 to #5
    // Joins the senders in stored order, so one string shows both which messages exist and where
    // they stand. A fresh handle is opened each time, and a failed opening gives an empty string.
    auto senders = [&] {
        std::string s;
        auto base = openBase(config.areas[a], config.settings);
        for (int rel = 1; base && rel <= base->count(); ++rel)
            if (base->select(rel) && base->read(ReadHeader)) s += base->header.from;
        return s;
    };
    // Collects the message numbers behind positions 1, 2, 3 and so on, which is where gaps left by
    // deletions show up.
    auto numbers = [&] {
        std::vector<int32_t> n;
        auto base = openBase(config.areas[a], config.settings);
        for (int rel = 1; base && rel <= base->count(); ++rel) n.push_back(base->relToUid(rel));
        return n;
    };

    openReader(a, 2);
    events.key('n');  // not confirmed: nothing goes
    view->dispatch(Cmd::READdeletemsg);
    EXPECT_EQ(senders(), "ABCD");
    events.key('y');
    view->dispatch(Cmd::READdeletemsg);
    EXPECT_EQ(senders(), "ACD");
    // With B gone, C moves up to position 2, and the reader must load it rather than keep showing
    // the deleted message.
    EXPECT_EQ(view->model.current()->from, "C");  // the reader goes on with what is there now

    openReader(a, 3);
    events.key(keys::Enter);             // copy, the first entry
    events.command(Cmd::AREAmsglist);    // the area picker (Enter there) opens on this area
    view->dispatch(Cmd::READcopymoveforward);
    EXPECT_EQ(senders(), "ACDD");

    openReader(a, 1);
    events.key(keys::Down);  // move
    events.key(keys::Enter);
    events.command(Cmd::AREAmsglist);
    view->dispatch(Cmd::READcopymoveforward);
    // A move into the same area appends a copy and removes the original, so A goes from the front
    // to the end.
    EXPECT_EQ(senders(), "CDDA");

    // The message files have gaps (#2 went); renumbering closes them in order.
    EXPECT_NE(numbers(), (std::vector<int32_t>{1, 2, 3, 4}));
    openReader(a, 1);
    view->dispatch(Cmd::READfidorenumber);
    EXPECT_EQ(numbers(), (std::vector<int32_t>{1, 2, 3, 4}));
    // Renumbering may change the numbers only; the order of the messages has to survive it.
    EXPECT_EQ(senders(), "CDDA");
}

TEST_F(ReaderCommands, ExitCodes) {
    const size_t a = areaWith("EXIT", {"A"});
    struct Case {
        int command;
        int code;
    };
    const Case cases[] = {{Cmd::READarealist, VisitAreaList}, {Cmd::READmsglist, VisitList},
                          {Cmd::READreplytree, VisitReplyTree}, {Cmd::READquitnow, VisitQuit}};
    for (const Case& c : cases) {
        // A new view for each case, so an exit code left by the one before cannot satisfy the
        // check.
        openReader(a, 1);
        view->dispatch(c.command);
        EXPECT_EQ(view->exitCode, c.code);
    }
    openReader(a, 1);
    // This command asks first, so it needs an answer in the queue, unlike READquitnow above.
    events.key('y');
    view->dispatch(Cmd::READaskexit);
    EXPECT_EQ(view->exitCode, VisitQuit);
}

// The whole loop with the default key bindings: keys in, the stored base after.
TEST_F(ReaderCommands, KeysThroughTheBindingsMarkTheBaseRead) {
    const size_t a = areaWith("KEYS", {"A", "B", "C"});
    KeyBindings bindings;
    bindings.loadDefaultBindings();
    bindings.install();
    program.bindings = &bindings;
    // Typed into the terminal, not into events, so that the keys pass through the installed
    // bindings: 1 to 2, to 3, back to 2, then out.
    terminal.typeKey(keys::Right);
    terminal.typeKey(keys::Right);
    terminal.typeKey(keys::Left);
    terminal.typeKey(keys::Esc);
    AreaVisit v(program, a);
    v.base = openBase(config.areas[a], config.settings);
    // The loop starts on the last-read message, here the first.
    v.area().lastRead = 1;
    EXPECT_EQ(runReader(v, ReaderNormal, session), VisitList);
    EXPECT_EQ(v.area().lastRead, 2);
    v.base->setLastRead(v.area().lastRead);  // as the visit does when it ends
    v.base->close();
    // The bindings are a local object, so the pointer in program and the installed state are both
    // cleared before it goes out of scope.
    program.bindings = nullptr;
    KeyBindings::uninstall();

    auto again = openBase(config.areas[a], config.settings);
    EXPECT_EQ(again->getLastRead(), 2);
    // The walk loads 1, 2, 3 and 2 again, so only the second message is counted twice.
    const uint16_t expected[] = {1, 2, 1};
    for (int n = 1; n <= 3; ++n) EXPECT_EQ(stored(a, n).timesRead, expected[n - 1]) << n;
}

}  // namespace

TEST_F(ReaderCommands, TheStatusRowFollowsTheAreaAndSurvivesTheAreaPicker) {
    const size_t a = areaWith("ONE", {"A"});
    const size_t b = areaWith("TWO", {"B", "C"});
    config.areas[a].description = "First area";
    config.areas[b].description = "Second area";
    createStatusRow();
    // Gives an empty string when there is no status row, so a search in it fails the check instead
    // of following a null pointer.
    auto statusText = [] { return statusRow() ? statusRow()->text : std::string(); };
    openReader(a, 1);
    program.showAreaStatus(config.areas[a]);  // as the message list leaves it
    ASSERT_NE(statusText().find("ONE"), std::string::npos) << statusText();

    view->dispatch(Cmd::READgotonextarea);
    EXPECT_NE(statusText().find("TWO"), std::string::npos) << statusText();
    EXPECT_NE(statusText().find("Second area"), std::string::npos) << statusText();
    const std::string inTwo = statusText();

    // Copy, then leave the area picker without a choice (and once with one).
    for (int pickerCommand : {int(Cmd::AREAabort), int(Cmd::AREAmsglist)}) {
        SCOPED_TRACE(pickerCommand);
        // Enter takes copy, the first menu entry, and the command then goes to the area picker.
        // Whether the picker is left or used, the status row must read as before.
        events.key(keys::Enter);
        events.command(pickerCommand);
        view->dispatch(Cmd::READcopymoveforward);
        EXPECT_EQ(statusText(), inTwo);
    }
    destroyStatusRow();
}

// The tagline chosen in the reader is the one every message composed in the
// area gets.
TEST_F(ReaderCommands, TheChosenTaglineIsTheOneComposingTakes) {
    // Both are literal texts, so the expected result does not depend on a file.
    config.settings.defaultSettings.taglines = {TextSource{"First", TextSource::Literal},
                                                TextSource{"Second", TextSource::Literal}};
    const size_t a = areaWith("TAGS", {"A"});
    openReader(a);
    events.key(keys::Down);  // past (random) and the first entry
    events.key(keys::Down);
    events.key(keys::Enter);
    view->dispatch(Cmd::READchangetagline);
    std::mt19937 random(1);
    // Four draws from one generator with a fixed seed: a choice that was still random would be
    // likely to give "First" at least once.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(chooseTagline(config.areas[a], config.settings, random), "... Second");
}
