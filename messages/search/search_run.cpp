/*
 * Walks the areas of a search and acts on each matching message. runSearch builds the area list
 * and resets the progress; continueSearch keeps both, and each of them runs one short-lived
 * SearchPass. The pass opens the target first, then for each area gets a base, sets up a range of
 * relative numbers and examines its messages until the list ends, a hit is to be shown, the host
 * asks to stop or a base fails. What must survive between passes lives in SearchState, so
 * runSearch has to come before continueSearch. Relative numbers shift on removal, so absolute
 * numbers are used to find the place again.
 */
#include "messages/search/search_run.h"

#include <algorithm>

#include "config/charset/translation.h"
#include "foundation/text_utils.h"
#include "messages/search/search_match.h"
#include "msgbase/base_settings.h"
#include "msgbase/message_copy.h"
#include "msgbase/open_area_base.h"
#include "msgbase/tosser_notes.h"

namespace {

constexpr size_t kCharsetNameLimit = 15;

// An area without settings of its own falls back to the default settings.
const AreaSettings& settingsOf(const AreaDef& area, const Settings& settings) {
    return area.settings ? *area.settings : settings.defaultSettings;
}

// The header belongs to the base and outlives the message, so its lines are dropped once matching
// is done.
void emptyLists(MsgHeader& header) {
    header.controlLines.clear();
    header.rfcLines.clear();
    header.bodyLines.clear();
}

// One run of continueSearch: the bases it opened and where it is.
class SearchPass {
public:
    // The pass keeps references, so the state, world, host and place must outlive it. forward_ is
    // an exclusive or: a backward search run in reverse goes forward.
    SearchPass(SearchState& state, const SearchWorld& world, SearchHost& host, const ReaderPlace& place,
               bool reverse, bool fresh)
        : state_(state),
          progress_(state.progress),
          options_(state.options),
          world_(world),
          host_(host),
          place_(place),
          reverse_(reverse),
          fresh_(fresh),
          forward_((options_.direction == SearchForward) != reverse) {}

    // Only bases opened by this pass are closed here; the reader's base is merely borrowed and
    // stays open.
    ~SearchPass() {
        closeOwn(areaBase_);
        closeOwn(target_);
    }

    SearchOutcome run();

private:
    bool openTarget();
    // The areas this pass opens are read message after message over their
    // whole range, and no relative number leaves the pass: a tag search from
    // the end (tags are absolute numbers; a shown hit, a removal or a start at
    // the last-read message would carry relative numbers out).
    bool onePass() const { return options_.action == ActionTag && options_.start == StartFromEnd; }
    MsgBase* baseFor(size_t areaIndex);
    void enterArea(size_t areaIndex, MsgBase& base, bool fromReader);
    // Examines one message; false when the pass ends (outcome_ says how).
    bool examine(size_t areaIndex, MsgBase& base, int rel);
    // False ends the pass, with outcome_ already filled in; true lets examine go on.
    bool act(size_t areaIndex, MsgBase& base, int rel, int32_t uid);
    bool removeHit(size_t areaIndex, MsgBase& base, int rel);
    bool copyHit(size_t areaIndex, MsgBase& base, int32_t uid);
    // After a message left the base at rel (the next takes its number).
    void followRemoval(MsgBase& base, int rel, int32_t nextUid);
    void refreshCount(size_t areaIndex, MsgBase& base);
    bool fail(const AreaDef& area, int32_t error);
    void closeOwn(std::unique_ptr<MsgBase>& base) {
        if (base) base->close();
        base.reset();
    }

    SearchState& state_;
    SearchProgress& progress_;
    const SearchOptions& options_;
    const SearchWorld& world_;
    SearchHost& host_;
    const ReaderPlace& place_;
    const bool reverse_;
    const bool fresh_;  // the first pass of a run: the start option counts in the reader's area too
    const bool forward_;

    std::unique_ptr<MsgBase> target_;
    // Borrowed: points either to the reader's base or to the one target_ owns.
    MsgBase* targetBase_ = nullptr;
    // Holds one area at a time; baseFor closes it before opening the next.
    std::unique_ptr<MsgBase> areaBase_;
    SearchOutcome outcome_;
};

// Returns false in every case, so that callers can report and leave in one statement.
bool SearchPass::fail(const AreaDef& area, int32_t error) {
    host_.baseError(area, error);
    outcome_.end = SearchEnd::Failed;
    return false;
}

// True also when the action needs no target. An index that is negative, past the list or on a
// separator ends the pass before the list is used with it.
bool SearchPass::openTarget() {
    if (options_.action != ActionCopy && options_.action != ActionMove) return true;
    const int target = options_.targetArea;
    if (target < 0 || size_t(target) >= world_.areas.size() || world_.areas[size_t(target)].isSeparator()) {
        outcome_.end = SearchEnd::Failed;
        return false;
    }
    if (size_t(target) == place_.areaIndex && place_.base) {
        targetBase_ = place_.base;
        return true;
    }
    AreaDef& area = world_.areas[size_t(target)];
    target_ = openAreaBase(area, msgBaseConfigFor(area, world_.settings));
    if (!target_) return fail(area, ErrNoPath);
    if (target_->open() != 1) {
        // The error is read first, because reset destroys the object that holds it.
        const int32_t error = target_->lastError;
        target_.reset();
        return fail(area, error);
    }
    targetBase_ = target_.get();
    return true;
}

// The reader's base, the target's when the target is searched too (one base
// object per area: its locks belong to it), else one opened for the area.
MsgBase* SearchPass::baseFor(size_t areaIndex) {
    if (areaIndex == place_.areaIndex && place_.base) return place_.base;
    if (targetBase_ && options_.targetArea >= 0 && areaIndex == size_t(options_.targetArea)) return targetBase_;
    // A pointer returned earlier for areaBase_ is invalid from here on.
    closeOwn(areaBase_);
    AreaDef& area = world_.areas[areaIndex];
    areaBase_ = openAreaBase(area, msgBaseConfigFor(area, world_.settings));
    if (!areaBase_) {
        fail(area, ErrNoPath);
        return nullptr;
    }
    if ((onePass() ? areaBase_->openForOnePass() : areaBase_->open()) != 1) {
        const int32_t error = areaBase_->lastError;
        areaBase_.reset();
        fail(area, error);
        return nullptr;
    }
    return areaBase_.get();
}

// Sets the range from the current message or from an end of the area. With message 5 of 10
// current, forward runs from 6 to 10 and backward from 4 down to 1. A start from the end means 1
// going forward and the highest number going backward.
void SearchPass::enterArea(size_t areaIndex, MsgBase& base, bool fromReader) {
    AreaDef& area = world_.areas[areaIndex];
    const int highest = std::max(0, base.count());
    const int current = fromReader ? place_.current : area.lastRead;
    // When a run is continued in the reader's area, the reader's message counts instead of the
    // start option; areas entered afterwards follow the option again.
    const bool fromEnd = options_.start == StartFromEnd && (fresh_ || !fromReader);
    if (forward_) progress_.next = fromEnd ? 1 : std::max(current, 0) + 1;
    else progress_.next = fromEnd ? highest : std::min(current, highest + 1) - 1;
    // The end is fixed on entry, so copies that land above it in the same area are not searched in
    // turn.
    progress_.end = highest;
    progress_.lastUid = highest > 0 ? base.relToUid(highest) : 0;
    progress_.entered = true;
    // Earlier tags are dropped on entry, so the area ends up with the hits of this range alone.
    if (options_.action == ActionTag) {
        area.state &= uint8_t(~StateNewMail);
        if (world_.tagsOf) world_.tagsOf(areaIndex).clear();
    }
}

// Keeps the area's record in step with the base after a change; lastRead is pulled down when it
// would point past the last message.
void SearchPass::refreshCount(size_t areaIndex, MsgBase& base) {
    AreaDef& area = world_.areas[areaIndex];
    area.messageCount = std::max(0, base.count());
    if (area.lastRead > area.messageCount) area.lastRead = area.messageCount;
}

// Numbers above a removed message move down by one. The range follows the
// messages themselves (by their absolute numbers), so that a message another
// program appended meanwhile is never taken for the end of the range.
void SearchPass::followRemoval(MsgBase& base, int rel, int32_t nextUid) {
    // Going backward, the messages still to be examined lie below rel and keep their numbers.
    if (!forward_) {
        progress_.next = rel - 1;
        return;
    }
    // If 4 of 10 is removed, the old 10 is now found at 9 and the old 5 at 4, so next becomes 4
    // and end 9. If the last message itself went, nextUid is 0 and next is put past the end, which
    // finishes the area.
    const int end = progress_.lastUid > 0 ? base.uidToRel(progress_.lastUid) : 0;
    progress_.end = end > 0 ? end : std::min(progress_.end - 1, std::max(0, base.count()));
    const int next = nextUid > 0 ? base.uidToRel(nextUid) : 0;
    progress_.next = next > 0 ? next : (nextUid > 0 ? rel : progress_.end + 1);
}

bool SearchPass::removeHit(size_t areaIndex, MsgBase& base, int rel) {
    // Must be asked before the removal, while rel + 1 still names the following message; 0 means
    // that none is left in the range.
    const int32_t nextUid = forward_ && rel < progress_.end ? base.relToUid(rel + 1) : 0;
    if (base.select(rel) != 1 || base.remove() != 1) {
        // Saved before closeMessage is called, so the report carries the error of the failed step.
        const int32_t error = base.lastError;
        base.closeMessage();
        return fail(world_.areas[areaIndex], error);
    }
    base.closeMessage();
    refreshCount(areaIndex, base);
    followRemoval(base, rel, nextUid);
    return true;
}

bool SearchPass::copyHit(size_t areaIndex, MsgBase& base, int32_t uid) {
    const AreaDef& source = world_.areas[areaIndex];
    AreaDef& targetArea = world_.areas[size_t(options_.targetArea)];
    const bool move = options_.action == ActionMove;
    const int rel = base.uidToRel(uid);
    // A plain copy moves no numbers in the source, so the following message is looked up only for
    // a move.
    const int32_t nextUid = move && forward_ && rel > 0 && rel < progress_.end ? base.relToUid(rel + 1) : 0;

    CopyRequest request;
    request.move = move;
    if (settingsOf(targetArea, world_.settings).addOrigId) request.areaLine = source.tag;
    const TosserNoteConfig notes = tosserNoteConfigOf(world_.settings);
    uint32_t* kinds = world_.kindsWritten;
    // notes is captured by reference, so the callback must not be used after this function
    // returns. Without a kinds counter the bits go into a local that is thrown away.
    request.written = [&notes, kinds](MsgBase& target) {
        uint32_t ignored = 0;
        if (target.header.attributes & AttrLocal) noteForTosser(target, notes, kinds ? *kinds : ignored);
    };
    const CopyResult result = copyMessage(base, uid, *targetBase_, request);
    // Done before the outcome is looked at, so the target's count is refreshed after a failure
    // too.
    refreshCount(size_t(options_.targetArea), *targetBase_);
    switch (result.outcome) {
        case CopyOutcome::Done: break;
        // A message that has gone is no error: the search goes on at the number examine has
        // already set.
        case CopyOutcome::Gone: return true;
        case CopyOutcome::ReadFailed:
        case CopyOutcome::RemoveFailed: return fail(source, base.lastError);
        case CopyOutcome::WriteFailed: return fail(targetArea, targetBase_->lastError);
        case CopyOutcome::CopyLost: return fail(targetArea, ErrWrite);
    }
    if (move) {
        refreshCount(areaIndex, base);
        followRemoval(base, rel, nextUid);
    }
    return true;
}

bool SearchPass::act(size_t areaIndex, MsgBase& base, int rel, int32_t uid) {
    switch (options_.action) {
        case ActionShow:
            progress_.next = forward_ ? rel + 1 : rel - 1;
            // Returning false ends the pass at the hit; position and counters stay in the state
            // for continueSearch.
            outcome_ = SearchOutcome{SearchEnd::Hit, areaIndex, rel};
            return false;
        case ActionTag:
            if (world_.tagsOf) world_.tagsOf(areaIndex).add(uid);
            world_.areas[areaIndex].state |= StateNewMail;
            return true;
        case ActionDelete: return removeHit(areaIndex, base, rel);
        case ActionCopy:
        case ActionMove: return copyHit(areaIndex, base, uid);
        default: return true;
    }
}

bool SearchPass::examine(size_t areaIndex, MsgBase& base, int rel) {
    // Advanced before anything can fail, so an unreadable message is passed over and not tried
    // again. A removal later overwrites this value.
    progress_.next = forward_ ? rel + 1 : rel - 1;
    if (base.select(rel) != 1 || base.read(progress_.readText ? ReadText : ReadHeader) != 1) {
        base.closeMessage();
        emptyLists(base.header);
        return true;
    }
    ++progress_.scanned;
    MsgHeader& message = base.header;
    // Translation has to come before matching, as the criteria are compared with the translated
    // text. The charset line is found among the body lines, so this is done only when text was
    // read.
    if (progress_.readText && world_.maps) {
        const std::string charset = messageCharset(message.bodyLines);
        if (!charset.empty()) translateIncoming(*world_.maps, charset, message);
    }
    const SearchHighlight highlight{world_.highlight};
    const bool hit = messageMatches(message, state_.sets, options_.matchKind, highlight);
    // Taken while the message is still open; the lookup by relative number serves only when the
    // header carries no number.
    const int32_t uid = message.number != 0 ? message.number : base.relToUid(rel);
    // Closed before the action, since removeHit selects the message afresh and copyHit works from
    // its absolute number.
    base.closeMessage();
    emptyLists(base.header);
    if (hit) {
        ++progress_.found;
        if (!act(areaIndex, base, rel, uid)) return false;
    }
    // Asked after the action, so a stop never leaves a hit half handled, and next already points
    // to the following message.
    if (host_.stopRequested()) {
        outcome_.end = SearchEnd::Stopped;
        return false;
    }
    return true;
}

SearchOutcome SearchPass::run() {
    if (!openTarget()) return outcome_;
    // Going on in the reader's area from the reader's message: its place may
    // have moved since the last hit, or the direction changed.
    bool fromReader = false;
    if (progress_.position < progress_.areas.size() && progress_.areas[progress_.position] == place_.areaIndex &&
        place_.base) {
        fromReader = true;
        progress_.entered = false;
    }
    // A range set up for the other direction is set up again.
    if (progress_.entered && progress_.forward != forward_) progress_.entered = false;
    progress_.forward = forward_;
    while (progress_.position < progress_.areas.size()) {
        const size_t areaIndex = progress_.areas[progress_.position];
        MsgBase* base = baseFor(areaIndex);
        // baseFor has reported the error through fail, so outcome_ already says Failed.
        if (!base) return outcome_;
        if (!progress_.entered) enterArea(areaIndex, *base, fromReader);
        // The reader's message counts only for the first area of the pass.
        fromReader = false;
        AreaDef& area = world_.areas[areaIndex];
        const int from = progress_.next;
        // Both bounds are read again each time round, because followRemoval can change next and
        // end.
        while (forward_ ? progress_.next <= progress_.end : progress_.next >= 1) {
            host_.progress(area, from, forward_ ? progress_.end : 1, progress_.next, progress_);
            if (!examine(areaIndex, *base, progress_.next)) return outcome_;
        }
        progress_.entered = false;
        if (reverse_) {
            // position is unsigned, so the first area has to be caught before the decrement.
            if (progress_.position == 0) break;
            --progress_.position;
        } else {
            ++progress_.position;
        }
    }
    // Past the end in either direction: continuing a finished run finds no area and finishes again
    // at once.
    progress_.position = progress_.areas.size();
    outcome_.end = SearchEnd::Finished;
    return outcome_;
}

}  // namespace

// The first line with either prefix decides, even if its value is empty. The value ends at the
// line end or the length limit, whichever comes first, and loses trailing blanks.
std::string messageCharset(const TextLines& lines) {
    for (const TextLine& line : lines) {
        std::string_view text = line.text;
        size_t skip = 0;
        // The literal is split because C would otherwise be read as another hex digit of the
        // escape. The skip of 6 covers the control character and "CHRS:".
        if (text.starts_with("\x01" "CHRS:")) skip = 6;
        else if (text.starts_with("\x01" "CHARSET:")) skip = 9;
        else continue;
        std::string_view value = skipBlanks(text.substr(skip));
        value = value.substr(0, std::min(value.find_first_of("\r\n"), kCharsetNameLimit));
        while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
        return std::string(value);
    }
    return {};
}

SearchOutcome runSearch(SearchState& state, const SearchWorld& world, SearchHost& host, const ReaderPlace& place) {
    SearchProgress& progress = state.progress;
    // Must precede the two fills below, since it also empties the area list.
    progress = SearchProgress{};
    progress.readText = searchNeedsText(state.sets);
    const std::vector<AreaDef>& areas = world.areas;
    switch (state.options.scope) {
        case ScopeAllAreas:
        case ScopeTaggedAreas:
            for (size_t i = 0; i < areas.size(); ++i) {
                if (areas[i].isSeparator()) continue;
                if (state.options.scope == ScopeTaggedAreas && !(areas[i].state & StateTagged)) continue;
                progress.areas.push_back(i);
            }
            break;
        default:
            // A place outside the list leaves no area to search, and the run finishes at once.
            if (place.areaIndex < areas.size()) progress.areas.push_back(place.areaIndex);
            break;
    }
    SearchPass pass(state, world, host, place, false, true);
    return pass.run();
}

// Leaves the counters and the area list as they are. Passing false for fresh makes the reader's
// message, not the start option, decide where the reader's area goes on.
SearchOutcome continueSearch(SearchState& state, const SearchWorld& world, SearchHost& host,
                             const ReaderPlace& place, bool reverse) {
    SearchPass pass(state, world, host, place, reverse, false);
    return pass.run();
}
