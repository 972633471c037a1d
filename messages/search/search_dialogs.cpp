/*
 * Lets the user edit one search criterion and the options of a search in modal boxes, and supplies
 * the texts that name the option values. editCriterion pairs an edit field with a flag field,
 * which opens chooseSearchFlags when pressed. editSearchOptions shows one radio line per option
 * and afterwards asks for a target area if the action copies or moves. The fields work on their
 * own copies of the values, and the caller's structure is written only after the box has returned
 * with something other than a help request.
 */
#include "messages/search/search_dialogs.h"

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "config/text_ids.h"
#include "foundation/text_utils.h"
#include "platform/key_codes.h"
#include "screens/area_list.h"
#include "ui/input_histories.h"
#include "ui/choice_menu.h"
#include "ui/colours.h"
#include "ui/control_group.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/edit_field.h"
#include "ui/screen.h"

namespace {

constexpr int kCriterionWidth = 65;
constexpr int kCriterionHeight = 4;
constexpr int kOptionsWidth = 45;
constexpr int kOptionsHeight = 8;
constexpr int kFlagMenuX = 55;
constexpr int kFlagMenuY = 7;
constexpr int kFlagsChosen = 1;

uint8_t attr(int slot) { return uint8_t(colourOf(slot)); }
// Packs two colours into one value for putMarked, the first in the low byte: 0x1F and 0x2E give
// 0x2E1F.
uint16_t pair(int low, int high) { return uint16_t(attr(low) | attr(high) << 8); }

// The flag field of the criterion dialog: the letters in their places; Enter
// or Space opens the toggle menu.
class TFlagField : public TPressable {
public:
    TFlagField(const TRect& rect, ProgramContext& program, uint8_t flags)
        : TPressable(rect), program(program), flags(flags) {}
    void draw() override {
        // The first character of the display text is left out and at most nine are shown. substr
        // throws on an empty string, so the text must have at least one character.
        const std::string shown = searchFlagDisplay(flags).substr(1, 9);
        const int slot = focused() ? SlotDialogHighlight : SlotDialogWindow;
        fill(0, width, ' ', attr(slot));
        put(0, shown.c_str(), attr(slot));
        flush(0, 0, width, 1);
        placeCursor(0, 0, CursorHidden);
    }
    // The new flags stay in this field until editCriterion reads them after the box has run.
    void press() override {
        flags = chooseSearchFlags(program, flags);
        draw();
    }

    ProgramContext& program;
    uint8_t flags;
};

// One radio group on one line: the label, then the chosen value; Left, Right
// and Space choose among the values.
class TRadioLine : public TView {
public:
    // A value that is not in the list leaves the first entry chosen. The list must not be empty,
    // since drawing and the key steps index it and divide by its size.
    TRadioLine(const TRect& rect, std::string label, std::vector<std::pair<int, std::string>> values, int value)
        : TView(rect), label(std::move(label)), values(std::move(values)) {
        options |= OptionSelectable;
        eventMask = EventKey;
        // The member has to be named through this, because the parameter of the same name has
        // already been moved from.
        for (size_t i = 0; i < this->values.size(); ++i)
            if (this->values[i].first == value) chosen = i;
    }
    void draw() override {
        char line[160];
        std::snprintf(line, sizeof line, "%-15.15s \b< %s >\b", label.c_str(), values[chosen].second.c_str());
        fill(0, width, ' ', attr(SlotDialogWindow));
        putMarked(0, line, focused() ? pair(SlotDialogHighlight, SlotDialogSelector) : pair(SlotDialogWindow, SlotDialogHighlight));
        flush(0, 0, width, 1);
        placeCursor(0, 0, CursorHidden);
    }
    void onEvent(UiEvent& event) override {
        if (event.kind != EventKey || !focused()) return;
        if (event.code == keys::Space || event.code == keys::Right || (event.code & 0xFF) == '+') {
            chosen = (chosen + 1) % values.size();
        } else if (event.code == keys::Left || (event.code & 0xFF) == '-') {
            // The size is added before taking 1 away because the index is unsigned: from entry 0
            // of 3 this gives (0 + 3 - 1) % 3 = 2, the last one.
            chosen = (chosen + values.size() - 1) % values.size();
        } else if (event.code == keys::Enter) {
            // Enter is turned into Tab and not cleared, so the event travels on and can move the
            // focus to the next line. Other keys that are not used here pass through unchanged;
            // the ones that are used get cleared.
            event.setKey(keys::Tab);
            return;
        } else {
            return;
        }
        event.clear();
        draw();
    }
    int value() const { return values[chosen].first; }

    std::string label;
    std::vector<std::pair<int, std::string>> values;
    size_t chosen = 0;
};

}  // namespace

// A scope other than all or tagged areas gets the text for the current area; the start, direction
// and action texts below have a default of the same kind.
const char* scopeText(const ProgramContext& program, int scope) {
    return program.text(scope == ScopeAllAreas ? TextScopeAll : scope == ScopeTaggedAreas ? TextScopeTagged
                                                                                         : TextScopeCurrent);
}
const char* startText(const ProgramContext& program, int start) {
    return program.text(start == StartFromEnd ? TextStartFirst : TextStartCurrent);
}
const char* directionText(const ProgramContext& program, int direction) {
    return program.text(direction == SearchBackward ? TextDirectionBackward : TextDirectionForward);
}
const char* actionText(const ProgramContext& program, int action) {
    switch (action) {
        case ActionTag: return program.text(TextActionTag);
        case ActionDelete: return program.text(TextActionDelete);
        case ActionCopy: return program.text(TextActionCopy);
        case ActionMove: return program.text(TextActionMove);
        default: return program.text(TextActionShow);
    }
}

// Returns only when at least one of the five fields is chosen. Otherwise a message appears and the
// menu opens again with the flags as they were left.
uint8_t chooseSearchFlags(ProgramContext& program, uint8_t flags) {
    // Items and keys in menu order: B, K, F, T, S, all five, a line, W, C, N.
    const int32_t masks[] = {SearchBody, SearchKludges, SearchSender, SearchRecipient, SearchSubject,
                             kSearchFieldFlags, 0, SearchWholeWord, SearchCase, SearchNegate};
    for (;;) {
        TChoiceItem* items = nullptr;
        // Each item takes its successor as an argument, so the list is built from the last entry
        // to the first. A mask of 0 stands for the dividing line.
        for (int i = 9; i >= 0; --i) {
            if (masks[i] == 0) {
                items = TChoiceItem::separator(items);
                continue;
            }
            // Every item uses two consecutive text numbers, and the line at index 6 uses none.
            // Index 5 therefore has offset 10 and index 7 has offset 12.
            const int text = TextSearchFlagFirst + 2 * (i < 6 ? i : i - 1);
            items = new TChoiceItem(program.text(text), program.text(text + 1), masks[i], kFlagsChosen, 0, items);
        }
        int32_t toggles;
        {
            TChoiceMenu menu(kFlagMenuX, kFlagMenuY, program.text(TextSearchIn), 0, items);
            menu.toggles = flags;
            // A hot letter picks its item and ends the run of the menu; here
            // it switches the flag like Enter does and the menu stays.
            while (menu.run() == kFlagsChosen) {
                // The item for all five fields flips each of them rather than setting them: with
                // only the body chosen, the result is the other four.
                if (menu.current) menu.toggles ^= menu.current->toggleMask;
                menu.draw();
            }
            // Read before the block ends, because the menu is gone after it and the message below
            // appears without it.
            toggles = menu.toggles;
        }
        flags = uint8_t(toggles);
        if (flags & kSearchFieldFlags) return flags;
        showMessage(program.text(TextSearchNeedsField));
    }
}

// The text decides the outcome: if it is not blank the result is true, whichever command closed
// the box. With blank text CommandReject returns false, and anything else shows a message and
// continues. The criterion is overwritten in each of these cases, so a caller that needs the old
// values must keep a copy.
bool editCriterion(ProgramContext& program, SearchCriterion& criterion) {
    // Centres the box: 80 columns give x = 15 / 2 = 7 and a right edge at 71, both columns
    // included.
    const int x = (screenColumns() - kCriterionWidth) / 2;
    const int y = (screenRows() - kCriterionHeight) / 2;
    TModalBox box(TRect(x, y, x + kCriterionWidth - 1, y + kCriterionHeight - 1), attr(SlotDialogWindow),
                  attr(SlotDialogBorder), colourOf(SlotDialogFrameStyle) & 0xFF, 0);
    // The field has the same length limit as the quick search, so text from either source fits the
    // other.
    auto* text = new TEditField(TRect(3, 2, 51, 2), int32_t(SearchCriterion::kTextLimit),
                                inputHistory(HistorySearchFor));
    text->setText(criterion.text);
    auto* flags = new TFlagField(TRect(54, 2, 64, 2), program, criterion.flags);
    box.insert(text);
    box.insert(flags);
    box.insert(new TKeyTrigger(keys::F1, CommandHelp));
    box.focus(text);
    box.draw();
    for (;;) {
        const int32_t result = box.run();
        if (result == CommandHelp) {
            // Help leaves the fields as they are, and the box runs again with what was typed so
            // far.
            program.showHelp(HelpSearchCriterion);
            continue;
        }
        criterion.text = text->text();
        criterion.flags = flags->flags;
        if (!skipBlanks(criterion.text).empty()) return true;
        if (result == CommandReject) return false;
        showMessage(program.text(TextSearchTextEmpty));
    }
}

// The five values are stored however the box was closed, as its result is compared with
// CommandHelp only.
void editSearchOptions(ProgramContext& program, SearchOptions& options) {
    const int x = (screenColumns() - kOptionsWidth) / 2;
    const int y = (screenRows() - kOptionsHeight) / 2;
    {
        TModalBox box(TRect(x, y, x + kOptionsWidth - 1, y + kOptionsHeight - 1), attr(SlotDialogWindow),
                      attr(SlotDialogBorder), colourOf(SlotDialogFrameStyle) & 0xFF, 0);
        const auto line = [](int row) { return TRect(2, row, kOptionsWidth - 3, row); };
        auto* scope = new TRadioLine(line(1), program.text(TextScopeLabel),
                                     {{ScopeCurrentArea, scopeText(program, ScopeCurrentArea)},
                                      {ScopeAllAreas, scopeText(program, ScopeAllAreas)},
                                      {ScopeTaggedAreas, scopeText(program, ScopeTaggedAreas)}},
                                     options.scope);
        auto* start = new TRadioLine(line(2), program.text(TextStartLabel),
                                     {{StartFromCurrent, startText(program, StartFromCurrent)},
                                      {StartFromEnd, startText(program, StartFromEnd)}},
                                     options.start);
        auto* direction = new TRadioLine(line(3), program.text(TextDirectionLabel),
                                         {{SearchForward, directionText(program, SearchForward)},
                                          {SearchBackward, directionText(program, SearchBackward)}},
                                         options.direction);
        auto* action = new TRadioLine(line(4), program.text(TextActionLabel),
                                      {{ActionShow, actionText(program, ActionShow)},
                                       {ActionTag, actionText(program, ActionTag)},
                                       {ActionDelete, actionText(program, ActionDelete)},
                                       {ActionCopy, actionText(program, ActionCopy)},
                                       {ActionMove, actionText(program, ActionMove)}},
                                      options.action);
        auto* match = new TRadioLine(line(5), program.text(TextMatchLabel),
                                     {{MatchWildcard, program.text(TextMatchWildcard)},
                                      {MatchSubstring, program.text(TextMatchSubstring)}},
                                     options.matchKind);
        for (TView* v : std::initializer_list<TView*>{scope, start, direction, action, match}) box.insert(v);
        box.insert(new TKeyTrigger(keys::F1, CommandHelp));
        box.focus(scope);
        box.draw();
        while (box.run() == CommandHelp) program.showHelp(HelpSearchOptions);
        // The lines must be read inside this block, while the box they were inserted into still
        // exists. The block ends before the area list opens, so the two are not on the screen
        // together.
        options.scope = scope->value();
        options.start = start->value();
        options.direction = direction->value();
        options.action = action->value();
        options.matchKind = match->value();
    }
    if (options.action == ActionCopy || options.action == ActionMove) {
        // A negative target means none has been chosen yet, and the list then starts at the first
        // area.
        const int preselect = options.targetArea >= 0 ? options.targetArea : 0;
        const int chosen = pickArea(program, preselect, TRect(0, 0, screenColumns() - 1, screenRows() - 2));
        // Leaving the list without a choice, or choosing a separator, keeps the earlier target, so
        // targetArea can still be negative after a copy or move was selected.
        if (chosen >= 0 && !program.area(size_t(chosen)).isSeparator()) options.targetArea = chosen;
    }
}
