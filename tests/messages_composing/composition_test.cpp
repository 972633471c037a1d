// What a new message starts from: target area, subject, sender, recipient and
// attributes by composition kind.

#include <gtest/gtest.h>

#include "config/reporter.h"
#include "messages/compose/composition.h"
#include "msgbase/control_lines.h"

namespace {

// Built by formatting a default address, so checks for "no address" follow whatever text
// formatAddress gives for one.
const std::string kNoAddress = formatAddress(FtnAddress{});

// Settings and four areas shared by the tests below. Each area points into this object, NETMAIL at
// netGroup and the others at settings.defaultSettings, so a test can change netGroup after
// construction and the area sees it. For the same reason a World must stay where it was built: a
// copy's areas would still point into the original.
struct World {
    Settings settings = Settings::defaults("/tmp", 80);
    AreaTable areas;
    AreaSettings netGroup;
    NullReporter reporter;

    World() {
        settings.userNames = {UserName{"Michael Meier", {}}, UserName{"Sysop", {}}};
        settings.addresses = {parseAddress("2:5020/1.3", {}), parseAddress("1:2/3.4", {})};
        // Zone 1 partners are matched to the second address. An address in zone 2 has no entry
        // here, so the sender stays at 2:5020/1.3.
        settings.akaMatches = {AkaMatch{"1:*", parseAddress("1:2/3.4", {})}};
        settings.defaultSettings.akaMatchEcho = true;
        add("NETMAIL", KindNet, &netGroup);
        add("LOCAL", KindLocal);
        add("FIDO.GER", KindEcho);
        add("COPIES", KindEcho);
    }
    void add(const char* tag, int kind, const AreaSettings* group = nullptr) {
        AreaDef area;
        area.tag = tag;
        area.setType(FormatJam, kind);
        // Every area gets the first address, 2:5020/1.3, which is what the sender tests expect
        // wherever no match or override applies.
        area.address = settings.addresses.front();
        area.settings = group ? group : &settings.defaultSettings;
        areas.addArea(area, settings, reporter);
    }
    // The index is used unchecked, so the tag must be one that the constructor added.
    const AreaDef& area(const char* tag) const { return areas[size_t(areas.findByTag(tag))]; }
};

// The two addresses lie in different zones on purpose: the sender (zone 1) hits the AKA entry and
// the recipient (zone 2) does not, so a result shows which of them was matched.
MsgHeader answered() {
    MsgHeader h;
    h.from = "Sabine Huber";
    h.to = "Karl Weber";
    h.orig = parseAddress("1:234/5", {});
    h.dest = parseAddress("2:240/7", {});
    h.subject = "Re^3: Points";
    return h;
}

// With editReplyRe the counter goes up by one: no prefix becomes Re:, Re: in either case becomes
// Re^2:, and Re^3: becomes Re^4:. Without it the prefix is stripped. A forward keeps the subject
// as it was, and a new message has none even when an answered subject is passed in. ComposeMoved
// does not disturb the rule of the kind it is combined with.
TEST(ComposeSubject, ByKindAndEditReplyRe) {
    struct Case {
        const char* answered;
        uint32_t kinds;
        bool editReplyRe;
        const char* subject;
    } cases[] = {
        {"Re^3: Points", ComposeQuoted, true, "Re^4: Points"},
        {"Re^3: Points", ComposeQuoted, false, "Points"},
        {"Points", ComposeReply, true, "Re: Points"},
        {"RE: Points", ComposeComment, true, "Re^2: Points"},
        {"Re: Points", ComposeReply, false, "Points"},
        {"Re^3: Points", ComposeForward, true, "Re^3: Points"},
        {"Re: Points", ComposeMoved | ComposeComment, true, "Re^2: Points"},
        {"Re: Points", ComposeNew, true, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(composeSubject(c.answered, c.kinds, c.editReplyRe), c.subject) << c.answered << " " << c.kinds;
}

TEST(ComposeTargetArea, AreaLineAndReplyToOnlyWhenMovingOrReplyingDirect) {
    World w;
    const int net = w.areas.findByTag("NETMAIL");
    const int echo = w.areas.findByTag("FIDO.GER");
    const int copies = w.areas.findByTag("COPIES");
    // A plain reply stays in its area although the message names another one; only ComposeMoved,
    // or replyDirect further down, lets that tag count.
    EXPECT_EQ(composeTargetArea(w.areas, w.settings, net, "FIDO.GER", ComposeReply), net);
    EXPECT_EQ(composeTargetArea(w.areas, w.settings, net, "FIDO.GER", ComposeReply | ComposeMoved), echo);
    EXPECT_EQ(composeTargetArea(w.areas, w.settings, net, "", ComposeReply | ComposeMoved), net);

    w.netGroup.replyTo = "COPIES";
    EXPECT_EQ(composeTargetArea(w.areas, w.settings, net, "", ComposeReply | ComposeMoved), copies);
    // A tag that no area has falls back to the group's replyTo, just as an empty tag does.
    EXPECT_EQ(composeTargetArea(w.areas, w.settings, net, "NO.SUCH", ComposeReply | ComposeMoved), copies);
    EXPECT_EQ(composeTargetArea(w.areas, w.settings, net, "", ComposeReply), net);
    w.netGroup.replyDirect = true;
    // From here a plain reply acts like a moved one. The tag comes before replyTo and is found
    // whatever its case.
    EXPECT_EQ(composeTargetArea(w.areas, w.settings, net, "fido.ger", ComposeReply), echo);
    EXPECT_EQ(composeTargetArea(w.areas, w.settings, net, "", ComposeReply), copies);
}

TEST(ComposeSender, GroupOverrideAkaMatchAndAreaAddress) {
    World w;
    const MsgHeader h = answered();
    const AreaDef& echo = w.area("FIDO.GER");

    // A reply is matched to the answered sender (zone 1), a comment to its recipient (zone 2).
    Party reply = composeSender(w.settings, echo, ComposeQuoted, &h);
    EXPECT_EQ(reply.name, "Michael Meier");
    EXPECT_EQ(formatAddress(reply.address), "1:2/3.4");
    EXPECT_EQ(formatAddress(composeSender(w.settings, echo, ComposeComment, &h).address), "2:5020/1.3");
    // New messages and forwards take the area's address.
    EXPECT_EQ(formatAddress(composeSender(w.settings, echo, ComposeForward, &h).address), "2:5020/1.3");
    // Without AKA matching in the area the area's address stays.
    EXPECT_EQ(formatAddress(composeSender(w.settings, w.area("LOCAL"), ComposeReply, &h).address), "2:5020/1.3");

    // A group user without an address replaces the name only, so the AKA match still supplies
    // 1:2/3.4. Once the group user has an address of its own, that one wins over the match.
    w.netGroup.groupUser = UserName{"Point Sysop", {}};
    Party grouped = composeSender(w.settings, w.area("NETMAIL"), ComposeReply, &h);
    EXPECT_EQ(grouped.name, "Point Sysop");
    EXPECT_EQ(formatAddress(grouped.address), "1:2/3.4");
    w.netGroup.groupUser = UserName{"Point Sysop", parseAddress("2:5020/1.7", {})};
    EXPECT_EQ(formatAddress(composeSender(w.settings, w.area("NETMAIL"), ComposeReply, &h).address), "2:5020/1.7");
}

TEST(ComposeRecipient, ByKindAndAreaType) {
    World w;
    MsgHeader h = answered();
    const AreaDef& net = w.area("NETMAIL");
    const AreaDef& echo = w.area("FIDO.GER");

    RecipientChoice reply = composeRecipient(w.settings, net, net, ComposeQuoted, &h);
    EXPECT_EQ(reply.party.name, "Sabine Huber");
    EXPECT_EQ(formatAddress(reply.party.address), "1:234/5");
    // Echomail has no single addressee, so the answered sender's address is left out.
    EXPECT_EQ(formatAddress(composeRecipient(w.settings, echo, echo, ComposeReply, &h).party.address), kNoAddress);

    // A comment in netmail goes to whom the answered message was written to.
    RecipientChoice comment = composeRecipient(w.settings, net, net, ComposeComment, &h);
    EXPECT_EQ(comment.party.name, "Karl Weber");
    EXPECT_EQ(formatAddress(comment.party.address), "2:240/7");
    EXPECT_EQ(formatAddress(composeRecipient(w.settings, echo, net, ComposeComment, &h).party.address), kNoAddress);

    // A new message has no answered header, so null is passed. The name then comes from the area's
    // settings: "All" in the echo area, and whoTo once the netmail group sets it.
    EXPECT_EQ(composeRecipient(w.settings, echo, echo, ComposeNew, nullptr).party.name, "All");
    w.netGroup.whoTo = "Sysop";
    EXPECT_EQ(composeRecipient(w.settings, net, net, ComposeNew, nullptr).party.name, "Sysop");
    EXPECT_EQ(composeRecipient(w.settings, echo, echo, ComposeForward, &h).party.name, "");
}

TEST(ComposeRecipient, GatedNetmailReplyGoesToTheReplyToPartyAndRemembersTheAddress) {
    World w;
    MsgHeader h = answered();
    h.from = "UUCP";
    h.derived.rfcReplyTo = "sabine@example.org";
    // Holds an address, a blank and a name. It is split at the first blank, so "2:2/0 UUCP Gate"
    // gives the address 2:2/0 and the name "UUCP Gate", while the mail address is handed back
    // separately in replyAddress.
    h.derived.rfcSender = "2:2/0 UUCP Gate";
    const AreaDef& net = w.area("NETMAIL");
    RecipientChoice gated = composeRecipient(w.settings, net, net, ComposeReply, &h);
    EXPECT_EQ(gated.replyAddress, "sabine@example.org");
    EXPECT_EQ(gated.party.name, "UUCP Gate");
    EXPECT_EQ(formatAddress(gated.party.address), "2:2/0");

    // A REPLYTO that is no address and name leaves the answered sender.
    h.derived.rfcSender = "sabine@example.org";
    RecipientChoice plain = composeRecipient(w.settings, net, net, ComposeReply, &h);
    EXPECT_EQ(plain.party.name, "UUCP");
    // The reply address is remembered even though the party could not be taken from the other
    // field.
    EXPECT_EQ(plain.replyAddress, "sabine@example.org");
    // In echomail nothing is remembered.
    EXPECT_EQ(composeRecipient(w.settings, w.area("FIDO.GER"), w.area("FIDO.GER"), ComposeReply, &h).replyAddress, "");
}

TEST(ComposeAttributes, AreaKindGroupOverrideAndFileRequest) {
    World w;
    EXPECT_EQ(composeAttributes(w.settings, w.area("NETMAIL"), false), uint32_t(AttrPrivate | AttrLocal));
    EXPECT_EQ(composeAttributes(w.settings, w.area("FIDO.GER"), false), uint32_t(AttrLocal));
    // The group's value replaces the area kind's default and is not added to it, so AttrPrivate is
    // gone from the result. AttrLocked is filtered out, so a new message does not start locked.
    w.netGroup.attributes = int32_t(AttrCrash | AttrLocal | AttrLocked);
    EXPECT_EQ(composeAttributes(w.settings, w.area("NETMAIL"), false), uint32_t(AttrCrash | AttrLocal));
    w.settings.attribsFrq = AttrPrivate;
    // A file request starts from attribsFrq plus AttrFileRequest. The group's AttrCrash, still set
    // here, plays no part.
    EXPECT_EQ(composeAttributes(w.settings, w.area("NETMAIL"), true), uint32_t(AttrPrivate | AttrFileRequest));
}

TEST(RobotBody, ANetmailToAreaFixHoldsAnEmptyLineAndTheTearLineOnly) {
    World w;
    ASSERT_TRUE(isRobotName(w.settings, "areafix"));
    EditLines body = robotBody("lectrn 1.0");
    // Stops the test when the size is wrong, since front() and back() need a line to refer to.
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(body.front().text, "\n");
    EXPECT_EQ(body.back().text, "--- lectrn 1.0\n");
}

}  // namespace
