// Completing a header from the control lines and the origin line of its text.

#include <gtest/gtest.h>

#include "msgbase/control_lines.h"

namespace {

FtnAddress addr(int16_t zone, int16_t net, int16_t node, int16_t point, std::string domain = "") {
    return FtnAddress{zone, net, node, point, std::move(domain)};
}

struct Expect {
    FtnAddress orig;
    FtnAddress dest;
    // Zero unless a case says otherwise, so the cases about addresses also check that no attribute
    // bit is set by the way.
    uint32_t attributes = 0;
};

// Each case starts from a header with orig 0:5020/1.7 and dest 0:5021/2.9, as a
// *.msg header leaves them, and applies its lines in order.
struct Case {
    const char* name;
    std::vector<std::string> lines;
    Expect expected;
};

// Zone 0 shows whether a line has supplied the zone. The points 7 and 9 are neither zero nor
// equal, so a point that was kept can be told from one that was cleared or taken from the other
// address.
const FtnAddress kStartOrig = addr(0, 5020, 1, 7);
const FtnAddress kStartDest = addr(0, 5021, 2, 9);

TEST(ApplyControlLine, Table) {
    // INTL names the destination first and the sender second. In the case with a later INTL, MSGID
    // makes the sender 2:5020/1.3; then "1:2/3 1:4/5" gives 1:4/5 with point 3 kept, and the
    // destination becomes 1:2/3 with its point 9. An origin address without a point does clear it:
    // 7 becomes 0. Literals are split after \x01 before an F, which would otherwise be read as a
    // hex digit of the escape.
    const Case cases[] = {
        {"INTL sets zone, net and node, keeps both points",
         {"\x01INTL 2:5021/2 2:5020/1\n"},
         {addr(2, 5020, 1, 7), addr(2, 5021, 2, 9)}},
        {"INTL with two arguments changes nothing", {"\x01INTL 2:5021/2\n"}, {kStartOrig, kStartDest}},
        {"INTL with a partial address takes only the full one",
         {"\x01INTL 5021/2 2:5020/1\n"},
         {addr(2, 5020, 1, 7), kStartDest}},
        {"MSGID gives the whole sender address, point and domain included",
         {"\x01MSGID: 2:5020/1.3@fidonet 1a2b3c4d\n"},
         {addr(2, 5020, 1, 3, "fidonet"), kStartDest}},
        {"MSGID that is no FidoNet address", {"\x01MSGID: <abc@example.com> 1\n"}, {kStartOrig, kStartDest}},
        {"MSGID without colon is another keyword", {"\x01MSGID 2:5020/1.3 1\n"}, {kStartOrig, kStartDest}},
        {"a later INTL replaces what MSGID set, but not its point",
         {"\x01MSGID: 2:5020/1.3 1\n", "\x01INTL 1:2/3 1:4/5\n"},
         {addr(1, 4, 5, 3), addr(1, 2, 3, 9)}},
        {"FMPT and TOPT set the points", {"\x01" "FMPT 3\n", "\x01TOPT 12\n"}, {addr(0, 5020, 1, 3), addr(0, 5021, 2, 12)}},
        {"FMPT in lower case changes nothing", {"\x01" "fmpt 3\n"}, {kStartOrig, kStartDest}},
        {"the keyword's first letter must be upper case, the rest need not",
         {"\x01" "Fmpt 4\n"},
         {addr(0, 5020, 1, 4), kStartDest}},
        {"FLAGS words set bits, also inside tokens",
         {"\x01" "FLAGS HLD CFM xmail\n"},
         {kStartOrig, kStartDest, AttrHold | AttrConfirmReq | AttrXma}},
        {"FLAGS adds to the bits already there", {"\x01" "FLAGS DIR\n", "\x01" "FLAGS IMM\n"},
         {kStartOrig, kStartDest, AttrDirect | AttrImmediate}},
        {"origin takes the address in the last parentheses",
         {" * Origin: Station (with a remark) (2:5020/100.5)\n"},
         {addr(2, 5020, 100, 5), kStartDest}},
        {"origin without a full address changes nothing", {" * Origin: Station (5020/100)\n"}, {kStartOrig, kStartDest}},
        {"origin with the parentheses the wrong way round", {" * Origin: Station )2:5020/100(\n"}, {kStartOrig, kStartDest}},
        {"origin matched without case", {" * ORIGIN: Station (2:5020/100)\n"}, {addr(2, 5020, 100, 0), kStartDest}},
        {"origin indented differently is text", {"* Origin: Station (2:5020/100)\n"}, {kStartOrig, kStartDest}},
        {"plain text and SEEN-BY change nothing",
         {"INTL 2:1/1 2:1/2\n", "SEEN-BY: 5020/1 2\n", "\x01PATH: 5020/1\n", "\x01\n", "\n"},
         {kStartOrig, kStartDest}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new header for every case, while the lines inside a case build on one another. That is
        // what the cases with two FLAGS lines or with MSGID before INTL depend on.
        MsgHeader h;
        h.orig = kStartOrig;
        h.dest = kStartDest;
        for (const std::string& line : c.lines) applyControlLine(line, h);
        EXPECT_EQ(h.orig, c.expected.orig);
        EXPECT_EQ(h.dest, c.expected.dest);
        EXPECT_EQ(h.attributes, c.expected.attributes);
    }
}

TEST(ApplyControlLine, LooksAtTheFirst255CharactersOnly) {
    // The \x01 and "FLAGS " take 7 characters. With 240 blanks HLD fills places 248 to 250 and is
    // found; with 250 blanks it would begin at place 258, past the limit, and the bits stay 0.
    for (auto [blanks, expected] : {std::pair<size_t, uint32_t>{240, AttrHold}, {250, 0}}) {
        MsgHeader h;
        applyControlLine("\x01" "FLAGS " + std::string(blanks, ' ') + "HLD\n", h);
        EXPECT_EQ(h.attributes, expected) << blanks;
    }
}

TEST(ApplyControlLine, MissingPartsComeFromTheReference) {
    MsgHeader h;
    FtnAddress primary = addr(2, 5020, 999, 0);
    // The address "2:5030/" ends before its node, and the node 999 comes from the reference. Zone
    // and net are given in the line, so the 5020 of the reference is not used.
    applyControlLine("\x01MSGID: 2:5030/ 1\n", h, primary);
    EXPECT_EQ(h.orig, addr(2, 5030, 999, 0));
}

}  // namespace

namespace {

// Joins the lines in order, so a line that is lost, doubled or moved shows in the result. An empty
// line leaves no trace in it.
std::string joined(const TextLines& lines) {
    std::string out;
    for (const TextLine& l : lines) out += l.text;
    return out;
}

}  // namespace

// A message as read (control lines inside the text, as a *.msg file holds
// them) split for the write into a base of each format.
TEST(SeparateControlLines, KludgesGoApartTheTrailerByFormat) {
    // Hides the Case of the table above inside this test; read is the text as it came, control and
    // text are what the split must make of it.
    struct Case {
        const char* name;
        int format;
        std::vector<std::string> read;
        std::string control;
        std::string text;
    };
    // The \x01 lines before "Hi." are the head and those after the origin line are the trailer.
    // The FWD line stands between them, inside the message, and has to stay there although it
    // begins with \x01 like the others.
    const std::vector<std::string> echo = {"\x01MSGID: 2:5020/1 1\n", "\x01PID: x\n", "Hi.\n",
                                           "\x01" "FWD: quoted kludge\n", " * Origin: o (2:5020/1)\n",
                                           "SEEN-BY: 5020/1\n", "\x01PATH: 5020/1\n", "\x01" "FLAGS DIR\n"};
    // In the Squish and *.msg cases the last FLAGS line leaves the trailer and joins the head
    // lines, while SEEN-BY and PATH stay behind the origin. For JAM all three go, in the order
    // they were read. A SEEN-BY without its colon, with no origin line before it, is plain text.
    const Case cases[] = {
        {"Squish keeps SEEN-BY and PATH in the text, FLAGS goes up", FormatSquish, echo,
         "\x01MSGID: 2:5020/1 1\n\x01PID: x\n\x01" "FLAGS DIR\n",
         "Hi.\n\x01" "FWD: quoted kludge\n * Origin: o (2:5020/1)\nSEEN-BY: 5020/1\n\x01PATH: 5020/1\n"},
        {"*.msg the same", FormatFido, echo, "\x01MSGID: 2:5020/1 1\n\x01PID: x\n\x01" "FLAGS DIR\n",
         "Hi.\n\x01" "FWD: quoted kludge\n * Origin: o (2:5020/1)\nSEEN-BY: 5020/1\n\x01PATH: 5020/1\n"},
        {"JAM takes the whole trailer", FormatJam, echo,
         "\x01MSGID: 2:5020/1 1\n\x01PID: x\n" "SEEN-BY: 5020/1\n\x01PATH: 5020/1\n\x01" "FLAGS DIR\n",
         "Hi.\n\x01" "FWD: quoted kludge\n * Origin: o (2:5020/1)\n"},
        {"nothing but control lines", FormatJam, {"\x01MSGID: 2:5020/1 1\n", ""}, "\x01MSGID: 2:5020/1 1\n", ""},
        {"no control lines", FormatSquish, {"Just text\n", "SEEN-BY lookalike in the text\n", "end\n"}, "",
         "Just text\nSEEN-BY lookalike in the text\nend\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MsgHeader h;
        // Everything goes into bodyLines first, with controlLines empty, as after reading a *.msg
        // file. The call then divides that one list into two.
        for (const std::string& line : c.read) h.bodyLines.push_back(TextLine{line});
        separateControlLines(h, c.format);
        EXPECT_EQ(joined(h.controlLines), c.control);
        EXPECT_EQ(joined(h.bodyLines), c.text);
    }
}
