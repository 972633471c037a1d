// The Squish base through its MsgBase operations, on bases made in the test.

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <filesystem>

#include "foundation/shared_file.h"
#include "squish_test_support.h"

using namespace squish_test;

namespace {

// Drives a Squish base through open, write, read, select, remove and lock calls and compares the
// results with the raw bytes of .sqd (frames), .sqi (12-byte index entries) and .sql (last-read
// marks). The helpers read the files from disk on each call, so what is stored can be checked
// apart from what the object reports. Where a test patches the files, the base is closed first.
// Many tests end with squish::checkBase, where an empty string means no complaint. Messages have
// two numbers: the relative number shifts when an earlier message goes, the UMSGID stays.
class SquishBaseTest : public ::testing::Test {
protected:
    std::string path() const { return dir.file("area"); }
    std::string sqd() const { return readFile(path() + ".sqd"); }

    // Index entry k (1-based) as stored in .sqi.
    squish::IndexEntry indexEntry(int k) const {
        // Entry k starts at byte (k - 1) * 12, so k = 3 reads bytes 24 to 35; k must be from 1 to
        // the number of entries stored at that moment.
        std::string sqi = readFile(path() + ".sqi");
        squish::IndexEntry e;
        squish::parseIndexEntry(reinterpret_cast<const uint8_t*>(sqi.data()) + size_t(k - 1) * 12, e);
        return e;
    }

    // Writes max-messages and skip-count into the base header of a closed base.
    void setPurge(uint32_t maximum, uint32_t skip) {
        // The bytes around the two values go back as they were read, so anything a still open base
        // wrote in between would be lost.
        std::string data = sqd();
        put32(data, 124, maximum);
        put32(data, 12, skip);
        writeFile(path() + ".sqd", data);
    }

    ScratchDir dir;
};

TEST_F(SquishBaseTest, MissingBaseReadsEmptyAndTheFirstMessageCreatesIt) {
    SquishBase base(path(), 0);
    // A missing base is no error: open gives 1 and sets missing, and the area then behaves like an
    // empty one until something is written.
    ASSERT_EQ(base.open(), 1);
    EXPECT_TRUE(base.missing);
    EXPECT_EQ(base.count(), 0);
    EXPECT_EQ(base.getLastRead(), 0);
    EXPECT_EQ(base.setLastRead(0), 1);
    // The loop runs after setLastRead(0), so it also shows that setting the mark to 0 on a missing
    // base creates no .sql.
    for (const char* ext : {".sqd", ".sqi", ".sql"})
        EXPECT_FALSE(std::filesystem::exists(path() + ext)) << "opening made " << ext;
    ASSERT_EQ(addMessage(base, "A", "x"), 1);
    EXPECT_FALSE(base.missing);
    EXPECT_EQ(base.count(), 1);
    base.close();
    std::string data = sqd();
    EXPECT_EQ(readFile(path() + ".sqi").size(), 12u);
    EXPECT_TRUE(std::filesystem::exists(path() + ".sql"));
    EXPECT_EQ(le::get16(reinterpret_cast<const uint8_t*>(data.data())), 256);
    EXPECT_EQ(get32(data, 20), 2u);   // next UMSGID
    EXPECT_EQ(le::get16(reinterpret_cast<const uint8_t*>(data.data()) + 130), 28);
    EXPECT_EQ(le::getText(reinterpret_cast<const uint8_t*>(data.data()) + 24, 80), path());
    EXPECT_EQ(squish::checkBase(path()), "");
}

TEST_F(SquishBaseTest, HalfABaseOrNoPathIsAnError) {
    SquishBase noPath("", 0);
    EXPECT_EQ(noPath.open(), 0);
    EXPECT_EQ(noPath.lastError, ErrNoPath);

    // Only .sqd exists here, so the base is neither absent nor whole. Open must refuse it, must
    // not complete the pair by making .sqi, and must leave the .sqd it found as it is.
    writeFile(path() + ".sqd", std::string(256, '\0'));
    SquishBase base(path(), 0);
    EXPECT_EQ(base.open(), 0);
    EXPECT_EQ(base.lastError, ErrMissing);
    EXPECT_FALSE(std::filesystem::exists(path() + ".sqi"));
    EXPECT_EQ(sqd(), std::string(256, '\0'));
}

TEST_F(SquishBaseTest, FilesMadeElsewhereAreFoundWithoutRegardToCase) {
    {
        SquishBase base(path(), 0);
        ASSERT_EQ(base.open(), 1);
        addMessage(base, "Someone", "text\n");
    }
    for (const char* ext : {".sqd", ".sqi", ".sql"}) {
        std::string name = dir.file("AREA");
        name += ext;
        // Only the last three characters, the extension, are turned to upper case; the directory
        // part must keep its spelling or the rename would miss it.
        for (size_t i = name.size() - 3; i < name.size(); ++i) name[i] = char(std::toupper(name[i]));
        std::filesystem::rename(path() + ext, name);
    }
    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    EXPECT_EQ(base.count(), 1);
    // A lower-case .sqd here would mean that a second base had been made beside the upper-case
    // one. The check needs a file system that tells the two names apart.
    EXPECT_FALSE(std::filesystem::exists(path() + ".sqd"));
}

TEST_F(SquishBaseTest, WrittenMessageReadsBackFieldForField) {
    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    clearHeader(base.header);
    // h refers to the base's own header, so the reads further down fill the same object and h
    // shows their results.
    MsgHeader& h = base.header;
    h.from = "Alice Sender";
    h.to = "Bob Addressee";
    h.subject = "Greetings";
    h.orig = FtnAddress{2, 5020, 1, 4, ""};
    h.dest = FtnAddress{1, 1, 2, 0, ""};
    h.written = DateTime{10, 20, 13, 5, 6, 123};
    h.arrived = DateTime{12, 21, 14, 6, 6, 123};
    h.attributes = AttrPrivate | AttrLocal | AttrFileAttach | AttrDirect;  // DIR is not stored
    h.timesRead = 2;
    h.replyTo = 40;
    h.replies[0] = 41;
    h.replies[1] = 42;
    h.controlLines = lines({"\x01MSGID: 2:5020/1.4 12345678\n", "\x01PID: test\n", "\n"});
    h.rfcLines = lines({"From: alice@example.org\n"});
    h.bodyLines = lines({"Hello,\n", "\n", "second paragraph\n", "no line end"});
    // write(0) adds a new message; write with a relative number, as in later tests, replaces that
    // message.
    ASSERT_EQ(base.write(0), 1);
    EXPECT_EQ(base.header.number, 1);
    EXPECT_EQ(base.count(), 1);
    EXPECT_EQ(base.relToUid(1), 1);
    base.close();

    // Control information and text as other programs expect them.
    std::string data = sqd();
    // The first frame follows the 256-byte base header. After its 28-byte frame header and the
    // 238-byte message header, the control information starts at 256 + 28 + 238 = 522.
    const size_t frame = 256;
    EXPECT_EQ(get32(data, frame), 0xAFAE4453u);
    const uint32_t controlLength = get32(data, frame + 20);
    const size_t control = frame + 28 + 238;
    // Stored control lines lose their line ends and run together, the empty one leaves no trace,
    // and one NUL closes the block. controlLength counts that NUL, so the text starts right behind
    // it.
    EXPECT_EQ(data.substr(control, controlLength),
              std::string("\x01MSGID: 2:5020/1.4 12345678\x01PID: test") + '\0');
    // RFC lines go before the body and line ends become CR. The last line had none and gets none,
    // only the closing NUL.
    EXPECT_EQ(data.substr(control + controlLength),
              std::string("From: alice@example.org\rHello,\r\rsecond paragraph\rno line end") + '\0');
    // With a single frame in the file, the message length must be all that follows the frame
    // header: message header, control information and text.
    EXPECT_EQ(get32(data, frame + 16), data.size() - frame - 28);
    EXPECT_NE(get32(data, frame + 28) & (1u << 17), 0u);
    EXPECT_EQ(get32(data, frame + 28 + 214), 1u);
    EXPECT_EQ(indexEntry(1).hash, squishHash("Bob Addressee"));

    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    EXPECT_EQ(h.from, "Alice Sender");
    EXPECT_EQ(h.to, "Bob Addressee");
    EXPECT_EQ(h.subject, "Greetings");
    EXPECT_EQ(h.orig, (FtnAddress{2, 5020, 1, 4, ""}));
    EXPECT_EQ(h.dest, (FtnAddress{1, 1, 2, 0, ""}));
    EXPECT_EQ(h.written, (DateTime{10, 20, 13, 5, 6, 123}));
    EXPECT_EQ(h.arrived, (DateTime{12, 21, 14, 6, 6, 123}));
    EXPECT_EQ(h.arrivedValid, 1);
    // The set differs from the written one in two places: AttrDirect is gone, and AttrUnsent comes
    // back without having been set.
    EXPECT_EQ(h.attributes, AttrPrivate | AttrLocal | AttrFileAttach | AttrUnsent);
    EXPECT_EQ(h.timesRead, 1);
    EXPECT_EQ(h.replyTo, 40);
    EXPECT_EQ(h.replies[0], 41);
    EXPECT_EQ(h.replies[1], 42);
    EXPECT_EQ(h.number, 1);
    EXPECT_EQ(h.relNumber, 1);
    // textSize covers control information and text with their NULs, which here is everything from
    // the control information to the end of the file.
    EXPECT_EQ(h.textSize, int(data.size() - control));
    std::vector<std::string> body;
    for (const TextLine& l : h.bodyLines) body.push_back(l.text);
    // Reading puts the control lines at the front of bodyLines and gives them their line ends
    // back; the last body line stays without one.
    EXPECT_EQ(body, (std::vector<std::string>{"\x01MSGID: 2:5020/1.4 12345678\n", "\x01PID: test\n",
                                              "From: alice@example.org\n", "Hello,\n", "\n",
                                              "second paragraph\n", "no line end"}));
    EXPECT_EQ(base.closeMessage(), 1);
    EXPECT_EQ(base.closeMessage(), 0);

    // Header only, and the hash read that leaves the header alone.
    ASSERT_EQ(base.read(ReadHeader), 1);
    EXPECT_TRUE(h.bodyLines.empty());
    EXPECT_EQ(h.subject, "Greetings");
    ASSERT_EQ(base.read(ReadReplyChain), 1);
    EXPECT_TRUE(h.bodyLines.empty());
    // A marker that a full header read would overwrite with "Greetings"; it has to survive
    // ReadToHash.
    h.subject = "kept";
    ASSERT_EQ(base.read(ReadToHash), 1);
    EXPECT_EQ(uint32_t(h.toHash), squishHash("Bob Addressee"));
    EXPECT_EQ(h.subject, "kept");

    ASSERT_EQ(base.readRaw(0), 1);
    EXPECT_EQ(h.rawControl, std::string("\x01MSGID: 2:5020/1.4 12345678\x01PID: test") + '\0');
    EXPECT_EQ(h.rawText.substr(0, 5), "From:");
}

TEST_F(SquishBaseTest, TextRulesNulEndsItsPieceAndEmptyTexts) {
    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    // A NUL in the first 2048-byte piece hides the rest of that piece only.
    std::string first = "visible\rshown";
    // first has 13 characters; with the NUL and 2048 - 13 - 1 = 2034 fillers the first piece is
    // exactly full, so "next piece" opens the second one. One filler more or less would move that
    // border and change what is hidden.
    std::string body = first + '\0' + std::string(2048 - first.size() - 1, 'h') + "next piece\r";
    ASSERT_EQ(addMessage(base, "A", "x"), 1);
    ASSERT_EQ(addMessage(base, "B", ""), 2);  // nothing at all
    prepareMessage(base, "S", "C", "s", "");
    base.header.bodyLines.clear();
    base.header.controlLines = lines({"\x01MSGID: 1:2/3 4\n"});
    ASSERT_EQ(base.write(0), 1);  // control lines only
    base.close();

    // A body line may carry a NUL only when it comes from raw bytes; store one so.
    SquishBase raw(path(), 0);
    ASSERT_EQ(raw.open(), 1);
    ASSERT_EQ(raw.select(1), 1);
    ASSERT_EQ(raw.read(ReadText), 1);
    raw.header.bodyLines.clear();
    raw.header.bodyLines.push_back(TextLine{body});
    ASSERT_EQ(raw.write(1), 1);
    ASSERT_EQ(raw.select(1), 1);
    // The fillers vanish, and as no CR stood before the NUL, "shown" and "next piece" join into
    // one line.
    EXPECT_EQ(readBody(raw), "visible\nshownnext piece\n");
    ASSERT_EQ(raw.select(2), 1);
    EXPECT_EQ(readBody(raw), "");
    // An empty message reads as one line with nothing in it, not as an empty list.
    EXPECT_EQ(raw.header.bodyLines.size(), 1u);
    ASSERT_EQ(raw.select(3), 1);
    EXPECT_EQ(readBody(raw), "\x01MSGID: 1:2/3 4\n");
}

TEST_F(SquishBaseTest, SelectAndNumberRangeChecks) {
    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    for (int i = 0; i < 3; ++i) addMessage(base, "A", "t\n");
    ASSERT_EQ(base.select(2), 1);
    for (int bad : {0, 4, -1}) {
        // Cleared in each round, so the code checked below comes from this select and not from the
        // round before. A refused select leaves the earlier selection in place.
        base.lastError = 0;
        EXPECT_EQ(base.select(bad), 0);
        EXPECT_EQ(base.lastError, ErrRange);
        EXPECT_EQ(base.current, 2);
    }
    EXPECT_EQ(base.relToUid(0), 0);
    EXPECT_EQ(base.relToUid(4), 0);
    EXPECT_EQ(base.lastError, ErrMissing);
    EXPECT_EQ(base.uidToRel(3), 3);
    EXPECT_EQ(base.uidToRel(99), 0);
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.remove(), 1);
    // UMSGID 2 is no longer found, while UMSGID 3 keeps its number and moves down to relative
    // number 2.
    EXPECT_EQ(base.uidToRel(2), 0);
    EXPECT_EQ(base.uidToRel(3), 2);
    EXPECT_EQ(base.relToUid(2), 3);
}

TEST_F(SquishBaseTest, PurgeKeepsSkippedMessagesAndRemovesFromTheNextOne) {
    {
        SquishBase base(path(), 0);
        ASSERT_EQ(base.open(), 1);
        for (int i = 1; i <= 4; ++i) addMessage(base, "A", "message " + std::to_string(i) + "\n");
    }
    // With a maximum of 3, the fifth message makes two too many. The skip count of 1 protects
    // message 1, so 2 and 3 go and 1, 4 and 5 stay. Opening alone purges nothing, so the count is
    // still 4 before the add.
    setPurge(3, 1);
    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), 4);
    EXPECT_EQ(addMessage(base, "A", "message 5\n"), 5);
    ASSERT_EQ(base.count(), 3);
    EXPECT_EQ(base.relToUid(1), 1);
    EXPECT_EQ(base.relToUid(2), 4);
    EXPECT_EQ(base.relToUid(3), 5);
    ASSERT_EQ(base.select(2), 1);
    EXPECT_EQ(readBody(base), "message 4\n");
    base.close();
    EXPECT_EQ(squish::checkBase(path()), "");
    EXPECT_EQ(readFile(path() + ".sqi").size(), 36u);
}

// A count changes nothing it counts: the cut waits for the visit.
TEST_F(SquishBaseTest, IndexLongerThanItsCountIsCutOnCloseButNotByACount) {
    {
        SquishBase base(path(), 0);
        ASSERT_EQ(base.open(), 1);
        addMessage(base, "A", "one\n");
        addMessage(base, "B", "two\n");
        ASSERT_EQ(base.setLastRead(1), 1);
    }
    // The filler is two entries long, so the index has 48 bytes while the base header still counts
    // 2 messages.
    const std::string longer = readFile(path() + ".sqi") + std::string(24, '\x7f');
    writeFile(path() + ".sqi", longer);
    {
        SquishBase counted(path(), 0);
        // Both start at -1, which is not an expected answer, so a value the call left unset would
        // be noticed.
        int lastRead = -1, count = -1;
        ASSERT_EQ(counted.scanCounts(&lastRead, &count), 1) << counted.lastError;
        EXPECT_EQ(count, 2);
        EXPECT_EQ(lastRead, 1);
        EXPECT_EQ(readFile(path() + ".sqi"), longer);
    }
    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.count(), 2);
    ASSERT_EQ(base.select(2), 1);
    EXPECT_EQ(readBody(base), "two\n");
    base.close();
    // The index is back to count * 12 = 2 * 12 bytes.
    EXPECT_EQ(readFile(path() + ".sqi").size(), 24u);
    EXPECT_EQ(squish::checkBase(path()), "");
}

TEST_F(SquishBaseTest, FreedFrameIsReusedBySmallerMessageLargerGoesToTheEnd) {
    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    addMessage(base, "A", std::string(500, 'a') + "\n");
    addMessage(base, "B", std::string(500, 'b') + "\n");
    addMessage(base, "C", "c\n");
    base.close();
    // Taken before the removal, because afterwards entry 2 belongs to message C and the index no
    // longer tells where the freed frame is.
    const uint32_t freed = indexEntry(2).frame;
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.remove(), 1);
    base.close();
    EXPECT_EQ(get32(sqd(), 112), freed);  // first free frame
    EXPECT_EQ(squish::checkBase(path()), "");

    ASSERT_EQ(base.open(), 1);
    const uint32_t endBefore = get32(sqd(), 120);
    // D needs 238 + 1 + 102 = 341 bytes and fits the freed frame of 741. E needs 238 + 1 + 902 =
    // 1141, more than that frame ever held, and by then the free chain is empty anyway.
    addMessage(base, "D", std::string(100, 'd') + "\n");
    addMessage(base, "E", std::string(900, 'e') + "\n");
    base.close();
    std::string data = sqd();
    EXPECT_EQ(indexEntry(3).frame, freed);
    // The sum gives 741: message header, one NUL for the empty control information, and 500
    // letters with their CR and NUL. D fills only part of this, but the frame must not shrink to
    // D's size.
    EXPECT_EQ(get32(data, freed + 12), 28u + 238 + 1 + 502 - 28);  // frame length kept
    EXPECT_EQ(indexEntry(4).frame, endBefore);
    EXPECT_EQ(get32(data, 112), 0u);  // free chain empty again
    EXPECT_EQ(get32(data, 120), data.size());
    EXPECT_EQ(squish::checkBase(path()), "");

    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(3), 1);
    EXPECT_EQ(readBody(base), std::string(100, 'd') + "\n");
    ASSERT_EQ(base.select(4), 1);
    EXPECT_EQ(readBody(base), std::string(900, 'e') + "\n");
}

TEST_F(SquishBaseTest, LastReadOfADeletedMessageGivesTheNextLowerOne) {
    SquishBase base(path(), 2);
    ASSERT_EQ(base.open(), 1);
    for (int i = 0; i < 5; ++i) addMessage(base, "A", "t\n");
    ASSERT_EQ(base.setLastRead(4), 1);
    // The second constructor argument picks the mark in .sql: for 2 it lies at 2 * 4 = 8, behind
    // two zero marks. The length 4 is passed because the literal contains NULs.
    EXPECT_EQ(readFile(path() + ".sql"), std::string(8, '\0') + std::string("\x04\0\0\0", 4));
    EXPECT_EQ(base.getLastRead(), 4);
    ASSERT_EQ(base.select(4), 1);
    ASSERT_EQ(base.remove(), 1);
    EXPECT_EQ(base.getLastRead(), 3);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.remove(), 1);
    // The result is a relative number: UMSGIDs 2, 3 and 5 are left, the highest one not above the
    // mark of 4 is 3, and that is now the second message.
    EXPECT_EQ(base.getLastRead(), 2);  // UMSGIDs 2 and 3 remain below 4
    ASSERT_EQ(base.setLastRead(0), 1);
    EXPECT_EQ(base.getLastRead(), 0);
}

TEST_F(SquishBaseTest, ReplacingWithALongerTextMovesTheFrameAndKeepsTheNumbers) {
    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    addMessage(base, "A", "first\n");
    addMessage(base, "B", "second\n");
    addMessage(base, "C", "third\n");
    // GoogleTest's ASSERT macros return without a value, so the lambda must return void; a failure
    // in it ends this call, not the whole test.
    auto replaceText = [&](int rel, TextLines text) {
        ASSERT_EQ(base.select(rel), 1);
        ASSERT_EQ(base.read(ReadText), 1);
        base.header.bodyLines = std::move(text);
        ASSERT_EQ(base.write(1), 1);
    };

    // No free frame at all: a shorter text stays in the message's own frame.
    const uint32_t firstFrame = indexEntry(1).frame;
    replaceText(1, lines({"1\n"}));
    EXPECT_EQ(indexEntry(1).frame, firstFrame);
    EXPECT_EQ(get32(sqd(), 112), 0u);

    // Longer, and nothing free that fits: a new frame at the end of the file.
    const uint32_t oldFrame = indexEntry(2).frame;
    const uint32_t endBefore = get32(sqd(), 120);
    // The addressee changes along with the text, so the new name has to reach the index hash as
    // well as the moved frame.
    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    base.header.to = "Renamed";
    base.header.bodyLines = lines({"second, now much longer\n", "and with another line\n"});
    ASSERT_EQ(base.write(1), 1);
    EXPECT_EQ(base.header.number, 2);
    EXPECT_EQ(base.count(), 3);
    EXPECT_EQ(base.relToUid(2), 2);
    EXPECT_EQ(indexEntry(2).frame, endBefore);
    EXPECT_EQ(indexEntry(2).hash, squishHash("Renamed"));
    EXPECT_EQ(get32(sqd(), 112), oldFrame);  // the old frame is free now
    EXPECT_EQ(squish::checkBase(path()), "");

    // First fit looks at the free chain before the message's own frame, which
    // joins the chain at its end.
    const uint32_t third = indexEntry(3).frame;
    // The new text needs 238 + 1 + 3 = 242 bytes and the frame that held "second" has 247, so
    // message 3 moves there although its own frame would do.
    replaceText(3, lines({"3\n"}));
    EXPECT_EQ(indexEntry(3).frame, oldFrame);
    EXPECT_EQ(get32(sqd(), 112), third);
    EXPECT_EQ(squish::checkBase(path()), "");

    const char* expected[] = {"1\n", "second, now much longer\nand with another line\n", "3\n"};
    for (int rel = 1; rel <= 3; ++rel) {
        ASSERT_EQ(base.select(rel), 1);
        EXPECT_EQ(readBody(base), expected[rel - 1]);
    }
    // The frame that message 3 left has 246 bytes and D needs 242, so D takes it and the file does
    // not grow.
    addMessage(base, "D", "d\n");
    EXPECT_EQ(indexEntry(4).frame, third);
    base.close();
    EXPECT_EQ(squish::checkBase(path()), "");
}

TEST_F(SquishBaseTest, RewriteHeaderKeepsTextAndUpdatesTheIndexHash) {
    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    addMessage(base, "Someone", "body text\n");
    ASSERT_EQ(base.select(1), 1);
    // The read comes first because rewriteHeader stores the base's current header; the fields not
    // changed below must already hold this message's values.
    ASSERT_EQ(base.read(ReadHeader), 1);
    base.header.attributes |= AttrReceived;
    base.header.subject = "changed";
    ASSERT_EQ(base.rewriteHeader(), 1);
    EXPECT_EQ(readBody(base), "body text\n");
    EXPECT_EQ(base.header.subject, "changed");
    EXPECT_TRUE(hasAttribute(base.header, AttrReceived));
    ASSERT_EQ(base.read(ReadToHash), 1);
    // Receiving a message sets the top bit of its index hash, so rewriteHeader has to update .sqi
    // as well as the frame.
    EXPECT_EQ(uint32_t(base.header.toHash), squishHash("Someone") | 0x80000000u);
    base.close();
    EXPECT_EQ(indexEntry(1).hash, squishHash("Someone") | 0x80000000u);
    EXPECT_EQ(squish::checkBase(path()), "");
}

// A one pass reads frames ahead: what it gives must be what ordinary reads
// give, also for frames that run past one read, and our own change at once.
TEST_F(SquishBaseTest, AOnePassReadsWhatOrdinaryReadsGiveAndOurOwnChangeAtOnce) {
    // Texts grow by 50 letters a message, up to 59 * 50 = 2950, so frame borders fall at changing
    // places in the reads ahead.
    constexpr int kMessages = 60;
    {
        SquishBase writer(path(), 0);
        ASSERT_EQ(writer.open(), 1);
        // Texts of up to 3 KB, so that frames straddle the reads ahead.
        for (int i = 0; i < kMessages; ++i)
            ASSERT_GT(addMessage(writer, "To " + std::to_string(i), std::string(size_t(i) * 50, 'x') + "\n",
                                 "subject " + std::to_string(i)),
                      0);
    }
    // Two objects work on the same files: plain gives the reference answers and pass is compared
    // with them.
    SquishBase plain(path(), 0);
    SquishBase pass(path(), 0);
    ASSERT_EQ(plain.open(), 1);
    ASSERT_EQ(pass.openForOnePass(), 1);
    ASSERT_EQ(pass.count(), kMessages);
    for (int rel = 1; rel <= kMessages; ++rel) {
        ASSERT_EQ(plain.select(rel), 1);
        ASSERT_EQ(pass.select(rel), 1);
        ASSERT_EQ(plain.read(ReadHeader), 1);
        ASSERT_EQ(pass.read(ReadHeader), 1) << rel;
        EXPECT_EQ(pass.header.to, plain.header.to);
        EXPECT_EQ(pass.header.subject, plain.header.subject);
        EXPECT_EQ(pass.header.number, plain.header.number);
        EXPECT_EQ(pass.header.textSize, plain.header.textSize);
        // Reading a text now and then breaks up the run of header reads; the headers that follow
        // must still come from the right frames.
        if (rel % 7 == 0) {
            EXPECT_EQ(readBody(pass), readBody(plain)) << rel;
        }
    }
    // Reading message 1 reads message 2 as well; changing 2 drops that read.
    ASSERT_EQ(pass.select(1), 1);
    ASSERT_EQ(pass.read(ReadHeader), 1);
    ASSERT_EQ(pass.select(2), 1);
    ASSERT_EQ(pass.read(ReadHeader), 1);
    pass.header.subject = "changed";
    ASSERT_EQ(pass.rewriteHeader(), 1);
    // Going back to message 1 gives the read ahead a chance to pick up message 2 again; what it
    // then holds must be the new subject, not bytes from before the change.
    ASSERT_EQ(pass.select(1), 1);
    ASSERT_EQ(pass.read(ReadHeader), 1);
    ASSERT_EQ(pass.select(2), 1);
    ASSERT_EQ(pass.read(ReadHeader), 1);
    EXPECT_EQ(pass.header.subject, "changed");
    pass.close();
    EXPECT_EQ(squish::checkBase(path()), "");
}

TEST_F(SquishBaseTest, LockMessageClearsLocalSetsLockedAndUnlockRestores) {
    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    addMessage(base, "A", "one\n");
    addMessage(base, "B", "two\n");
    // Goes through the index on disk, so the check does not lean on what base holds in memory. The
    // attributes are the first word of the message header, right after the 28-byte frame header.
    auto storedBits = [&](int k) { return get32(sqd(), indexEntry(k).frame + 28); };
    const uint32_t original = storedBits(2);
    // Bit 8 must be set to begin with, or its clearing by the lock could not be seen.
    ASSERT_NE(original & (1u << 8), 0u);

    ASSERT_EQ(base.select(2), 1);
    ASSERT_EQ(base.lockMessage(), 1);
    EXPECT_EQ(base.lockedIndex, 2);
    EXPECT_EQ(base.savedLockBits, 1);
    EXPECT_EQ(storedBits(2), (original & ~(1u << 8)) | (1u << 30));
    // Selecting another message changes nothing; selecting the locked one unlocks it.
    ASSERT_EQ(base.select(1), 1);
    EXPECT_EQ(base.lockedIndex, 2);
    EXPECT_EQ(storedBits(2), (original & ~(1u << 8)) | (1u << 30));
    ASSERT_EQ(base.select(2), 1);
    EXPECT_EQ(base.lockedIndex, 0);
    EXPECT_EQ(storedBits(2), original);
    EXPECT_EQ(base.unlockMessage(), 0);  // nothing locked
    EXPECT_EQ(storedBits(1), get32(sqd(), indexEntry(1).frame + 28));
}

TEST_F(SquishBaseTest, ChangesMadeByAnotherOpenBaseAreSeenAfterLocking) {
    SquishBase first(path(), 0);
    ASSERT_EQ(first.open(), 1);
    addMessage(first, "A", "from first\n");
    SquishBase second(path(), 0);
    ASSERT_EQ(second.open(), 1);
    ASSERT_EQ(second.count(), 1);
    // After this add and the removal below, the files hold one message, just as first believes,
    // but a different one. Comparing counts alone would not reveal the change.
    EXPECT_EQ(addMessage(second, "B", "from second\n"), 2);
    ASSERT_EQ(second.select(1), 1);
    ASSERT_EQ(second.remove(), 1);
    // `first` still has its old picture; its next change starts from the new one.
    EXPECT_EQ(first.count(), 1);
    // Getting UMSGID 3 shows that first went by the stored header; numbering from its old picture
    // would have given out 2 a second time.
    EXPECT_EQ(addMessage(first, "C", "again from first\n"), 3);
    EXPECT_EQ(first.count(), 2);
    EXPECT_EQ(first.relToUid(1), 2);
    second.close();
    first.close();
    EXPECT_EQ(squish::checkBase(path()), "");
}

TEST_F(SquishBaseTest, LockHeldByAnotherProgramGivesErrorNineAndChangesNothing) {
    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    addMessage(base, "A", "one\n");
    const std::string before = sqd();
    // A second descriptor in this process plays the other program. That works only with a lock
    // owned by the open file: a process-owned fcntl lock would not conflict with the base's own.
    int fd = ::open((path() + ".sqd").c_str(), O_RDWR);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(lockRange(fd, 0, 1));
    EXPECT_EQ(addMessage(base, "B", "two\n"), 0);
    EXPECT_EQ(base.lastError, ErrBusy);
    EXPECT_EQ(base.lockDepth(), 0);
    EXPECT_EQ(sqd(), before);
    unlockRange(fd, 0, 1);
    ::close(fd);
    // The refused attempt used up no UMSGID, so the message gets 2 once byte 0 is unlocked.
    EXPECT_EQ(addMessage(base, "B", "two\n"), 2);
}

// A frame left with type 3 by a writer that died still reads, and may be replaced
// once it has stayed so for a whole lock wait.
TEST_F(SquishBaseTest, FrameLeftBeingReplacedStillReadsAndCanBeReplaced) {
    {
        SquishBase base(path(), 0);
        ASSERT_EQ(base.open(), 1);
        addMessage(base, "A", "one\n");
        addMessage(base, "B", "two\n");
    }
    std::string data = sqd();
    const uint32_t frame = indexEntry(2).frame;
    // The frame type is the 16-bit value at offset 24 of the frame header; an ordinary message has
    // 0 there.
    put16(data, frame + 24, 3);
    writeFile(path() + ".sqd", data);

    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(2), 1);
    EXPECT_EQ(readBody(base), "two\n");
    base.header.bodyLines = lines({"two, replaced\n"});
    // Nobody resets the type in this test, so it is still 3 when the wait ends and the write goes
    // ahead. The call takes that long.
    ASSERT_EQ(base.write(1), 1);
    EXPECT_EQ(readBody(base), "two, replaced\n");
    base.close();
    EXPECT_EQ(squish::checkBase(path()), "");
}

// While another program is still writing a frame it marked with type 3, a
// replace gives error 9 and leaves that program's work alone.
TEST_F(SquishBaseTest, FrameBeingReplacedByALiveProgramGivesErrorNine) {
    {
        SquishBase base(path(), 0);
        ASSERT_EQ(base.open(), 1);
        addMessage(base, "A", "one\n");
    }
    const uint32_t frame = indexEntry(1).frame;
    std::string data = sqd();
    put16(data, frame + 24, 3);
    writeFile(path() + ".sqd", data);

    // Forking before the base is opened keeps the child from inheriting any of its descriptors.
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The other program finishes its change after a while.
        pause(400);
        int fd = ::open((path() + ".sqd").c_str(), O_RDWR);
        uint8_t zero[2] = {0, 0};
        bool ok = fd >= 0 && ::pwrite(fd, zero, 2, frame + 24) == 2;
        // _exit ends the child without running destructors or exit handlers; returning instead
        // would carry on with the test run in a second process.
        _exit(ok ? 0 : 1);
    }
    SquishBase base(path(), 0);
    ASSERT_EQ(base.open(), 1);
    ASSERT_EQ(base.select(1), 1);
    ASSERT_EQ(base.read(ReadText), 1);
    base.header.bodyLines = lines({"mine\n"});
    // The type goes from 3 to 0 during the wait, which shows that its writer is alive, so the
    // replace gives way instead of taking the frame over.
    EXPECT_EQ(base.write(1), 0);
    EXPECT_EQ(base.lastError, ErrBusy);
    EXPECT_EQ(base.lockDepth(), 0);
    int status = 0;
    // Waiting reaps the child and makes sure its write is done before the message is read again.
    // Status 0 means that it opened the file and wrote both bytes.
    waitpid(child, &status, 0);
    EXPECT_EQ(status, 0);
    ASSERT_EQ(base.select(1), 1);
    EXPECT_EQ(readBody(base), "one\n");
}

}  // namespace
