/*
 * Lets the user build a search, runs it and reports how it ended. The manager window edits the
 * caller's SearchState directly: its sets, whose criteria are edited in a second window, and its
 * options. On start it makes sure that a copy or move has a target area and goes on to the run. A
 * first run and a continued one take the same path: program and highlight string are wrapped as a
 * SearchWorld, a progress box serves as the host, the search is called with both, and the ending
 * is reported while the box still exists.
 */
#include "messages/search/search_view.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "config/text_ids.h"
#include "foundation/text_utils.h"
#include "messages/search/quick_search.h"
#include "messages/search/search_dialogs.h"
#include "platform/key_codes.h"
#include "screens/area_list.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/input_histories.h"
#include "ui/status_row.h"
#include "ui/screen.h"
#include "ui/views.h"

namespace {

constexpr int kProgressWidth = 40;
constexpr int kProgressHeight = 9;
constexpr int kQuickSearchLimit = 256;
// A criterion line has one leading blank and at most 33 characters of text, so 34 at most, and the
// flags at column 35 have at least one blank before them.
constexpr int kSetTextColumns = 33;
constexpr int kSetFlagColumn = 35;

uint8_t attr(int slot) { return uint8_t(colourOf(slot)); }

bool isCtrl(int key, char letter) { return key == ctrlCodeOf(letter); }

// A scrolling list of lines in a framed window with a title, the selected line
// in the selector colour and, below the list, further lines of text. Used by
// the manager and the set editor.
class TLineWindow : public TFramedArea {
public:
    TLineWindow(const TRect& rect, std::string title)
        : TFramedArea(rect, attr(SlotDialogWindow), attr(SlotDialogBorder), colourOf(SlotDialogFrameStyle) & 0xFF, 0),
          title(std::move(title)) {}

    // Also repairs selected and top, so it has to run after each change to the list and before
    // selected is used as an index. The key loops below do this by calling it at the start of
    // every round.
    void show(const std::vector<std::string>& lines, const std::string& emptyText,
              const std::vector<std::string>& footer) {
        drawFrame();
        const std::string heading = " " + title + " ";
        put(0, heading.c_str(), attr(SlotDialogTitle));
        // Centred on the top frame row: a heading of 20 in a width of 50 starts at column 15. One
        // that is too wide starts at column 1 and is cut to width - 2, which spares the corners.
        flush(std::max(1, (width - int(heading.size())) / 2), 0, std::min(int(heading.size()), width - 2), 1);
        const int rows = listRows(int(footer.size()));
        // Deleting the last line leaves selected one past the end, and this pulls it back. For an
        // empty list it becomes -1 here and 0 on the next line, so 0 does not prove that there is
        // a line to index.
        if (selected >= int(lines.size())) selected = int(lines.size()) - 1;
        if (selected < 0) selected = 0;
        if (selected < top) top = selected;
        if (selected >= top + rows) top = selected - rows + 1;
        const int inner = width - 2;
        if (lines.empty()) {
            fill(0, inner, ' ', attr(SlotDialogWindow));
            put(1, emptyText.c_str(), attr(SlotDialogWindow));
            flush(1, 1, inner, 1);
        }
        for (int row = 0; row < rows && top + row < int(lines.size()); ++row) {
            const int index = top + row;
            const uint8_t colour = index == selected ? attr(SlotDialogSelector) : attr(SlotDialogWindow);
            // Filling the whole inner width first makes the selector bar reach from frame to
            // frame, however short the text is.
            fill(0, inner, ' ', colour);
            put(0, lines[size_t(index)].substr(0, size_t(inner)).c_str(), colour);
            flush(1, 1 + row, inner, 1);
        }
        // Two attributes in one value: the window colour in the low byte, the highlight colour in
        // the high byte.
        const uint16_t marked = uint16_t(attr(SlotDialogWindow) | attr(SlotDialogHighlight) << 8);
        for (size_t i = 0; i < footer.size(); ++i) {
            fill(0, inner, ' ', attr(SlotDialogWindow));
            putMarked(1, footer[i].c_str(), marked);
            // The footer sits directly above the bottom frame row. With height 24 and 4 footer
            // lines it takes rows 19 to 22, the list has rows 1 to 17, and row 18 stays free
            // between them.
            flush(1, height - 1 - int(footer.size()) + int(i), inner, 1);
        }
    }
    // Moves the selection by a key; true when the key was a move.
    bool move(int key, int count, int footerRows) {
        const int rows = listRows(footerRows);
        if (key == keys::Up) selected = std::max(0, selected - 1);
        else if (key == keys::Down) selected = std::min(count - 1, selected + 1);
        else if (key == keys::PgUp) selected = std::max(0, selected - rows);
        else if (key == keys::PgDn) selected = std::min(count - 1, selected + rows);
        else if (key == keys::Home) selected = 0;
        else if (key == keys::End) selected = count - 1;
        else return false;
        return true;
    }

    std::string title;
    int selected = 0;
    int top = 0;

private:
    // Two rows go to the frame, and a footer costs one more for the gap above it. At least one row
    // is reported even in a window too low for it.
    int listRows(int footerRows) const { return std::max(1, height - 2 - footerRows - (footerRows ? 1 : 0)); }
};

std::string criterionLine(const SearchCriterion& c) {
    std::string text = " " + c.text.substr(0, kSetTextColumns);
    text.resize(size_t(kSetFlagColumn), ' ');
    return text + searchFlagDisplay(c.flags);
}

// The set editor: false when the set was left empty.
void editSet(ProgramContext& program, SearchSet& set) {
    const int w = 50;
    // A screen of 25 rows gives the full 14, two screen rows fewer than the screen being the limit
    // on small ones.
    const int h = std::min(screenRows() - 2, 14);
    const int x = (screenColumns() - w) / 2;
    const int y = (screenRows() - h) / 2;
    TLineWindow window(TRect(x, y, x + w - 1, y + h - 1), program.text(TextSearchManagerTitle));
    for (;;) {
        std::vector<std::string> lines;
        for (const SearchCriterion& c : set) lines.push_back(criterionLine(c));
        window.show(lines, program.text(TextNoCriteria), {});
        const int key = nextDialogKey();
        if (window.move(key, int(set.size()), 0)) continue;
        // These keys all leave the same way. Changes went straight into the caller's set, so Esc
        // does not undo them.
        if (key == keys::Esc || key == keys::CtrlEnter || key == keys::F10) return;
        if (key == keys::F1) {
            program.showHelp(HelpSearchManager);
        } else if (key == keys::Ins || (key == keys::Enter && set.empty())) {
            SearchCriterion fresh;
            if (editCriterion(program, fresh)) {
                set.push_back(fresh);
                window.selected = int(set.size()) - 1;
            }
        } else if (key == keys::Enter) {
            // A copy is edited and written back only on success, so a cancelled dialog leaves the
            // criterion as it was.
            SearchCriterion edited = set[size_t(window.selected)];
            if (editCriterion(program, edited)) set[size_t(window.selected)] = edited;
        } else if (key == keys::Del && !set.empty()) {
            // selected keeps its value, so the following criterion moves under the selector; after
            // the last one show() steps back.
            set.erase(set.begin() + window.selected);
        }
    }
}

// Joins the criteria of a set with " & " until the width runs out.
std::string setLine(const SearchSet& set, int width) {
    std::string line;
    for (size_t i = 0; i < set.size(); ++i) {
        const std::string part = (i ? " & " : " ") + set[i].text + " " + searchFlagDisplay(set[i].flags);
        // Six characters are held back for the " & ..." ending. With a width of 78, parts are
        // added up to 72 characters, and the shortened line still fits.
        if (int(line.size() + part.size()) > width - 6) return line + " & ...";
        line += part;
    }
    return line;
}

std::vector<std::string> optionSummary(ProgramContext& program, const SearchOptions& options) {
    char line[200];
    std::vector<std::string> out;
    const auto add = [&](int label, const std::string& value) {
        // The label is padded or cut to 14 characters so that the values line up. The value stands
        // between two backspace characters for putMarked, which draws the footer with two colours.
        // snprintf cuts the line at 199 characters.
        std::snprintf(line, sizeof line, "%-14.14s \b%s\b", program.text(label), value.c_str());
        out.emplace_back(line);
    };
    add(TextScopeLabel, scopeText(program, options.scope));
    add(TextStartLabel, startText(program, options.start));
    add(TextDirectionLabel, directionText(program, options.direction));
    std::string action = actionText(program, options.action);
    if (options.action == ActionCopy || options.action == ActionMove) {
        // The target may not have been chosen yet (negative) or may lie past the end of the area
        // list; both show as "(-)" instead of being used as an index.
        const bool known = options.targetArea >= 0 && size_t(options.targetArea) < program.areas().size();
        action += " (" + (known ? program.area(size_t(options.targetArea)).tag : std::string("-")) + ")";
    }
    add(TextActionLabel, action);
    return out;
}

// The progress box of a run, and the key that stops it.
class ScreenSearchHost : public SearchHost {
public:
    explicit ScreenSearchHost(ProgramContext& program)
        : program(program),
          box(TRect(0, 0, kProgressWidth - 1, kProgressHeight - 1), attr(SlotInfoWindow), attr(SlotInfoBorder),
              colourOf(SlotInfoFrameStyle) & 0xFF, LayoutCentre) {
        box.drawFrame();
        const std::string title = std::string(" ") + program.text(TextSearchProgressTitle) + " ";
        box.put(0, title.c_str(), attr(SlotInfoTitle));
        box.flush(std::max(1, (kProgressWidth - int(title.size())) / 2), 0, std::min(int(title.size()), kProgressWidth - 2), 1);
    }
    void baseError(const AreaDef& area, int32_t error) override { program.showBaseError(area, error); }
    // Drawn when the area changes and otherwise a few times a second: drawing
    // every message would cost more than reading it.
    void progress(const AreaDef& area, int from, int to, int number, const SearchProgress& counts) override {
        const auto now = std::chrono::steady_clock::now();
        // Areas are compared by address. The first call finds shownArea null and draws at once,
        // without looking at the unset shownAt.
        if (&area == shownArea && now - shownAt < kRedrawInterval) return;
        shownArea = &area;
        shownAt = now;
        refreshStatus();
        // from can be the larger number, so the two are put in ascending order for display.
        line(2, program.format(TextSearchProgressArea, area.tag, std::min(from, to), std::max(from, to)));
        line(4, program.format(TextSearchProgressMessage, number));
        line(6, program.format(TextSearchProgressCounts, counts.found, counts.scanned));
    }
    bool stopRequested() override {
        if (!keyReady()) return false;
        // The key is taken out of the queue, whichever it is; left there, it would answer the next
        // wait for a key, such as the one in finish().
        readKey();
        return true;
    }
    void line(int row, const std::string& text) {
        // Text takes columns 2 to 37 of the 40, one blank column inside the frame on each side.
        // Clearing them first removes the rest of a longer earlier text.
        const int inner = kProgressWidth - 4;
        box.fill(0, inner, ' ', attr(SlotInfoWindow));
        box.put(0, text.substr(0, size_t(inner)).c_str(), attr(SlotInfoWindow));
        box.flush(2, row, inner, 1);
    }

    // At most about ten redraws a second within one area.
    static constexpr std::chrono::milliseconds kRedrawInterval{100};

    ProgramContext& program;
    TFramedArea box;
    const AreaDef* shownArea = nullptr;
    std::chrono::steady_clock::time_point shownAt;
};

// The result refers to the program and to the highlight string instead of owning them, so both
// must outlive it.
SearchWorld worldOf(ProgramContext& program, std::string& highlight) {
    SearchWorld world{program.areas(), program.settings(), program.charMaps, {}, &program.kindsWritten, &highlight};
    // The written-out return type keeps this a reference; a deduced one would hand back a copy of
    // the area's set.
    world.tagsOf = [&program](size_t index) -> MarkedSet& { return program.tagsOf(index); };
    return world;
}

// Reports the ending and passes the outcome on unchanged. A show search that runs to its end gets
// the message, even if it had hits before; a finished copy that found 3 gets just the counts, and
// one that found 0 gets the message and then the counts.
SearchOutcome finish(ProgramContext& program, const SearchState& state, SearchOutcome outcome,
                     ScreenSearchHost& host) {
    const bool action = state.options.action != ActionShow;
    if (outcome.end == SearchEnd::Finished && !(action && state.progress.found > 0))
        showMessage(program.text(TextNothingFound));
    if (action && outcome.end != SearchEnd::Failed) {
        // Drawn directly because progress() skips calls that come within the redraw interval, so
        // the box may still show older counts.
        host.line(6, program.format(TextSearchProgressCounts, state.progress.found, state.progress.scanned));
        host.line(7, program.text(TextSearchDone));
        nextDialogKey();
    }
    return outcome;
}

}  // namespace

SearchOutcome runSearchOnScreen(ProgramContext& program, SearchState& state, const ReaderPlace& place,
                                std::string& highlight) {
    const SearchWorld world = worldOf(program, highlight);
    // Made before the search starts, as its constructor draws the box, and kept until finish() has
    // written the last lines into it.
    ScreenSearchHost host(program);
    const SearchOutcome outcome = runSearch(state, world, host, place);
    return finish(program, state, outcome, host);
}

SearchOutcome continueSearchOnScreen(ProgramContext& program, SearchState& state, const ReaderPlace& place,
                                     std::string& highlight, bool reverse) {
    const SearchWorld world = worldOf(program, highlight);
    ScreenSearchHost host(program);
    const SearchOutcome outcome = continueSearch(state, world, host, place, reverse);
    return finish(program, state, outcome, host);
}

SearchOutcome openSearchManager(ProgramContext& program, SearchState& state, const ReaderPlace& place,
                                std::string& highlight) {
    // The window lives in the inner block, so its object is destroyed before the area list or the
    // progress box is created.
    bool start = false;
    {
        TLineWindow window(TRect(0, 0, screenColumns() - 1, screenRows() - 2), program.text(TextSearchManagerTitle));
        for (;;) {
            std::vector<std::string> lines;
            for (const SearchSet& set : state.sets) lines.push_back(setLine(set, window.width - 2));
            const std::vector<std::string> footer = optionSummary(program, state.options);
            window.show(lines, "", footer);
            const int key = nextDialogKey();
            if (window.move(key, int(state.sets.size()), int(footer.size()))) continue;
            if (key == keys::Esc) break;
            if (key == keys::F10 || key == keys::CtrlEnter) {
                // With no sets these keys just close the manager, as Esc does.
                start = !state.sets.empty();
                break;
            }
            if (key == keys::F1) {
                program.showHelp(HelpSearchManager);
            } else if (key == keys::Ins || key == keys::Enter) {
                if (key == keys::Ins || state.sets.empty()) {
                    state.sets.emplace_back();
                    window.selected = int(state.sets.size()) - 1;
                }
                // Taken after emplace_back, since growing the container can move its elements and
                // leave an earlier reference dangling.
                SearchSet& set = state.sets[size_t(window.selected)];
                editSet(program, set);
                // Covers a new set that got no criteria and an old one whose criteria were all
                // deleted, so neither stays in the list.
                if (set.empty()) state.sets.erase(state.sets.begin() + window.selected);
            } else if (key == keys::Del && !state.sets.empty()) {
                state.sets.erase(state.sets.begin() + window.selected);
            } else if (isCtrl(key, 'O')) {
                editSearchOptions(program, state.options);
            } else if (isCtrl(key, 'S')) {
                std::string typed;
                if (askString(program.text(TextQuickSearchPrompt), typed, kQuickSearchLimit,
                              inputHistory(HistorySearchFor), HelpQuickSearch))
                    parseQuickSearch(typed, state);
            }
        }
    }
    // Nothing has run, so finish() is not involved and no message appears.
    if (!start) return SearchOutcome{SearchEnd::Stopped, place.areaIndex, 0};
    // Copy and move need a target; without one the search does not start.
    const bool copies = state.options.action == ActionCopy || state.options.action == ActionMove;
    if (copies && state.options.targetArea < 0) {
        const int chosen = pickArea(program, 0, TRect(0, 0, screenColumns() - 1, screenRows() - 2));
        if (chosen < 0 || program.area(size_t(chosen)).isSeparator())
            return SearchOutcome{SearchEnd::Stopped, place.areaIndex, 0};
        // Kept in the caller's options, so a later start with the same state does not ask again.
        state.options.targetArea = chosen;
    }
    return runSearchOnScreen(program, state, place, highlight);
}
