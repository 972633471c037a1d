// The criterion dialog and its flag menu, the options dialog, on a memory
// terminal with scripted keys.

#include <gtest/gtest.h>

#include "messages/search/search_dialogs.h"
#include "tests/messages_reader/reader_screen_support.h"

namespace {

using reader_test::ReaderScreenTest;

class SearchDialogsTest : public ReaderScreenTest {};

TEST_F(SearchDialogsTest, ABlankTextCancelsOnEscAndIsRefusedOtherwise) {
    SearchCriterion c{"", SearchBody};
    events.key(keys::Esc);
    EXPECT_FALSE(editCriterion(program, c));

    events.key(keys::F10);        // blank: text 223, the dialog goes on
    events.key(keys::Enter);      // closes the message box
    events.text("  word");
    events.key(keys::CtrlEnter);
    EXPECT_TRUE(editCriterion(program, c));
    EXPECT_TRUE(events.sawText(program.text(TextSearchTextEmpty)));
    EXPECT_EQ(c.text, "  word");
    EXPECT_EQ(c.flags, SearchBody);

    // A text that is not blank is kept also when the dialog is left with Esc.
    SearchCriterion kept{"old", 0};
    events.text("new");
    events.key(keys::Esc);
    EXPECT_TRUE(editCriterion(program, kept));
    EXPECT_EQ(kept.text, "new");
}

TEST_F(SearchDialogsTest, TheFlagMenuOpensAgainUntilAFieldIsChosen) {
    SearchCriterion c{"x", 0};
    events.key(keys::Tab);    // to the flag field
    events.key(keys::Enter);  // the menu
    events.key('w');          // whole word only: no field yet
    events.key(keys::F10);
    events.key(keys::Enter);  // text 222 closed; the menu is back
    events.key('s');
    events.key('n');
    events.key('n');          // twice: off again
    events.key(keys::F10);
    events.key(keys::F10);    // ends the dialog
    EXPECT_TRUE(editCriterion(program, c));
    EXPECT_TRUE(events.sawText(program.text(TextSearchNeedsField)));
    EXPECT_EQ(int(c.flags), int(SearchWholeWord | SearchSubject));
    EXPECT_TRUE(events.sawText("----S W--"));
}

TEST_F(SearchDialogsTest, OptionsAreKeptWhicheverKeyClosesTheDialog) {
    SearchOptions options;
    events.key(keys::Right);  // scope: all areas
    events.key(keys::Right);  // tagged areas
    events.key(keys::Down);
    events.key(keys::Space);  // start: first message
    events.key(keys::Down);
    events.key(keys::Left);   // direction: backward
    events.key(keys::Down);
    events.key(keys::Right);  // action: tag
    events.key(keys::Down);
    events.key(keys::Left);   // match: wildcard
    events.key(keys::Esc);
    editSearchOptions(program, options);
    EXPECT_EQ(options.scope, ScopeTaggedAreas);
    EXPECT_EQ(options.start, StartFromEnd);
    EXPECT_EQ(options.direction, SearchBackward);
    EXPECT_EQ(options.action, ActionTag);
    EXPECT_EQ(options.matchKind, MatchWildcard);
    EXPECT_EQ(options.targetArea, -1);
}

}  // namespace
