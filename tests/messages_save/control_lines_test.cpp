// The control lines and RFC header lines of a saved message, exactly as they
// are written.

#include <gtest/gtest.h>

#include "messages/compose/control_line_builder.h"
#include "messages/compose/rfc_header.h"
#include "tests/messages_save/save_world.h"

using namespace save_test;

namespace {

// Both addresses have a point, so the FMPT and TOPT lines are both due. The reply id ends in CR LF
// on purpose: the finished REPLY line must carry a single line feed. Of the four attributes only
// hold and confirm request show up in the expected FLAGS line.
MsgHeader pointToPointNetmail() {
    MsgHeader h;
    h.from = "Lectrn User";
    h.orig = FtnAddress{2, 200, 1, 3, "fidonet"};
    h.dest = FtnAddress{2, 200, 2, 5, "fidonet"};
    h.attributes = AttrLocal | AttrHold | AttrConfirmReq | AttrPrivate;
    h.derived.replyId = "2:200/2.5 0badcafe\r\n";
    h.derived.charset = "IBMPC 2";
    return h;
}

}  // namespace

TEST(ControlLines, NetmailCarriesEveryLineInOrder) {
    SaveWorld w;
    const int net = w.addArea("NETMAIL", FormatFido, KindNet);
    // The offset is hours and minutes written as one decimal number, so -500 is five hours west
    // and not 500 minutes.
    w.config.settings.timeZoneOffset = -500;
    MsgHeader h = pointToPointNetmail();
    buildControlLines(w.context, w.area(net), h, "NETMAIL");
    // The comparison covers order as well as content. INTL names the destination first and leaves
    // out the points, which travel in FMPT and TOPT. Some literals are split after the \x01
    // because a hex escape takes in every hex digit that follows: unsplit, the F of FMPT or the C
    // of CHRS would become part of the number.
    EXPECT_EQ(texts(h.controlLines), (std::vector<std::string>{
                                         "\x01" "FMPT 3\n",
                                         "\x01TOPT 5\n",
                                         "\x01INTL 2:200/2 2:200/1\n",
                                         "\x01MSGID: 2:200/1.3@fidonet 00001001\n",
                                         "\x01REPLY: 2:200/2.5 0badcafe\n",
                                         "\x01PID: LEC2 1.50.b6\n",
                                         "\x01" "CHRS: IBMPC 2\n",
                                         "\x01" "FLAGS HLD CFM \n",
                                         "\x01TZUTC -0500\n",
                                     }));
    EXPECT_TRUE(h.rfcLines.empty());
    // The header keeps the id without its kludge name and line end, ready for reuse.
    EXPECT_EQ(h.derived.msgId, "2:200/1.3@fidonet 00001001");

    // Every message takes a serial of its own.
    buildControlLines(w.context, w.area(net), h, "NETMAIL");
    // The header passed in already holds an id from the first call. It is replaced, not kept, so
    // the serial moves from 1001 to 1002.
    EXPECT_EQ(h.derived.msgId, "2:200/1.3@fidonet 00001002");
}

TEST(ControlLines, SwitchesOfTheAreaSettings) {
    struct Case {
        const char* name;
        int kind;
        bool addOrigId, composedNew, kludgeChrs, useFlags, rfcMsgId;
        int32_t offset;
        std::vector<std::string> expected;
    };
    // Each row shows lines that come and go: AREA needs a newly composed echomail message, an
    // offset of 0 writes no TZUTC, and kludgeChrs picks between CHRS and CHARSET. The serial is
    // hexadecimal in the MSGID and decimal in the RFC id: 4097 is 0x1001, so both forms in the
    // third row come from one number. In netmail rfcMsgId has no effect on the MSGID.
    const std::vector<Case> cases = {
        {"echomail with AREA line", KindEcho, true, true, true, true, false, 100,
         {"\x01" "AREA: ECHO\n", "\x01MSGID: 2:200/1@fidonet 00001001\n", "\x01PID: LEC2 1.50.b6\n",
          "\x01" "CHRS: LATIN-1 2\n", "\x01" "FLAGS HLD \n", "\x01TZUTC +0100\n"}},
        {"changed message: no AREA line", KindEcho, true, false, true, true, false, 0,
         {"\x01MSGID: 2:200/1@fidonet 00001001\n", "\x01PID: LEC2 1.50.b6\n", "\x01" "CHRS: LATIN-1 2\n",
          "\x01" "FLAGS HLD \n"}},
        {"CHARSET, no FLAGS, RFC message id", KindLocal, false, true, false, false, true, 0,
         {"\x01MSGID: <Lectern.4097.me@example.org> 00001001\n", "\x01PID: LEC2 1.50.b6\n",
          "\x01" "CHARSET: LATIN-1 2\n"}},
        {"netmail keeps the address in its MSGID", KindNet, false, true, true, false, true, 0,
         {"\x01INTL 2:200/2 2:200/1\n", "\x01MSGID: 2:200/1@fidonet 00001001\n", "\x01PID: LEC2 1.50.b6\n",
          "\x01" "CHRS: LATIN-1 2\n"}},
    };
    for (const Case& c : cases) {
        // A new world per case restarts the serials, which is why each row can expect 00001001.
        SaveWorld w;
        const int index = w.addArea(c.kind == KindEcho ? "ECHO" : "AREA", FormatJam, c.kind);
        // This is a reference into the world's configuration, so the switches set below reach the
        // area although it was added earlier.
        AreaSettings& s = w.config.settings.defaultSettings;
        s.addOrigId = c.addOrigId;
        s.kludgeChrs = c.kludgeChrs;
        s.useFlags = c.useFlags;
        s.rfcMsgId = c.rfcMsgId;
        w.config.settings.internetAddresses = {"me@example.org"};
        w.config.settings.timeZoneOffset = c.offset;
        MsgHeader h;
        h.orig = w.area(index).address;
        h.dest = FtnAddress{2, 200, 2, 0, "fidonet"};
        h.attributes = AttrHold;
        h.derived.charset = "LATIN-1 2";
        // The last argument is the name of the area the message was composed in. An empty one
        // stands for a changed message and suppresses the AREA line.
        buildControlLines(w.context, w.area(index), h, c.composedNew ? "ECHO" : "");
        EXPECT_EQ(texts(h.controlLines), c.expected) << c.name;
    }
}

TEST(ControlLines, TimeZoneOffsets) {
    // The value -30 is the delicate one: its hour part is zero, so the sign has to come from the
    // whole number and not from the hours.
    const std::pair<int32_t, const char*> cases[] = {{-500, "-0500"}, {100, "+0100"}, {-30, "-0030"}, {1245, "+1245"}};
    for (const auto& [offset, text] : cases) EXPECT_EQ(timeZoneText(offset), text) << offset;
}

TEST(RfcHeader, NewsMessageWithRfcBodyGetsTheHeaderBlock) {
    SaveWorld w;
    const int news = w.addArea("comp.lang.c", FormatJam, KindNews);
    AreaSettings& s = w.config.settings.defaultSettings;
    s.rfcBody = true;
    s.rfcOrganization = "Point Five";
    s.rfcAddress = "user@example.org";
    w.config.settings.timeZoneOffset = 100;
    MsgHeader h;
    h.from = "Lectrn User";
    h.subject = "Hello";
    h.orig = w.area(news).address;
    // The fields run from seconds up to years, with months counted from 0 and years from 1900. So
    // 5, 4, 3, 1, 0, 100 reads as 03:04:05 on 1 January 2000.
    h.written = DateTime{5, 4, 3, 1, 0, 100};  // Saturday, 1 January 2000
    h.derived.references = {"<a@b>", "<c@d>"};
    buildControlLines(w.context, w.area(news), h, "NEWS");
    // The last line ends in two line feeds. The second one makes the empty line that separates the
    // header block from the body, so a line added after X-Newsreader would have to take it over.
    EXPECT_EQ(texts(h.rfcLines), (std::vector<std::string>{
                                     "From: user@example.org (Lectrn User)\n",
                                     "Newsgroups: comp.lang.c\n",
                                     "Date: Sat, 01 Jan 00 03:04:05 +0100\n",
                                     "Message-ID: <Lectern.4097.user@example.org>\n",
                                     "References: <a@b> <c@d>\n",
                                     "Organization: Point Five\n",
                                     "X-Newsreader: Lectern/2 1.50.beta6+\n\n",
                                 }));
    EXPECT_EQ(h.derived.rfcMessageId, "<Lectern.4097.user@example.org>");
    // The kludge MSGID keeps the FidoNet address without RFCMSGID.
    EXPECT_EQ(h.controlLines.front().text, "\x01MSGID: 2:200/1@fidonet 00001001\n");

    // Without RFCBODY only the X-Newsreader kludge says who wrote it.
    s.rfcBody = false;
    // The header still holds the RFC lines of the first call. That they are gone afterwards shows
    // that building starts afresh instead of appending.
    buildControlLines(w.context, w.area(news), h, "NEWS");
    EXPECT_TRUE(h.rfcLines.empty());
    EXPECT_EQ(h.controlLines.back().text, "\x01X-Newsreader: Lectern/2 1.50.beta6+\n");
}

TEST(RfcHeader, DatesNameTheirWeekday) {
    // DateTime holds no weekday here, so it has to be worked out from the date. The year is cut to
    // two digits, which makes 2100 print as 00 just like 2000; only the weekday tells them apart.
    // Counting a 29 February in 2100 would give Tuesday in the last row.
    const std::pair<DateTime, const char*> cases[] = {
        {DateTime{0, 0, 0, 1, 0, 100}, "Sat, 01 Jan 00 00:00:00 -0500"},
        {DateTime{59, 59, 23, 31, 11, 99}, "Fri, 31 Dec 99 23:59:59 -0500"},
        {DateTime{1, 2, 3, 29, 1, 124}, "Thu, 29 Feb 24 03:02:01 -0500"},
        {DateTime{0, 0, 12, 1, 2, 200}, "Mon, 01 Mar 00 12:00:00 -0500"},  // 2100 is no leap year
    };
    for (const auto& [date, text] : cases) EXPECT_EQ(rfcDate(date, -500), text);
}

TEST(RfcHeader, AreaEmailAddressFallsBackToTheGlobalList) {
    SaveWorld w;
    const int news = w.addArea("NEWS", FormatJam, KindNews);
    // With no address configured anywhere the result is a readable placeholder and not an empty
    // string, so callers cannot detect the failure by testing for empty.
    EXPECT_EQ(areaEmailAddress(w.area(news), w.config.settings), "(invalid email address)");
    w.config.settings.internetAddresses = {"first@example.org", "second@example.org"};
    EXPECT_EQ(areaEmailAddress(w.area(news), w.config.settings), "first@example.org");
    // The copy belongs to this test and the area only points at it, so it must live as long as the
    // area is used. Its own address wins although the global list is filled by now.
    AreaSettings group = w.config.settings.defaultSettings;
    group.rfcAddress = "group@example.org";
    w.area(news).settings = &group;
    EXPECT_EQ(areaEmailAddress(w.area(news), w.config.settings), "group@example.org");
}

// The second call finds the To line already in place and changes nothing, so a text that is
// prepared twice does not collect a second line or a second blank.
TEST(RfcHeader, GatewayToLineGoesInFrontOnce) {
    TextLines text = lines({"Hello\n"});
    prependGatewayTo(text, "friend@example.org");
    prependGatewayTo(text, "friend@example.org");
    EXPECT_EQ(texts(text), (std::vector<std::string>{"To: friend@example.org\n", "\n", "Hello\n"}));
}
