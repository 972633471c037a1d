// Loading messages from a real base: marking read, the stored header left as
// the base had it, clamping, twit skipping and blanking.

#include <gtest/gtest.h>

#include "messages/reader/message_reader.h"
#include "reader_test_support.h"

using namespace reader_test;

namespace {

// Drives MessageReader over one message base in a temporary directory and compares two views of
// each message: the header the reader holds in memory and the header a second opening of the area
// reads back. Tests write messages through the fixture's base, then give a reader that base and a
// pointer to the area. The area points at areaSettings, so a twit list changed later applies to a
// reader that already exists.
class MessageReaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        settings = userSettings();
        area = fidoArea(dir.path());
        area.settings = &areaSettings;
        base = openBase(area, settings);
        // A fatal failure in SetUp keeps gtest from running the test body, so the tests can use
        // base without checking it.
        ASSERT_TRUE(base);
    }
    void add(const Message& m) { writeMessage(*base, m); }
    // Reads through a fresh handle while base stays open, so the result is what reached storage
    // and not what the reader or the fixture's base has in memory.
    MsgHeader storedHeader(int n) {
        auto again = openBase(area, settings);
        EXPECT_TRUE(again && again->select(n) && again->read(ReadHeader));
        MsgHeader h = again->header;
        again->close();
        return h;
    }

    // Members are destroyed in reverse order, so base goes before the directory that holds its
    // files.
    TempDir dir;
    Settings settings;
    AreaSettings areaSettings;
    AreaDef area;
    std::unique_ptr<MsgBase> base;
};

TEST_F(MessageReaderTest, LoadingMarksReadInTheBase) {
    Message toMe;
    toMe.to = "Joe Sysop";
    add(toMe);
    Message localToMe = toMe;
    localToMe.attributes = AttrLocal;
    add(localToMe);
    Message toOther;
    toOther.to = "Somebody Else";
    toOther.timesRead = 4;
    add(toOther);
    Message received = toOther;
    received.attributes = AttrReceived;
    add(received);

    MessageReader reader(base.get(), &area, settings, nullptr);
    struct Case {
        int number;
        uint16_t storedTimes;
        bool received;
    };
    // Message 1 is to the user and gains the received mark. Message 2 is too, but is local and
    // only counted. Message 3 goes from 4 to 5 without a mark, and 4 keeps the mark it had.
    const Case cases[] = {{1, 1, true}, {2, 1, false}, {3, 5, false}, {4, 5, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        ASSERT_TRUE(reader.loadMessage(c.number));
        ASSERT_NE(reader.current(), nullptr);
        // The header on screen still shows the old counter.
        EXPECT_EQ(reader.current()->timesRead, uint16_t(c.storedTimes - 1));
        EXPECT_EQ(hasAttribute(*reader.current(), AttrReceived), c.received);
        MsgHeader stored = storedHeader(c.number);
        EXPECT_EQ(stored.timesRead, c.storedTimes);
        EXPECT_EQ(hasAttribute(stored, AttrReceived), c.received);
    }

    // With markRead off nothing is written.
    reader.markRead = false;
    // Message 1 was already counted once above, so a stored 1 shows that this load added nothing.
    ASSERT_TRUE(reader.loadMessage(1));
    EXPECT_EQ(storedHeader(1).timesRead, 1);
}

TEST_F(MessageReaderTest, MarkingReadLeavesTheStoredNamesAndAddressesAlone) {
    CharMaps maps;
    CharMap latin;
    latin.sourceName = "LATIN-1";
    latin.targetName = "IBMPC";
    for (size_t i = 0; i < kMapPairCount; ++i) latin.setPair(i, 1, '?');
    // Pairs are indexed by character minus 128: 0xE9 is 233, so pair 105 gets 0x82. A translated
    // name then ends in \x82 and an untouched one in \xE9.
    latin.setPair(0xE9 - 128, 0, 0x82);
    maps.readLevel2.push_back(latin);

    Message m;
    m.from = "Ren\xE9";
    m.subject = "Caf\xE9";
    m.orig = FtnAddress{2, 5020, 99, 0, ""};
    // Each control line and the origin changes only the header in memory. \x01 is a literal of its
    // own because C and F are hex digits and would be read as part of the escape.
    m.body = {"\x01" "CHRS: LATIN-1 2\n", "\x01" "FLAGS HLD\n", "caf\xE9\n", " * Origin: x (1:2/3.4)\n"};
    add(m);
    MessageReader reader(base.get(), &area, settings, &maps);
    ASSERT_TRUE(reader.loadMessage(1));
    EXPECT_EQ(reader.current()->from, "Ren\x82");
    EXPECT_EQ(formatAddress(reader.current()->orig), "1:2/3.4");
    EXPECT_TRUE(hasAttribute(*reader.current(), AttrHold));

    MsgHeader stored = storedHeader(1);
    EXPECT_EQ(stored.timesRead, 1);
    EXPECT_EQ(stored.from, "Ren\xE9");
    EXPECT_EQ(stored.subject, "Caf\xE9");
    EXPECT_EQ(stored.orig.net, 5020);
    EXPECT_FALSE(hasAttribute(stored, AttrHold));
}

TEST_F(MessageReaderTest, NumbersAreClampedAndAnEmptyAreaHasNoMessage) {
    MessageReader reader(base.get(), &area, settings, nullptr);
    // The same reader is used before and after the messages are added, so it has to take the count
    // from the base at each load.
    EXPECT_FALSE(reader.loadMessage(1));
    EXPECT_EQ(reader.current(), nullptr);
    for (int i = 0; i < 3; ++i) {
        Message m;
        m.subject = "Message " + std::to_string(i + 1);
        add(m);
    }
    ASSERT_TRUE(reader.loadMessage(0));
    EXPECT_EQ(reader.currentNumber(), 1);
    ASSERT_TRUE(reader.loadMessage(99));
    EXPECT_EQ(reader.currentNumber(), 3);
    EXPECT_EQ(reader.current()->subject, "Message 3");
}

TEST_F(MessageReaderTest, WalkingPassesIgnoredTwitsAndBlankHidesTheBody) {
    areaSettings.twits = {{1, "Twit", "*", TwitIgnore}, {1, "Blanked", "*", TwitBlank}};
    for (const char* from : {"Friend", "Blanked", "Friend", "Twit", "Twit"}) {
        Message m;
        m.from = from;
        add(m);
    }
    MessageReader reader(base.get(), &area, settings, nullptr);
    ASSERT_TRUE(reader.loadMessage(2));
    // A blanked twit still loads and counts as a stop; only its body is hidden.
    EXPECT_FALSE(reader.bodyVisible);
    EXPECT_EQ(reader.twitAction(), TwitBlank);
    EXPECT_FALSE(reader.isSkipped());

    // From the last message backward: the last one that is not a twit.
    EXPECT_EQ(reader.findMessage(false, {}, base->count()), 3);
    EXPECT_EQ(reader.findMessage(true), 3);
    ASSERT_TRUE(reader.loadMessage(3));
    EXPECT_TRUE(reader.bodyVisible);
    // Messages 4 and 5 are both ignored twits, so nothing is left after 3. The result 0 can mean
    // "none" because numbers start at 1.
    EXPECT_EQ(reader.findMessage(true), 0);

    // Every message a twit: nothing to find.
    areaSettings.twits = {{1, "*", "*", TwitIgnore}};
    EXPECT_EQ(reader.findMessage(false, {}, base->count()), 0);
    EXPECT_EQ(reader.findMessage(true, {}, 1), 0);
}

TEST_F(MessageReaderTest, Rot13StaysOnForLaterMessagesAndTogglesBack) {
    Message m;
    m.body = {"Hello\n", "--- tear\n"};
    add(m);
    add(m);
    MessageReader reader(base.get(), &area, settings, nullptr);
    reader.rot13 = true;
    ASSERT_TRUE(reader.loadMessage(1));
    EXPECT_EQ(texts(reader.current()->bodyLines), (std::vector<std::string>{"Uryyb\n", "--- tear\n"}));
    ASSERT_TRUE(reader.loadMessage(2));
    EXPECT_EQ(reader.current()->bodyLines.front().text, "Uryyb\n");
    // ROT13 is its own inverse, so one more pass over the loaded lines turns "Uryyb" back into
    // "Hello". The tear line is expected unrotated throughout.
    reader.applyRot13Once();
    EXPECT_EQ(reader.current()->bodyLines.front().text, "Hello\n");
    EXPECT_EQ(std::string(reader.displayLines().front().text, 5), "Hello");
}

}  // namespace
