// Printing without a screen: the printer control strings, which names are
// printers, the printed layout of a message, and the real body's tear line
// and origin kept on writing and put back on reading.

#include <gtest/gtest.h>

#include "config/settings.h"
#include "messages/editor/body_file.h"
#include "messages/print/body_export.h"
#include "messages/print/printed_message.h"

namespace {

TEST(PrinterControlBytes, QuotedTextAsItIsBackslashNumbersAsBytesTheRestLeftOut) {
    const struct {
        const char* value;
        std::string bytes;
    } cases[] = {
        {R"("ab"\27\69)", "ab\x1b" "E"},
        {R"(\27"text"\12)", "\x1btext\x0c"},
        {R"(ESC \27 junk "x y")", "\x1bx y"},  // blanks and words outside quotes vanish
        {R"("a\27b")", "a\\27b"},              // no numbers inside quotes
        {R"(\ "q)", "q"},                      // a lone backslash; an open quote runs to the end
        {R"(\300)", std::string(1, char(300 & 0xFF))},
        {"", ""},
    };
    for (const auto& c : cases) EXPECT_EQ(printerControlBytes(c.value), c.bytes) << c.value;
}

TEST(PrintTarget, PortsAreLptWithADigitOrPrn) {
    const struct {
        const char* name;
        bool printer;
        int port;
    } cases[] = {
        {"LPT1", true, 0}, {"lpt2", true, 1}, {"Lpt8:", true, 7}, {"LPT9", true, 0}, {"LPT0", true, 0},
        {"prn", true, 0},  {"PRN", true, 0},  {"LPT", false, 0},  {"LPTX", false, 0}, {"lectrn.out", false, 0},
        {"PRN.txt", false, 0},
    };
    for (const auto& c : cases) {
        const PrintTarget t = printTarget(c.name);
        EXPECT_EQ(t.printer, c.printer) << c.name;
        EXPECT_EQ(t.port, c.port) << c.name;
    }
}

class PrintedLayout : public ::testing::Test {
protected:
    void SetUp() override {
        area.tag = "NETMAIL";
        area.description = "Netmail";
        area.setType(FormatFido, KindNet);
        h.relNumber = 3;
        h.number = 17;
        h.from = "Joe Sysop";
        h.orig = FtnAddress{2, 5020, 1, 0, "fidonet"};
        h.to = "John Doe";
        h.dest = FtnAddress{2, 5020, 99, 4, ""};
        h.subject = "Kernel news";
        h.attributes = AttrPrivate | AttrLocal;
        h.written = DateTime{5, 30, 12, 15, 4, 125};
    }
    Settings settings = Settings::defaults("/nonexistent", 80);
    AreaDef area;
    MsgHeader h;
};

TEST_F(PrintedLayout, NetmailMessageWithArrivalAgainstTheExpectedText) {
    h.arrivedValid = true;
    h.arrived = DateTime{0, 1, 13, 16, 4, 125};
    const std::string rule = std::string(79, char(196)) + "\n";
    const std::string expected =
        rule +
        " Area: NETMAIL (Netmail)\n"
        " Msgs: 3 von 42 (#17)                                                  pvt loc \n"
        " Von:  Joe Sysop                      2:5020/1              15 Mai 25 12:30:05\n"
        " An  : John Doe                       2:5020/99.4           16 Mai 25 13:01:00\n"
        " Subj: Kernel news                                                             \n" +
        rule +
        "Hello John,\n"
        "\n"
        "the end\n";
    EXPECT_EQ(printedMessage(settings, area, h, 42, {"Hello John,\n", "\n", "the end\r\nafter the CR"}), expected);
}

TEST_F(PrintedLayout, EchomailHidesTheRecipientAddressAndGatedMailShowsTheRfcSender) {
    area.setType(FormatFido, KindEcho);
    h.attributes = 0;
    h.derived.rfcFrom = "joe@example.org (Joe Sysop)";
    const std::string header = printedHeader(settings, area, h, 42);
    EXPECT_NE(header.find(" Von : joe@example.org (Joe Sysop)" + std::string(52 - 27, ' ') + " 15 Mai 25 12:30:05\n"),
              std::string::npos)
        << header;
    // No arrival: the address column is 24 wide, and empty outside netmail.
    EXPECT_NE(header.find(" An  : John Doe" + std::string(22, ' ') + " " + std::string(24, ' ') + "\n"),
              std::string::npos)
        << header;
    EXPECT_EQ(header.find("2:5020/99.4"), std::string::npos);
    // Long fields are cut to their columns.
    h.subject = std::string(100, 'S');
    EXPECT_NE(printedHeader(settings, area, h, 42).find(" Subj: " + std::string(72, 'S') + "\n"), std::string::npos);
}

EditLines linesOf(const std::vector<std::string>& texts) {
    EditLines lines;
    for (const std::string& t : texts) lines.push_back(makeEditLine(t));
    return lines;
}

std::vector<std::string> textsOf(const EditLines& lines) {
    std::vector<std::string> out;
    for (const EditLine& l : lines) out.push_back(l.text);
    return out;
}

TEST(RealBody, WrittenWithoutTearAndOriginAndReadBackWithThem) {
    const std::vector<std::string> body = {"\x01MSGID: 2:5020/1 1234abcd\n", "Hello,\n", "a soft ", "line\n",
                                           "--- Lectern\n", " * Origin: Somewhere (2:5020/1)\n"};
    KeptEnding kept;
    const std::string text = realBodyText(linesOf(body), kept);
    EXPECT_EQ(text, "Hello,\na soft line\n");
    EXPECT_EQ(kept.tearLine, "--- Lectern\n");
    EXPECT_EQ(kept.origin, " * Origin: Somewhere (2:5020/1)\n");
    // The file, read back unchanged, gives the body with its tear line and origin at the end.
    const EditLines read = withKeptEnding(linesOf({"Hello,\n", "a soft line\n"}), kept);
    EXPECT_EQ(textsOf(read), (std::vector<std::string>{"Hello,\n", "a soft line\n", "--- Lectern\n",
                                                       " * Origin: Somewhere (2:5020/1)\n"}));
    // Used up: the next read adds nothing.
    EXPECT_FALSE(kept.tearLine || kept.origin);
    EXPECT_EQ(textsOf(withKeptEnding(linesOf({"x\n"}), kept)), std::vector<std::string>{"x\n"});
}

TEST(RealBody, ALaterLineReplacesTheKeptOneAndTheFileLosesItsOwn) {
    KeptEnding kept;
    realBodyText(linesOf({"---\n", " * ORIGIN: first\n", "text\n", "--- second\n"}), kept);
    EXPECT_EQ(kept.tearLine, "--- second\n");
    EXPECT_EQ(kept.origin, " * ORIGIN: first\n");
    // "----" and "---x" are text, not tear lines.
    realBodyText(linesOf({"----\n", "---x\n"}), kept);
    EXPECT_EQ(kept.tearLine, "--- second\n");
    // A file of nothing but a tear line keeps one empty line before the kept ones.
    const EditLines read = withKeptEnding(linesOf({"--- other\n"}), kept);
    EXPECT_EQ(textsOf(read), (std::vector<std::string>{"\n", "--- second\n", " * ORIGIN: first\n"}));
}

}  // namespace
