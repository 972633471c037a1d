// Preparing a message body for display and cutting it into display lines.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "messages/text/message_body.h"
#include "reader_test_support.h"

using namespace reader_test;

namespace {

// The sample mixes each sort of line the view settings treat differently. "\x01" stands apart from
// "CHRS" because C is a hex digit and would otherwise be read as part of the escape; M, R and P
// are not, so those lines need no split.
const std::vector<std::string> kEchoMessage = {
    "AREA:LINUX.TALK\n",
    "\x01MSGID: 2:5020/200.3 1a2b3c4d\n",
    "\x01REPLY: 2:5030/5 99887766\n",
    "\x01PID: Lectern 1.50\n",
    "\x01" "CHRS: IBMPC 2\n",
    "Hello Joe,\n",
    "JD> quoted text\n",
    "\n",
    "--- Lectern\n",
    " * Origin: Somewhere (2:5020/200.3)\n",
    "SEEN-BY: 5020/1 200\n",
    "\x01PATH: 5020/200 1\n",
};

struct Prepared {
    MsgHeader header;
    std::string area;
};

// Runs prepareBody on a fresh header that already carries leftover values, so a test expecting an
// empty field proves that it was cleared and not just never set. Area kind defaults to echomail
// and maps to null, so tests that pass no maps run without translation tables.
Prepared prepare(const std::vector<std::string>& body, const Settings& settings, const AreaSettings& view,
                 int kind = KindEcho, const CharMaps* maps = nullptr) {
    Prepared p;
    p.header.bodyLines = lines(body);
    // Left over from the message read before: must not survive.
    p.header.derived.msgId = "stale";
    p.header.derived.charset = "LATIN-1 2";
    BodyContext context{settings, view, kind, maps};
    prepareBody(p.header, context, p.area);
    return p;
}

// Each setting governs its own lines: viewKludge those starting with \x01, PATH included,
// viewHidden the SEEN-BY line, viewQuote the "JD>" line. The plain AREA line stays in all four
// cases, even with kludges off.
TEST(PrepareBody, ViewSettingsDecideWhatStays) {
    const Settings settings = userSettings();
    struct Case {
        bool kludge, hidden, quote;
        std::vector<std::string> kept;
    };
    const std::vector<std::string> text = {"Hello Joe,\n", "\n", "--- Lectern\n", " * Origin: Somewhere (2:5020/200.3)\n"};
    const Case cases[] = {
        {false, false, true,
         {"AREA:LINUX.TALK\n", "Hello Joe,\n", "JD> quoted text\n", "\n", "--- Lectern\n",
          " * Origin: Somewhere (2:5020/200.3)\n"}},
        {true, false, true,
         {"AREA:LINUX.TALK\n", "\x01MSGID: 2:5020/200.3 1a2b3c4d\n", "\x01REPLY: 2:5030/5 99887766\n",
          "\x01PID: Lectern 1.50\n", "\x01" "CHRS: IBMPC 2\n", "Hello Joe,\n", "JD> quoted text\n", "\n",
          "--- Lectern\n", " * Origin: Somewhere (2:5020/200.3)\n", "\x01PATH: 5020/200 1\n"}},
        {false, true, true,
         {"AREA:LINUX.TALK\n", "Hello Joe,\n", "JD> quoted text\n", "\n", "--- Lectern\n",
          " * Origin: Somewhere (2:5020/200.3)\n", "SEEN-BY: 5020/1 200\n"}},
        {false, false, false,
         {"AREA:LINUX.TALK\n", "Hello Joe,\n", "\n", "--- Lectern\n", " * Origin: Somewhere (2:5020/200.3)\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kludge << c.hidden << c.quote);
        AreaSettings view;
        view.viewKludge = c.kludge;
        view.viewHidden = c.hidden;
        view.viewQuote = c.quote;
        Prepared p = prepare(kEchoMessage, settings, view);
        EXPECT_EQ(texts(p.header.bodyLines), c.kept);
        // Captured whether shown or not.
        EXPECT_EQ(p.area, "LINUX.TALK");
        EXPECT_EQ(p.header.derived.msgId, "2:5020/200.3 1a2b3c4d");
        EXPECT_EQ(p.header.derived.replyId, "2:5030/5 99887766");
        EXPECT_EQ(p.header.derived.charset, "IBMPC 2");
        // Both the MSGID and the Origin line hold this address, so the check passes whichever of
        // them supplies it.
        EXPECT_EQ(formatAddress(p.header.orig), "2:5020/200.3");
    }
}

TEST(PrepareBody, CapturedValuesStartEmptyAndAreCut) {
    const Settings settings = userSettings();
    AreaSettings view;
    Prepared p = prepare({"No kludges here\n"}, settings, view);
    EXPECT_EQ(p.header.derived.msgId, "");
    EXPECT_EQ(p.header.derived.charset, "");
    EXPECT_EQ(p.area, "");

    // Both lengths have to stay above kShownAreaLimit and kIdLimit: substr with a larger count
    // returns the whole string, and the cut would go untested.
    const std::string longTag(60, 'T');
    const std::string longId(120, 'x');
    p = prepare({"Text first\n", "\x01" "AREA: " + longTag + " rest\n", "\x01MSGID: " + longId + "\n",
                 "\x01" "CHARSET: KOI8-R 2 and much more\n", "\x01REPLYADDR: joe@example.com\n",
                 "\x01REPLYTO 2:5020/1 UUCP\n", "\x01RFC-From: Joe <joe@example.com>\n", "AREA:NOTFIRST\n"},
                settings, view);
    EXPECT_EQ(p.area, longTag.substr(0, kShownAreaLimit));  // an AREA line later in the text counts only as a kludge
    EXPECT_EQ(p.header.derived.msgId, longId.substr(0, kIdLimit));
    // Cut to 15 characters, blanks counted: "KOI8-R 2 " is 9, "and " makes 13 and "mu" 15.
    EXPECT_EQ(p.header.derived.charset, "KOI8-R 2 and mu");
    EXPECT_EQ(p.header.derived.rfcReplyTo, "joe@example.com");
    EXPECT_EQ(p.header.derived.rfcSender, "2:5020/1 UUCP");
    EXPECT_EQ(p.header.derived.rfcFrom, "Joe <joe@example.com>");
    // With kludges off the six \x01 lines are gone, yet their values were captured above. The last
    // AREA line stays because it is neither first nor marked with \x01.
    EXPECT_EQ(texts(p.header.bodyLines), (std::vector<std::string>{"Text first\n", "AREA:NOTFIRST\n"}));
}

// In email and news areas the lines before the first empty one are treated as kludges although
// they have no \x01. The closing "From:" line comes after that empty line, so it must neither be
// hidden nor replace the sender already captured.
TEST(PrepareBody, EmailAreaHidesAndCapturesTheRfcHeaderBlock) {
    const Settings settings = userSettings();
    const std::vector<std::string> body = {
        "From: Jane Doe <jane@example.org>\n",
        "Reply-To: lists@example.org\n",
        "Message-ID: <abc@example.org>\n",
        "References: <one@x> <two@y>\n",
        "Subject: ignored\n",
        "\n",
        "Body text\n",
        "From: this is text, not a header\n",
    };
    AreaSettings view;  // VIEWKLUDGE off
    Prepared p = prepare(body, settings, view, KindEmail);
    EXPECT_EQ(texts(p.header.bodyLines),
              (std::vector<std::string>{"\n", "Body text\n", "From: this is text, not a header\n"}));
    EXPECT_EQ(p.header.derived.rfcFrom, "Jane Doe <jane@example.org>");
    EXPECT_EQ(p.header.derived.rfcReplyTo, "lists@example.org");
    EXPECT_EQ(p.header.derived.rfcMessageId, "<abc@example.org>");
    EXPECT_EQ(p.header.derived.references, (std::vector<std::string>{"<one@x>", "<two@y>"}));
    EXPECT_EQ(p.header.derived.charset, "LATIN-1 2");  // gateway text is Latin-1 unless it says otherwise

    view.viewKludge = true;
    p = prepare(body, settings, view, KindNews);
    EXPECT_EQ(p.header.bodyLines.size(), body.size());
    // Lines kept for display still get the kludge flag, which buildDisplayLines needs to tell them
    // from plain text.
    EXPECT_TRUE(p.header.bodyLines.front().kludge);
    EXPECT_FALSE(std::next(p.header.bodyLines.begin(), 5)->kludge);  // the empty line ends the block

    // In an echomail area the same lines are text.
    view.viewKludge = false;
    p = prepare(body, settings, view, KindEcho);
    EXPECT_EQ(p.header.bodyLines.size(), body.size());
    EXPECT_EQ(p.header.derived.rfcFrom, "");
}

// INTL names the destination first and the origin second, so 2:5030/7 becomes orig. FMPT then adds
// point 3 to orig and TOPT point 4 to dest; swapping the two would still give valid-looking
// addresses.
TEST(PrepareBody, ControlLinesCompleteTheHeader) {
    const Settings settings = userSettings();
    AreaSettings view;
    Prepared p = prepare({"\x01INTL 2:5020/1 2:5030/7\n", "\x01" "FMPT 3\n", "\x01TOPT 4\n", "\x01" "FLAGS HLD CFM\n", "Hi\n"},
                         settings, view, KindNet);
    EXPECT_EQ(formatAddress(p.header.orig), "2:5030/7.3");
    EXPECT_EQ(formatAddress(p.header.dest), "2:5020/1.4");
    EXPECT_EQ(p.header.attributes, uint32_t(AttrHold | AttrConfirmReq));
}

TEST(PrepareBody, TranslatesByTheCharacterSet) {
    const Settings settings = userSettings();
    AreaSettings view;
    CharMaps maps;
    CharMap latin;
    latin.level = 2;
    latin.sourceName = "LATIN-1";
    latin.targetName = "IBMPC";
    // Every pair starts as '?', so a lookup at the wrong index shows up as a question mark instead
    // of passing unnoticed. Pairs are indexed from character 128: 0xE9 is 233, which gives index
    // 105.
    for (size_t i = 0; i < kMapPairCount; ++i) latin.setPair(i, 1, '?');
    latin.setPair(0xE9 - 128, 0, 0x82);  // e acute
    // push_back stores a copy, so all pairs have to be set before this call.
    maps.readLevel2.push_back(latin);

    // Calls prepareBody directly, since prepare() leaves from and subject empty and these must be
    // translated along with the body.
    MsgHeader h;
    h.from = "Ren\xE9";
    h.subject = "Caf\xE9";
    h.bodyLines = lines({"\x01" "CHRS: LATIN-1 2\n", "caf\xE9\n"});
    view.viewKludge = true;
    std::string area;
    BodyContext context{settings, view, KindEcho, &maps};
    prepareBody(h, context, area);
    EXPECT_EQ(h.from, "Ren\x82");
    EXPECT_EQ(h.subject, "Caf\x82");
    EXPECT_EQ(texts(h.bodyLines), (std::vector<std::string>{"\x01" "CHRS: LATIN-1 2\n", "caf\x82\n"}));

    // Unknown sets leave the text as it is.
    h.bodyLines = lines({"\x01" "CHRS: MYSTERY 2\n", "caf\xE9\n"});
    // The same header goes through again with from and subject already translated, so only the new
    // body is checked.
    prepareBody(h, context, area);
    EXPECT_EQ(h.bodyLines.back().text, "caf\xE9\n");
}

// "SEEN-BY> q" looks like a quote but is classed as hidden, so the hidden test wins. Its
// characters, like those of the kludge line, stay out of the quote percentage.
TEST(DisplayLines, KindsTabsAndQuotePercentage) {
    Settings settings = userSettings();
    TextLines body = lines({"\x01MSGID: x\n", "SEEN-BY: 1/2\n", "JD> quoted\n", "a\tb\n", "SEEN-BY> q\n", "plain\n"});
    // Set by hand because prepareBody, which normally sets the flag, is not run here.
    body.front().kludge = true;
    DisplayLayout layout = buildDisplayLines(body, settings, 80, 4);
    ASSERT_EQ(layout.lines.size(), 6u);
    const int kinds[] = {LineKludge, LineHidden, LineQuote, LineNormal, LineHidden, LineNormal};
    for (size_t i = 0; i < 6; ++i) EXPECT_EQ(layout.lines[i].kind, kinds[i]) << i;
    // The tab is expanded in the body itself, up to column 8: "a", seven blanks, "b". With the
    // newline that makes the 10 characters counted below.
    EXPECT_EQ(std::next(body.begin(), 3)->text, "a       b\n");
    // Quoted characters of normal and quote lines: 11 of 11 + 10 + 6.
    EXPECT_EQ(layout.quotePercent, 11 * 100 / 27);
    EXPECT_EQ(layout.maxTop, 6 - 4 + 1);

    TextLines none = lines({"\n"});
    layout = buildDisplayLines(none, settings, 80, 20);
    EXPECT_EQ(layout.quotePercent, 0);
    // One line in 20 rows would give 1 - 20 + 1 = -18, so maxTop is held at 0.
    EXPECT_EQ(layout.maxTop, 0);
    ASSERT_EQ(layout.lines.size(), 1u);
    EXPECT_EQ(layout.lines[0].length, 1);
}

// Width 20 includes the indent of continued lines: "four five six seven" is 19 characters and
// would fit alone, but the 5 for "MB>> " push "seven" down. The blank at a wrap is dropped, while
// blanks before a newline stay. The first piece has indent 0 because its text holds the prefix
// itself.
TEST(DisplayLines, WrappedQuoteContinuesIndentedByItsPrefix) {
    Settings settings = userSettings();
    TextLines body = lines({"MB>> one two three four five six seven\n", "word   \n"});
    DisplayLayout layout = buildDisplayLines(body, settings, 20, 10);
    std::vector<std::string> shown;
    for (const DisplayLine& l : layout.lines) shown.emplace_back(l.text, size_t(l.length));
    EXPECT_EQ(shown, (std::vector<std::string>{"MB>> one two three", "four five six", "seven\n", "word   \n"}));
    EXPECT_EQ(layout.lines[0].quoteIndent, 0);
    EXPECT_EQ(layout.lines[1].quoteIndent, 5);
    EXPECT_EQ(layout.lines[1].quoteLevel, 2);
    EXPECT_EQ(layout.lines[2].quoteIndent, 5);
    EXPECT_EQ(layout.lines[3].quoteIndent, 0);
}

// A positive margin is the width itself, zero means the full screen, and a negative one is taken
// off the screen width: 132 - 5 = 127. 80 - 200 would be negative, so the result is held at 2.
TEST(DisplayLines, WrapWidthFromDispMargin) {
    EXPECT_EQ(wrapWidthFor(72, 80), 72u);
    EXPECT_EQ(wrapWidthFor(0, 80), 80u);
    EXPECT_EQ(wrapWidthFor(-5, 132), 127u);
    EXPECT_EQ(wrapWidthFor(-200, 80), 2u);
}

}  // namespace
