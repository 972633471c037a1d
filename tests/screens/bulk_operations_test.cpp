/*
 * Runs the bulk delete, copy and move operations, the progress and information windows, and the
 * area scans against real message bases and a scripted keyboard. Each interactive test queues its
 * keys and screen checks first and then makes the call, because the call itself consumes them
 * while it waits for input. Afterwards the test checks the return value, the renumbered messages,
 * the last-read number and what is left on the screen. The tests share a fixture with one open
 * area of ten messages, and those that install their own area settings detach them again at the
 * end.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "screens/area_scans.h"
#include "screens/browse_commands.h"
#include "screens/bulk_operations.h"
#include "screens/message_info.h"
#include "screens/progress_window.h"
#include "screens/rescan_semaphores.h"
#include "screens_fixture.h"

namespace {

// Holds one JAM area with ten messages whose subjects carry their starting position, so a subject
// found at another relative number shows how far a deletion moved it.
class BulkTest : public ScreensTest {
protected:
    // The parent's SetUp has to run first, since the steps after it already use the configuration.
    // The subjects count from 1 like the relative numbers: index 0 becomes "Subject 1", found at
    // relative number 1. The last-read number 7 lies in the middle, so tests can delete on either
    // side of it.
    void SetUp() override {
        ScreensTest::SetUp();
        area = addArea("FIDO.TEST", FormatJam, 'A', "A test area");
        std::vector<TestMessage> messages(10);
        for (int i = 0; i < 10; ++i) messages[size_t(i)].subject = "Subject " + std::to_string(i + 1);
        fillArea(area, messages, 7);
        base = openBase(area);
        config->areas[area].lastRead = 7;
    }
    // The base is closed and released before the parent cleans up. The null check covers a SetUp
    // that ended before the base was opened.
    void TearDown() override {
        if (base) base->close();
        base.reset();
        ScreensTest::TearDown();
    }
    // Returns a marker text instead of failing, so the comparison in the calling test reports the
    // problem. The subject is copied out before the message is closed, which leaves no message
    // open for the operation that follows.
    std::string subjectOf(int rel) {
        if (!base->select(rel) || !base->read(ReadHeader)) return "(unreadable)";
        std::string s = base->header.subject;
        base->closeMessage();
        return s;
    }

    // A position in config->areas, not a pointer, so the tests can add further areas and still
    // reach this one.
    size_t area = 0;
    std::unique_ptr<MsgBase> base;
};

// Creates an empty flag file, or empties an existing one; the semaphore tests depend only on
// whether the file exists.
void touch(const std::string& path) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (f) std::fclose(f);
}

}  // namespace

// Only deletions below the last-read message shift it: removing 5 turns 7 into 6, while removing 9
// changes nothing for it. The old message 10 loses both places and ends up at 8.
TEST_F(BulkTest, DeletingMarked5And9WithLastRead7KeepsLastReadOnThatMessage) {
    MarkedSet& marked = program->tagsOf(area);
    // Marks are kept as uids because relative numbers change as soon as a message is deleted.
    // After 5 is gone, relative number 9 would mean the old message 10.
    marked.add(base->relToUid(5));
    marked.add(base->relToUid(9));
    std::string menu;
    // Takes a copy of the screen while the menu is still up; once deleteMarked has returned, the
    // menu can no longer be checked.
    then([&] { menu = rows(9, 7); });
    type("m");  // the marked messages
    EXPECT_TRUE(deleteMarked(*program, *base, marked, 7));
    EXPECT_NE(menu.find("Marked messages"), std::string::npos) << menu;
    EXPECT_EQ(base->count(), 8);
    EXPECT_EQ(config->areas[area].lastRead, 6);
    EXPECT_EQ(subjectOf(6), "Subject 7");
    EXPECT_EQ(subjectOf(8), "Subject 10");
    EXPECT_EQ(marked.count(), 0u);
}

TEST_F(BulkTest, DeletingTheLastReadMessageMovesPastTheLastOneHandled) {
    MarkedSet& marked = program->tagsOf(area);
    marked.add(base->relToUid(6));
    marked.add(base->relToUid(7));
    type("m");
    EXPECT_TRUE(deleteMarked(*program, *base, marked, 7));
    // 7 was handled last (as relative number 6 after 6 went): one more is 7.
    EXPECT_EQ(config->areas[area].lastRead, 7);
    // With 6 and 7 gone, the old 8 stands at 6 and the old 9 at 7.
    EXPECT_EQ(subjectOf(7), "Subject 9");
}

// Without marks the question is a plain yes or no about the message passed in, here 3. A refusal
// returns false and leaves all ten messages. After the yes, "Subject 4" moves down to 3.
TEST_F(BulkTest, DeletingTheCurrentMessageAsksFirst) {
    MarkedSet& marked = program->tagsOf(area);
    type("n");
    EXPECT_FALSE(deleteMarked(*program, *base, marked, 3));
    EXPECT_EQ(base->count(), 10);
    type("y");
    EXPECT_TRUE(deleteMarked(*program, *base, marked, 3));
    EXPECT_EQ(base->count(), 9);
    EXPECT_EQ(subjectOf(3), "Subject 4");
    // With marked messages the menu offers the current one too.
    marked.add(base->relToUid(1));
    // The current message is 2 and the mark is on 1. Choosing the current one removes "Subject 2",
    // so "Subject 4" moves from 3 to 2, and the mark on message 1 has to survive.
    type("c");
    EXPECT_TRUE(deleteMarked(*program, *base, marked, 2));
    EXPECT_EQ(subjectOf(2), "Subject 4");
    EXPECT_EQ(marked.count(), 1u);
}

TEST_F(BulkTest, CopyingIntoTheSameAreaAppendsACopy) {
    MarkedSet& marked = program->tagsOf(area);
    program->setStatusText("FIDO.TEST  2:5020/1  A test area");
    // No default target: the picker opens on the area itself; Enter takes it.
    std::string pickerStatus;
    then([&] { pickerStatus = statusText(); });
    press({keys::Enter});
    EXPECT_TRUE(copyMarked(*program, *base, marked, 4, false));
    // The picker showed its own line; the screen's line is back afterwards.
    EXPECT_NE(pickerStatus.find("FIDO.TEST: last read"), std::string::npos) << pickerStatus;
    EXPECT_EQ(statusText(), "FIDO.TEST  2:5020/1  A test area");
    EXPECT_EQ(base->count(), 11);
    EXPECT_EQ(subjectOf(11), "Subject 4");
    EXPECT_EQ(subjectOf(4), "Subject 4");
    ASSERT_EQ(base->select(11), 1);
    ASSERT_EQ(base->read(ReadText), 1);
    // The copy must get a number of its own; sharing the original's would make a mark on one apply
    // to both.
    EXPECT_NE(base->header.number, base->relToUid(4));
    ASSERT_FALSE(base->header.bodyLines.empty());
    EXPECT_EQ(base->header.bodyLines.front().text, "Text of Subject 4\n");
    base->closeMessage();
}

// The target is configured in lower case and must still find FIDO.OTHER. The current message is 5,
// but the answer picks the marked 2 and 3, so those two leave the source and "Subject 4" moves up
// to 2.
TEST_F(BulkTest, MovingMarkedMessagesDirectlyToTheDefaultTarget) {
    const size_t target = addArea("FIDO.OTHER");
    fillArea(target, {}, 0);
    AreaSettings copyRules = config->settings.defaultSettings;
    copyRules.copyTo = "fido.other";
    copyRules.copyDirect = true;
    AreaSettings targetRules = config->settings.defaultSettings;
    targetRules.addOrigId = true;
    config->areas[area].settings = &copyRules;
    config->areas[target].settings = &targetRules;
    MarkedSet& marked = program->tagsOf(area);
    marked.add(base->relToUid(2));
    marked.add(base->relToUid(3));
    type("m");  // no picker: AREACOPYDIRECT
    EXPECT_TRUE(copyMarked(*program, *base, marked, 5, true));
    EXPECT_EQ(base->count(), 8);
    EXPECT_EQ(subjectOf(2), "Subject 4");
    EXPECT_EQ(marked.count(), 0u);  // moved messages are gone from the set
    auto other = openBase(target);
    ASSERT_EQ(other->count(), 2);
    ASSERT_EQ(other->select(1), 1);
    ASSERT_EQ(other->read(ReadText), 1);
    EXPECT_EQ(other->header.subject, "Subject 2");
    bool areaLine = false;
    // The literal is split because a hex escape takes in every hex digit after it, and the A of
    // AREA is one. The line may be filed under the body or the control lines, so both lists are
    // searched.
    for (const TextLine& l : other->header.bodyLines) areaLine = areaLine || l.text == "\x01" "AREA:FIDO.TEST\n";
    for (const TextLine& l : other->header.controlLines) areaLine = areaLine || l.text == "\x01" "AREA:FIDO.TEST\n";
    EXPECT_TRUE(areaLine);
    other->close();
    // The areas point at settings that live on this test's stack, so the pointers are cleared
    // before those objects go away.
    config->areas[area].settings = nullptr;
    config->areas[target].settings = nullptr;
}

TEST_F(BulkTest, CopiesWaitWhileTheTosserIsBusy) {
    const size_t target = addArea("FIDO.OTHER");
    fillArea(target, {}, 0);
    AreaSettings copyRules = config->settings.defaultSettings;
    copyRules.copyTo = "FIDO.OTHER";
    copyRules.copyDirect = true;
    config->areas[area].settings = &copyRules;
    const std::string busy = dir + "/crashmail.prefs.busy";
    config->settings.semaphores = {Semaphore{SemaphoreBusy, "", busy}};
    touch(busy);
    // Opens the target afresh for each count, so the number does not come from a handle opened
    // before the operation wrote anything.
    auto targetCount = [&] { return openBase(target)->count(); };

    // Esc while waiting gives up; nothing was written.
    then([&] {
        const std::string window = rows(10, 4);
        EXPECT_NE(window.find("Waiting for the tosser (crashmail.prefs.busy)..."), std::string::npos) << window;
        EXPECT_EQ(targetCount(), 0);
    });
    press({keys::Esc});
    EXPECT_FALSE(copyMarked(*program, *base, program->tagsOf(area), 4, true));
    EXPECT_EQ(targetCount(), 0);
    EXPECT_EQ(base->count(), 10);

    // The flag goes away while the move waits: then the message moves.
    then([&] {
        EXPECT_EQ(targetCount(), 0);
        // No key follows this step, so the waiting move has to notice by itself that the flag file
        // is gone.
        ASSERT_EQ(std::remove(busy.c_str()), 0);
    });
    EXPECT_TRUE(copyMarked(*program, *base, program->tagsOf(area), 4, true));
    EXPECT_EQ(targetCount(), 1);
    EXPECT_EQ(base->count(), 9);
    config->areas[area].settings = nullptr;
}

TEST_F(BulkTest, AFailureBoxGivesWayToTheQuitKey) {
    // A Hudson area whose base files are missing cannot take the copy.
    const size_t target = addArea("HUDSON.ONE", FormatHudson);
    config->areas[target].board = 1;
    makePath(config->areas[target].path);
    AreaSettings copyRules = config->settings.defaultSettings;
    copyRules.copyTo = "HUDSON.ONE";
    copyRules.copyDirect = true;
    config->areas[area].settings = &copyRules;
    std::string box;
    then([&] { box = rows(9, 7); });
    press({int(ctrlCodeOf('Q'))});
    // The move fails at the target, so the source must keep its message: the count stays at 10.
    EXPECT_FALSE(copyMarked(*program, *base, program->tagsOf(area), 4, true));
    EXPECT_NE(box.find("Error in area HUDSON.ONE"), std::string::npos) << box;
    EXPECT_EQ(base->count(), 10);
    // The reader that started the move gets its quit-now command next.
    UiEvent next;
    // The quit key that closed the box must not get lost. It comes back as the command of the
    // context asked for, and 'R' turns it into READquitnow.
    nextUiEvent(next, 'R');
    EXPECT_EQ(next.kind, EventCommand);
    EXPECT_EQ(next.code, Cmd::READquitnow);
    // Other keys still leave the box to its own closing keys, and nothing follows.
    then([&] { EXPECT_NE(rows(9, 7).find("Error in area HUDSON.ONE"), std::string::npos); });
    // The x must leave the box open and only Enter closes it. The operation still returns false,
    // because the copy failed.
    type("x");
    press({keys::Enter});
    EXPECT_FALSE(copyMarked(*program, *base, program->tagsOf(area), 4, false));
    EXPECT_FALSE(bindings.stepPending());
    config->areas[area].settings = nullptr;
}

TEST_F(BulkTest, EscWaitingBetweenMessagesStopsDeletingAndCopying) {
    // The menu's answer and an Esc typed right after it: the menu takes its
    // letter, the operation finds the Esc before its first message and stops
    // there, with the base whole and the progress window gone.
    MarkedSet& marked = program->tagsOf(area);
    marked.add(base->relToUid(5));
    marked.add(base->relToUid(9));
    // Both keys are typed in a single step, so the Esc is already waiting when the menu has taken
    // its letter. Queued as separate steps, the Esc could arrive only after work had begun.
    then([&] {
        terminal.typeKey(typedCodeOf('m'));
        terminal.typeKey(keys::Esc);
    });
    EXPECT_FALSE(deleteMarked(*program, *base, marked, 7));
    EXPECT_EQ(base->count(), 10);
    EXPECT_EQ(subjectOf(5), "Subject 5");
    EXPECT_EQ(config->areas[area].lastRead, 7);
    EXPECT_EQ(progressWindow(), nullptr);
    // An empty key queue shows that the operation consumed the Esc; left behind, it would reach
    // the next screen.
    EXPECT_EQ(terminal.pendingKeys(), 0u);

    marked.add(base->relToUid(2));
    marked.add(base->relToUid(3));
    then([&] {
        terminal.typeKey(typedCodeOf('m'));
        terminal.typeKey(keys::Enter);  // the picker: this area
        terminal.typeKey(keys::Esc);
    });
    EXPECT_FALSE(copyMarked(*program, *base, marked, 4, false));
    EXPECT_EQ(base->count(), 10);
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_EQ(terminal.pendingKeys(), 0u);
    // The same answers without the Esc copy both.
    then([&] {
        terminal.typeKey(typedCodeOf('m'));
        terminal.typeKey(keys::Enter);
    });
    EXPECT_TRUE(copyMarked(*program, *base, marked, 4, false));
    // Ten messages and the copies of 2 and 3 make 12. The marks on 5 and 9 from the stopped delete
    // must not count here, or the result would be 14. The stopped copy must have kept 2 and 3
    // marked, since nothing marks them again.
    EXPECT_EQ(base->count(), 12);
}

TEST_F(BulkTest, ProgressWindowIs61By4WithItsBar) {
    TProgressWindow* window = openProgressWindow("Scanning areas");
    ASSERT_EQ(progressWindow(), window);
    EXPECT_EQ(window->width, 61);
    EXPECT_EQ(window->height, 4);
    EXPECT_EQ(window->ax, 10);
    EXPECT_EQ(window->ay, 10);
    window->setLine("Scanning FIDO.TEST");
    window->setProgress(1, 4);
    EXPECT_EQ(row(10, 10, 61).find("Scanning areas") != std::string::npos, true);
    // Note the argument order: row takes the screen line first and then the column, while charAt
    // takes the column first.
    EXPECT_EQ(row(11, 12, 18), "Scanning FIDO.TEST");
    // 1 x 57 / 4 = 14 filled cells.
    EXPECT_EQ(terminal.charAt(12, 12), 0xDB);
    // The bar starts in column 12, so its 14 filled cells end in column 25 and column 26 is the
    // first empty one. The fraction of 14.25 is dropped.
    EXPECT_EQ(terminal.charAt(25, 12), 0xDB);
    EXPECT_EQ(terminal.charAt(26, 12), 0xB0);
    closeWaitBox();
    EXPECT_EQ(progressWindow(), nullptr);
    EXPECT_EQ(terminal.charAt(12, 12), ' ');  // the screen under it is back
}

TEST_F(BulkTest, MessageInformationRows) {
    ASSERT_EQ(base->select(2), 1);
    ASSERT_EQ(base->read(ReadText), 1);
    // The header is copied before the message is closed, so the test can change fields without
    // touching the base.
    MsgHeader h = base->header;
    base->closeMessage();
    h.attributes = AttrPrivate | AttrLocal;
    h.cost = 7;
    config->areas[area].address = FtnAddress{2, 5020, 1, 0, "fidonet"};
    std::vector<std::string> r = messageInfoRows(*program, config->areas[area], h);
    ASSERT_EQ(r.size(), 19u);
    EXPECT_EQ(r[1], "Message information");
    EXPECT_EQ(r[4], "Written:     01 Mai 24 12:30:00");
    EXPECT_EQ(r[7], "Cost:        7");
    // The same value appears as eight hex digits and as 32 binary digits; the two attributes set
    // above give 3, binary 11.
    EXPECT_EQ(r[8], "Attributes:  00000003 00000000000000000000000000000011");
    EXPECT_EQ(r[11], "Base:        JAM Echomail");
    EXPECT_EQ(r[12], "Path:        " + config->areas[area].path);
    EXPECT_EQ(r[13], "Area:        FIDO.TEST");
    EXPECT_EQ(r[14], "Description: A test area");
    EXPECT_EQ(r[16], "Address:     2:5020/1@fidonet");
    EXPECT_EQ(r[17], "Charset:     IBMPC (writes IBMPC)");
    // A month outside the calendar, as a damaged message may hold, must give question marks and
    // not an index past the month names.
    h.written.month = 14;
    EXPECT_EQ(messageInfoRows(*program, config->areas[area], h)[4], "Written:     01 ??? 24 12:30:00");
    // The window waits for a closing key; other keys are ignored.
    type("x");
    then([&] { EXPECT_NE(rows(3, 19).find("Area:        FIDO.TEST"), std::string::npos) << rows(3, 19); });
    press({keys::Enter});
    showMessageInfo(*program, *base, h);
    EXPECT_EQ(rows(3, 19).find("FIDO.TEST"), std::string::npos);  // the screen under it is back
}

TEST_F(BulkTest, StartUpScansFollowTheirPatternLists) {
    const size_t second = addArea("LINUX.HELP");
    fillArea(second, std::vector<TestMessage>(3), 1);
    std::vector<AreaDef>& areas = config->areas.entries();
    // The last list takes areas out again, and patterns ignore case: "linux.*" removes LINUX.HELP
    // and leaves the first area. In the next call "*" removes everything, yet the area named in
    // the middle list is still returned.
    EXPECT_EQ(areasForScan(areas, {"*"}, {}, {"linux.*"}), (std::vector<size_t>{area}));
    EXPECT_EQ(areasForScan(areas, {"*"}, {"LINUX.HELP"}, {"*"}), (std::vector<size_t>{second}));
    config->settings.areaScan = {"LINUX.*"};
    EXPECT_TRUE(runStartupScans(*program));
    EXPECT_TRUE(areas[second].state & StateScanned);
    EXPECT_EQ(areas[second].messageCount, 3);
    // The configured pattern limits the start-up scan, so an area that does not match stays
    // unscanned.
    EXPECT_FALSE(areas[area].state & StateScanned);
}

// The poll takes the time as an argument, so the five-second interval is tested without waiting.
TEST_F(BulkTest, RescanSemaphoresArePolledAtMostOncePerInterval) {
    const size_t second = addArea("LINUX.HELP");
    fillArea(second, std::vector<TestMessage>(3), 0);
    {
        FILE* f = std::fopen((dir + "/tags.lst").c_str(), "wb");
        // The list has a comment line, a name in lower case and an area that does not exist. Only
        // the middle line may lead to a scan, and the unknown name must not stop it.
        std::fputs("; the areas to scan\nlinux.help\nNO.SUCH.AREA\n", f);
        std::fclose(f);
    }
    config->settings.idleTime = 5;
    config->settings.semaphores = {Semaphore{SemaphoreScan, dir + "/tags.lst", dir + "/rescan.now"}};
    RescanPoller poller(*program);
    using Clock = RescanPoller::Clock;
    const Clock::time_point t0 = Clock::now();
    touch(dir + "/rescan.now");
    // This refused poll must not use up the interval, because the next one succeeds at the same
    // time t0.
    EXPECT_FALSE(poller.poll(t0));  // start-up has not finished
    program->startupDone = true;
    EXPECT_TRUE(poller.poll(t0));
    // The flag file is removed once it has been acted on; otherwise the same request would start a
    // scan at every interval.
    EXPECT_FALSE(fileExists(dir + "/rescan.now"));
    EXPECT_TRUE(config->areas[second].state & StateScanned);
    EXPECT_FALSE(config->areas[area].state & StateScanned);
    touch(dir + "/rescan.now");
    EXPECT_FALSE(poller.poll(t0 + std::chrono::seconds(4)));
    // A poll that comes too early leaves the flag in place, so the request is delayed and not
    // lost: after 4 seconds nothing happens, after 5 it is served.
    EXPECT_TRUE(fileExists(dir + "/rescan.now"));
    EXPECT_TRUE(poller.poll(t0 + std::chrono::seconds(5)));
    // A group word can stand in place of a list file, in either case of letters. Both areas here
    // count as echo areas, so "net" finds none.
    EXPECT_EQ(semaphoreAreas(*program, "ECHO").size(), 2u);
    EXPECT_EQ(semaphoreAreas(*program, "net").size(), 0u);
}
