// Searches over real message bases: ranges and directions, the actions on
// hits, going on from a shown hit across areas, stopping and failing.

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "config/charset/char_maps.h"
#include "foundation/paths.h"
#include "messages/search/quick_search.h"
#include "messages/search/search_run.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "tests/support/scratch_dir.h"

namespace {

// Records what the run reports.
class RecordingHost : public SearchHost {
public:
    // The tag comes first, so a test can check which area failed by the text up to the colon and
    // leave the code after it open.
    void baseError(const AreaDef& area, int32_t error) override { errors.push_back(area.tag + ":" + std::to_string(error)); }
    void progress(const AreaDef& area, int, int, int number, const SearchProgress&) override {
        // Written as tag, "#" and message number, the same form numbered() builds, so the order of
        // the visits can be compared as one list.
        examined.push_back(area.tag + "#" + std::to_string(number));
    }
    // The counter goes down before it is compared, so a value of 2 answers false on the first call
    // and true on the second. After that it is below zero, and a search that is continued with the
    // same host is not stopped again.
    bool stopRequested() override { return --stopAfter == 0; }

    std::vector<std::string> errors;
    std::vector<std::string> examined;
    // Starting below zero, the countdown moves away from 0, so a test that leaves this alone runs
    // without a stop.
    int stopAfter = -1;
};

// The parameter is the message base format. The fixture holds the areas, marks and search state
// that world() and lookFor() join into a run. Bases are written by fill() and read back by
// subjects(), each through a base of its own, so what a test compares comes from the files and not
// from the run's memory.
class SearchRunTest : public ::testing::TestWithParam<int> {
protected:
    SearchRunTest() : settings(Settings::defaults("/nonexistent", 80)) {}

    // Returns an index and not a reference, because a later push_back may move the elements of the
    // vector. The index is also what the search takes and reports as the area.
    size_t addArea(const std::string& tag, int format) {
        AreaDef area;
        area.tag = tag;
        area.setType(format, KindEcho);
        area.path = dir.path() + "/" + tag;
        // A *.msg area is a directory with one file for each message, so it has to exist before a
        // message can be written. The other formats use the path as it is, and no directory is
        // made for them.
        if (format == FormatFido) makePath(area.path);
        areas.push_back(area);
        return areas.size() - 1;
    }
    std::unique_ptr<MsgBase> open(size_t index) {
        auto base = openAreaBase(areas[index], msgBaseConfigFor(areas[index], settings));
        // EXPECT and not ASSERT, since an ASSERT returns without a value and cannot stand in a
        // function that returns one. The pointer therefore goes back to the caller even after a
        // failed open, with the failure already recorded under the area's tag.
        EXPECT_TRUE(base && base->open() == 1) << areas[index].tag;
        return base;
    }
    // One message per subject; the body says the subject again.
    void fill(size_t index, const std::vector<std::string>& subjects) {
        // An ASSERT that fails in here leaves fill() alone; the test that called it carries on
        // with the area as far as it was filled.
        auto base = open(index);
        ASSERT_TRUE(base);
        for (const std::string& s : subjects) {
            // The header belongs to the base and is used again for the next message, so what the
            // message before left in it is cleared first.
            clearHeader(base->header);
            // Sender, subject and body all carry the subject's words, so one set of messages
            // serves searches in different parts: "hit 1" also gives "Sender of hit 1" and "Body
            // of hit 1".
            base->header.from = "Sender of " + s;
            base->header.to = "All";
            base->header.subject = s;
            base->header.written = DateTime{0, 30, 12, 15, 5, 125};
            base->header.bodyLines = {TextLine{"Body of " + s + "\n"}};
            ASSERT_EQ(base->write(0), 1) << base->lastError;
            base->closeMessage();
            base->header.bodyLines.clear();
        }
        base->close();
    }
    // Opens the area afresh, so a test closes its own base first. A message that cannot be
    // selected or read is left out of the list, which then differs from the expected one and fails
    // the comparison.
    std::vector<std::string> subjects(size_t index) {
        std::vector<std::string> out;
        auto base = open(index);
        for (int rel = 1; base && rel <= base->count(); ++rel) {
            if (base->select(rel) == 1 && base->read(ReadHeader) == 1) out.push_back(base->header.subject);
            base->closeMessage();
        }
        if (base) base->close();
        return out;
    }
    // A directory that cannot be made: a file stands in its way.
    std::string blockedPath() {
        // A path that goes through a regular file cannot be created or opened as a directory by
        // any user. Taking away permissions would not do, as root passes over them.
        EXPECT_TRUE(test_support::writeFile(dir.path() + "/file", "x"));
        return dir.path() + "/file/dir";
    }
    SearchWorld world() {
        SearchWorld w{areas, settings, nullptr, {}, nullptr, nullptr};
        // An area that has no marks yet gets an empty set here, because operator[] inserts one.
        // The reference stays good while sets for other areas are added, since unordered_map does
        // not move its elements when it grows.
        w.tagsOf = [this](size_t i) -> MarkedSet& { return tags[i]; };
        // The run writes through these two pointers into the fixture, so the results outlive the
        // SearchWorld, which is often a temporary.
        w.kindsWritten = &kinds;
        w.highlight = &highlight;
        return w;
    }
    void lookFor(const std::string& quick, int action, int direction = SearchForward, int start = StartFromEnd) {
        // The ASSERT needs a result above 0, so a search text that does not parse fails here and
        // not later as a search without hits.
        ASSERT_GT(parseQuickSearch(quick, state), 0);
        // These are set after the parse, so they hold whatever the parse has put into the options.
        // Scope and target area are left to the test, which sets them after this call.
        state.options.action = action;
        state.options.direction = direction;
        state.options.start = start;
    }

    test_support::ScratchDir dir{"lectrn-search"};
    Settings settings;
    std::vector<AreaDef> areas;
    std::unordered_map<size_t, MarkedSet> tags;
    uint32_t kinds = 0;
    std::string highlight;
    // Options, progress and the place reached are carried here from runSearch to continueSearch,
    // so both must be given the same object.
    SearchState state;
    RecordingHost host;
};

// numbered("A", {9, 8}) gives "A#9" and "A#8", the strings RecordingHost keeps.
std::vector<std::string> numbered(const std::string& tag, std::vector<int> numbers) {
    std::vector<std::string> out;
    for (int n : numbers) out.push_back(tag + "#" + std::to_string(n));
    return out;
}

TEST_P(SearchRunTest, BackwardFromTheCurrentMessageExaminesEveryOneBefore) {
    const size_t a = addArea("A", GetParam());
    fill(a, {"1", "2", "3", "4", "5", "6", "7", "8", "9", "10", "11", "12"});
    lookFor("nothing like this", ActionShow, SearchBackward, StartFromCurrent);
    auto base = open(a);
    const SearchOutcome out = runSearch(state, world(), host, ReaderPlace{a, base.get(), 10});
    EXPECT_EQ(out.end, SearchEnd::Finished);
    // The reader is on message 10, which is not examined itself, and neither are 11 and 12 behind
    // it. The nine below it come in falling order down to 1.
    EXPECT_EQ(host.examined, numbered("A", {9, 8, 7, 6, 5, 4, 3, 2, 1}));
    EXPECT_EQ(state.progress.scanned, 9);
    EXPECT_EQ(state.progress.found, 0);
}

// The hits include two pairs of neighbours, 2 with 3 and 5 with 6. When "hit 2" is deleted, "hit
// 3" moves down to number 2; a run that stepped on to number 3 would pass over it.
TEST_P(SearchRunTest, DeletingHitsVisitsEveryFollowingMessageOnce) {
    const size_t a = addArea("A", GetParam());
    fill(a, {"keep 1", "hit 2", "hit 3", "keep 4", "hit 5", "hit 6", "keep 7", "hit 8"});
    lookFor(":hit", ActionDelete, SearchForward, StartFromCurrent);
    auto base = open(a);
    const SearchOutcome out = runSearch(state, world(), host, ReaderPlace{a, base.get(), 1});
    EXPECT_EQ(out.end, SearchEnd::Finished);
    // The start is message 1, which is not examined, so messages 2 to 8 make seven. Five of them
    // are hits, and a message skipped or seen twice would change one of the two counts.
    EXPECT_EQ(state.progress.scanned, 7);
    EXPECT_EQ(state.progress.found, 5);
    EXPECT_TRUE(host.errors.empty());
    // The base that did the deleting is closed before subjects() opens the same files again.
    base->close();
    EXPECT_EQ(subjects(a), (std::vector<std::string>{"keep 1", "keep 4", "keep 7"}));
    EXPECT_EQ(areas[a].messageCount, 3);
}

// The copies go behind the last message as numbers 4 and 5 and would match ":hit" themselves. A
// run that took the growing count as its end would copy its own copies on and on.
TEST_P(SearchRunTest, CopyIntoTheSameAreaAppendsTheCopiesAndDoesNotSearchThem) {
    const size_t a = addArea("A", GetParam());
    fill(a, {"hit 1", "other", "hit 3"});
    lookFor(":hit", ActionCopy);
    state.options.targetArea = int(a);
    auto base = open(a);
    const SearchOutcome out = runSearch(state, world(), host, ReaderPlace{a, base.get(), 2});
    EXPECT_EQ(out.end, SearchEnd::Finished);
    // Three, although the reader stands on message 2: the default start takes the area from its
    // first message, so "hit 1" is found too. The two copies are not in the count.
    EXPECT_EQ(state.progress.scanned, 3);
    EXPECT_EQ(state.progress.found, 2);
    base->close();
    EXPECT_EQ(subjects(a), (std::vector<std::string>{"hit 1", "other", "hit 3", "hit 1", "hit 3"}));
}

// The target is JAM whatever the parameter is, so the three runs move messages from each format
// into a JAM base, one of them within the same format.
TEST_P(SearchRunTest, MoveIntoAnotherAreaTakesTheHitsOut) {
    const size_t a = addArea("A", GetParam());
    const size_t b = addArea("B", FormatJam);
    fill(a, {"hit 1", "hit 2", "other", "hit 4"});
    fill(b, {"old"});
    lookFor("body of hit", ActionMove);
    state.options.targetArea = int(b);
    // A place without an open base and with number 0 stands for a reader who is not in a message;
    // the run then opens the source area itself.
    const SearchOutcome out = runSearch(state, world(), host, ReaderPlace{a, nullptr, 0});
    EXPECT_EQ(out.end, SearchEnd::Finished);
    EXPECT_TRUE(host.errors.empty());
    EXPECT_EQ(state.progress.scanned, 4);
    EXPECT_EQ(subjects(a), (std::vector<std::string>{"other"}));
    // The hits land behind the message that was there, in the order they had in the source.
    EXPECT_EQ(subjects(b), (std::vector<std::string>{"old", "hit 1", "hit 2", "hit 4"}));
}

INSTANTIATE_TEST_SUITE_P(Formats, SearchRunTest, ::testing::Values(FormatFido, FormatJam, FormatSquish),
                         [](const auto& info) {
                             // This becomes the last part of the test's name. GoogleTest takes
                             // letters, digits and underscores there and wants a std::string back.
                             return std::string(info.param == FormatFido ? "Fido" : info.param == FormatJam ? "Jam" : "Squish");
                         });

using SearchAcrossAreasTest = SearchRunTest;

// The fixture is the parameterized one under another name. TEST_F gives it no parameter, so these
// tests name their formats and must not call GetParam().
TEST_F(SearchAcrossAreasTest, ShowStepsFromHitToHitAcrossAreasAndBack) {
    const size_t a = addArea("A", FormatJam);
    const size_t sep = areas.size();
    areas.push_back(AreaDef{});
    // The separator has no path and no base and lies between A and B, so each step from one area
    // to the other, in both directions, has to pass over it.
    areas[sep].state = StateSeparator;
    const size_t b = addArea("B", FormatFido);
    fill(a, {"x", "pear", "y"});
    fill(b, {"pear tree", "z", "pear"});
    lookFor(":pear", ActionShow);
    state.options.scope = ScopeAllAreas;
    auto base = open(a);
    SearchWorld w = world();
    SearchOutcome out = runSearch(state, w, host, ReaderPlace{a, base.get(), 1});
    ASSERT_EQ(out.end, SearchEnd::Hit);
    EXPECT_EQ(out.areaIndex, a);
    EXPECT_EQ(out.number, 2);
    // The highlight is the bare search word, without the colon that stands before it in the quick
    // search.
    EXPECT_EQ(highlight, "pear");
    // The reader moved to message 2; the search goes on from there into B.
    out = continueSearch(state, w, host, ReaderPlace{a, base.get(), 2});
    ASSERT_EQ(out.end, SearchEnd::Hit);
    EXPECT_EQ(out.areaIndex, b);
    EXPECT_EQ(out.number, 1);
    // The reader is now in B.
    base->close();
    // ReaderPlace names an area and its open base together, so the base is changed whenever the
    // reader changes areas.
    base = open(b);
    out = continueSearch(state, w, host, ReaderPlace{b, base.get(), 1});
    ASSERT_EQ(out.end, SearchEnd::Hit);
    EXPECT_EQ(out.number, 3);
    // The previous-message key searches back, into the area before.
    out = continueSearch(state, w, host, ReaderPlace{b, base.get(), 3}, true);
    ASSERT_EQ(out.end, SearchEnd::Hit);
    EXPECT_EQ(out.areaIndex, b);
    EXPECT_EQ(out.number, 1);
    // B has nothing before message 1, so the search enters A at its far end, passes "y" and stops
    // at message 2.
    out = continueSearch(state, w, host, ReaderPlace{b, base.get(), 1}, true);
    ASSERT_EQ(out.end, SearchEnd::Hit);
    EXPECT_EQ(out.areaIndex, a);
    EXPECT_EQ(out.number, 2);
    // Forward again from there, and from B's last hit the search runs out.
    base->close();
    base = open(a);
    // Without the last argument the search goes forward again. The two steps back before it did
    // not change the direction kept in the options.
    out = continueSearch(state, w, host, ReaderPlace{a, base.get(), 2});
    ASSERT_EQ(out.end, SearchEnd::Hit);
    EXPECT_EQ(out.areaIndex, b);
    EXPECT_EQ(out.number, 1);
    base->close();
    base = open(b);
    out = continueSearch(state, w, host, ReaderPlace{b, base.get(), 3});
    EXPECT_EQ(out.end, SearchEnd::Finished);
}

TEST_F(SearchAcrossAreasTest, TextIsTranslatedByItsOwnCharsetBeforeMatching) {
    CharMaps maps;
    ASSERT_EQ(readMaps(LECTERN_BIN_DIR, maps), MapStatus::Ok);
    const size_t a = addArea("A", FormatJam);
    {
        auto base = open(a);
        ASSERT_TRUE(base);
        // The same Latin-1 body is written three times: under a CHRS line, under a CHARSET line
        // and with no charset line. The literals are split after \x01 because the C that follows
        // is a hex digit and would be read as part of the escape.
        for (const char* chrs : {"\x01" "CHRS: LATIN-1 2\n", "\x01" "CHARSET: LATIN-1\n", ""}) {
            clearHeader(base->header);
            base->header.from = "Someone";
            base->header.subject = "Greetings";
            base->header.bodyLines = {TextLine{chrs}, TextLine{"Gr\xFC\xDF" "e\n"}};
            // The third message has an empty string in place of the charset line, and that is
            // taken out again so that the body is its first line.
            if (!*chrs) base->header.bodyLines.pop_front();
            ASSERT_EQ(base->write(0), 1);
            base->closeMessage();
        }
        base->close();
    }
    // The search text in this system's code page (437): u umlaut 0x81, sharp s 0xE1.
    lookFor("Gr\x81\xE1" "e", ActionTag);
    SearchWorld w = world();
    w.maps = &maps;
    EXPECT_EQ(runSearch(state, w, host, ReaderPlace{a, nullptr, 0}).end, SearchEnd::Finished);
    auto base = open(a);
    // FC DF in Latin-1 becomes 81 E1 in code page 437, so messages 1 and 2 match. The third names
    // no charset, and its FC DF is not equal to the 81 E1 looked for.
    EXPECT_EQ(tags[a].items(), (std::vector<int32_t>{base->relToUid(1), base->relToUid(2)}));
}

TEST_F(SearchAcrossAreasTest, TagMarksTheHitsOfTaggedAreasOnly) {
    const size_t a = addArea("A", FormatJam);
    const size_t b = addArea("B", FormatSquish);
    const size_t c = addArea("C", FormatFido);
    fill(a, {"one", "apple", "apple pie"});
    fill(b, {"apple"});
    fill(c, {"apple"});
    areas[a].state |= StateTagged;
    areas[c].state |= StateTagged;
    // This mark stands for one left by an earlier search. It is missing from the expected set
    // below, because a tag search replaces the marks of an area and does not add to them.
    tags[a].add(999);
    lookFor("<sender of apple", ActionTag);
    state.options.scope = ScopeTaggedAreas;
    const SearchOutcome out = runSearch(state, world(), host, ReaderPlace{b, nullptr, 0});
    EXPECT_EQ(out.end, SearchEnd::Finished);
    // Two from A, "apple" and "apple pie", and one from C. The reader's own area B holds a match
    // too, but it is not tagged and so is not searched.
    EXPECT_EQ(state.progress.found, 3);
    auto base = open(a);
    // Marks are kept as uids and not as relative numbers, so an open base is needed to translate 2
    // and 3.
    EXPECT_EQ(tags[a].items(), (std::vector<int32_t>{base->relToUid(2), base->relToUid(3)}));
    EXPECT_EQ(tags[b].count(), 0u);
    EXPECT_EQ(tags[c].count(), 1u);
    EXPECT_TRUE(areas[a].state & StateNewMail);
    EXPECT_FALSE(areas[b].state & StateNewMail);
}

TEST_F(SearchAcrossAreasTest, ATagSearchPassesOverAStubInAFidoAreaAsOpeningWould) {
    const size_t c = addArea("C", FormatFido);
    fill(c, {"apple", "pear", "apple", "plum"});
    // A writer that died after creating 3.msg, and one still writing 6.msg.
    ::truncate((areas[c].path + "/3.msg").c_str(), 100);
    // The four messages lie in 2.msg to 5.msg, as the marks 2 and 4 for the two apples below show.
    // So 3.msg is the pear, cut short in the middle of the area, and 6.msg comes after the last
    // whole message.
    ASSERT_TRUE(test_support::writeFile(areas[c].path + "/6.msg", "partial"));
    // Headers alone, and whole messages.
    for (const char* quick : {"<sender of apple", "body of apple"}) {
        SCOPED_TRACE(quick);
        // A fresh state, so that the counts of the first round do not run into the second. The
        // marks are not cleared in between; the second search has to arrive at the same two.
        state = SearchState{};
        lookFor(quick, ActionTag);
        EXPECT_EQ(runSearch(state, world(), host, ReaderPlace{c, nullptr, 0}).end, SearchEnd::Finished);
        EXPECT_TRUE(host.errors.empty());
        EXPECT_EQ(tags[c].items(), (std::vector<int32_t>{2, 4}));
        EXPECT_EQ(state.progress.found, 2);
        // The number examined is measured against the count of a newly opened base, so the search
        // and the reader agree on how many messages the area has.
        EXPECT_EQ(state.progress.scanned, open(c)->count());
    }
}

TEST_F(SearchAcrossAreasTest, AKeyStopsAfterTheMessageAndTheSearchGoesOnFromThere) {
    const size_t a = addArea("A", FormatJam);
    fill(a, {"1", "2", "3", "4"});
    lookFor("nothing", ActionTag);
    // The run asks the host once after each message, so the stop comes when message 2 is done and
    // before 3 is looked at.
    host.stopAfter = 2;
    auto base = open(a);
    SearchOutcome out = runSearch(state, world(), host, ReaderPlace{a, base.get(), 0});
    EXPECT_EQ(out.end, SearchEnd::Stopped);
    EXPECT_EQ(state.progress.scanned, 2);
    // The reader's place says nothing of message 2 here, so the search must go on from what the
    // state has kept. The list below shows 3 and 4 following without a gap or a repeat.
    out = continueSearch(state, world(), host, ReaderPlace{a, nullptr, 0});
    EXPECT_EQ(out.end, SearchEnd::Finished);
    EXPECT_EQ(host.examined, numbered("A", {1, 2, 3, 4}));
}

TEST_F(SearchAcrossAreasTest, AnAreaThatCannotBeOpenedEndsTheSearchWithItsTag) {
    const size_t a = addArea("A", FormatJam);
    const size_t broken = addArea("BROKEN", FormatFido);
    // addArea has made a good directory already, so the path is changed afterwards to one that
    // cannot be opened.
    areas[broken].path = blockedPath();
    const size_t c = addArea("C", FormatJam);
    fill(a, {"1"});
    fill(c, {"1"});
    lookFor("1", ActionTag);
    state.options.scope = ScopeAllAreas;
    const SearchOutcome out = runSearch(state, world(), host, ReaderPlace{a, nullptr, 0});
    EXPECT_EQ(out.end, SearchEnd::Failed);
    ASSERT_EQ(host.errors.size(), 1u);
    EXPECT_EQ(host.errors[0].substr(0, 7), "BROKEN:");
    // C holds a message that would match, but it comes after the broken area and is not reached.
    // What was examined in A before the failure stays reported.
    EXPECT_EQ(host.examined, numbered("A", {1}));
}

TEST_F(SearchAcrossAreasTest, AMissingCopyTargetEndsBeforeAnythingIsRead) {
    const size_t a = addArea("A", FormatJam);
    const size_t target = addArea("T", FormatFido);
    areas[target].path = blockedPath();
    fill(a, {"1"});
    lookFor("1", ActionCopy);
    state.options.targetArea = int(target);
    const SearchOutcome out = runSearch(state, world(), host, ReaderPlace{a, nullptr, 0});
    EXPECT_EQ(out.end, SearchEnd::Failed);
    EXPECT_EQ(host.errors.size(), 1u);
    // The target is opened before the first message is read, so a bad target shows at once and not
    // at the first hit.
    EXPECT_TRUE(host.examined.empty());
}

}  // namespace
