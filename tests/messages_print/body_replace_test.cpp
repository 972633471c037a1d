// A stored message's text replaced by a file's lines and saved over it.

#include <gtest/gtest.h>

#include <algorithm>

#include "messages/print/body_replace.h"
#include "tests/messages_save/save_world.h"

namespace {

using save_test::SaveWorld;

// Compares whole lines, so the expected text has to carry its newline and, for a control line, its
// leading \x01.
bool has(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Stores two messages that differ in their subject, replaces the text of the second and reads both
// back. The first shows that the save touches one message, the second which parts of the old text
// survive it.
TEST(BodyReplace, TheTextGoesTheForeignControlLinesStayAndNothingElseChanges) {
    SaveWorld w;
    const int echo = w.addArea("LINUX", FormatFido, KindEcho, {2, 200, 1, 0, ""});
    auto base = w.open(echo);
    for (const char* subject : {"First", "Second"}) {
        MsgHeader h;
        h.from = "Far Sysop";
        h.to = "All";
        h.subject = subject;
        h.orig = FtnAddress{2, 200, 2, 0, ""};
        // The literal is split after \x01 because F is a hex digit and would otherwise be taken
        // into the escape.
        h.bodyLines = save_test::lines({"\x01MSGID: 2:200/2 abcd0001\n", "\x01" "FOREIGN: kept\n", "old text\n",
                                        "--- other\n", " * Origin: There (2:200/2)\n"});
        ASSERT_EQ(writeMessage(*base, h, 0), 1);
    }
    EditLines lines;
    for (const char* t : {"new text\n", "second line\n", "--- mine\n", " * Origin: There (2:200/2)\n"})
        lines.push_back(makeEditLine(t));
    // The 2 is the message's number within the area, so the one with the subject "Second" is
    // overwritten.
    ASSERT_TRUE(saveReplacedBody(w.context, *base, echo, 2, lines));
    base.reset();

    const std::vector<save_test::Stored> stored = w.readAll(echo);
    ASSERT_EQ(stored.size(), 2u);
    EXPECT_TRUE(has(stored[0].lines, "old text\n")) << "the other message is left alone";
    const save_test::Stored& changed = stored[1];
    EXPECT_EQ(changed.header.subject, "Second");
    EXPECT_EQ(changed.header.from, "Far Sysop");
    EXPECT_FALSE(has(changed.lines, "old text\n"));
    EXPECT_TRUE(has(changed.lines, "new text\n"));
    EXPECT_TRUE(has(changed.lines, "second line\n"));
    EXPECT_TRUE(has(changed.lines, "\x01" "FOREIGN: kept\n"));
    EXPECT_TRUE(has(changed.lines, "--- mine\n"));
    EXPECT_FALSE(has(changed.lines, "--- other\n"));
    // The replacement lines hold no MSGID, so a count of 1 rules out both a message left without
    // one and an old one kept beside the new.
    EXPECT_EQ(std::count_if(changed.lines.begin(), changed.lines.end(),
                            [](const std::string& l) { return l.rfind("\x01MSGID:", 0) == 0; }),
              1)
        << "one MSGID, written by saving";
}

TEST(BodyReplace, AMessageThatCannotBeSelectedIsReportedAndNothingWritten) {
    SaveWorld w;
    const int echo = w.addArea("LINUX", FormatFido, KindEcho);
    auto base = w.open(echo);
    // The area is empty, so number 1 selects nothing; the count below shows that the lines are not
    // appended as a new message instead.
    EXPECT_FALSE(saveReplacedBody(w.context, *base, echo, 1, EditLines{makeEditLine("x\n")}));
    EXPECT_FALSE(w.reporter.reports.empty());
    EXPECT_EQ(base->count(), 0);
}

}  // namespace
