// The demo setups: the bases mkdemo writes open with the program's own
// configuration and read back as the source files describe them.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>

#include "config/attribute_words.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "foundation/text_utils.h"
#include "msgbase/hudson/hudson_base.h"
#include "nodelist/node_source.h"
#include "tests/demo/demo_test_support.h"
#include "tools/mkdemo/demo_source.h"
#include "tools/mkdemo/demo_text.h"
#include "tools/mkdemo/demo_writer.h"

using namespace demo_test;

namespace {

// The path has no extension because it names the whole base; the 866 test adds ".sqd" itself when
// it looks for the fixture.
const std::string kFixture = std::string(LECTERN_FIXTURES) + "/squish/ru.linux.chainik";

// Parses the same source text that makeDemo reads, so expectations follow the sources and not a
// second copy of them. A failure is recorded without ending the test, and the caller then goes on
// with an empty source.
DemoAreaSource sourceOf(const std::string& tag, const std::string& sourceDir = kSource) {
    std::string text, error;
    EXPECT_TRUE(readWholeFile(sourceDir + "/messages/" + tag + ".txt", text)) << tag;
    auto source = parseDemoSource(text, tag, error);
    EXPECT_TRUE(source) << error;
    return source ? *source : DemoAreaSource{};
}

// Position (1-based) of each message's parent, 0 for none.
std::vector<int> parentsOf(const DemoAreaSource& s) {
    std::vector<int> parent;
    // find counts from 0 and the bases count from 1, hence the + 1. Code that goes back from a
    // parent's position to source.messages has to subtract it again.
    for (const DemoMessage& m : s.messages) parent.push_back(m.parentId.empty() ? 0 : s.find(m.parentId) + 1);
    return parent;
}

bool hasLine(const TextLines& lines, const std::string& line) {
    // Stored lines keep their newline, so it is added before the comparison. The whole line must
    // match; a line that merely starts with the wanted text does not count.
    for (const TextLine& l : lines)
        if (l.text == line + "\n") return true;
    return false;
}

// The tests of this suite share one generated demo, held in the static members, while each test
// gets its own configuration and working directory. Because the bases are shared, a test here must
// not change messages or last-read pointers: the others compare them with the sources. Tests that
// write make a demo of their own under DemoRegeneration or DemoCodePage866.
class DemoSetupTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        std::string error;
        // The result is only stored here. SetUp asserts it before each test, so a failed
        // generation shows its error text there and the test bodies do not run against a missing
        // demo.
        result_ = makeDemo(demoOptions(dir_->file("demo")), error);
        error_ = error;
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override {
        ASSERT_EQ(result_, DemoResult::Generated) << error_;
        config_ = std::make_unique<DemoConfig>(demo());
        // The test bodies rely on this: they use bare names such as lectrn.cfg, which resolve only
        // while the demo is the current directory.
        cwd_ = std::make_unique<ScopedCwd>(demo());
    }
    void TearDown() override {
        // Undone in the reverse order of SetUp, and before TearDownTestSuite deletes the directory
        // the test was working in.
        cwd_.reset();
        config_.reset();
    }
    // Usable only between SetUpTestSuite and TearDownTestSuite, since dir_ is null outside them.
    static std::string demo() { return dir_->file("demo"); }
    const DemoConfig& config() const { return *config_; }

    static TempDir* dir_;
    static DemoResult result_;
    static std::string error_;
    std::unique_ptr<DemoConfig> config_;
    std::unique_ptr<ScopedCwd> cwd_;
};

TempDir* DemoSetupTest::dir_ = nullptr;
// Starts as Failed so that SetUp can pass only after makeDemo has really reported Generated.
DemoResult DemoSetupTest::result_ = DemoResult::Failed;
std::string DemoSetupTest::error_;

// What the configuration must say about one area. The tag also names the source file under
// messages, and board is 0 for areas that are not in the Hudson base, where boards count from 1.
struct AreaShape {
    const char* tag;
    int format;
    int kind;
    int board;
};
// The tests loop over this table, so an area added to the demo is covered only once it has a row
// here, and a row needs both a configured area and a source file.
const AreaShape kAreas[] = {
    {"NETMAIL", FormatFido, KindNet, 0},     {"LINUX.GER", FormatJam, KindEcho, 0},
    {"FIDOTECH", FormatSquish, KindEcho, 0}, {"BBS.CHAT", FormatHudson, KindEcho, 1},
    {"BBS.NEWS", FormatHudson, KindLocal, 2}, {"LOCAL.NOTES", FormatFido, KindLocal, 0},
    {"EMAIL", FormatJam, KindEmail, 0},
};

TEST_F(DemoSetupTest, ConfigurationReadsCleanlyAndHasEveryKindOfArea) {
    // The reporter collects the text of the complaints, so an empty string means that the
    // configuration was read without one.
    EXPECT_EQ(config().reporter.text, "");
    EXPECT_FALSE(config().noSession);
    const Settings& s = config().config->settings;
    EXPECT_EQ(s.codePage, 437);
    ASSERT_FALSE(s.userNames.empty());
    EXPECT_EQ(s.userNames[0].name, "Kai Lindner");
    EXPECT_EQ(formatAddress(s.primaryAddress), "2:9999/42");
    for (const AreaShape& shape : kAreas) {
        const AreaDef* area = config().area(shape.tag);
        ASSERT_NE(area, nullptr) << shape.tag;
        EXPECT_EQ(area->format(), shape.format) << shape.tag;
        EXPECT_EQ(area->kind(), shape.kind) << shape.tag;
        // A board of 0 in the table means that there is nothing to compare, not that the area's
        // board must be 0.
        if (shape.board) {
            EXPECT_EQ(area->board, shape.board) << shape.tag;
        }
        auto base = config().open(*area);
        ASSERT_NE(base, nullptr) << shape.tag;
        // The expected number comes from the parsed source, so adding a message to a source file
        // needs no change here.
        EXPECT_EQ(size_t(base->count()), sourceOf(shape.tag).messages.size()) << shape.tag;
        base->close();
    }
    // The fixture area is only part of the 866 setup.
    EXPECT_EQ(config().area("RU.LINUX.CHAINIK"), nullptr);
    // Both boards share one Hudson base.
    EXPECT_EQ(config().area("BBS.CHAT")->path, config().area("BBS.NEWS")->path);
    for (const char* file : {"lectrn.cfg", "lectkeys.cfg", "lectrn.tpl", "origins.txt", "taglines.txt",
                             "readmaps.dat", "writmaps.dat", kDemoStampName})
        EXPECT_TRUE(fs::is_regular_file(file)) << file;
    // lectrn.cfg.in is the template among the sources; the setup holds only the lectrn.cfg made
    // from it.
    EXPECT_FALSE(fileExists("lectrn.cfg.in"));
}

TEST_F(DemoSetupTest, EveryMessageReadsBackAsItsSourceDescribesIt) {
    const Settings& settings = config().config->settings;
    for (const AreaShape& shape : kAreas) {
        SCOPED_TRACE(shape.tag);
        const AreaDef& area = *config().area(shape.tag);
        DemoAreaSource source = sourceOf(shape.tag);
        std::vector<int> parent = parentsOf(source);
        auto base = config().open(area);
        ASSERT_NE(base, nullptr);
        for (size_t i = 0; i < source.messages.size(); ++i) {
            const DemoMessage& m = source.messages[i];
            SCOPED_TRACE(m.id);
            // Messages are stored in source order and numbered from 1, so source index i is
            // message i + 1. The parent positions and the last-read checks rest on the same
            // numbering.
            ASSERT_EQ(base->select(int(i + 1)), 1);
            ASSERT_EQ(base->read(ReadText), 1) << base->lastError;
            const MsgHeader& h = base->header;
            std::string from, subject;
            // The header is compared as stored bytes, so the source text is first converted to the
            // message's own character set. 437 is the setup's code page, which applies to messages
            // that name no character set.
            ASSERT_TRUE(encodeForCharset(m.from, m.charset, 437, from));
            ASSERT_TRUE(encodeForCharset(m.subject, m.charset, 437, subject));
            EXPECT_EQ(h.from, from);
            EXPECT_EQ(h.subject, subject);
            // The comparison stops at the minutes because the source dates, such as 2024-03-01
            // 10:00, carry no seconds.
            EXPECT_EQ(h.written.year, m.written.year);
            EXPECT_EQ(h.written.month, m.written.month);
            EXPECT_EQ(h.written.day, m.written.day);
            EXPECT_EQ(h.written.hours, m.written.hours);
            EXPECT_EQ(h.written.minutes, m.written.minutes);

            // Only these attributes are copied from the Attr words and can be compared directly.
            // Received and unsent also depend on other facts about the message and are checked
            // separately below.
            const uint32_t mask = AttrPrivate | AttrLocal | AttrSent | AttrCrash;
            EXPECT_EQ(h.attributes & mask, wordsToAttributes(m.attributes) & mask);
            // The formats need only agree on whether a message was read, so the counter is
            // compared as a yes or no.
            EXPECT_EQ(h.timesRead != 0, m.read);
            bool local = (h.attributes & AttrLocal) != 0;
            // Received needs all three conditions: the message was read, it came from elsewhere,
            // and it is addressed to the user. Mail that the user wrote to himself is local and
            // therefore not received, even when it was read.
            EXPECT_EQ((h.attributes & AttrReceived) != 0, m.read && !local && m.to == "Kai Lindner");
            // The user's own echomail that has not gone out yet is unsent.
            if (area.kind() == KindEcho && local && !(h.attributes & AttrSent)) {
                EXPECT_NE(h.attributes & AttrUnsent, 0u);
            }

            // The identifier is computed by the same function for a message and for its parent, so
            // the REPLY line below can be compared with the parent's MSGID exactly. For a source
            // with noMsgId the line must be absent.
            std::string msgId = demoMsgId(area, settings, m);
            EXPECT_EQ(hasLine(h.bodyLines, "\x01MSGID: " + msgId), !m.noMsgId);
            if (parent[i]) {
                // parent[i] is a position counted from 1, so the parent is at index parent[i] - 1.
                // If the parent has no identifier, the check turns round: a REPLY line with
                // nothing after the colon must not be there.
                std::string parentId = demoMsgId(area, settings, source.messages[size_t(parent[i] - 1)]);
                EXPECT_EQ(hasLine(h.bodyLines, "\x01REPLY: " + parentId), !parentId.empty());
            }
            if (!m.charset.empty()) {
                // The literal is split after \x01 because C is a hexadecimal digit and would
                // otherwise be read as part of the escape; FMPT below is split for the same
                // reason. A message that spells out control lines of its own may lack the derived
                // CHRS line, so those lines are accepted too.
                bool chrs = hasLine(h.bodyLines, "\x01" "CHRS: " + m.charset);
                for (const std::string& k : m.kludges) chrs |= hasLine(h.bodyLines, "\x01" + k);
                EXPECT_TRUE(chrs);
            }
            for (const std::string& k : m.kludges) EXPECT_TRUE(hasLine(h.bodyLines, "\x01" + k)) << k;
            ASSERT_FALSE(m.body.empty());
            std::string firstLine;
            ASSERT_TRUE(encodeForCharset(m.body.front(), m.charset, 437, firstLine));
            EXPECT_TRUE(hasLine(h.bodyLines, firstLine)) << firstLine;

            // Control lines come first, whatever the format keeps them in.
            EXPECT_EQ(h.bodyLines.front().text[0], '\x01') << h.bodyLines.front().text;
            if (area.kind() == KindNet) {
                // rfind with position 0 can match only at the start, so a result of 0 is a prefix
                // test. The addresses after INTL are left out of the comparison.
                EXPECT_EQ(h.bodyLines.front().text.rfind("\x01INTL ", 0), 0u);
                FtnAddress orig = parseFullAddress(m.fromAddress, FtnAddress{});
                // A point of 0 means that the sender is a node, which has no point number to
                // state, so FMPT is expected for points only.
                if (orig.point) {
                    EXPECT_TRUE(hasLine(h.bodyLines, "\x01" "FMPT " + std::to_string(orig.point)));
                }
            }
            // Echomail from elsewhere ends with SEEN-BY and PATH, read back in
            // that order from every format.
            auto last = h.bodyLines.rbegin();
            if (area.kind() == KindEcho && !local) {
                ASSERT_GE(h.bodyLines.size(), 2u);
                // last is a reverse iterator: it stands on the final line, and std::next moves one
                // line back towards the start of the body. The size check above makes that step
                // valid.
                EXPECT_EQ(last->text.rfind("\x01PATH: ", 0), 0u) << last->text;
                EXPECT_EQ(std::next(last)->text.rfind("SEEN-BY: ", 0), 0u) << std::next(last)->text;
                // Our own node is the last of the SEEN-BY nodes.
                const std::string& seenBy = std::next(last)->text;
                // The four characters are a space, the two digits and the newline. The leading
                // space keeps a node such as 142 from passing as 42.
                EXPECT_EQ(seenBy.substr(seenBy.size() - 4), " 42\n") << seenBy;
            } else {
                // Searches the whole body, not just its end: local messages and the other kinds of
                // area must carry no SEEN-BY anywhere.
                EXPECT_EQ(joinedText(h.bodyLines).find("SEEN-BY"), std::string::npos);
            }
            EXPECT_EQ(h.orig.net, parseFullAddress(m.fromAddress, FtnAddress{}).net);
            base->closeMessage();
        }
        base->close();
    }
}

TEST_F(DemoSetupTest, ReplyLinksAreSetInEachFormatsOwnWay) {
    int deepest = 0;
    for (const AreaShape& shape : kAreas) {
        SCOPED_TRACE(shape.tag);
        DemoAreaSource source = sourceOf(shape.tag);
        std::vector<int> parent = parentsOf(source);
        const size_t n = source.messages.size();
        // Indexed by the parent's position, so it has n + 1 slots and slot 0 stays empty. Since i
        // only rises, each list is in message order, which is the order the stored chains must
        // have.
        std::vector<std::vector<int>> children(n + 1);
        for (size_t i = 0; i < n; ++i)
            if (parent[i]) children[size_t(parent[i])].push_back(int(i + 1));
        auto base = config().open(*config().area(shape.tag));
        ASSERT_NE(base, nullptr);
        for (size_t i = 0; i < n; ++i) {
            const int rel = int(i + 1);
            SCOPED_TRACE(source.messages[i].id);
            ASSERT_EQ(base->select(rel), 1);
            // The body is not needed here, but the reply chain must be asked for along with the
            // header, because h.replies is compared below.
            ASSERT_EQ(base->read(ReadHeader | ReadReplyChain), 1);
            const MsgHeader& h = base->header;
            // The bases store links as UIDs while the sources give positions, so every expected
            // link goes through relToUid. A message that answers nothing stores 0.
            EXPECT_EQ(h.replyTo, parent[i] ? base->relToUid(parent[i]) : 0);
            const std::vector<int>& mine = children[size_t(rel)];
            std::vector<int> expected;
            for (int c : mine) expected.push_back(base->relToUid(c));
            std::vector<int> stored;
            // A 0 ends the used part of h.replies, so collecting stops there and leaves out the
            // unused slots.
            for (int r : h.replies) {
                if (r == 0) break;
                stored.push_back(r);
            }
            // The next answer to the same parent, or 0 for a message without a parent and for the
            // last answer. If message 2 has the answers 3, 5 and 6, then 3 leads to 5, 5 leads to
            // 6, and 6 has none.
            int nextSibling = 0;
            if (parent[i]) {
                const std::vector<int>& siblings = children[size_t(parent[i])];
                for (size_t s = 0; s + 1 < siblings.size(); ++s)
                    if (siblings[s] == rel) nextSibling = base->relToUid(siblings[s + 1]);
            }
            switch (shape.format) {
            case FormatFido:
            case FormatHudson:
                // One reply field: the first answer.
                EXPECT_EQ(h.replies[0], expected.empty() ? 0 : expected.front());
                // The second slot must be empty even when the source has several answers; the
                // later ones cannot be reached through the header in these two formats.
                EXPECT_EQ(h.replies[1], 0);
                break;
            case FormatJam:
                // The chain gives every answer, then this message's next sibling.
                if (nextSibling) {
                    // nextReplyPos counts from 1, with 0 for no sibling. A message with two
                    // answers and a next sibling has nextReplyPos 3, and the sibling is in
                    // replies[2].
                    ASSERT_EQ(h.nextReplyPos, int(expected.size()) + 1);
                    EXPECT_EQ(h.replies[h.nextReplyPos - 1], nextSibling);
                    // The collected list still ends with the sibling, so it is cut back to the
                    // answers alone before it is compared with expected.
                    stored.resize(expected.size());
                } else {
                    EXPECT_EQ(h.nextReplyPos, 0);
                }
                EXPECT_EQ(stored, expected);
                break;
            case FormatSquish:
                EXPECT_EQ(stored, expected);
                break;
            }
            int depth = 0;
            // Climbs from parent to parent until it reaches a message with none. This ends because
            // a source may only reply to an earlier message; the parser rejects other references.
            for (int p = parent[i]; p; p = parent[size_t(p - 1)]) ++depth;
            deepest = std::max(deepest, depth);
            base->closeMessage();
        }
        base->close();
    }
    // The maximum is taken over all areas, so it is enough that one of them has a thread with five
    // levels of replies.
    EXPECT_GE(deepest, 5);
}

// The compiled nodelist is found where lectrn.cfg names it, and its raw lines
// too, although lenc ran in a directory that was renamed afterwards.
TEST_F(DemoSetupTest, NodelistLookupFindsTheDemosSysopsWithTheirRawLines) {
    const NodelistLookup& configured = config().config->settings.nodelistLookup;
    ASSERT_EQ(configured.kind, LookupLectern);
    // Kind and directory are copied from the configuration that was read, so a wrong nodelist line
    // in lectrn.cfg fails here instead of being hidden by a path of the test's own.
    NodeSourceSettings settings;
    settings.kind = configured.kind;
    settings.directory = configured.directory;
    OpenedNodeSource opened = openNodeSource(settings);
    ASSERT_EQ(opened.status, NodeSourceStatus::ok);
    NodeSource& source = *opened.source;

    NodeEntry entry;
    // The search is by last name and stops at the first match. The two Hoffmanns make the order
    // visible: next must carry on from this position and reach Frank after Anna.
    ASSERT_EQ(source.findName("Hoffmann", entry), 1);
    EXPECT_EQ(entry.sysopName, "Anna Hoffmann");
    EXPECT_EQ(formatAddress(entry.address), "2:9998/30");
    ASSERT_EQ(source.next(entry), 1);
    EXPECT_EQ(entry.sysopName, "Frank Hoffmann");
    EXPECT_EQ(formatAddress(entry.address), "2:9999/23");
    EXPECT_TRUE(entry.hasDetails);
    EXPECT_EQ(entry.systemName, "Hoffmann Hof");
    EXPECT_EQ(entry.location, "Darmstadt DE");
    EXPECT_EQ(entry.phone, "49-6151-5550023");
    // The comma belongs to the expected value: the speed field is handed over with it.
    EXPECT_EQ(entry.speed, "33600,");
    EXPECT_EQ(entry.flags, "CM,XA,V34,IBN");

    // A point the nodelist lacks: its node's nearest lower point.
    ASSERT_EQ(source.findAddress(FtnAddress{2, 9999, 17, 5, {}}, entry), 0);
    // A return value of 0 only says that there was no exact match; entry is filled all the same.
    // Asked for 2:9999/17.5, the lookup answers with 2:9999/17.3.
    EXPECT_EQ(entry.sysopName, "Markus Ebner");
    EXPECT_EQ(formatAddress(entry.address), "2:9999/17.3");
    ASSERT_EQ(source.findAddress(FtnAddress{1, 999, 8, 0, {}}, entry), 1);
    EXPECT_EQ(entry.sysopName, "Linda Hayes");
}

TEST_F(DemoSetupTest, LastReadPointersAndPersonalMail) {
    int personalUnread = 0, personalRead = 0;
    for (const AreaShape& shape : kAreas) {
        SCOPED_TRACE(shape.tag);
        DemoAreaSource source = sourceOf(shape.tag);
        auto base = config().open(*config().area(shape.tag));
        ASSERT_NE(base, nullptr);
        // A source without a last-read line expects pointer 0, meaning nothing read yet. Otherwise
        // the pointer is the position, counted from 1, of the message it names.
        int expected = source.lastReadId.empty() ? 0 : source.find(source.lastReadId) + 1;
        EXPECT_EQ(base->getLastRead(), expected);
        for (int rel = 1; rel <= base->count(); ++rel) {
            ASSERT_EQ(base->select(rel), 1);
            ASSERT_EQ(base->read(ReadHeader), 1);
            // Local messages are left out because mail that the user wrote himself does not count
            // as mail he received. The conditional picks which of the two counters is raised.
            if (base->header.to == "Kai Lindner" && !(base->header.attributes & AttrLocal))
                (base->header.timesRead ? personalRead : personalUnread)++;
            base->closeMessage();
        }
        base->close();
    }
    // These are lower bounds over all areas, so the sources may gain personal mail but must keep
    // at least this much of both sorts.
    EXPECT_GE(personalUnread, 3);
    EXPECT_GE(personalRead, 2);
}

TEST_F(DemoSetupTest, TextIsStoredInEachMessagesCharacterSet) {
    // One message and a run of bytes that must occur in it; what only labels the case in a failure
    // message.
    struct Case {
        const char* tag;
        int rel;
        const char* bytes;
        const char* what;
    };
    // The rel numbers are positions in the source files, so inserting a message ahead of one of
    // these moves the case to a different message.
    const Case cases[] = {
        {"NETMAIL", 5, "Treffen in W\xFCrzburg", "LATIN-1 subject"},
        {"NETMAIL", 5, "\x01" "CHRS: LATIN-1 2\n", "its CHRS line"},
        {"NETMAIL", 7, "sure \xE2\x80\x94 here", "UTF-8 em dash"},
        {"NETMAIL", 3, "\xC9\xCD\xCD", "CP437 frame"},
        {"FIDOTECH", 7, "\x84\xAC\xA8\xE2\xE0\xA8\xA9", "CP866 name"},
        {"LOCAL.NOTES", 1, "in W\x81rzburg", "CP437 umlaut without CHRS"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto base = config().open(*config().area(c.tag));
        ASSERT_NE(base, nullptr);
        ASSERT_EQ(base->select(c.rel), 1);
        ASSERT_EQ(base->read(ReadText), 1);
        // Subject and body are joined so that one search serves both; the newline between them
        // keeps a match from running across the border.
        std::string all = base->header.subject + "\n" + joinedText(base->header.bodyLines);
        EXPECT_NE(all.find(c.bytes), std::string::npos) << all;
        base->close();
    }
}

TEST_F(DemoSetupTest, EmailMessagesStartWithTheirRfcHeaderBlock) {
    auto base = config().open(*config().area("EMAIL"));
    ASSERT_NE(base, nullptr);
    ASSERT_EQ(base->select(3), 1);
    ASSERT_EQ(base->read(ReadText), 1);
    const TextLines& lines = base->header.bodyLines;
    // The body is walked in two steps: past the control lines to the first header line, then on to
    // the empty line that ends the header block. The message text begins right after it.
    auto it = lines.begin();
    while (it != lines.end() && it->text[0] == '\x01') ++it;
    ASSERT_NE(it, lines.end());
    EXPECT_EQ(it->text, "From: Ben Carter <ben.carter@example.org>\n");
    while (it != lines.end() && it->text != "\n") ++it;
    ASSERT_NE(it, lines.end()) << "no empty line ends the block";
    EXPECT_EQ(std::next(it)->text, "Thanks, Kai! I will try it tonight. Caf\xE9 au lait and a modem sound like a fine evening.\n");
    EXPECT_TRUE(hasLine(lines, "References: <20240302164210.4711@example.org>"));
    EXPECT_TRUE(hasLine(lines, "\x01REPLYADDR ben.carter@example.org"));
    base->close();
}

// A copy of the demo's sources that a test may change.
std::string copySources(const TempDir& dir) {
    std::string copy = dir.file("source");
    // The copy has to be recursive because the messages and the nodelist are in subdirectories. It
    // lies inside the caller's TempDir and goes away with it.
    fs::copy(kSource, copy, fs::copy_options::recursive);
    return copy;
}

TEST(DemoRegeneration, AnUnchangedSetupKeepsTheUsersLastReadState) {
    TempDir dir;
    DemoOptions options = demoOptions(dir.file("demo"));
    std::string error;
    ASSERT_EQ(makeDemo(options, error), DemoResult::Generated) << error;
    {
        // The configuration and the working directory last only to the end of this block, so the
        // second makeDemo runs with the bases closed and from the directory the test started in.
        DemoConfig config(options.outDirectory);
        ScopedCwd cwd(options.outDirectory);
        for (const char* tag : {"NETMAIL", "LINUX.GER", "FIDOTECH", "BBS.CHAT"}) {
            auto base = config.open(*config.area(tag));
            ASSERT_NE(base, nullptr) << tag;
            base->getLastRead();
            // The pointer is moved to the last message. A setup made anew would have the pointers
            // of the sources again, so finding the count below shows that the user's state was
            // kept.
            ASSERT_EQ(base->setLastRead(base->count()), 1) << tag;
            base->close();
        }
        // The content does not matter, as only the file's presence is checked later. The temporary
        // stream is closed at the end of the statement, before makeDemo looks at the directory.
        std::ofstream("lectlast.dat") << "state";
    }
    EXPECT_EQ(makeDemo(options, error), DemoResult::Unchanged) << error;

    DemoConfig config(options.outDirectory);
    ScopedCwd cwd(options.outDirectory);
    for (const char* tag : {"NETMAIL", "LINUX.GER", "FIDOTECH", "BBS.CHAT"}) {
        auto base = config.open(*config.area(tag));
        ASSERT_NE(base, nullptr) << tag;
        EXPECT_EQ(base->getLastRead(), base->count()) << tag;
        base->close();
    }
    EXPECT_TRUE(fileExists("lectlast.dat"));
}

TEST(DemoRegeneration, ChangedSourcesMakeTheSetupAnew) {
    TempDir dir;
    DemoOptions options = demoOptions(dir.file("demo"));
    options.sourceDirectory = copySources(dir);
    std::string error;
    ASSERT_EQ(makeDemo(options, error), DemoResult::Generated) << error;
    // Taken before the edit, to show that a changed message file alone is enough to change the
    // fingerprint.
    const std::string before = demoFingerprint(options);

    // The text starts with a newline so that @message begins a line of its own whatever the file
    // ended with. The stream closes with the statement, so the fingerprint below already sees the
    // added message.
    std::ofstream(options.sourceDirectory + "/messages/LOCAL.NOTES.txt", std::ios::app)
        << "\n@message extra\nFrom: Kai Lindner\nTo: Kai Lindner\nSubject: One more\n"
           "Date: 2024-03-06 10:00\nAttr: LOC\n\nA note added later.\n";
    EXPECT_NE(demoFingerprint(options), before);
    ASSERT_EQ(makeDemo(options, error), DemoResult::Generated) << error;

    DemoConfig config(options.outDirectory);
    ScopedCwd cwd(options.outDirectory);
    auto base = config.open(*config.area("LOCAL.NOTES"));
    ASSERT_NE(base, nullptr);
    // Three is the two messages of the source plus the one added above; a new message in
    // LOCAL.NOTES.txt changes this number.
    EXPECT_EQ(base->count(), 3);
    base->close();
    // The setup is built under this name beside the old one and then renamed into place, so
    // nothing may be left there after a success.
    EXPECT_FALSE(fs::exists(options.outDirectory + ".new"));
}

TEST(DemoRegeneration, BadSourcesLeaveTheOldSetupAndNoHalfSetupBehind) {
    TempDir dir;
    DemoOptions options = demoOptions(dir.file("demo"));
    options.sourceDirectory = copySources(dir);
    std::string error;
    ASSERT_EQ(makeDemo(options, error), DemoResult::Generated) << error;
    // The stamp serves as evidence for the old setup: if its content is the same after a failed
    // run, the setup was not replaced.
    const std::string stamp = options.outDirectory + "/" + kDemoStampName;
    std::string stampBefore;
    ASSERT_TRUE(readWholeFile(stamp, stampBefore));

    // Each case overwrites or adds one source file and names a part of the error it must cause.
    // The 6 in the first error is the line of the Reply field within the text given here.
    const struct {
        const char* file;
        const char* text;
        const char* error;
    } cases[] = {
        {"messages/FIDOTECH.txt", "@message x\nFrom: A\nTo: B\nSubject: C\nDate: 2024-03-01 10:00\nReply: nobody\n\nText\n",
         "FIDOTECH.txt:6: Reply names no earlier message: nobody"},
        {"messages/NOSUCH.AREA.txt", "", "NOSUCH.AREA.txt belongs to no area"},
        {"lectrn.cfg.in", "USERNAME Kai\nADDRESS 2:9999/42\nAREADEF A A A Echo Wildcat x .\n", "lectrn.cfg of the demo"},
        {"messages/EMAIL.txt", "@message x\nFrom: A\nTo: B\nSubject: C\nDate: 2024-03-01 10:00\nCharset: KOI8-R\n\nText\n",
         "cannot store"},
        {"nodelist/lenc.cfg", "NODELIST nodelist.353\nNODEPATHS x\n", "Unknown keyword 'NODEPATHS', line 2."},
        {"nodelist/lenc.cfg", "NODELIST nodelist.999\n", "Error opening nodelist."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        std::string path = options.sourceDirectory + "/" + c.file;
        std::string original;
        // existed is false for NOSUCH.AREA.txt, which the test itself adds; that file has to be
        // removed afterwards, while the others get their original content back. Without this a
        // case would also fail on the damage of the one before.
        bool existed = readWholeFile(path, original);
        std::ofstream(path, std::ios::trunc) << c.text;
        EXPECT_EQ(makeDemo(options, error), DemoResult::Failed);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        std::string stampNow;
        ASSERT_TRUE(readWholeFile(stamp, stampNow));
        EXPECT_EQ(stampNow, stampBefore);
        EXPECT_FALSE(fs::exists(options.outDirectory + ".new"));
        if (existed) std::ofstream(path, std::ios::trunc) << original;
        else fs::remove(path);
    }
    // With every source restored the fingerprint matches the old stamp again, so this also proves
    // that the loop cleaned up after itself.
    EXPECT_EQ(makeDemo(options, error), DemoResult::Unchanged) << error;
}

TEST(DemoRegeneration, ADirectoryMkdemoDidNotMakeIsNeverReplaced) {
    TempDir dir;
    DemoOptions options = demoOptions(dir.file("mine"));
    fs::create_directories(options.outDirectory);
    // The directory holds a file but no stamp, which is how it differs from one that makeDemo may
    // replace.
    std::ofstream(options.outDirectory + "/keep.txt") << "mine";
    std::string error;
    EXPECT_EQ(makeDemo(options, error), DemoResult::Failed);
    EXPECT_NE(error.find("not made by mkdemo"), std::string::npos) << error;
    EXPECT_TRUE(fileExists(options.outDirectory + "/keep.txt"));
    // Together with keep.txt still being there, this shows that the refusal came before anything
    // was written into the directory.
    EXPECT_FALSE(fileExists(options.outDirectory + "/lectrn.cfg"));
}

TEST(DemoCodePage866, UsesItsCodePageAndCarriesTheRealSquishArea) {
    // GTEST_SKIP leaves the test at once, so without the fixture no demo is made and the test is
    // reported as skipped, not failed.
    if (!fileExists(kFixture + ".sqd")) GTEST_SKIP() << "no Squish fixture at " << kFixture;
    TempDir dir;
    DemoOptions options = demoOptions(dir.file("demo-866"), 866);
    options.squishFixture = kFixture;
    std::string error;
    ASSERT_EQ(makeDemo(options, error), DemoResult::Generated) << error;

    DemoConfig config(options.outDirectory);
    EXPECT_EQ(config.reporter.text, "");
    EXPECT_EQ(config.config->settings.codePage, 866);
    ScopedCwd cwd(options.outDirectory);
    const AreaDef* real = config.area("RU.LINUX.CHAINIK");
    ASSERT_NE(real, nullptr);
    auto base = config.open(*real);
    ASSERT_NE(base, nullptr);
    // A fixed number, because this area is copied from the fixture and has no source text to
    // count.
    EXPECT_EQ(base->count(), 1834);
    // Its last-read pointer is the one the real tosser's user left.
    int lastRead = base->getLastRead();
    EXPECT_GT(lastRead, 0);
    ASSERT_EQ(base->select(1), 1);
    ASSERT_EQ(base->read(ReadText), 1);
    EXPECT_NE(joinedText(base->header.bodyLines).find("CHRS: CP866"), std::string::npos);
    base->closeMessage();
    // The copy is the user's: marking works.
    EXPECT_EQ(base->setLastRead(lastRead + 1), 1);
    base->close();

    // Texts without CHRS are in the setup's own code page, which has no
    // umlauts; the frames are the same bytes in both pages.
    auto notes = config.open(*config.area("LOCAL.NOTES"));
    ASSERT_NE(notes, nullptr);
    ASSERT_EQ(notes->select(1), 1);
    ASSERT_EQ(notes->read(ReadText), 1);
    // The same source text is stored as W\x81rzburg in the 437 setup; in 866 the umlaut has no
    // code and a question mark takes its place.
    EXPECT_NE(joinedText(notes->header.bodyLines).find("in W?rzburg"), std::string::npos);
    notes->close();
    auto net = config.open(*config.area("NETMAIL"));
    ASSERT_NE(net, nullptr);
    ASSERT_EQ(net->select(3), 1);
    ASSERT_EQ(net->read(ReadText), 1);
    EXPECT_NE(joinedText(net->header.bodyLines).find("\xC9\xCD\xCD"), std::string::npos);
    net->close();
}

TEST(DemoHudson, BothBoardsLiveInOneBase) {
    TempDir dir;
    DemoOptions options = demoOptions(dir.file("demo"));
    std::string error;
    ASSERT_EQ(makeDemo(options, error), DemoResult::Generated) << error;
    DemoConfig config(options.outDirectory);
    ScopedCwd cwd(options.outDirectory);
    auto chat = config.open(*config.area("BBS.CHAT"));
    ASSERT_NE(chat, nullptr);
    // info() belongs to HudsonBase and not to the common interface, hence the cast. The pointer is
    // borrowed from chat and must not outlive it.
    auto* hudson = dynamic_cast<HudsonBase*>(chat.get());
    ASSERT_NE(hudson, nullptr);
    const hudson::Info& info = hudson->info();
    // active is indexed by board number minus one: BBS.CHAT is board 1 and has slot 0, BBS.NEWS is
    // board 2 and has slot 1.
    EXPECT_EQ(info.active[0], sourceOf("BBS.CHAT").messages.size());
    EXPECT_EQ(info.active[1], sourceOf("BBS.NEWS").messages.size());
    // The total equals the sum of the two only if no other board in the base holds messages.
    EXPECT_EQ(info.total, info.active[0] + info.active[1]);
    chat->close();
}

}  // namespace
