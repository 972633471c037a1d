// A writer killed in the middle of a move (copy to another board, then remove
// from the first), at every one of its file changes in turn; and a base whose
// index lost records. Opening the base afterwards must leave it whole: the
// record files of equal length, msginfo.bbs counting what msgidx.bbs holds,
// the moved message on one board at least, and the next new message taking a
// record of its own. What cannot be repaired is reported once and never
// written over.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "hudson_test_support.h"
#include "msgbase/base_notices.h"
#include "msgbase/hudson/hudson_base.h"
#include "tests/support/kill_points.h"

using namespace hudson_test;

namespace {

class RecordingReporter : public Reporter {
public:
    void reportArgs(int textNumber, std::span<const TextArg> args) override {
        reports.push_back(reportText(nullptr, textNumber, args));
    }
    std::vector<std::string> reports;
};

// Installs a reporter for base notices for the test's lifetime.
class NoticeRecorder {
public:
    NoticeRecorder() { setBaseNoticeReporter(&reporter); }
    ~NoticeRecorder() { setBaseNoticeReporter(nullptr); }
    const std::vector<std::string>& reports() const { return reporter.reports; }

private:
    RecordingReporter reporter;
};

// Live messages per board (index 1..200) as msgidx.bbs holds them, counted here
// from the bytes, and the highest live number.
struct IndexCount {
    std::vector<int> live = std::vector<int>(kBoards + 1, 0);
    int total = 0;
    int highest = 0;
};

IndexCount countIndex(const std::string& dir) {
    IndexCount c;
    std::string idx = readFile(dir + "/msgidx.bbs");
    for (size_t at = 0; at + kIndexRecordSize <= idx.size(); at += kIndexRecordSize) {
        uint16_t number = get16(idx, at);
        unsigned board = uint8_t(idx[at + 2]);
        if (number == kDeletedNumber || board < 1 || board > unsigned(kBoards)) continue;
        ++c.live[board];
        ++c.total;
        c.highest = std::max(c.highest, int(number));
    }
    return c;
}

// The subjects of the live messages of a board, read through the base.
std::multiset<std::string> subjectsOf(const std::string& dir, int board) {
    std::multiset<std::string> subjects;
    HudsonBase base(board, dir, "", 0);
    if (base.open() != 1) return {"<not open>"};
    for (int rel = 1; rel <= base.count(); ++rel)
        if (base.select(rel) && base.read(ReadText) && bodyText(base.header) == "moving text\n")
            subjects.insert(base.header.subject);
    return subjects;
}

// What a bulk move of one message does: the copy into the target board first,
// the removal from the source board after it.
void moveMessage(const std::string& dir, int fromBoard, int rel, int toBoard) {
    HudsonBase source(fromBoard, dir, "", 0);
    HudsonBase target(toBoard, dir, "", 0);
    if (source.open() != 1 || target.open() != 1 || source.select(rel) != 1 || source.read(ReadText) != 1) return;
    target.header = source.header;
    if (target.write(0) != 1) return;
    source.remove();
}

}  // namespace

TEST(HudsonInterrupted, AMoveKilledAtEveryChangeLeavesABaseThatOpensWhole) {
    int kills = 0;
    for (int n = 1;; ++n) {
        SCOPED_TRACE("killed before change " + std::to_string(n));
        ScratchDir dir;
        makeEmptyBase(dir.path());
        appendRawMessage(dir.path(), 1, 1, "first\r");
        appendRawMessage(dir.path(), 2, 1, "second\r");
        appendRawMessage(dir.path(), 3, 2, "other board\r");
        Info info;
        info.highest = 3;
        info.total = 3;
        info.active[0] = 2;
        info.active[1] = 1;
        writeInfo(dir.path(), info);
        {
            HudsonBase source(1, dir.path(), "", 0);
            ASSERT_EQ(source.open(), 1);
            prepareMessage(source, "Somebody", "The moved one", "moving text\n");
            ASSERT_EQ(source.write(0), 1);  // number 4, board 1
        }
        const KillOutcome outcome = runKilledAt(n, [&] { moveMessage(dir.path(), 1, 3, 2); });
        ASSERT_NE(outcome, KillOutcome::Failed);
        if (outcome == KillOutcome::Killed) ++kills;

        NoticeRecorder notices;
        // Opening any board puts the whole base right.
        { HudsonBase opened(7, dir.path(), "", 0); ASSERT_EQ(opened.open(), 1); }
        EXPECT_EQ(notices.reports(), std::vector<std::string>{});
        const std::string idx = readFile(dir.file("msgidx.bbs"));
        const size_t records = idx.size() / kIndexRecordSize;
        EXPECT_EQ(idx.size(), records * kIndexRecordSize);
        EXPECT_EQ(readFile(dir.file("msghdr.bbs")).size(), records * kHeaderRecordSize);
        EXPECT_EQ(readFile(dir.file("msgtoidx.bbs")).size(), records * kToIndexRecordSize);
        const IndexCount counted = countIndex(dir.path());
        info = readInfo(dir.path());
        EXPECT_EQ(info.total, counted.total);
        for (int board = 1; board <= kBoards; ++board)
            EXPECT_EQ(info.active[size_t(board - 1)], counted.live[size_t(board)]) << "board " << board;
        EXPECT_GE(int(info.highest), counted.highest);

        // The moved message is somewhere, never lost; at the end only on board 2.
        const auto onSource = subjectsOf(dir.path(), 1), onTarget = subjectsOf(dir.path(), 2);
        EXPECT_GE(onSource.count("The moved one") + onTarget.count("The moved one"), 1u);
        if (outcome == KillOutcome::Finished) {
            EXPECT_EQ(onSource.count("The moved one"), 0u);
            EXPECT_EQ(onTarget.count("The moved one"), 1u);
        }

        // The next new message takes a record and a number of its own.
        const std::string headersBefore = readFile(dir.file("msghdr.bbs"));
        {
            HudsonBase other(3, dir.path(), "", 0);
            ASSERT_EQ(other.open(), 1);
            prepareMessage(other, "x", "Afterwards", "later\n");
            ASSERT_EQ(other.write(0), 1);
            EXPECT_GT(other.header.number, counted.highest);
        }
        const std::string headersAfter = readFile(dir.file("msghdr.bbs"));
        ASSERT_EQ(headersAfter.size(), headersBefore.size() + kHeaderRecordSize);
        EXPECT_EQ(headersAfter.substr(0, headersBefore.size()), headersBefore);
        if (outcome == KillOutcome::Finished) break;
    }
    EXPECT_GT(kills, 0) << "the writer was never killed";
}

TEST(HudsonInterrupted, AWriterKilledAfterOpeningIsCompletedByTheNextNewMessage) {
    // The reader's board is open while a tosser dies half-way through a message.
    ScratchDir dir;
    makeEmptyBase(dir.path());
    appendRawMessage(dir.path(), 1, 5, "kept\r");
    Info info;
    info.highest = 1;
    info.total = 1;
    info.active[4] = 1;
    writeInfo(dir.path(), info);
    HudsonBase reader(5, dir.path(), "", 0);
    ASSERT_EQ(reader.open(), 1);
    // Killed after its header record (number 2), before the addressee: the
    // third change of a write, after the text and the header.
    const KillOutcome outcome = runKilledAt(3, [&] {
        HudsonBase tosser(6, dir.path(), "", 0);
        if (tosser.open() != 1) return;
        prepareMessage(tosser, "Sysop", "From the tosser", "tossed\n");
        tosser.write(0);
    });
    ASSERT_EQ(outcome, KillOutcome::Killed);
    ASSERT_EQ(readFile(dir.file("msghdr.bbs")).size(), 2 * kHeaderRecordSize);
    ASSERT_EQ(readFile(dir.file("msgidx.bbs")).size(), kIndexRecordSize);

    prepareMessage(reader, "x", "Reply", "mine\n");
    ASSERT_EQ(reader.write(0), 1);
    EXPECT_EQ(reader.header.number, 3);
    EXPECT_EQ(reader.header.toHash, 2);  // the record after the tosser's
    HudsonBase board6(6, dir.path(), "", 0);
    ASSERT_EQ(board6.open(), 1);
    ASSERT_EQ(board6.count(), 1);
    ASSERT_EQ(board6.select(1), 1);
    ASSERT_EQ(board6.read(ReadText), 1);
    EXPECT_EQ(bodyText(board6.header), "tossed\n");
    EXPECT_EQ(toIndexAt(dir.path(), 1), "Sysop");
    const Info after = readInfo(dir.path());
    EXPECT_EQ(after.total, 3);
    EXPECT_EQ(after.active[4], 2);
    EXPECT_EQ(after.active[5], 1);
    EXPECT_EQ(after.highest, 3);
}

TEST(HudsonInterrupted, AnIndexThatLostRecordsIsReportedOnceAndNotWrittenOver) {
    struct Case {
        const char* name;
        size_t headersKept;  // of 30
        size_t indexesKept;
        bool appendRefused;
    };
    const Case cases[] = {
        {"msgidx.bbs cut to 10 records", 30, 10, true},
        {"msghdr.bbs cut to 10 records", 10, 30, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        makeEmptyBase(dir.path());
        for (uint16_t number = 1; number <= 30; ++number) appendRawMessage(dir.path(), number, 1, "text\r");
        Info info;
        info.highest = 30;
        info.total = 30;
        info.active[0] = 30;
        writeInfo(dir.path(), info);
        const std::string headers = readFile(dir.file("msghdr.bbs")).substr(0, c.headersKept * kHeaderRecordSize);
        const std::string index = readFile(dir.file("msgidx.bbs")).substr(0, c.indexesKept * kIndexRecordSize);
        writeFile(dir.file("msghdr.bbs"), headers);
        writeFile(dir.file("msgidx.bbs"), index);

        NoticeRecorder notices;
        for (int open = 0; open < 2; ++open) {
            HudsonBase base(1, dir.path(), "", 0);
            ASSERT_EQ(base.open(), 1);
            EXPECT_EQ(base.count(), int(c.indexesKept) + (c.appendRefused ? 0 : open));
            prepareMessage(base, "x", "y", "new\n");
            EXPECT_EQ(base.write(0), c.appendRefused ? 0 : 1);
            EXPECT_EQ(base.baseLocked, 0);
        }
        EXPECT_EQ(notices.reports(),
                  std::vector<std::string>{"[text 5] " + dir.path() + " " + std::to_string(c.headersKept) + " " +
                                           std::to_string(c.indexesKept)});
        // Not even the counts are changed in a base damaged like this.
        if (c.appendRefused) {
            EXPECT_EQ(readFile(dir.file("msghdr.bbs")), headers);
            EXPECT_EQ(readFile(dir.file("msgidx.bbs")), index);
            EXPECT_EQ(readInfo(dir.path()).active[0], 30);
        }
    }
}

TEST(HudsonInterrupted, AHeaderRecordThatIsNoWholeMessageIsNotCompleted) {
    // A record of zeros, and a header whose text never reached msgtxt.bbs: the
    // next new message takes the record, and nobody is told of damage.
    struct Case {
        const char* name;
        uint16_t number;
        uint16_t blockCount;
    };
    for (const Case& c : {Case{"zeros", 0, 0}, Case{"text missing", 2, 3}}) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        makeEmptyBase(dir.path());
        appendRawMessage(dir.path(), 1, 1, "kept\r");
        Info info;
        info.highest = 1;
        info.total = 1;
        info.active[0] = 1;
        writeInfo(dir.path(), info);
        HeaderRecord r;
        r.number = c.number;
        r.board = c.number ? 1 : 0;
        r.firstBlock = 1;
        r.blockCount = c.blockCount;
        std::string raw(kHeaderRecordSize, '\0');
        if (c.number) encodeHeader(r, reinterpret_cast<uint8_t*>(raw.data()));
        appendFile(dir.file("msghdr.bbs"), raw);

        NoticeRecorder notices;
        HudsonBase base(1, dir.path(), "", 0);
        ASSERT_EQ(base.open(), 1);
        EXPECT_EQ(base.count(), 1);
        EXPECT_EQ(readFile(dir.file("msgidx.bbs")).size(), kIndexRecordSize);
        prepareMessage(base, "x", "New", "new\n");
        ASSERT_EQ(base.write(0), 1);
        EXPECT_EQ(base.header.toHash, 1);  // the record of the half-written one
        EXPECT_EQ(headerRecordAt(dir.path(), 1).subject, "New");
        EXPECT_EQ(notices.reports(), std::vector<std::string>{});
    }
}
