// Reply subjects, own names and addresses, robots, kludge prefixes and the
// choice of the sender address.

#include <gtest/gtest.h>

#include <ctime>

#include "msgbase/control_lines.h"

namespace {

FtnAddress addr(int16_t zone, int16_t net, int16_t node, int16_t point = 0, std::string domain = "") {
    return FtnAddress{zone, net, node, point, std::move(domain)};
}

// A count of 0 or 1 gives the plain prefix, and a higher count is written into it, so 4 gives
// "Re^4: ".
TEST(ReplySubject, PrefixAndStrip) {
    EXPECT_EQ(replyPrefix(0), "Re: ");
    EXPECT_EQ(replyPrefix(1), "Re: ");
    EXPECT_EQ(replyPrefix(4), "Re^4: ");
    struct Case {
        const char* subject;
        int count;
        const char* rest;
    };
    // The count and the rest are found separately. "Re^3 Hello" has no colon: the 3 is reported,
    // but the subject stays whole. "Re^x: odd" loses its prefix with a count of 0. One prefix and
    // one blank at most are taken off, so "re: re: twice" keeps its second "re:".
    const Case cases[] = {
        {"Re^3: Hello", 3, "Hello"},     {"RE:Hello", 1, "Hello"},
        {"Re^3 Hello", 3, "Re^3 Hello"}, {"re: re: twice", 1, "re: twice"},
        {"Hello", 0, "Hello"},           {"Re:  two blanks", 1, " two blanks"},
        {"Re", 0, "Re"},                 {"", 0, ""},
        {"Re^x: odd", 0, "odd"},
    };
    for (const Case& c : cases) {
        // Set to -1, which no case expects, so a call that leaves the count alone is noticed even
        // where 0 is expected.
        int count = -1;
        EXPECT_EQ(stripReplyPrefix(c.subject, count), c.rest) << c.subject;
        EXPECT_EQ(count, c.count) << c.subject;
    }
}

Settings sampleSettings() {
    Settings s = Settings::defaults("/home", 80);
    // Sysop has no address of its own, which lets the tests check that an empty address does not
    // match another empty one.
    s.userNames = {UserName{"John Doe", addr(2, 5020, 1, 3)}, UserName{"Sysop", FtnAddress{}}};
    s.addresses = {addr(2, 5020, 1), addr(2, 5020, 2)};
    s.kludges.push_back("X-");
    // The order of the rules counts, since the first match is taken. The rules for zones 1 and 2
    // stand before the one for the domain.
    s.akaMatches = {AkaMatch{"1:*", addr(1, 1, 1)}, AkaMatch{"2:*", addr(2, 5020, 2)},
                    AkaMatch{"*@othernet", addr(99, 1, 1)}};
    return s;
}

TEST(Identity, OwnNamesAndAddresses) {
    Settings s = sampleSettings();
    FtnAddress userAddress = addr(2, 5020, 1, 3);
    FtnAddress aka = addr(2, 5020, 2);
    FtnAddress stranger = addr(2, 5020, 9);
    // The same net and node as the first own address, with the zone alone missing.
    FtnAddress zoneless = addr(0, 5020, 1);
    // Name and address are both optional, nullopt and nullptr standing for "not given". One match
    // is enough, so SYSOP counts as an own name even next to a stranger's address.
    EXPECT_TRUE(isOwnIdentity(s, "john doe", nullptr));
    EXPECT_TRUE(isOwnIdentity(s, "SYSOP", &stranger));
    EXPECT_TRUE(isOwnIdentity(s, std::nullopt, &userAddress));
    EXPECT_TRUE(isOwnIdentity(s, "Somebody", &aka));
    EXPECT_FALSE(isOwnIdentity(s, "Somebody", &stranger));
    EXPECT_FALSE(isOwnIdentity(s, std::nullopt, nullptr));
    // A zone-0 address never equals an address, so only the name can match.
    EXPECT_FALSE(isOwnIdentity(s, "Somebody", &zoneless));
    EXPECT_TRUE(isOwnIdentity(s, "John Doe", &zoneless));
    // The empty address of a user name without one matches nothing.
    FtnAddress empty;
    EXPECT_FALSE(isOwnIdentity(s, "Somebody", &empty));
}

TEST(Identity, RobotsAndKludgePrefixes) {
    Settings s = sampleSettings();
    EXPECT_TRUE(isRobotName(s, "areafix"));
    EXPECT_TRUE(isRobotName(s, "GECHO"));
    // The whole name must be equal, apart from case; beginning with a robot's name is not enough.
    EXPECT_FALSE(isRobotName(s, "AreaFixer"));
    EXPECT_TRUE(isKludgePrefix(s, "SEEN-BY: 5020/1\n"));
    EXPECT_TRUE(isKludgePrefix(s, "seen-by: 5020/1\n"));
    EXPECT_TRUE(isKludgePrefix(s, "x-mailer: me\n"));
    // The prefix has to be there in full. "SEEN" is the start of one and does not count.
    EXPECT_FALSE(isKludgePrefix(s, "SEEN\n"));
    EXPECT_FALSE(isKludgePrefix(s, "Hello\n"));
}

TEST(AkaMatch, FirstMatchingRuleOrTheDefault) {
    Settings s = sampleSettings();
    FtnAddress fallback = addr(2, 5020, 1);
    FtnAddress result;
    // 2:5020/7 passes the rule "1:*" and is taken by "2:*", which gives 2:5020/2.
    EXPECT_TRUE(matchAka(s, result, addr(2, 5020, 7), fallback));
    EXPECT_EQ(result, addr(2, 5020, 2));
    // No rule fits zone 3. The result is still written, with the fallback, so a caller can use it
    // whatever the return value is.
    EXPECT_FALSE(matchAka(s, result, addr(3, 1, 1), fallback));
    EXPECT_EQ(result, fallback);
    EXPECT_TRUE(matchAka(s, result, addr(1, 1, 1), fallback));
    EXPECT_EQ(result, addr(1, 1, 1));
    // A pattern with "@" is matched against the address with its domain.
    EXPECT_TRUE(matchAka(s, result, addr(5, 1, 1, 0, "othernet"), fallback));
    EXPECT_EQ(result, addr(99, 1, 1));
    EXPECT_FALSE(matchAka(Settings{}, result, addr(2, 5020, 7), fallback));
    EXPECT_EQ(result, fallback);
}

TEST(AkaMatch, SwitchPerAreaKind) {
    AreaSettings group;
    group.akaMatchEcho = true;
    group.akaMatchNet = false;
    group.akaMatchLocal = false;
    struct Case {
        int kind;
        const AreaSettings* settings;
        bool enabled;
    };
    // A default-made object next to group, so both values of the echo and netmail switches are
    // covered.
    const AreaSettings defaults;  // echo off, local off, netmail on
    const Case cases[] = {
        {KindEcho, &group, true},     {KindNet, &group, false},     {KindLocal, &group, false},
        {KindEcho, &defaults, false}, {KindNet, &defaults, true},   {KindLocal, &defaults, false},
        {KindEmail, &group, false},   {KindNews, &defaults, false}, {KindNet, nullptr, true},
    };
    for (const Case& c : cases) {
        AreaDef area;
        area.setType(FormatFido, c.kind);
        area.settings = c.settings;
        EXPECT_EQ(akaMatchEnabled(area), c.enabled) << c.kind;
    }
    // The cases above hold a pointer to group, so this switch is turned after the loop has used
    // them.
    group.akaMatchLocal = true;
    AreaDef local;
    local.setType(FormatJam, KindLocal);
    local.settings = &group;
    EXPECT_TRUE(akaMatchEnabled(local));
}

// Parts to the left of what is given come from the area's address. The point is not filled in:
// "100" gives 2:5020/100 without the area's point 4, while ".3" keeps zone, net and node.
TEST(AddressRelativeToArea, MissingPartsFromTheAreaAddress) {
    AreaDef area;
    area.address = addr(2, 5020, 1, 4);
    EXPECT_EQ(addressRelativeToArea("100", area), "2:5020/100");
    EXPECT_EQ(addressRelativeToArea("5030/7", area), "2:5030/7");
    EXPECT_EQ(addressRelativeToArea(".3", area), "2:5020/1.3");
    EXPECT_EQ(addressRelativeToArea("1:2/3.4", area), "1:2/3.4");
}

TEST(MsgIdSerial, StartsFromTheClockAndCountsUp) {
    MsgIdSerial serial(0x100);
    // The counter goes up before it is returned, so the starting value 0x100 is not handed out
    // itself.
    EXPECT_EQ(nextMsgIdSerial(serial), 0x101u);
    EXPECT_EQ(nextMsgIdSerial(serial), 0x102u);
    // The shift by 5 leaves room for 32 serials in each second of the clock. The clock may move on
    // during the test, so the first serial is held between a reading taken before and one taken
    // after, each plus 1 for the step next() makes.
    uint32_t before = uint32_t(std::time(nullptr)) << 5;
    MsgIdSerial clock = MsgIdSerial::fromClock();
    uint32_t first = clock.next();
    uint32_t after = uint32_t(std::time(nullptr)) << 5;
    EXPECT_GE(first, before + 1);
    EXPECT_LE(first, after + 1);
}

}  // namespace
