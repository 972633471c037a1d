// Changing a stored message on the screen: the header change writes the
// message once in its character set with fresh control lines, a cancelled
// change leaves the message unlocked and as it was, and the text change runs
// the editor and gives the origin line the sender address.

#include "config/charset/char_maps.h"
#include "messages/compose_view/compose_commands.h"
#include "tests/screens/screens_fixture.h"

namespace {

const std::string kLatin1Body = "Gr\xfc\xdf" "e aus W\xfcrzburg.\n";

class MessageChangeScreenTest : public ScreensTest {
protected:
    void SetUp() override {
        ScreensTest::SetUp();
        ASSERT_EQ(readMaps(LECTERN_BIN_DIR, maps), MapStatus::Ok);
        program->charMaps = &maps;
        config->settings.jamPath = dir;  // the tosser's side files go there
        config->settings.defaultSettings.xlatExport = "LATIN-1";
        echo = addArea("LINUX.GER");
        config->areas[echo].address = config->settings.primaryAddress;
        auto base = openBase(echo);
        ASSERT_TRUE(base);
        clearHeader(base->header);
        base->header.from = "J\xfcrgen Wei\xdf";
        base->header.to = "All";
        base->header.subject = "Alte ISDN-Karten";
        base->header.orig = FtnAddress{2, 5020, 1, 0, ""};
        base->header.attributes = AttrLocal;
        base->header.written = DateTime{0, 30, 12, 1, 4, 124};
        base->header.bodyLines = {TextLine{"\x01MSGID: 2:5020/1 12345678\n"}, TextLine{"\x01" "CHRS: LATIN-1 2\n"},
                                  TextLine{kLatin1Body}, TextLine{"--- Old\n"},
                                  TextLine{" * Origin: Somewhere (2:5020/99)\n"}};
        ASSERT_EQ(base->write(0), 1);
        base->closeMessage();
        base->close();
    }

    struct Stored {
        MsgHeader header;
        std::vector<std::string> lines;
        size_t count(const std::string& start) const {
            size_t n = 0;
            for (const std::string& l : lines) n += l.starts_with(start) ? 1 : 0;
            return n;
        }
    };
    Stored stored(int rel = 1) {
        auto base = openBase(echo);
        Stored s;
        EXPECT_EQ(base->select(rel), 1);
        EXPECT_EQ(base->read(ReadText), 1);
        s.header = base->header;
        for (const TextLine& l : base->header.bodyLines) s.lines.push_back(l.text);
        base->closeMessage();
        base->close();
        return s;
    }

    CharMaps maps;
    size_t echo = 0;
};

TEST_F(MessageChangeScreenTest, HeaderChangeKeepsTheCharacterSetAndWritesFreshControlLines) {
    ComposingScreens composing(*program);
    auto base = openBase(echo);
    press({keys::Tab, keys::Tab});  // from the recipient past its address to the subject
    type("Neue Frage");
    press({keys::Enter});
    ASSERT_TRUE(composing.changeHeader(*base, echo, 1));
    base->close();

    const Stored s = stored();
    EXPECT_EQ(s.header.subject, "Neue Frage");
    EXPECT_EQ(s.header.from, "J\xfcrgen Wei\xdf") << "the name goes back in LATIN-1 once";
    EXPECT_EQ(s.count(kLatin1Body), 1u) << "the text is translated into LATIN-1 once, not twice";
    EXPECT_EQ(s.count("\x01MSGID: "), 1u);
    EXPECT_EQ(s.count("\x01MSGID: 2:5020/1 12345678"), 0u) << "a fresh MSGID";
    EXPECT_EQ(s.count("\x01" "CHRS: LATIN-1 2"), 1u);
    EXPECT_EQ(s.count("\x01PID: "), 1u);
}

TEST_F(MessageChangeScreenTest, CancelledChangeLeavesTheMessageUnlockedAndUnchanged) {
    ComposingScreens composing(*program);
    auto base = openBase(echo);
    type("Somebody else");
    press({keys::Esc});
    EXPECT_FALSE(composing.changeHeader(*base, echo, 1));
    ASSERT_EQ(base->select(1), 1);
    EXPECT_EQ(base->lockMessage(), 1) << "the change let go of its lock";
    base->unlockMessage();
    base->close();
    const Stored s = stored();
    EXPECT_EQ(s.header.to, "All");
    EXPECT_EQ(s.count("\x01MSGID: 2:5020/1 12345678"), 1u);
}

TEST_F(MessageChangeScreenTest, TextChangeRunsTheEditorAndPutsTheSenderAddressIntoTheOrigin) {
    ComposingScreens composing(*program);
    auto base = openBase(echo);
    press({keys::F10});     // the header as it is
    type("i");              // EDITMENU: the internal editor
    type("Nachtrag: ");     // typed in front of the first line
    press({0x3C00});        // F2: save, and the save menu ...
    press({0x3C00});        // ... saves
    ASSERT_TRUE(composing.changeMessage(*base, echo, 1));
    base->close();

    const Stored s = stored();
    EXPECT_EQ(s.count("Nachtrag: " + kLatin1Body), 1u);
    EXPECT_EQ(s.count(" * Origin: Somewhere (2:5020/1)"), 1u) << "the origin names the sender";
    EXPECT_EQ(s.count("\x01MSGID: 2:5020/1 12345678"), 0u);
    EXPECT_EQ(s.count("\x01MSGID: "), 1u);
}

}  // namespace
