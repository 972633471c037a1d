/*
 * Feeds KeyDecoder the bytes terminals send and compares the keys and mouse reports that come out.
 * The tables decode whole inputs with decodeAll or decodeInputs, using a new decoder for each row,
 * and turn the results into text so that a mismatch can be read. Other tests call feed and next by
 * hand to split a sequence at chosen places; the second argument of next tells whether the escape
 * delay has passed. A run over random bytes checks that nothing stays pending.
 */
#include "platform/key_decoder.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

struct Case {
    const char* what;
    // Built from a literal without a length, so a row cannot hold a NUL byte: the string would end
    // there.
    std::string bytes;
    std::vector<KeyCode> keys;
};

// Codes as text for gtest's messages. A four-digit code takes six bytes of buf with its blank and
// the NUL.
std::string hex(const std::vector<KeyCode>& keys) {
    std::string out;
    char buf[8];
    for (KeyCode k : keys) {
        std::snprintf(buf, sizeof buf, "%04X ", k);
        out += buf;
    }
    return out;
}

}  // namespace

// What xterm (and its relatives) and the Linux console send, and the key codes
// that come out.
TEST(KeyDecoder, TerminalInputTable) {
    // The modifier parameter is 1 plus Shift 1, Alt 2 and Ctrl 4: 5 is Ctrl, and 7 is Ctrl with
    // Alt, which gives the Ctrl code. In ESC [27;5;104~ the 104 is 'h', so Ctrl-H gives 0x2308
    // with H's scan code, while DEL gives 0x0E08. Some literals are split because \x takes all hex
    // digits that follow: "\x1ba" would not be ESC and 'a'.
    const Case cases[] = {
        {"letters and digits", "aZ5 ", {0x1E61, 0x2C5A, 0x0635, 0x3920}},
        {"punctuation", "#.-", {0x0423, 0x342E, 0x0C2D}},
        {"Enter", "\r", {0x1C0D}},
        {"Ctrl-Enter is ^J", "\n", {0x1C0A}},
        {"Tab", "\t", {0x0F09}},
        {"Backspace as DEL", "\x7f", {0x0E08}},
        {"Backspace as ^H", "\x08", {0x0E08}},
        {"Ctrl-A", "\x01", {0x1E01}},
        {"Ctrl-Q", "\x11", {0x1011}},
        {"Ctrl-S", "\x13", {0x1F13}},
        {"Ctrl-C", "\x03", {0x2E03}},
        {"Ctrl-Y", "\x19", {0x2C19}},
        {"Ctrl-Z", "\x1a", {0x151A}},
        {"lone Esc", "\x1b", {0x011B}},
        {"two Esc presses", "\x1b\x1b", {0x011B, 0x011B}},
        {"Alt-a", "\x1b" "a", {0x1E00}},
        {"Alt-X", "\x1bX", {0x2D00}},
        {"Alt-1", "\x1b" "1", {0x7800}},
        {"Alt-Enter", "\x1b\r", {0x1C00}},
        {"Alt-Backspace", "\x1b\x7f", {0x0800}},
        {"Alt with a key that has no Alt code", "\x1b.", {0x342E}},
        {"Shift-Tab", "\x1b[Z", {0x0F00}},
        {"Up normal mode", "\x1b[A", {0x4800}},
        {"Up application mode", "\x1bOA", {0x4800}},
        {"Down Right Left", "\x1b[B\x1b[C\x1b[D", {0x5000, 0x4D00, 0x4B00}},
        {"Home End xterm", "\x1b[H\x1b[F", {0x4700, 0x4F00}},
        {"Home End application", "\x1bOH\x1bOF", {0x4700, 0x4F00}},
        {"Home End Linux console", "\x1b[1~\x1b[4~", {0x4700, 0x4F00}},
        {"Ins Del PgUp PgDn", "\x1b[2~\x1b[3~\x1b[5~\x1b[6~", {0x5200, 0x5300, 0x4900, 0x5100}},
        {"Ctrl-Up Ctrl-Left", "\x1b[1;5A\x1b[1;5D", {0x8D00, 0x7300}},
        {"Alt-Right Alt-Down", "\x1b[1;3C\x1b[1;3B", {0x9D00, 0xA000}},
        {"Shift-Up is Up", "\x1b[1;2A", {0x4800}},
        {"Ctrl-PgUp Ctrl-PgDn", "\x1b[5;5~\x1b[6;5~", {0x8400, 0x7600}},
        {"Ctrl-Home Ctrl-End", "\x1b[1;5H\x1b[1;5F", {0x7700, 0x7500}},
        {"Alt-Del Ctrl-Ins", "\x1b[3;3~\x1b[2;5~", {0xA300, 0x0400}},
        {"Ctrl-Alt-Up counts as Ctrl", "\x1b[1;7A", {0x8D00}},
        {"F1-F4 xterm", "\x1bOP\x1bOQ\x1bOR\x1bOS", {0x3B00, 0x3C00, 0x3D00, 0x3E00}},
        {"F5-F8", "\x1b[15~\x1b[17~\x1b[18~\x1b[19~", {0x3F00, 0x4000, 0x4100, 0x4200}},
        {"F9-F12", "\x1b[20~\x1b[21~\x1b[23~\x1b[24~", {0x4300, 0x4400, 0x8500, 0x8600}},
        {"F1-F5 Linux console", "\x1b[[A\x1b[[B\x1b[[C\x1b[[D\x1b[[E", {0x3B00, 0x3C00, 0x3D00, 0x3E00, 0x3F00}},
        {"Shift-F1 Ctrl-F3 Alt-F4", "\x1b[1;2P\x1b[1;5R\x1b[1;3S", {0x5400, 0x6000, 0x6B00}},
        {"Shift-F5 Ctrl-F10 Alt-F12", "\x1b[15;2~\x1b[21;5~\x1b[24;3~", {0x5800, 0x6700, 0x8C00}},
        {"rxvt Alt-Up (ESC ESC seq)", "\x1b\x1b[A", {0x9800}},
        {"rxvt Ctrl-Left", "\x1bOd", {0x7300}},
        {"rxvt Ctrl-PgUp", "\x1b[5^", {0x8400}},
        {"keypad Enter", "\x1bOM", {0x1C0D}},
        {"modifyOtherKeys Ctrl-Enter and Ctrl-Tab", "\x1b[27;5;13~\x1b[27;5;9~", {0x1C0A, 0x9400}},
        {"modifyOtherKeys keeps ^H ^I ^M ^J apart from Backspace Tab Enter",
         "\x1b[27;5;104~\x7f\x1b[27;5;105~\t\x1b[27;5;109~\r\x1b[27;5;106~",
         {0x2308, 0x0E08, 0x1709, 0x0F09, 0x320D, 0x1C0D, 0x240A}},
        {"CSI u Alt-Enter", "\x1b[13;3u", {0x1C00}},
        {"UTF-8 umlaut to CP437", "\xc3\xa4", {0x0084}},
        {"UTF-8 box drawing to CP437", "\xe2\x95\x94", {0x00C9}},
        {"UTF-8 without a CP437 byte is dropped", "\xe2\x82\xac" "a", {0x1E61}},
        {"terminal replies are dropped", "\x1b[?1;2c\x1b[<0;3;4Mx", {0x2D78}},
        {"unknown sequence is dropped", "\x1b[99~q", {0x1071}},
    };
    for (const Case& c : cases) {
        KeyDecoder decoder(437);
        // decodeAll takes the string as the complete input, so an ESC at its end comes out as Esc
        // instead of waiting. Rows for dropped sequences end in an ordinary key, which shows that
        // the decoder drops no more than the sequence.
        EXPECT_EQ(hex(decoder.decodeAll(c.bytes)), hex(c.keys)) << c.what;
    }
}

TEST(KeyDecoder, IncompleteSequencesWaitForTheEscapeDelay) {
    KeyDecoder decoder;
    KeyCode code = 0;
    decoder.feed("\x1b");
    EXPECT_EQ(decoder.next(code, false), KeyDecoder::Result::NeedMore);
    // Earlier pieces stay buffered: ESC, "[1;" and "5A" add up to ESC [1;5A, which is Ctrl-Up.
    decoder.feed("[1;");
    EXPECT_EQ(decoder.next(code, false), KeyDecoder::Result::NeedMore);
    decoder.feed("5A");
    ASSERT_EQ(decoder.next(code, false), KeyDecoder::Result::Key);
    EXPECT_EQ(code, 0x8D00);
    EXPECT_EQ(decoder.next(code, false), KeyDecoder::Result::Empty);

    // ESC and nothing after it within the delay is Esc.
    decoder.feed("\x1b");
    EXPECT_EQ(decoder.next(code, false), KeyDecoder::Result::NeedMore);
    // No new bytes came; only the flag differs. The ESC that was held back is now taken as a key
    // of its own.
    ASSERT_EQ(decoder.next(code, true), KeyDecoder::Result::Key);
    EXPECT_EQ(code, 0x011B);

    // Half a UTF-8 character waits too.
    decoder.feed("\xc3");
    EXPECT_EQ(decoder.next(code, false), KeyDecoder::Result::NeedMore);
    decoder.feed("\xb6");
    ASSERT_EQ(decoder.next(code, false), KeyDecoder::Result::Key);
    EXPECT_EQ(code, 0x0094);  // o umlaut
}

TEST(KeyDecoder, TerminalDescriptionSequencesWin) {
    KeyDecoder decoder;
    // The Linux console's description calls ESC [ 25 ~ kf13 (Shift-F1 by the
    // numbering of terminal descriptions), which we otherwise do not know.
    EXPECT_TRUE(decoder.decodeAll("\x1b[25~").empty());
    // The same sequence gave nothing a moment ago, so the key can only come from this entry.
    decoder.addSequence("\x1b[25~", 0x5400);
    // Were it accepted, the lone ESC below could come out as 0x1234 instead of Esc.
    decoder.addSequence("\x1b", 0x1234);  // one byte: ignored
    EXPECT_EQ(hex(decoder.decodeAll("\x1b[25~\x1b")), hex({0x5400, 0x011B}));

    bool sawUp5 = false, sawKf13 = false;
    for (const auto& cap : KeyDecoder::capabilities()) {
        // The flag needs both the name and the right code, so a missing entry fails as well as a
        // wrong one.
        if (cap.name == "kUP5") sawUp5 = cap.code == 0x8D00;
        if (cap.name == "kf13") sawKf13 = cap.code == 0x5400;
    }
    EXPECT_TRUE(sawUp5);
    EXPECT_TRUE(sawKf13);
}

TEST(KeyDecoder, CodePage866TurnsCyrillicIntoItsBytes) {
    KeyDecoder decoder(866);
    EXPECT_EQ(hex(decoder.decodeAll("\xd0\x90")), hex({0x0080}));  // CYRILLIC CAPITAL A
}

// Whatever bytes arrive (a pasted message full of escape sequences, line
// noise), decoding ends, consumes everything and never yields "no key".
TEST(KeyDecoder, ArbitraryBytesAlwaysDecodeToKeysAndNothingIsLeft) {
    // With a fixed seed, and % instead of a library distribution, each run tests the same strings,
    // so a failing round can be repeated.
    std::mt19937 random(12345);
    const std::string alphabet = std::string("\x1b[O;~0123456789ABCDPQRSZu^$@abcd\x7f\x08\r\n\t") +
                                 "\xc3\xa4\xe2\x95\x94\xf0\x9f\x98\x80\xff\x80";
    for (int round = 0; round < 2000; ++round) {
        std::string bytes;
        int length = int(random() % 40);
        // Bytes are picked one at a time, so UTF-8 characters and escape sequences are mostly torn
        // apart or joined wrongly. A length of 0 can occur too.
        for (int i = 0; i < length; ++i) bytes += alphabet[random() % alphabet.size()];
        KeyDecoder decoder;
        for (KeyCode code : decoder.decodeAll(bytes)) ASSERT_NE(code, 0) << round;
        EXPECT_FALSE(decoder.hasPending()) << round;
    }
}

namespace {

// A mouse report as "action button x,y" plus the modifiers, for comparing.
std::string describe(const KeyInput& input) {
    if (!input.mouse) {
        char buf[16];
        std::snprintf(buf, sizeof buf, "key %04X", input.code);
        return buf;
    }
    // Indexed by r.action, so the words must keep the order of the MouseReport actions, and a new
    // action needs its word here.
    static const char* const kActions[] = {"press", "release", "motion", "wheel-up",
                                           "wheel-down", "wheel-left", "wheel-right"};
    const MouseReport& r = input.report;
    std::string text = kActions[r.action];
    if (!r.isWheel()) text += " " + std::to_string(r.button);
    text += " " + std::to_string(r.x) + "," + std::to_string(r.y);
    if (r.shift) text += " shift";
    if (r.alt) text += " alt";
    if (r.ctrl) text += " ctrl";
    return text;
}

std::string describeAll(const std::vector<KeyInput>& inputs) {
    std::string text;
    // The parentheses matter: + binds tighter than ?:, so without them the first input would be
    // left out of the text.
    for (const KeyInput& input : inputs) text += (text.empty() ? "" : " | ") + describe(input);
    return text;
}

}  // namespace

TEST(KeyDecoder, MouseReportsTable) {
    struct MouseCase {
        const char* what;
        std::string bytes;
        const char* inputs;
    };
    // SGR positions count from 1 and reports from 0. The button number adds 4 for Shift, 8 for
    // Alt, 16 for Ctrl, 32 for motion and 64 for the wheel: 84 is 64 + 16 + 4, wheel-up with Shift
    // and Ctrl. The old form sends three bytes, each raised by 32: in "`+," they are 96, 43 and
    // 44, so button 64 at 11,12, reported as wheel-up 10,11. Its release is button 3, which does
    // not say which button was let go.
    const MouseCase cases[] = {
        {"SGR left press and release", "\x1b[<0;5;3M\x1b[<0;5;3m", "press 0 4,2 | release 0 4,2"},
        {"SGR middle and right", "\x1b[<1;1;1M\x1b[<2;80;25M", "press 1 0,0 | press 2 79,24"},
        {"SGR wheel", "\x1b[<64;10;7M\x1b[<65;10;7M", "wheel-up 9,6 | wheel-down 9,6"},
        {"SGR sideways wheel", "\x1b[<66;1;2M\x1b[<67;1;2M", "wheel-left 0,1 | wheel-right 0,1"},
        {"SGR modifiers", "\x1b[<4;2;2M\x1b[<8;2;2M\x1b[<16;2;2M\x1b[<84;3;3M",
         "press 0 1,1 shift | press 0 1,1 alt | press 0 1,1 ctrl | wheel-up 2,2 shift ctrl"},
        {"SGR past column 223", "\x1b[<0;300;240M\x1b[<0;224;1m", "press 0 299,239 | release 0 223,0"},
        {"SGR motion with a button held and with none", "\x1b[<32;4;4M\x1b[<35;6;4M", "motion 0 3,3 | motion 3 5,3"},
        {"SGR extra buttons", "\x1b[<128;1;1M\x1b[<129;1;1M", "press 7 0,0 | press 8 0,0"},
        {"keys around a report keep their order", "a\x1b[<0;2;3Mb", "key 1E61 | press 0 1,2 | key 3062"},
        {"old form: press, release, wheel", "\x1b[M #!\x1b[M##!\x1b[M`+,", "press 0 2,0 | release 3 2,0 | wheel-up 10,11"},
        {"old form with Ctrl", "\x1b[M0$$", "press 0 3,3 ctrl"},
        {"position 0 is no position", "\x1b[<0;0;5Mx", "key 2D78"},
        {"too few numbers", "\x1b[<0;5Mx", "key 2D78"},
        {"a released wheel is nonsense", "\x1b[<64;5;5mx", "key 2D78"},
        {"a report cut short by a key", "\x1b[<0;5;\rx", "key 1C0D | key 2D78"},
        {"a fourth number", "\x1b[<0;5;5;5Mx", "key 2D78"},
        {"the last cell a terminal can name", "\x1b[<0;99999;99999M", "press 0 99998,99998"},
        {"a position past any screen", "\x1b[<0;100000;5Mx\x1b[<0;5;999999Mx\x1b[<0;99999999999;5Mx",
         "key 2D78 | key 2D78 | key 2D78"},
    };
    for (const MouseCase& c : cases) {
        KeyDecoder decoder(437);
        // A report that is refused leaves no trace, and the x after it still arrives. When Enter
        // cuts a report short, the piece is lost but Enter itself is kept.
        EXPECT_EQ(describeAll(decoder.decodeInputs(c.bytes)), c.inputs) << c.what;
        EXPECT_FALSE(decoder.hasPending()) << c.what;
    }
}

TEST(KeyDecoder, AMouseReportInPiecesWaitsForItsEnd) {
    for (const std::string first : {"\x1b[", "\x1b[<6", "\x1b[<65;1", "\x1b[M", "\x1b[M`+"}) {
        SCOPED_TRACE(first);
        // Each piece must be a prefix of the whole chosen here, since the rest is cut off by
        // length. For the two-byte piece first[2] is the string's closing NUL, which may be read,
        // and the SGR form is chosen.
        const std::string whole = first[2] == 'M' ? "\x1b[M`+," : "\x1b[<65;10;12M";
        KeyDecoder decoder;
        KeyCode code = 0;
        decoder.feed(first);
        EXPECT_EQ(decoder.next(code, false), KeyDecoder::Result::NeedMore);
        decoder.feed(whole.substr(first.size()));
        ASSERT_EQ(decoder.next(code, false), KeyDecoder::Result::Mouse);
        EXPECT_EQ(decoder.mouseReport().action, first[2] == 'M' ? MouseReport::WheelUp : MouseReport::WheelDown);
        EXPECT_EQ(decoder.next(code, false), KeyDecoder::Result::Empty);
    }
    // The escape delay passes in the middle of one: the piece is dropped.
    KeyDecoder decoder;
    KeyCode code = 0;
    decoder.feed("\x1b[<0;3");
    // Unlike a lone ESC, which becomes Esc at this point, a report that has begun yields no key.
    EXPECT_EQ(decoder.next(code, true), KeyDecoder::Result::Empty);
    EXPECT_FALSE(decoder.hasPending());
}
