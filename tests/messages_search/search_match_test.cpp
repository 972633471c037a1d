// Matching one criterion against fields and messages, and the quick search line.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/search/quick_search.h"
#include "messages/search/search_match.h"

namespace {

SearchCriterion criterion(const std::string& text, uint8_t flags) { return SearchCriterion{text, flags}; }

// Builds a message in memory without a base. Body lines carry their own newline, and one that
// starts with the byte 0x01 counts as a control line.
MsgHeader message(const std::string& from, const std::string& to, const std::string& subject,
                  const std::vector<std::string>& body) {
    MsgHeader h;
    h.from = from;
    h.to = to;
    h.subject = subject;
    for (const std::string& line : body) h.bodyLines.push_back(TextLine{line});
    return h;
}

// One row of the table: the criterion's text and flags, how it is compared, and whether it should
// hold for the field.
struct FieldCase {
    const char* field;
    const char* text;
    uint8_t flags;
    int kind;
    bool holds;
};

// For whole words both neighbours of a hit have to be something other than a letter or digit, or
// the edge of the field. In "scat cat" the first hit follows an "s" and is passed over, and the
// second one counts. Case is ignored unless SearchCase is set, in wildcard patterns too.
TEST(MatchCriterion, FieldTable) {
    const FieldCase cases[] = {
        {"Hello World", "world", 0, MatchSubstring, true},
        {"Hello World", "world", SearchCase, MatchSubstring, false},
        {"Hello World", "World", SearchCase, MatchSubstring, true},
        {"Hello World", "world", SearchNegate, MatchSubstring, false},
        {"Hello World", "moon", SearchNegate, MatchSubstring, true},
        // Whole word: not inside a longer word, also one character into the field.
        {"xcat dog", "cat", SearchWholeWord, MatchSubstring, false},
        {"concatenate", "cat", SearchWholeWord, MatchSubstring, false},
        {"cats and a cat.", "cat", SearchWholeWord, MatchSubstring, true},
        {"cat", "cat", SearchWholeWord, MatchSubstring, true},
        {"(cat)", "CAT", SearchWholeWord, MatchSubstring, true},
        {"cat9", "cat", SearchWholeWord, MatchSubstring, false},
        // A later occurrence that is a whole word still counts.
        {"scat cat", "cat", SearchWholeWord, MatchSubstring, true},
        // Wildcards apply to the whole field as *text*; whole word searches plain text.
        {"Hello World", "H?llo", 0, MatchWildcard, true},
        {"Hello World", "w[aeiou]rld", 0, MatchWildcard, true},
        {"Hello World", "w[aeiou]rld", SearchCase, MatchWildcard, false},
        {"Hello World", "H?llo", 0, MatchSubstring, false},
        {"a H?llo b", "H?llo", SearchWholeWord, MatchWildcard, true},
        {"Hello World", "z*", 0, MatchWildcard, false},
    };
    for (const FieldCase& c : cases) {
        EXPECT_EQ(matchCriterion(c.field, criterion(c.text, c.flags), c.kind), c.holds)
            << "'" << c.text << "' in '" << c.field << "' flags " << int(c.flags) << " kind " << c.kind;
    }
}

// The 60 characters found are cut to the 44 given with the pointer. Starting from "old" shows that
// a failed match leaves the string as it was, so an earlier highlight is not lost.
TEST(MatchCriterion, SubstringHitBecomesHighlightCutToItsLimit) {
    std::string highlight = "old";
    const std::string longText(60, 'x');
    EXPECT_TRUE(matchCriterion("y" + longText, criterion(longText, 0), MatchSubstring, {&highlight, 44}));
    EXPECT_EQ(highlight, std::string(44, 'x'));
    highlight = "old";
    EXPECT_FALSE(matchCriterion("abc", criterion("zzz", 0), MatchSubstring, {&highlight, 44}));
    EXPECT_EQ(highlight, "old");
}

// Body and control lines are separate fields: "brie" is not found among the control lines, nor
// "MSGID" in the body. Field flags combine as alternatives, and negation turns the combined result
// around. That is why "brie" without a field fails, yet holds once it is negated.
TEST(MessageMatches, FieldsKludgesAndNegation) {
    const MsgHeader m = message("Bob Smith", "Alice", "Re: cheese", {"\x01MSGID: 2:5020/1 abcd\n", "I like brie\n"});
    struct Case {
        SearchCriterion c;
        bool hit;
    } cases[] = {
        {criterion("brie", SearchBody), true},
        {criterion("brie", SearchKludges), false},
        {criterion("MSGID", SearchBody), false},
        {criterion("msgid", SearchKludges), true},
        {criterion("bob", SearchSender), true},
        {criterion("bob", SearchRecipient), false},
        {criterion("cheese", SearchSubject), true},
        {criterion("cheese", SearchSender | SearchSubject), true},
        // Negated over several fields: the text is nowhere it looks.
        {criterion("brie", SearchBody | SearchKludges | SearchNegate), false},
        {criterion("gouda", SearchBody | SearchKludges | SearchNegate), true},
        // A criterion naming no field finds nothing.
        {criterion("brie", 0), false},
        {criterion("brie", SearchNegate), true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(criterionHolds(m, c.c, MatchSubstring), c.hit) << c.c.text << " flags " << int(c.c.flags);
}

// All criteria within a set have to hold, while one matching set is enough. The sushi set fails
// although its sender fits, and adding the pizza set turns the result to true.
TEST(MessageMatches, AllCriteriaOfOneSetAndAnySet) {
    const MsgHeader m = message("Bob", "Alice", "Lunch", {"pizza\n"});
    const SearchSet bobPizza = {criterion("bob", SearchSender), criterion("pizza", SearchBody)};
    const SearchSet bobSushi = {criterion("bob", SearchSender), criterion("sushi", SearchBody)};
    const SearchSet blankAndLunch = {criterion("  ", SearchBody), criterion("lunch", SearchSubject)};
    EXPECT_TRUE(messageMatches(m, {bobPizza}, MatchSubstring));
    EXPECT_FALSE(messageMatches(m, {bobSushi}, MatchSubstring));
    EXPECT_TRUE(messageMatches(m, {bobSushi, bobPizza}, MatchSubstring));
    // A criterion with a blank text does not count.
    EXPECT_TRUE(messageMatches(m, {blankAndLunch}, MatchSubstring));
    // Without any set nothing matches; an empty search does not select every message.
    EXPECT_FALSE(messageMatches(m, {}, MatchSubstring));
}

// Each flag has a fixed place, and a dash fills the place of a flag that is off. 0xFF therefore
// shows all eight letters.
TEST(SearchFlagDisplay, LettersInTheirPlaces) {
    EXPECT_EQ(searchFlagDisplay(0), "(----- ---)");
    EXPECT_EQ(searchFlagDisplay(SearchBody | SearchKludges), "(BK--- ---)");
    EXPECT_EQ(searchFlagDisplay(0xFF), "(BKFTS WCN)");
    EXPECT_EQ(searchFlagDisplay(SearchSubject | SearchNegate), "(----S --N)");
}

// A leading - searches backward and | separates alternatives. The marks <, > and : choose sender,
// recipient and subject, ! negates and = respects case; without a field mark, body and control
// lines are searched. The % before "<y" adds no flag. The last two alternatives have marks but no
// text, so the result is 5 and not 7.
TEST(QuickSearch, AlternativesFlagsAndOptions) {
    SearchState state;
    state.sets.push_back(SearchSet{criterion("kept", SearchBody)});
    // The five options checked below start with values other than those expected afterwards, so
    // each check proves that the quick search really set them.
    state.options = SearchOptions{ScopeAllAreas, StartFromEnd, SearchForward, ActionDelete, MatchWildcard, 3};
    EXPECT_EQ(parseQuickSearch("-<!Bob|word|>=Al|:x|%<y|<|!", state), 5);
    EXPECT_EQ(state.options.direction, SearchBackward);
    EXPECT_EQ(state.options.scope, ScopeCurrentArea);
    EXPECT_EQ(state.options.start, StartFromCurrent);
    EXPECT_EQ(state.options.action, ActionShow);
    EXPECT_EQ(state.options.matchKind, MatchSubstring);
    ASSERT_EQ(state.sets.size(), 6u);
    // The new sets go behind the existing one, which stays unchanged; hence the offset of one in
    // the loop below.
    EXPECT_EQ(state.sets[0][0].text, "kept");
    const struct {
        const char* text;
        uint8_t flags;
    } expected[] = {
        {"Bob", SearchSender | SearchNegate},
        {"word", SearchBody | SearchKludges},
        {"Al", SearchRecipient | SearchCase},
        {"x", SearchSubject},
        {"y", SearchSender},
    };
    for (size_t i = 0; i < 5; ++i) {
        ASSERT_EQ(state.sets[i + 1].size(), 1u);
        EXPECT_EQ(state.sets[i + 1][0].text, expected[i].text);
        EXPECT_EQ(int(state.sets[i + 1][0].flags), int(expected[i].flags)) << expected[i].text;
    }
    SearchState forward;
    // Starting with the backward direction makes the effect of the + visible.
    forward.options.direction = SearchBackward;
    EXPECT_EQ(parseQuickSearch("+text", forward), 1);
    EXPECT_EQ(forward.options.direction, SearchForward);
    EXPECT_EQ(forward.sets[0][0].text, "text");
}

// Each name is the sender of one message and stands in the body of another, so a search that
// looked beyond the sender would give the wrong answer for one of them.
TEST(QuickSearch, SenderNotContainingAndEitherAlternative) {
    const MsgHeader bobTalksAboutAl = message("Bob", "All", "Hi", {"Al said hi\n"});
    const MsgHeader alTalksAboutBob = message("Al", "All", "Hi", {"Bob said hi\n"});
    const MsgHeader neither = message("Carol", "All", "Hi", {"nothing\n"});

    SearchState notBob;
    // The mark for the sender may be followed by the negation, and the text matches "Bob" in spite
    // of the small letter. The message that mentions Bob in its body still counts as not from him.
    parseQuickSearch("<!bob", notBob);
    EXPECT_FALSE(messageMatches(bobTalksAboutAl, notBob.sets, MatchSubstring));
    EXPECT_TRUE(messageMatches(alTalksAboutBob, notBob.sets, MatchSubstring));
    EXPECT_TRUE(messageMatches(neither, notBob.sets, MatchSubstring));

    SearchState either;
    // Two alternatives become two sets of one criterion each, so either sender is enough.
    parseQuickSearch("<carol|<bob", either);
    EXPECT_TRUE(messageMatches(bobTalksAboutAl, either.sets, MatchSubstring));
    EXPECT_FALSE(messageMatches(alTalksAboutBob, either.sets, MatchSubstring));
    EXPECT_TRUE(messageMatches(neither, either.sets, MatchSubstring));
}

}  // namespace
