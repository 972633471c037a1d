// Dates, name hashes, the header reset and the common text rules that every
// message format shares.

#include <gtest/gtest.h>

#include <tuple>

#include "msgbase/header_dates.h"
#include "msgbase/msg_base.h"

namespace {

// Checks the conversions between stored message bytes and the header in memory: date text to and
// from DateTime, the date column of the lists, two name hashes, stored text to lines and back, and
// the clearing of a header. DateTime initialisers run seconds, minutes, hours, day, month, year,
// with the month counted from 0 and the year from 1900. A helper reduces TextLine lists to plain
// strings for comparison. The tests share no state, so their order does not matter.
std::vector<std::string> texts(const TextLines& lines) {
    std::vector<std::string> out;
    for (const TextLine& l : lines) out.push_back(l.text);
    return out;
}

TEST(FtsDate, ParsesAndFormats) {
    struct Case {
        const char* text;
        DateTime expected;
        const char* formatted;
    };
    // Two-digit years are placed in a century: 05 and 26 become 105 and 126, while 80 and 99 stay
    // as they are. Parsing is lenient but formatting writes one normal form, so the third column
    // can differ from the first.
    const Case cases[] = {
        {"05 Jan 05  13:14:15", {15, 14, 13, 5, 0, 105}, "05 Jan 05  13:14:15"},
        {"31 dec 99  23:59:58", {58, 59, 23, 31, 11, 99}, "31 Dec 99  23:59:58"},
        {"01 Foo 80  00:00:00", {0, 0, 0, 1, 0, 80}, "01 Jan 80  00:00:00"},  // unknown month: January
        {" 7 Aug 26  1:02:03x", {3, 2, 1, 7, 7, 126}, "07 Aug 26  01:02:03"},  // a non-digit ends a number
        {"12 Mar", {0, 0, 0, 12, 2, 100}, "12 Mar 00  00:00:00"},                // short text
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        DateTime dt;
        parseFtsDate(c.text, dt);
        EXPECT_EQ(dt, c.expected);
        EXPECT_EQ(formatFtsDate(dt), c.formatted);
    }
}

TEST(HeaderDate, DayMonthAndYearAsTheListsShowThem) {
    Settings settings;
    // The uneven lengths matter: the two letters of "Mz" and the eight of "Dezember" exercise
    // padding and cutting to a three-character month.
    settings.monthNames = {"Jan", "Feb", "Mz", "Apr", "Mai", "Jun", "Jul", "Aug", "Sep", "Okt", "Nov", "Dezember"};
    struct Case {
        DateTime written;
        const char* shown;
    };
    // Day and year keep their last two digits: 123 shows as 23, 105 as 05, and -5 as 95. Month 12
    // is one past December, because months count from 0.
    const Case cases[] = {
        {{0, 0, 0, 5, 0, 105}, "05 Jan 05"},
        {{0, 0, 0, 31, 9, 99}, "31 Okt 99"},
        {{0, 0, 0, 1, 2, 100}, "01  Mz 00"},   // a short name is right-aligned
        {{0, 0, 0, 24, 11, 126}, "24 Dez 26"},  // a long one cut to three
        {{0, 0, 0, 7, 12, 80}, "07 ??? 80"},    // no such month
        {{0, 0, 0, 123, 4, -5}, "23 Mai 95"},   // out-of-range day and year wrap round
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(formatHeaderDate(settings, c.written), c.shown);
    }
}

TEST(NameHashes, MatchTheFormatsOwnValues) {
    // Values computed with a separate implementation of each algorithm.
    EXPECT_EQ(squishHash("a"), 0x61u);
    // Each letter is lower-cased and added after a shift by four bits: 0x61, then 0x610 + 0x6C =
    // 0x67C, then 0x67C0 + 0x6C = 0x682C. Without the folding of the capital A the result would be
    // 0x482C.
    EXPECT_EQ(squishHash("All"), 0x682Cu);
    EXPECT_EQ(squishHash("Sysop"), 0x7B0A60u);
    EXPECT_EQ(squishHash("John Q. Public"), 0x17FC0AF3u);
    EXPECT_EQ(squishHash("JOHN Q. PUBLIC"), squishHash("john q. public"));
    // The CRC starts with all bits set and is not inverted at the end, so an empty name returns
    // the start value.
    EXPECT_EQ(nameCrc(""), 0xFFFFFFFFu);
    EXPECT_EQ(nameCrc("a"), 0x174841BCu);
    EXPECT_EQ(nameCrc("Sysop"), 0x754FADB6u);
    EXPECT_EQ(nameCrc("John Q. Public"), 0x74636929u);
}

TEST(TextRules, StoredTextBecomesLines) {
    struct Case {
        const char* name;
        std::string stored;
        std::vector<std::string> lines;
    };
    // A carriage return ends a line and becomes its "\n"; a last piece without one gets no "\n".
    // Strings holding a NUL need their explicit length, or the literal would end there.
    const Case cases[] = {
        {"no text at all", "", {""}},
        {"only a NUL", std::string("\0", 1), {""}},
        {"no carriage return", "one line", {"one line"}},
        {"line feeds after carriage returns", "a\r\nb\r\n", {"a\n", "b\n"}},
        {"form feed and vertical tab are kept", "\x0b\x0c\r", {"\x0b\x0c\n"}},
        {"NUL inside is dropped", std::string("a\0b\r", 4), {"ab\n"}},
        {"empty lines", "\r\r", {"\n", "\n"}},
        {"soft return with its line feed", "joined\x8d\nhere\r", {"joinedhere\n"}},
        {"a lone 0x8D is text (CP866 En)", "\x8d\xa0\xe1\xe2\xef\r", {"\x8d\xa0\xe1\xe2\xef\n"}},
        {"0x8D before a carriage return stays", "\x8d\r\n", {"\x8d\n"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(texts(textToLines(c.stored)), c.lines);
    }
}

TEST(TextRules, HeaderTextWritesTheListsInOrder) {
    MsgHeader h;
    // A TextLine with no characters writes nothing at all, while one holding just "\n" is a real
    // empty line and writes one carriage return.
    h.controlLines = {TextLine{"\x01MSGID: 1:2/3 4\n"}, TextLine{""}};
    h.rfcLines = {TextLine{""}, TextLine{"To: x@y\n"}};
    h.bodyLines = {TextLine{"body\n"}, TextLine{"\n"}, TextLine{"tail"}};
    EXPECT_EQ(headerText(h), "\x01MSGID: 1:2/3 4\rTo: x@y\rbody\r\rtail");
    // What a format writes reads back as the same lines.
    EXPECT_EQ(texts(textToLines(headerText(h))),
              (std::vector<std::string>{"\x01MSGID: 1:2/3 4\n", "To: x@y\n", "body\n", "\n", "tail"}));
}

TEST(Header, ClearKeepsTheReaderFieldsAndUnsentNeedsLocal) {
    // Every field a format fills set, then cleared: each must be as in a fresh
    // header (the clearing goes field by field).
    MsgHeader h;
    h.from = "a";
    h.to = "b";
    h.subject = "s";
    h.orig = FtnAddress{2, 5020, 1, 3, "fidonet"};
    h.dest.net = 1;
    h.written.year = 103;
    h.arrived.day = 4;
    h.arrivedValid = 1;
    h.attributes = AttrPrivate;
    h.timesRead = 1;
    h.cost = 1;
    h.replyTo = 1;
    h.replies[0] = 4;
    // A second, distant entry is set so that clearing just the first reply would be caught by the
    // loop below.
    h.replies[63] = 5;
    h.nextReplyPos = 1;
    h.number = 1;
    h.relNumber = 1;
    h.toHash = 1;
    h.textSize = 1;
    h.controlLines = {TextLine{"\x01PID: x\n"}};
    h.rfcLines = {TextLine{"To: x@y\n"}};
    h.bodyLines = {TextLine{"x\n"}};
    h.rawControl = "c";
    h.rawText = "t";
    h.derived.msgId = "1:2/3 4";
    h.derived.charset = "CP866 2";
    h.readError = 2;
    clearHeader(h);
    const MsgHeader fresh;
    EXPECT_TRUE(h.from.empty() && h.to.empty() && h.subject.empty());
    EXPECT_EQ(h.orig, fresh.orig);
    EXPECT_EQ(h.dest, fresh.dest);
    EXPECT_EQ(h.written, fresh.written);
    EXPECT_EQ(h.arrived, fresh.arrived);
    EXPECT_EQ(std::make_tuple(h.arrivedValid, h.attributes, h.timesRead, h.cost, h.replyTo, h.nextReplyPos, h.number,
                              h.relNumber, h.toHash, h.textSize, h.readError),
              std::make_tuple(0, 0u, uint16_t(0), uint16_t(0), 0, 0, 0, 0, 0, 0, 0));
    for (int32_t reply : h.replies) EXPECT_EQ(reply, 0);
    EXPECT_TRUE(h.controlLines.empty() && h.rfcLines.empty() && h.bodyLines.empty());
    EXPECT_TRUE(h.rawControl.empty());
    // Clearing empties rawControl but leaves rawText and the derived fields, so code that reuses a
    // header must not expect them to be reset.
    EXPECT_EQ(h.rawText, "t");
    EXPECT_EQ(h.derived.msgId, "1:2/3 4");
    EXPECT_EQ(h.derived.charset, "CP866 2");

    const std::pair<uint32_t, bool> cases[] = {
        {AttrLocal, true},
        {AttrLocal | AttrPrivate, true},
        {AttrLocal | AttrSent, false},
        {AttrLocal | AttrReceived, false},
        {AttrLocal | AttrDeleted, false},
        {AttrPrivate, false},
    };
    for (auto [bits, unsent] : cases) {
        // Assigned rather than or-ed in, so an AttrUnsent set by an earlier row cannot leak into
        // this one.
        h.attributes = bits;
        markUnsent(h);
        EXPECT_EQ(hasAttribute(h, AttrUnsent), unsent) << bits;
    }
}

}  // namespace
