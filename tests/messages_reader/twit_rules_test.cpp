// Twit rules: which rule matches, the action it gives and what walking skips.

#include <gtest/gtest.h>

#include "messages/reader/twit_rules.h"
#include "reader_test_support.h"

using namespace reader_test;

namespace {

MsgHeader header(const char* from, const char* to, const char* subject, FtnAddress orig = {2, 5020, 99, 0, ""},
                 FtnAddress dest = {2, 5020, 1, 0, ""}) {
    MsgHeader h;
    h.from = from;
    h.to = to;
    h.subject = subject;
    h.orig = orig;
    h.dest = dest;
    return h;
}

TEST(TwitRules, MatchingRules) {
    AreaSettings area;
    area.twitMode = TwitIgnore;
    // The list order counts, because the first rule that matches decides. Spam* carries TwitNone,
    // which hands the choice to the area's mode, so its case expects TwitIgnore.
    area.twits = {
        {1, "Spam*", "*", TwitNone},             // TWITFROM, the area's mode
        {1, "Picky", "2:5020/*", TwitBlank},     // TWITFROM with an address pattern
        {2, "Bob", "*", TwitSkip},               // TWITTO
        {3, "Carol", "*", TwitShow},             // TWITNAME: sender or recipient
        {4, "viagra", "", TwitBlank},            // TWITSUBJ
    };
    struct Case {
        const char* name;
        MsgHeader h;
        int kind;
        // An empty action means no twit at all, whereas TwitShow is a real match that leaves the
        // message visible. The two must stay distinct.
        std::optional<TwitMode> action;
    };
    // Bob and Carol as recipients count only with KindNet. The same headers under KindEcho give no
    // action, while Carol as sender matches in echomail too.
    const Case cases[] = {
        {"sender pattern", header("SPAMMER Joe", "All", "Hi"), KindEcho, TwitIgnore},
        {"no rule", header("Friend", "All", "Hi"), KindEcho, std::nullopt},
        {"address matches", header("Picky", "All", "Hi", {2, 5020, 7, 0, ""}), KindEcho, TwitBlank},
        {"address differs", header("Picky", "All", "Hi", {2, 5030, 7, 0, ""}), KindEcho, std::nullopt},
        {"recipient in netmail", header("Friend", "Bob", "Hi"), KindNet, TwitSkip},
        {"recipient elsewhere", header("Friend", "Bob", "Hi"), KindEcho, std::nullopt},
        {"name as sender in echomail", header("Carol", "All", "Hi"), KindEcho, TwitShow},
        {"name as recipient in echomail", header("Friend", "Carol", "Hi"), KindEcho, std::nullopt},
        {"name as recipient in netmail", header("Friend", "Carol", "Hi"), KindNet, TwitShow},
        {"subject, no case", header("Friend", "All", "Cheap VIAGRA now"), KindEcho, TwitBlank},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(twitAction(area, c.kind, c.h), c.action);
    }
    // NONE in the rule and in the area: no twit, and later rules are not tried.
    area.twitMode = TwitNone;
    // The new rule goes in front so that its subject text, Hi, matches before Spam* is reached.
    area.twits.insert(area.twits.begin(), TwitEntry{4, "Hi", "", TwitNone});
    EXPECT_EQ(twitAction(area, KindEcho, header("SPAMMER", "All", "Hi")), std::nullopt);
}

// TwitIgnore skips even mail for the user, and TwitSkip spares it. Blanking and showing decide
// only how a message looks, so walking still stops there.
TEST(TwitRules, WhatWalkingSkips) {
    const Settings settings = userSettings();
    const MsgHeader toOther = header("Twit", "All", "x");
    const MsgHeader toMe = header("Twit", "joe sysop", "x");
    EXPECT_TRUE(isSkipped(TwitIgnore, settings, toMe));
    EXPECT_TRUE(isSkipped(TwitSkip, settings, toOther));
    EXPECT_FALSE(isSkipped(TwitSkip, settings, toMe));  // still shown when addressed to the user
    EXPECT_FALSE(isSkipped(TwitBlank, settings, toOther));
    EXPECT_FALSE(isSkipped(TwitShow, settings, toOther));
    EXPECT_FALSE(isSkipped(std::nullopt, settings, toOther));
}

}  // namespace
