/*
 * Runs a modal list of message areas, used full screen or as a picker, and marks areas as read.
 * Three numberings must be kept apart: a screen line, a row of the list, and an index into the
 * program's area table; visible maps row to index and top maps line to row. rebuildVisible remakes
 * that mapping without drawing, so its callers redraw afterwards. The loop in run sends typed
 * characters to the quick search and commands to handleCommand, and most selection changes end in
 * moveTo, which scrolls and repaints. Drawing the selected row also sets the cursor and the status
 * text.
 */
#include "screens/area_list.h"

#include <algorithm>
#include <cstring>

#include "foundation/text_utils.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "screens/area_tags.h"
#include "screens/area_scans.h"
#include "screens/browse_commands.h"
#include "screens/key_bindings.h"
#include "screens/user_menu.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/list_mouse.h"
#include "ui/pick_list.h"
#include "ui/screen.h"
#include "ui/status_row.h"

namespace {

constexpr int kSearchLimit = 50;
constexpr int kSearchCells = 55;
constexpr int kHelpAreaList = 1000;

uint8_t attr(int slot) { return uint8_t(colourOf(slot)); }

// Unread messages in the sense of the display modes.
bool hasUnread(const AreaDef& a) {
    // An area that was not scanned counts as having nothing unread, whatever its counters hold.
    // With 10 messages a last-read of 9 is unread and 10 is not.
    return (a.state & StateScanned) && a.messageCount != 0 && a.lastRead < a.messageCount;
}

// Each condition the mode asks for sets its own bit, and the area qualifies only when all of them
// were met. In mode 6 a tagged area without unread mail gets 2, which is not 6, so it is left out.
bool qualifies(const AreaDef& a, int mode) {
    int flags = 0;
    if ((mode & DisplayTagged) && (a.state & StateTagged)) flags |= DisplayTagged;
    if ((mode & DisplayNewMail) && hasUnread(a)) flags |= DisplayNewMail;
    return flags == mode;
}

// The number alone does not identify a group: letter A and numeric group 65 both store 65, and
// only StateNumericGroup tells them apart.
bool sameGroup(const AreaDef& a, const AreaDef& b) {
    return a.group == b.group && (a.state & StateNumericGroup) == (b.state & StateNumericGroup);
}

}  // namespace

// Fills visible with the whole table whatever the display mode is; a narrower mode is applied when
// run starts, so a "nothing qualifies" message appears then and not during construction.
TAreaList::TAreaList(ProgramContext& program_, const TRect& rect, bool fullScreen_)
    : TSavedArea(rect), program(program_), fullScreen(fullScreen_) {
    const std::vector<AreaDef>& areas = program.areas();
    visible.reserve(areas.size());
    for (size_t i = 0; i < areas.size(); ++i) visible.push_back(i);
    displayMode = program.settings().areaDisplay;
    // A setting outside the four modes, such as 0 or 3, becomes DisplayAll; qualifies and the
    // message choice in rebuildVisible count on a known mode.
    if (displayMode != DisplayAll && displayMode != DisplayTagged && displayMode != DisplayNewMail &&
        displayMode != DisplayTaggedNewMail)
        displayMode = DisplayAll;
    // The label is put at column 1, so a label of 10 characters fills columns 1 to 10 and the
    // typed text starts at 12, after one blank.
    searchColumn = int(std::strlen(program.text(TextSearchLabel))) + 2;
    layOut();
}

// Everything that depends on the size of the window is derived here, so it runs at construction
// and again after a resize. The columns come from the width.
void TAreaList::layOut() {
    columns_ = parseAreaListFormat(program.settings().effectiveAreaListFormat(), width);
    // The old bar is dropped first, so a window that shrank to 4 rows or fewer is left without
    // one. At height 5 the bar is a single cell, from ay + 2 to ay + 2.
    pageBar.reset();
    if (program.settings().areaListPageBar && height > 4)
        pageBar = std::make_unique<TPageBar>(TRect(bx, ay + 2, bx, ay + height - 3), attr(SlotAreaBorder));
}

TRect TAreaList::resizedBounds() const {
    if (!fullScreen) return TSavedArea::resizedBounds();
    // The last screen row is left out for the status row: with 25 rows the list covers rows 0 to
    // 23.
    return TRect(0, 0, screenColumns() - 1, screenRows() - 2);
}

void TAreaList::drawAfterResize() {
    layOut();
    // As a list opened at this size would show it: from the top, or with the
    // selected row on the last one.
    top = std::max(0, selected - rowsShown() + 1);
    draw();
}

// Defined here because the header only declares TPageBar, and the unique_ptr needs the complete
// type to delete it.
TAreaList::~TAreaList() = default;

// The pointer refers to an entry of the area table itself, so writing through it changes the area.
// Separators are returned too, which is why callers test isSeparator. Do not keep the pointer
// across runSearch, which may reorder the table.
AreaDef* TAreaList::areaAt(int row) {
    if (row < 0 || row >= visibleCount()) return nullptr;
    return &program.area(visible[size_t(row)]);
}

bool TAreaList::isSeparatorRow(int row) const {
    if (row < 0 || row >= int(visible.size())) return false;
    return program.config.areas[visible[size_t(row)]].isSeparator();
}

// The result is a table index and not a row. It can name a separator when the list holds nothing
// else.
int TAreaList::selectedArea() const {
    if (selected < 0 || selected >= int(visible.size())) return -1;
    return int(visible[size_t(selected)]);
}

// ---------------------------------------------------------------- drawing

void TAreaList::drawSearchLine() {
    const uint8_t a = attr(SlotAreaPickup);
    fill(0, width, ' ', a);
    put(1, program.text(TextSearchLabel), a);
    if (searchColumn < width) {
        // The width is tested first because a narrow window could otherwise make this count
        // negative, which would turn into a huge size_t.
        std::string shown = searchText.substr(0, size_t(std::min(kSearchCells, width - searchColumn)));
        put(searchColumn, shown.c_str(), a);
    }
    // fill and put only write into the line buffer; flush copies it to the window, here to row 0.
    flush(0, 0, width, 1);
}

void TAreaList::drawFrame() {
    drawSearchLine();
    frame(0, 1, width, height - 1, attr(SlotAreaBorder), colourOf(SlotAreaFrameStyle) & 0xFF);
    const uint8_t title = attr(SlotAreaTitle);
    // The headings are laid over the top border, so the frame has to be drawn before them. Each
    // one is built at cell 0 of the buffer and flushed to its own place.
    for (const ColumnHeading& h : columnHeadings(columns_, program.texts, width - 2)) {
        put(0, h.text.c_str(), title);
        flush(1 + h.position, 1, int(h.text.size()), 1);
    }
}

void TAreaList::drawRow(int row) {
    // Rows outside the page are ignored, so callers may pass a previous selection that has
    // scrolled away or is still -1.
    if (row < top || row >= top + rowsShown()) return;
    const int y = row - top + 2;
    const int cells = width - 2;
    if (cells <= 0) return;
    Cell* buffer = lineBuffer();
    if (lineBufferSize() < cells) return;
    AreaDef* area = areaAt(row);
    // A page longer than the list is filled up with blank rows, which also wipes what an earlier,
    // longer list left there.
    if (!area) {
        fill(0, cells, ' ', attr(SlotAreaWindow));
    } else if (area->isSeparator()) {
        fill(0, cells, 0xC4, attr(SlotAreaBorder));
        const std::string text = " " + area->description + " ";
        // " %s " at column 5 of the view: cell 4 of the row drawn from column 1.
        if (cells > 4) {
            std::string cut = text.substr(0, size_t(cells - 4));
            put(4, cut.c_str(), attr(SlotAreaSep));
        }
    } else {
        const bool isSelected = row == selected;
        const uint8_t a1 = attr(isSelected ? SlotAreaSelector : SlotAreaWindow);
        const uint8_t a2 = attr(isSelected ? SlotAreaSelector : SlotAreaHighlight);
        buildAreaRow(columns_, *area, boardNumbers, buffer, cells, a1, a2);
    }
    flush(1, y, cells, 1);
    // The cursor and the status text follow the selection from here, so code that changes selected
    // only needs to redraw that row.
    if (area && !area->isSeparator() && row == selected) {
        TDrawBuffer::placeCursor(1, y, CursorNormal);
        // An empty area shows 0 as last read, even if its stored number is left from a time when
        // it had messages.
        const int32_t lastRead = area->messageCount == 0 ? 0 : area->lastRead;
        if (area->state & StateMissing)
            program.setStatusText(program.format(TextAreaBaseMissing, area->tag, area->path));
        else
            program.setStatusText(
                program.format(TextAreaStatus, area->tag, lastRead, area->messageCount, area->personalCount));
    }
}

void TAreaList::drawRows() {
    for (int r = top; r < top + rowsShown(); ++r) drawRow(r);
    setPageBar();
}

void TAreaList::setPageBar() {
    // The bar gets position 0 of at least 1, also when nothing is selected or the list is empty.
    if (pageBar) pageBar->setValue(std::max(selected, 0), std::max(visibleCount(), 1));
}

void TAreaList::draw() {
    drawFrame();
    if (pageBar) pageBar->draw();
    drawRows();
}

// ---------------------------------------------------------------- selection

int TAreaList::selectableFrom(int row, int dir) const {
    // The starting row is tested as well, so callers wanting the next row pass selected + dir. dir
    // is also the stride and must not be 0, or a separator at row would be tested forever. A start
    // outside the list gives -1.
    for (int r = row; r >= 0 && r < visibleCount(); r += dir)
        if (!isSeparatorRow(r)) return r;
    return -1;
}

// Accepts separator rows as they are; callers find a selectable row first.
void TAreaList::moveTo(int row) {
    if (visible.empty()) return;
    row = std::clamp(row, 0, visibleCount() - 1);
    const int oldSelected = selected;
    const int oldTop = top;
    // Must be set before the rows are drawn: drawRow compares with it, so the old row then loses
    // its highlight and the new one gets it.
    selected = row;
    if (selected < top) top = selected;
    else if (selected > top + rowsShown() - 1) top = selected - height + 4;
    if (top < 0) top = 0;
    // After scrolling every row has another place, so the whole page is drawn; otherwise the two
    // affected rows are enough.
    if (top != oldTop) {
        drawRows();
        return;
    }
    drawRow(oldSelected);
    drawRow(selected);
    setPageBar();
}

// The direction is stored even when no move follows, because toggleTag continues the same way
// after tagging.
void TAreaList::moveStep(int dir) {
    lastDirection = dir;
    int target = selectableFrom(selected + dir, dir);
    if (target < 0) {
        if (!program.settings().areaListWrap) return;
        target = dir > 0 ? selectableFrom(0, 1) : selectableFrom(visibleCount() - 1, -1);
        if (target < 0) return;
        // The other end: the first page, or the last.
        selected = target;
        // Set directly and not through moveTo, so that separators before the first area or after
        // the last one are on the page too. With 50 rows and 17 shown, the last page starts at 33.
        top = dir > 0 ? 0 : std::max(0, visibleCount() - rowsShown());
        // If separators fill the end of the list, the last area can lie above the last page; the
        // page then starts at that area.
        if (selected < top) top = selected;
        drawRows();
        return;
    }
    moveTo(target);
}

void TAreaList::onMouse(const UiEvent& event) {
    // Only the list rows inside the frame count; the search line and the borders lie outside this
    // rectangle.
    const TRect rows(ax + 1, ay + 2, bx - 1, ay + 1 + rowsShown());
    const RowMouse mouse = rowMouse(event, rows, top, visibleCount(), selected);
    switch (mouse.kind) {
    case RowMouse::Open:
        // As the Enter key, through the bindings of the list.
        clearSearch();
        // Nothing is opened here: the key is handed back to the event input and run deals with
        // what comes of it on its next round.
        holdKey(keys::Enter);
        break;
    case RowMouse::Select:
        if (isSeparatorRow(mouse.row)) break;
        clearSearch();
        moveTo(mouse.row);
        break;
    case RowMouse::Move: {
        // No wrapping round: the wheel stops at the ends.
        const int target = selectableFrom(selected + mouse.steps, mouse.steps);
        if (target >= 0) moveTo(target);
        break;
    }
    default: break;
    }
}

// Only changes selected and top and draws nothing, so it is meant for a list not yet shown, as in
// pickArea. When the row found is a separator, the next area below is taken, or the first one of
// the list when none follows.
void TAreaList::selectArea(size_t areaIndex) {
    int row = 0;
    for (int r = 0; r < visibleCount(); ++r)
        if (visible[size_t(r)] == areaIndex) {
            row = r;
            break;
        }
    selected = row;
    int forward = selectableFrom(selected, 1);
    if (forward < 0) forward = selectableFrom(0, 1);
    if (forward >= 0) selected = forward;
    top = std::clamp(top, 0, std::max(0, visibleCount() - 1));
    if (selected < top) top = selected;
    else if (selected > top + rowsShown() - 1) top = selected - height + 4;
    if (top < 0) top = 0;
}

void TAreaList::rebuildVisible() {
    // Kept as a table index, since the area's row number may change when the rows are filtered
    // anew.
    const int previous = selectedArea();
    std::vector<AreaDef>& areas = program.areas();
    std::vector<size_t> rows;
    if (displayMode != DisplayAll) {
        for (size_t i = 0; i < areas.size(); ++i) {
            if (!areas[i].isSeparator()) {
                if (qualifies(areas[i], displayMode)) rows.push_back(i);
                continue;
            }
            // A separator stays only while at least one area of its group qualifies, so no group
            // heading stands over an empty group. The search covers the whole table, as the areas
            // need not follow their separator directly.
            for (size_t k = 0; k < areas.size(); ++k)
                if (!areas[k].isSeparator() && sameGroup(areas[k], areas[i]) && qualifies(areas[k], displayMode)) {
                    rows.push_back(i);
                    break;
                }
        }
        bool anyArea = false;
        for (size_t i : rows) anyArea = anyArea || !areas[i].isSeparator();
        if (!anyArea) {
            const int text = displayMode == DisplayTaggedNewMail ? 297 : displayMode == DisplayTagged ? 250 : 251;
            showMessage(program.text(text));
            // The mode itself is changed, so later rebuilds start from all areas and do not show
            // the message again.
            displayMode = DisplayAll;
            rows.clear();
        }
    }
    if (displayMode == DisplayAll) {
        rows.clear();
        for (size_t i = 0; i < areas.size(); ++i) rows.push_back(i);
    }
    visible = std::move(rows);
    int row = 0;
    if (previous >= 0)
        for (int r = 0; r < visibleCount(); ++r)
            if (visible[size_t(r)] == size_t(previous)) {
                row = r;
                break;
            }
    // Forward past separators, cyclically.
    int forward = selectableFrom(row, 1);
    if (forward < 0) forward = selectableFrom(0, 1);
    // With no area at all, only separators or an empty list, row 0 is selected; areaAt still
    // returns null for it when the list is empty.
    selected = forward < 0 ? 0 : forward;
    // A list that became shorter than the scroll position starts again from the top; the lines
    // below then bring the selection into view.
    if (top > std::max(0, visibleCount() - 1)) top = 0;
    if (selected < top) top = selected;
    else if (selected > top + rowsShown() - 1) top = selected - height + 4;
    if (top < 0) top = 0;
}

void TAreaList::setDisplayMode(int mode) {
    displayMode = mode;
    rebuildVisible();
    drawRows();
}

// The search starts below the selected row, wraps round and tests the selected row last: with 5
// rows and row 3 selected the order is 4, 0, 1, 2, 3. An empty list skips the loop, so there is no
// division by zero.
void TAreaList::jumpNewMail() {
    const int n = visibleCount();
    for (int step = 1; step <= n; ++step) {
        const int r = (std::max(selected, 0) + step) % n;
        AreaDef* a = areaAt(r);
        if (a && !a->isSeparator() && (a->state & StateNewMail)) {
            moveTo(r);
            return;
        }
    }
}

void TAreaList::jumpGroup() {
    AreaDef* current = areaAt(selected);
    // A row that exists also means selected is not negative and n is not 0, which the modulo below
    // relies on.
    if (!current) return;
    const int n = visibleCount();
    for (int step = 1; step <= n; ++step) {
        const int r = (selected + step) % n;
        AreaDef* a = areaAt(r);
        if (a && !a->isSeparator() && !sameGroup(*a, *current)) {
            moveTo(r);
            return;
        }
    }
}

void TAreaList::toggleTag() {
    AreaDef* a = areaAt(selected);
    if (!a || a->isSeparator()) return;
    a->state ^= StateTagged;
    drawRow(selected);
    // With all areas shown the rows stay the same, so the selection steps on and repeated toggling
    // walks through the list. In the other modes the area may no longer qualify, and the rows have
    // to be made again.
    if (displayMode == DisplayAll) {
        moveStep(lastDirection);
        return;
    }
    rebuildVisible();
    drawRows();
}

// ---------------------------------------------------------------- quick search

int32_t searchWeight(const std::string& tag, const std::string& text) {
    // A smaller weight is a better match. For the tag NET.CPP the text CPP gives 4, while NEWS is
    // not found, shares NE and gives 7FFD hex. Among tags without the text, a longer common start
    // therefore sorts first.
    const size_t at = tag.find(text);
    if (at != std::string::npos) return int32_t(at);
    size_t same = 0;
    while (same < tag.size() && same < text.size() && tag[same] == text[same]) ++same;
    return int32_t(0x7FFF - same);
}

void TAreaList::clearSearch() {
    // Called before nearly every command, so an empty text returns at once and saves the redraw.
    if (searchText.empty()) return;
    searchText.clear();
    drawSearchLine();
}

void TAreaList::searchKey(int code) {
    if (code == keys::Backspace) {
        if (!searchText.empty()) searchText.pop_back();
    } else {
        const unsigned char ch = uint8_t(code & 0xFF);
        // Beyond 50 characters further ones are dropped, while Backspace still works.
        if (int(searchText.size()) < kSearchLimit) searchText.push_back(upperAscii(char(ch)));
    }
    drawSearchLine();
    runSearch();
}

// An empty text leaves the selection where the last search put it.
void TAreaList::runSearch() {
    if (searchText.empty()) return;
    const long number = parseLong(searchText);
    const bool numeric = !searchText.empty() && std::all_of(searchText.begin(), searchText.end(), [](char c) {
        return c >= '0' && c <= '9';
    });
    // Digits are taken as an area number only up to the count of visible rows. With 30 rows, 12
    // looks for the area numbered 12, and 300 is searched for in the tags. A number in range that
    // no visible area has leaves the selection alone.
    if (numeric && number >= 1 && number <= visibleCount()) {
        for (int r = 0; r < visibleCount(); ++r) {
            AreaDef* a = areaAt(r);
            if (a && !a->isSeparator() && a->number == number) {
                moveTo(r);
                return;
            }
        }
        return;
    }
    std::vector<AreaDef>& areas = program.areas();
    for (size_t i : visible) areas[i].searchWeight = searchWeight(areas[i].tag, searchText);
    if (program.settings().areaListSort == 5) {
        // Re-sort the whole table by weight, then by tag without case; the
        // current area and the visible rows follow their entries.
        const std::string currentTag = program.currentArea < areas.size() ? areas[program.currentArea].tag : "";
        // The visible areas were weighed above; the hidden ones need a weight too, since the sort
        // orders the whole table and would otherwise use values from an earlier search.
        for (AreaDef& a : areas)
            if (std::find(visible.begin(), visible.end(), size_t(&a - areas.data())) == visible.end())
                a.searchWeight = searchWeight(a.tag, searchText);
        std::stable_sort(areas.begin(), areas.end(), [](const AreaDef& a, const AreaDef& b) {
            if (a.searchWeight != b.searchWeight) return a.searchWeight < b.searchWeight;
            return upperCopy(a.tag) < upperCopy(b.tag);
        });
        // The lookup by tag on the next line needs an index that matches the new order.
        program.config.areas.rebuildIndex();
        const int current = program.config.areas.findByTag(currentTag);
        if (current >= 0) program.currentArea = size_t(current);
        // visible still holds indices from before the sort. Without this, rebuildVisible would
        // look up the old index and carry the selection over to whichever area now has it.
        selected = -1;
        rebuildVisible();
        top = 0;
    }
    int best = -1;
    int32_t bestWeight = 0x7FFF;
    for (int r = 0; r < visibleCount(); ++r) {
        AreaDef* a = areaAt(r);
        if (!a || a->isSeparator()) continue;
        const size_t at = a->tag.find(searchText);
        if (at == std::string::npos) continue;
        // Only a strictly smaller position replaces the best row, so the upper one of two equal
        // matches wins.
        if (best < 0 || int32_t(at) < bestWeight) {
            best = r;
            bestWeight = int32_t(at);
        }
    }
    // The rows were reordered, so the page is drawn in full. When no tag contains the text, the
    // first area is selected, which after the sort is the one with the best weight; without
    // sorting the selection simply stays.
    if (program.settings().areaListSort == 5) {
        if (best >= 0) selected = best;
        else selected = std::max(0, selectableFrom(0, 1));
        if (selected > top + rowsShown() - 1) top = selected - height + 4;
        drawRows();
        return;
    }
    if (best >= 0) moveTo(best);
}

// ---------------------------------------------------------------- commands

void TAreaList::askExit(int& result) {
    // A picker leaves without asking. When the question is answered with no, result stays 0 and
    // the list goes on.
    if (!fullScreen || askYesNo(program.text(TextLeaveProgram))) result = CommandQuit;
}

// run ends only when this returns true and result is not 0; commands that stay in the list return
// false after redrawing what they changed.
bool TAreaList::handleCommand(int command, int& result) {
    switch (command) {
        case Cmd::AREAmsglist:
        case Cmd::AREAabort:
        case Cmd::AREAreader:
            if (selectedArea() < 0) return false;
            // A picker must not change the program's current area; pickArea reads the choice from
            // the selection instead.
            if (fullScreen) program.currentArea = size_t(selectedArea());
            result = command == Cmd::AREAreader ? CommandOpenReader : CommandOpenList;
            return true;
        case Cmd::AREAaskexit:
            askExit(result);
            return result != 0;
        case Cmd::AREAquitnow:
            result = CommandQuit;
            return true;
        case Cmd::AREAboardnos:
            boardNumbers = !boardNumbers;
            drawRows();
            return false;
        case Cmd::AREAcatchup: {
            std::vector<std::string> params;
            // Each call hands out the next parameter of the binding, so they are collected in
            // order until none is left.
            if (program.bindings)
                while (const std::string* p = program.bindings->nextParam()) params.push_back(*p);
            catchUpAreas(*this, params);
            return false;
        }
        case Cmd::AREAdisplayall: setDisplayMode(DisplayAll); return false;
        case Cmd::AREAdisplaytagged: setDisplayMode(DisplayTagged); return false;
        case Cmd::AREAdisplaynewmail: setDisplayMode(DisplayNewMail); return false;
        case Cmd::AREAdisplaytaggednewmail: setDisplayMode(DisplayTaggedNewMail); return false;
        case Cmd::AREAgotoprev: moveStep(-1); return false;
        case Cmd::AREAgotonext: moveStep(1); return false;
        case Cmd::AREAgotopgup: {
            lastDirection = -1;
            // A page step is one row less than the page shows, so one row stays in view: at height
            // 20, 17 rows are shown and the step is 16. If the target is a separator, the search
            // first goes back towards the old row and only then further on.
            int r = selectableFrom(std::max(0, selected - (height - 4)), 1);
            if (r < 0) r = selectableFrom(std::max(0, selected - (height - 4)), -1);
            if (r >= 0) moveTo(r);
            return false;
        }
        case Cmd::AREAgotopgdn: {
            lastDirection = 1;
            const int to = std::min(visibleCount() - 1, selected + (height - 4));
            int r = selectableFrom(to, -1);
            if (r < 0) r = selectableFrom(to, 1);
            if (r >= 0) moveTo(r);
            return false;
        }
        case Cmd::AREAgotofirst: {
            const int r = selectableFrom(0, 1);
            if (r >= 0) moveTo(r);
            return false;
        }
        case Cmd::AREAgotolast: {
            const int r = selectableFrom(visibleCount() - 1, -1);
            if (r >= 0) moveTo(r);
            return false;
        }
        case Cmd::AREAjump: jumpNewMail(); return false;
        case Cmd::AREAjumpgroup: jumpGroup(); return false;
        case Cmd::AREAscan:
        case Cmd::AREAscanpm: {
            // Only the visible areas are scanned. Their new counts can change which areas qualify
            // for the display mode, so the rows are rebuilt afterwards.
            std::vector<size_t> indices = visible;
            scanAreasWithProgress(program, command == Cmd::AREAscanpm ? 1 : 0, indices);
            rebuildVisible();
            drawRows();
            return false;
        }
        case Cmd::AREAtagmenu: runAreaTagMenu(*this); return false;
        case Cmd::AREAtagsetread: {
            const std::string* p = program.bindings ? program.bindings->nextParam() : nullptr;
            if (p) readTagSetFile(program, *p);
            else chooseAndReadTagSet(program);
            rebuildVisible();
            drawRows();
            return false;
        }
        case Cmd::AREAtagsetwrite: {
            const std::string* file = program.bindings ? program.bindings->nextParam() : nullptr;
            if (file) {
                // The description is the second parameter, so it can only be fetched after the
                // file name.
                const std::string* description = program.bindings->nextParam();
                writeTagSetFile(program, *file, description ? *description : program.text(TextTagSetDefaultName));
            } else {
                chooseAndWriteTagSet(program);
            }
            return false;
        }
        case Cmd::AREAtoggletag: toggleTag(); return false;
        case Cmd::AREAusermenu:
            if (program.bindings) showUserMenu(*program.bindings, -1, 'A');
            return false;
        case Cmd::AREAdosshell:
        case Cmd::AREAfiledelete:
        case Cmd::AREArunexternal:
            if (program.hooks.programCommand) {
                // The hook gets null when no row is selected. The whole list is drawn again
                // afterwards.
                program.hooks.programCommand(command, selectedArea() >= 0 ? &program.area(size_t(selectedArea())) : nullptr);
                draw();
            }
            return false;
        default:
            return false;
    }
}

int TAreaList::run() {
    if (displayMode != DisplayAll) rebuildVisible();
    selected = std::clamp(selected, 0, std::max(0, visibleCount() - 1));
    {
        // Looks downwards first and then upwards, so the list opens on an area whenever there is
        // one, even if the given row is a separator.
        int r = selectableFrom(selected, 1);
        if (r < 0) r = selectableFrom(selected, -1);
        if (r >= 0) selected = r;
        if (selected < top) top = selected;
        else if (selected > top + rowsShown() - 1) top = selected - height + 4;
    }
    draw();
    for (;;) {
        UiEvent event;
        nextUiEvent(event, 'A');
        if (event.kind == EventKey) {
            const int code = event.code;
            if (code == keys::F1) {
                clearSearch();
                program.showHelp(kHelpAreaList);
                continue;
            }
            // A low byte of 32 or more is a character to search for; keys with a smaller one, such
            // as control keys, end the search and may still be the new-message key. F1 is tested
            // before this.
            if (code == keys::Backspace || (code & 0xFF) >= 32) {
                searchKey(code);
                continue;
            }
            clearSearch();
            newMessageKey(code);
            continue;
        }
        if (event.kind == EventMouse) {
            onMouse(event);
            continue;
        }
        if (event.kind != EventCommand) continue;
        clearSearch();
        int result = 0;
        if (handleCommand(event.code, result) && result != 0) return result;
    }
}

void TAreaList::newMessageKey(int key) {
    // The reader's new-message key, where the area list has no command of
    // its own, writes into the selected area.
    if (!fullScreen || !program.bindings || !program.hooks.newMessage || selectedArea() < 0) return;
    // The key is looked up among the reader's bindings, so rebinding it there also changes it
    // here.
    if (program.bindings->commandOfKey(key, 'R') != Cmd::READnewmsg) return;
    program.hooks.newMessage(size_t(selectedArea()));
    draw();
}

int runAreaList(TAreaList& list) { return list.run(); }

int pickArea(ProgramContext& program, int preselect, const TRect& rect) {
    TAreaList picker(program, rect, false);
    // Replaces the mode taken from the settings, since a filtered list might not contain the
    // preselected area.
    picker.displayMode = DisplayAll;
    if (preselect >= 0) picker.selectArea(size_t(preselect));
    else picker.selected = 0;
    // The picker shows each area's counts in the status row; the screen that
    // asked gets its own row back, whatever was picked.
    const TStatusRow* row = statusRow();
    // The text is copied, because the picker overwrites the status row while it runs.
    const std::string savedText = row ? row->text : std::string();
    const bool savedLogo = row ? row->showLogo : false;
    const int code = picker.run();
    // The status row is fetched anew, so nothing depends on the earlier pointer after the modal
    // loop.
    if (TStatusRow* after = statusRow()) {
        after->showLogo = savedLogo;
        after->setText(savedText.c_str());
    }
    if (code == CommandQuit) return -1;
    return picker.selectedArea();
}

// ---------------------------------------------------------------- catching up

bool catchUpArea(ProgramContext& program, size_t areaIndex) {
    AreaDef& area = program.area(areaIndex);
    // A separator has no base to open and counts as done.
    if (area.isSeparator()) return true;
    std::unique_ptr<MsgBase> base = openAreaBase(area, msgBaseConfigFor(area, program.settings()));
    if (!base) return false;
    program.setStatusText(area.tag);
    bool ok = true;
    if (base->open() == 1) {
        // The count comes from the opened base and not from the area entry, which may be older.
        // Both counters get it, so hasUnread is false afterwards.
        const int count = base->count();
        area.messageCount = count;
        area.lastRead = count;
        area.state |= StateScanned;
        area.state &= uint8_t(~StateNewMail);
        // A failure here is shown, but the return value stays true: it reports only whether the
        // base could be opened.
        if (base->setLastRead(count) != 1) program.showBaseError(*base);
    } else {
        program.showBaseError(*base);
        ok = false;
    }
    base->close();
    return ok;
}

namespace {

// The areas one AREAcatchup parameter chooses, in table order.
void chooseForCatchUp(const ProgramContext& program, const std::string& param, std::vector<size_t>& out) {
    const std::vector<AreaDef>& areas = program.config.areas.entries();
    std::string_view p = param;
    auto keyword = [&](std::string_view word) {
        return p.size() >= word.size() && equalsNoCase(p.substr(0, word.size()), word);
    };
    if (equalsNoCase(p, "[tagged]") || equalsNoCase(p, "[untagged]")) {
        const bool wanted = equalsNoCase(p, "[tagged]");
        for (size_t i = 0; i < areas.size(); ++i)
            if (!areas[i].isSeparator() && ((areas[i].state & StateTagged) != 0) == wanted) out.push_back(i);
        return;
    }
    if (keyword("[group]")) {
        std::string_view groupWord = skipBlanks(p.substr(7));
        if (groupWord.empty()) return;
        bool numeric = false;
        // Only the first character counts for a letter group. "[group] A" looks for 65 as a letter
        // group and "[group] #65" for 65 as a numeric one.
        int16_t group = int16_t(uint8_t(groupWord[0]));
        if (groupWord[0] == '#') {
            numeric = true;
            group = int16_t(parseLong(groupWord.substr(1)));
        }
        for (size_t i = 0; i < areas.size(); ++i) {
            const AreaDef& a = areas[i];
            if (a.isSeparator()) continue;
            if (((a.state & StateNumericGroup) != 0) == numeric && a.group == group) out.push_back(i);
        }
        return;
    }
    // Whatever is not a keyword is a tag pattern, compared without regard to case.
    for (size_t i = 0; i < areas.size(); ++i)
        if (!areas[i].isSeparator() && wildcardMatchNoCase(areas[i].tag, p)) out.push_back(i);
}

}  // namespace

void catchUpAreas(TAreaList& list, const std::vector<std::string>& params) {
    ProgramContext& program = list.program;
    std::vector<size_t> chosen;
    if (params.empty()) {
        if (list.selectedArea() >= 0) chosen.push_back(size_t(list.selectedArea()));
    } else {
        for (size_t k = 0; k < params.size(); ++k) {
            // "[group]" may stand alone with the group as the next parameter.
            if (equalsNoCase(params[k], "[group]") && k + 1 < params.size()) {
                // Joined into the one-parameter form, and the group is skipped so that it is not
                // taken for a tag pattern. A "[group]" at the very end has no group and chooses
                // nothing.
                chooseForCatchUp(program, "[group] " + params[k + 1], chosen);
                ++k;
                continue;
            }
            chooseForCatchUp(program, params[k], chosen);
        }
    }
    showWaitBox();
    for (size_t index : chosen) {
        // Tested between areas, so stopping never leaves one half done, and those already caught
        // up stay so.
        if (escPressed()) break;
        catchUpArea(program, index);
    }
    closeWaitBox();
    // The areas just read no longer count as unread, so in a new-mail mode they drop out of the
    // rows.
    list.rebuildVisible();
    list.drawRows();
}
