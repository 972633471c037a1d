// The message source format of the demo: what it accepts and what it refuses.

#include <gtest/gtest.h>

#include "tools/mkdemo/demo_source.h"
#include "tools/mkdemo/demo_text.h"

namespace {

// These tests pin down the demo's message text format and its two helpers, the date parser and the
// character set encoder. One well-formed source goes through parseDemoSource and is checked field
// by field, then a table of broken sources is matched against exact error texts with file name and
// line. The date and encoding tests call their helpers directly, with values on both sides of what
// is accepted. No state is shared between the tests.
TEST(DemoSource, ReadsHeadersKludgesAndBody) {
    std::string error;
    auto source = parseDemoSource(
        "# a comment\n"
        "@lastread b\n"
        "@message a\n"
        "From: Jürgen Weiß, 2:9999/17.3\n"
        "To: All\n"
        "Subject: Re: colons: kept\n"
        "Date: 2024-03-02 10:12:44\n"
        "Attr: PVT LOC\n"
        "Charset: LATIN-1 2\n"
        "Kludge: TZUTC: 0100\n"
        "Rfc: From: a@example.org\n"
        "Read: yes\n"
        "\n"
        "first line\n"
        "# not a comment inside a body\n"
        "\n"
        "\n"
        "@message b\n"
        "From: Kai Lindner\n"
        "To: Jürgen Weiß\n"
        "Subject: x\n"
        "Date: 2024-03-02 10:13\n"
        "Reply: a\n"
        "Msgid: none\n",
        "T.txt", error);
    // Assertions are used here and for the size because the code below dereferences source and
    // indexes both messages.
    ASSERT_TRUE(source) << error;
    ASSERT_EQ(source->messages.size(), 2u);
    const DemoMessage& a = source->messages[0];
    EXPECT_EQ(a.from, "Jürgen Weiß");
    EXPECT_EQ(a.fromAddress, "2:9999/17.3");
    EXPECT_EQ(a.toAddress, "");
    // Only the first colon separates name from value, so later colons stay in the subject.
    EXPECT_EQ(a.subject, "Re: colons: kept");
    // Years count from 1900 and months from 0, so 2024-03 is stored as 124 and 2.
    EXPECT_EQ(a.written.year, 124);
    EXPECT_EQ(a.written.month, 2);
    EXPECT_EQ(a.written.seconds, 44);
    EXPECT_EQ(a.attributes, "PVT LOC");
    EXPECT_EQ(a.charset, "LATIN-1 2");
    EXPECT_EQ(a.kludges, std::vector<std::string>{"TZUTC: 0100"});
    // The value looks like a From header itself, yet it lands here and leaves a.from untouched.
    EXPECT_EQ(a.rfcLines, std::vector<std::string>{"From: a@example.org"});
    EXPECT_TRUE(a.read);
    // Blank lines at the end of a body are dropped; a '#' inside it is text.
    EXPECT_EQ(a.body, (std::vector<std::string>{"first line", "# not a comment inside a body"}));
    const DemoMessage& b = source->messages[1];
    EXPECT_EQ(b.parentId, "a");
    EXPECT_TRUE(b.noMsgId);
    EXPECT_FALSE(b.read);
    // Message b ends straight after its headers, without a blank line, and is still accepted.
    EXPECT_TRUE(b.body.empty());
    // The @lastread line precedes message b, so its id can be resolved only once the messages are
    // known.
    EXPECT_EQ(source->lastReadId, "b");
    EXPECT_EQ(source->find("b"), 1);
    EXPECT_EQ(source->find("c"), -1);
}

TEST(DemoSource, MistakesNameTheFileAndLine) {
    const std::string head = "@message a\nFrom: A\nTo: B\nSubject: S\nDate: 2024-03-01 10:00\n";
    const struct {
        std::string text;
        const char* error;
    } cases[] = {
        {"stray text\n", "T.txt:1: text outside a message"},
        {"@message\n", "T.txt:1: @message without an id"},
        {head + "\n@message a\n", "T.txt:7: second message with the id a"},
        {head + "Colour: red\n", "T.txt:6: unknown header line: Colour"},
        {head + "no colon here\n", "T.txt:6: header line without a colon"},
        {head + "Reply: a\n", "T.txt:6: Reply names no earlier message: a"},
        {head + "\n@message b\nFrom: A\nTo: B\nSubject: S\nDate: 2024-03-01 10:00\nReply: c\n",
         "T.txt:12: Reply names no earlier message: c"},
        {"@message a\nFrom: A\nTo: B\nSubject: S\nDate: 2024-13-01 10:00\n", "T.txt:5: bad date: 2024-13-01 10:00"},
        {"@message a\nFrom: A\nTo: B\nDate: 2024-03-01 10:00\n", "T.txt:1: message a has no Subject"},
        {"@message a\nTo: B\nSubject: S\nDate: 2024-03-01 10:00\n", "T.txt:1: message a has no From"},
        {"@message a\nFrom: A\nTo: B\nSubject: S\n", "T.txt:1: message a has no Date"},
        {"@lastread z\n" + head, "T.txt:1: @lastread names no message: z"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(parseDemoSource(c.text, "T.txt", error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
}

TEST(DemoSource, Dates) {
    EXPECT_TRUE(parseDemoDate("1980-01-01 00:00"));
    EXPECT_TRUE(parseDemoDate("2099-12-31 23:59:59"));
    // Seconds may be left out, but a trailing colon without them is refused. 1979-12-31 23:59 lies
    // one minute before the earliest date accepted above.
    for (const char* bad : {"", "2024-03-01", "2024-03-01 10:00:", "2024-3-01 10:00", "1979-12-31 23:59",
                            "2024-03-32 10:00", "2024-03-01 24:00", "2024-03-01 10:60", "2024-03-01 10:00x"})
        EXPECT_FALSE(parseDemoDate(bad)) << bad;
}

TEST(DemoText, EncodesIntoTheNamedCharacterSet) {
    const struct {
        const char* chrs;
        // Decides the encoding when chrs is empty or IBMPC. A specific name wins over it: CP866
        // with 437 here still gives 866 bytes.
        int codePage;
        const char* utf8;
        // A character the target lacks becomes one question mark, however many UTF-8 bytes it had.
        // Literals are split before e and a because a hex escape would swallow those letters as
        // further digits.
        const char* stored;
    } cases[] = {
        {"LATIN-1 2", 437, "Grüße €", "Gr\xFC\xDF" "e ?"},
        {"", 437, "Grüße ╔═╗", "Gr\x81\xE1" "e \xC9\xCD\xBB"},
        {"IBMPC 2", 850, "Ça", "\x80" "a"},
        {"", 866, "Привет, Jürgen", "\x8F\xE0\xA8\xA2\xA5\xE2, J?rgen"},
        {"CP866 2", 437, "Да", "\x84\xA0"},
        {"UTF-8 4", 437, "naïve – ok", "na\xC3\xAFve \xE2\x80\x93 ok"},
    };
    for (const auto& c : cases) {
        std::string out;
        ASSERT_TRUE(encodeForCharset(c.utf8, c.chrs, c.codePage, out)) << c.utf8;
        EXPECT_EQ(out, c.stored) << c.utf8 << " in " << c.chrs << "/" << c.codePage;
    }
    std::string out;
    // An unsupported character set name fails even for plain ASCII text, rather than falling back
    // to the code page.
    EXPECT_FALSE(encodeForCharset("x", "KOI8-R 2", 437, out));
    EXPECT_FALSE(encodeForCharset("bad \xC3", "", 437, out));       // cut sequence
    EXPECT_FALSE(encodeForCharset("bad \xC3(", "", 437, out));      // not a continuation byte
    // The input is read as UTF-8 whatever the target, so a byte that is valid in Latin-1 is still
    // refused.
    EXPECT_FALSE(encodeForCharset("bad \xFF", "LATIN-1 2", 437, out));
}

}  // namespace
