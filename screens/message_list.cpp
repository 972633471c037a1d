/*
 * Keeps one page of message headers in rows and paints them as a list. loadPage turns list
 * positions into relative message numbers with positionToRel, readRow fetches each header from the
 * visit's base, and drawRow paints from these cached copies. What a position means depends on
 * mode(): a message number, an index into the tags or an entry of the reply tree. The selection is
 * top plus selectedRow; the area's lastRead is a separate value, which enter centres on and the
 * destructor stores. The constructor loads no rows, so enter must run before there is anything to
 * show.
 */
#include "screens/message_list.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

#include "config/area_settings.h"
#include "config/charset/translation.h"
#include "foundation/text_utils.h"
#include "msgbase/control_lines.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/pick_list.h"
#include "ui/screen.h"

namespace {

uint8_t attr(int slot) { return uint8_t(colourOf(slot)); }

// The corners are inclusive. Rows 0 to 3 stay free for the header box when the settings ask for
// one, and the last screen row is left out: on 25 rows the list ends at row 23.
TRect listRect(const AreaSettings* settings) {
    const bool header = settings && settings->msgListHeader;
    return TRect(0, header ? 4 : 0, screenColumns() - 1, screenRows() - 2);
}

const AreaSettings* settingsOf(const AreaDef& area, const ProgramContext& program) {
    return area.settings ? area.settings : &program.settings().defaultSettings;
}

// Writes text into the line buffer from index, at most count cells.
void putCut(int index, const std::string& text, int count, uint8_t a) {
    // A negative count cast to size_t would become huge and cut nothing, so it has to stop here.
    if (count <= 0) return;
    const std::string cut = text.substr(0, size_t(count));
    putText(index, cut.c_str(), a);
}

// Cuts or pads to exactly width characters, so the columns line up: "Bob" in 5 gives "Bob" and two
// blanks.
std::string leftIn(const std::string& text, int width) {
    if (width <= 0) return {};
    std::string out = text.substr(0, size_t(width));
    out.resize(size_t(width), ' ');
    return out;
}

}  // namespace

TMessageList::TMessageList(AreaVisit& visit_, const ReaderRunner* reader_)
    : TSavedArea(listRect(settingsOf(visit_.area(), visit_.program))), visit(visit_), reader(reader_),
      areaIndex_(visit_.areaIndex) {
    ProgramContext& program = visit.program;
    AreaDef& a = area();
    const AreaSettings* settings = settingsOf(a, program);
    if (settings->msgListHeader) {
        headerBox = std::make_unique<THeaderBox>(program, visit.base.get());
        headerBox->tags = &visit.tags();
        headerBox->draw();
    }
    MsgBase& b = base();
    // A negative answer from the base counts as zero, so the comparisons below and length() work
    // with plain counts.
    a.lastRead = std::max(0, b.getLastRead());
    a.messageCount = std::max(0, b.count());
    a.state |= StateScanned;
    // Opens on the message after the last read one, but not past the end: 5 of 9 becomes 6, while
    // 9 of 9 stays.
    if (settings->dispAutoNext && a.lastRead < a.messageCount) ++a.lastRead;
    realNumbers = program.realNumbers.count(settings) != 0;
    // The page bar does not exist yet, so this paints the bare frame; layOut creates the bar and
    // sizes the rows afterwards.
    drawFrame();
    program.resetStatus();
    program.showAreaStatus(a);
    layOut();
}

void TMessageList::layOut() {
    // rows always has one slot for each visible row, and rowCount tells how many are filled.
    // loadPage and the scrolling moves index up to visibleRows() without another check, so this
    // must follow each change of height.
    rows.resize(size_t(std::max(visibleRows(), 0)));
    pageBar.reset();
    // The bar runs from ay + 2 to ay + height - 3. At height 5 that is a single row; at height 4
    // the end would lie above the start.
    if (settingsFor().msgListPageBar && height > 4)
        pageBar = std::make_unique<TPageBar>(TRect(ax + width - 1, ay + 2, ax + width - 1, ay + height - 3),
                                             attr(SlotListBorder));
}

TRect TMessageList::resizedBounds() const { return listRect(&settingsFor()); }

void TMessageList::drawAfterResize() {
    // Taken before centreOn replaces top and selectedRow, from which the position is computed.
    const int position = selectedPosition();
    layOut();
    if (tree) {
        hScrollMax = treeScrollLimit(*tree, width);
        // The scroll limit depends on the width, so an old offset may now lie beyond it. The
        // highest offset is hScrollMax - 1, or 0 when there is nothing to scroll.
        hScroll = std::min(hScroll, std::max(0, hScrollMax - 1));
    }
    // Centred on the selected message, as the list opens.
    if (length() > 0) centreOn(position);
    draw();
    // The area list beneath has just drawn its own status row.
    visit.program.showAreaStatus(area());
}

// Works on the area the list was made for, through areaIndex_, because area() follows the visit
// and may already name another one.
TMessageList::~TMessageList() {
    pageBar.reset();
    tree.reset();
    AreaDef& a = visit.program.area(areaIndex_);
    // When the reader moved to another area it stored this area's last-read
    // message itself before closing its base.
    if (visit.areaIndex == areaIndex_ && visit.base) {
        if (visit.base->setLastRead(a.lastRead) != 1) visit.program.showBaseError(*visit.base);
        a.state |= StateScanned;
        // New mail means that messages remain after the last read one: 7 of 10 sets the flag, 10
        // of 10 or an empty area clears it.
        if (a.messageCount != 0 && a.lastRead < a.messageCount) a.state |= StateNewMail;
        else a.state &= uint8_t(~StateNewMail);
    }
    visit.program.resetStatus();
    headerBox.reset();
}

const AreaSettings& TMessageList::settingsFor() const {
    return *settingsOf(visit.program.area(areaIndex_), visit.program);
}

// Only the three low bits count. 0x102 gives ListTagged; a value that is neither exactly
// ListTagged nor exactly ListTree, such as 0, falls back to ListAll.
int TMessageList::mode() const {
    const int m = visit.program.area(areaIndex_).listMode & ListModeMask;
    return m == ListTagged || m == ListTree ? m : ListAll;
}

// Replaces the mode bits and keeps the others. ListModeSet goes in with each change, so that run()
// does not put the configured start mode over it.
void TMessageList::setMode(int m) { area().listMode = (area().listMode & ~ListModeMask) | m | ListModeSet; }

int TMessageList::length() {
    switch (mode()) {
        case ListTagged: return int(visit.tags().count());
        // Tree mode can be set before a tree is built; the length is then 0 until enter builds
        // one.
        case ListTree: return tree ? int(tree->size()) : 0;
        default: return std::max(0, area().messageCount);
    }
}

int32_t TMessageList::positionToRel(int position) {
    // Positions start at 1. This check also protects the tree access below, since length() is 0
    // without a tree.
    if (position < 1 || position > length()) return 0;
    switch (mode()) {
        case ListTagged: return base().uidToRel(visit.tags().items()[size_t(position - 1)]);
        case ListTree: return (*tree)[size_t(position - 1)].rel;
        default: return position;
    }
}

int TMessageList::relToPosition(int32_t rel) {
    if (rel < 1) return 0;
    switch (mode()) {
        case ListTagged: {
            const int32_t uid = base().relToUid(rel);
            // The tags hold uids, not relative numbers, hence the conversion; the found index
            // starts at 0 and positions at 1.
            const MarkedSet::Position p = visit.tags().find(uid);
            return p.present ? int(p.index) + 1 : 0;
        }
        case ListTree: return tree ? treePosition(*tree, rel) : 0;
        default: return rel <= length() ? rel : 0;
    }
}

// The result points into rows, so loading or scrolling the page puts another message behind it.
// Copy the numbers you need before such a call.
const MsgHeader* TMessageList::selectedHeader() const {
    if (rowCount == 0 || selectedRow < 0 || selectedRow >= rowCount) return nullptr;
    return &rows[size_t(selectedRow)];
}

bool TMessageList::isUserName(const std::string& name) const {
    for (const UserName& u : visit.program.settings().userNames)
        if (equalsNoCase(u.name, name)) return true;
    return false;
}

// ---------------------------------------------------------------- loading

// A message that cannot be opened or read still takes its row, as an error
// row: the rows after it keep their numbers and stay reachable.
void TMessageList::readRow(int32_t rel, MsgHeader& row) {
    MsgBase& b = base();
    const AreaSettings* settings = settingsOf(area(), visit.program);
    const bool fast = settings->msgListFast;
    if (b.select(rel) && b.read(fast ? ReadHeader : ReadText | ReadReplyChain)) {
        // Names and subject are shown as the reader shows them. A fast list
        // reads no text, so it cannot see a CHRS line there and takes the
        // area's default set.
        std::string charset(defaultCharsetOf(area().kind()));
        if (!fast)
            for (const TextLine& line : b.header.bodyLines) {
                applyControlLine(line.text, b.header, visit.program.settings().primaryAddress);
                // Each line that names a set replaces the earlier choice, so the last one in the
                // text wins.
                if (std::optional<std::string> named = charsetOfLine(line.text)) charset = std::move(*named);
            }
        // A row keeps no text: the lists go before the copy rather than after
        // it (the base's buffer is overwritten by its next read in any case).
        b.header.bodyLines.clear();
        b.header.controlLines.clear();
        b.header.rfcLines.clear();
        row = b.header;
        row.rawText.clear();
        row.rawControl.clear();
        row.readError = 0;
        // Translates the row's own copy and leaves the base's header in its stored character set.
        if (!charset.empty() && visit.program.charMaps) translateIncoming(*visit.program.charMaps, charset, row);
    } else {
        clearHeader(row);
        // The error must not be 0 here, because drawRow and the commands recognise an unusable row
        // by readError alone.
        row.readError = b.lastError != 0 ? b.lastError : ErrOpen;
        row.relNumber = rel;
    }
    b.closeMessage();
    if (row.relNumber == 0) row.relNumber = rel;
}

// Fills rows from the front and stops at the first position without a message, so rows 0 to
// rowCount - 1 are always the loaded ones. With 21 visible rows, from 95 and length 100, six rows
// are loaded and a selectedRow of 20 is pulled back to 5.
void TMessageList::loadPage(int from) {
    rowCount = 0;
    top = std::max(1, from);
    for (int i = 0; i < visibleRows(); ++i) {
        const int32_t rel = positionToRel(top + i);
        if (rel == 0) break;
        readRow(rel, rows[size_t(i)]);
        ++rowCount;
    }
    selectedRow = std::clamp(selectedRow, 0, std::max(0, rowCount - 1));
}

// At height 24, position 50 gives top 38 and selectedRow 12; position 5 gives top 1 and
// selectedRow 4. selectedRow is set first because loadPage clamps it to the rows it really loaded.
void TMessageList::centreOn(int position) {
    const int t = std::max(1, position - height / 2);
    selectedRow = std::max(0, position - t);
    loadPage(t);
}

// ---------------------------------------------------------------- drawing

void TMessageList::drawFrame() {
    // Row 0 of the view is the title, row 1 the upper border and the last row the lower border,
    // which leaves height - 3 rows for messages, starting at row 2.
    fill(0, width, ' ', attr(SlotListWindow));
    flush(0, 0, width, 1);
    frame(0, 1, width, height - 1, attr(SlotListBorder), colourOf(SlotListFrameStyle) & 0xFF);
    if (pageBar) pageBar->draw();
}

void TMessageList::showTitle(const MsgHeader* h) {
    if (headerBox) {
        // The visit can hold a different base than when the box was made, so the pointer is taken
        // afresh before each drawing.
        headerBox->base = visit.base.get();
        headerBox->shown = h;
        const auto& readShown = visit.program.hooks.readShownHeader;
        // The row's cached header stays in the box when the hook is not set or its reading fails;
        // error rows are not tried at all.
        if (h && h->readError == 0 && readShown && readShown(base(), area(), h->relNumber, boxHeader))
            headerBox->shown = &boxHeader;
        headerBox->draw();
        return;
    }
    fill(0, width, ' ', attr(SlotListWindow));
    if (h) {
        char counter[40];
        std::snprintf(counter, sizeof counter, "%lu/%lu", (unsigned long)selectedPosition(), (unsigned long)length());
        // With width 80, "12/345" starts at 72 and the subject, starting at 2, gets 69 cells, so
        // one blank at least stays between them.
        const int counterAt = std::max(0, width - 2 - int(std::strlen(counter)));
        putCut(2, h->readError ? std::string() : h->subject, std::max(0, counterAt - 3), attr(SlotListTitle));
        putText(counterAt, counter, attr(SlotListTitle));
    }
    flush(0, 0, width, 1);
}

void TMessageList::updatePageBar() {
    // The bar counts from 0 while positions count from 1, and its range is kept at 1 or more for
    // an empty list.
    if (pageBar) pageBar->setValue(std::max(0, selectedPosition() - 1), std::max(1, length()));
}

void TMessageList::drawRow(int r) {
    const int cells = width - 2;
    if (r < 0 || r >= visibleRows() || cells <= 0) return;
    if (r >= rowCount) {
        // The row directly below the last message becomes a closing line, the rows after it are
        // blanked.
        fillCells(0, cells, r == rowCount ? 0xC4 : ' ', attr(SlotListWindow));
        flushRows(ax + 1, ay + r + 2, cells, 1);
        return;
    }
    const MsgHeader& h = rows[size_t(r)];
    const bool isSelected = r == selectedRow;
    if (h.readError != 0) {
        const uint8_t a = attr(isSelected ? SlotListSelector : SlotListHighlight);
        char number[24];
        std::snprintf(number, sizeof number, "%ld", long(h.relNumber));
        const std::string text = std::string("** ") + visit.program.text(TextBaseErrorFirst + h.readError) + " (" + number + ")";
        fillCells(0, cells, ' ', a);
        putCut(0, text, cells, a);
        flushRows(ax + 1, ay + r + 2, cells, 1);
        if (isSelected) {
            // Drawing the selected row also moves the cursor and renews the title, so callers need
            // no separate step for either.
            TDrawBuffer::placeCursor(1, r + 2, CursorNormal);
            showTitle(&h);
        }
        return;
    }
    const uint8_t a1 = attr(isSelected ? SlotListSelector : SlotListWindow);
    const uint8_t a2 = attr(isSelected ? SlotListSelector : SlotListHighlight);
    uint8_t numberAttr;
    const bool unsent = (h.attributes & AttrUnsent) != 0;
    if (!isSelected) {
        numberAttr = attr(unsent ? SlotListUnsent : h.timesRead != 0 ? SlotListWindow : SlotListUnread);
    } else {
        // On the selected row the number keeps the selector's background, the high four bits, and
        // takes its foreground from the message's state: 0x1F and 0x0E give 0x1E. Unsent goes
        // before unread.
        const uint8_t fg = attr(unsent ? SlotListUnsent : h.timesRead != 0 ? SlotListSelector : SlotListUnread) & 0x0F;
        numberAttr = uint8_t((attr(SlotListSelector) & 0xF0) | fg);
    }
    fillCells(0, cells, ' ', a1);
    // With width 80, w is 19: sender at 7, addressee at 27, subject at 47 and date at 67, each
    // after one blank.
    const int w = (width - 22) / 3;
    const Settings& settings = visit.program.settings();
    const std::string date = formatHeaderDate(settings, h.written);
    if (mode() == ListTree && tree) {
        std::string shown;
        const int position = top + r;
        if (position >= 1 && position <= int(tree->size()))
            for (char c : (*tree)[size_t(position - 1)].prefix) {
                shown.push_back(c);
                shown.push_back(' ');
            }
        shown += h.from;
        // The marker must stay in the same cell while scrolling, so the cut moves with hScroll. At
        // width 80 it is 57 for offset 0 and 61 for offset 4; after the offset is taken off, the
        // marker is the 58th visible character both times.
        const int cut = hScroll + width - 23;
        if (int(shown.size()) > cut && cut >= 0) {
            shown.resize(size_t(cut) + 1);
            shown[size_t(cut)] = char(0x10);
        }
        const std::string visiblePart = hScroll < int(shown.size()) ? shown.substr(size_t(hScroll)) : std::string();
        putCut(7, visiblePart, std::min(cells - 7, width - 21), a1);
        if (width - 14 < cells) putCut(width - 13, date, cells - (width - 13), a1);
    } else if (!settingsOf(area(), visit.program)->msgListWideSubj) {
        putCut(7, leftIn(h.from, w) + " ", cells - 7, isUserName(h.from) ? a2 : a1);
        putCut(w + 8, leftIn(h.to, w) + " ", cells - (w + 8), isUserName(h.to) ? a2 : a1);
        putCut(2 * w + 9, leftIn(h.subject, w) + " " + date + " ", cells - (2 * w + 9), a1);
    } else {
        putCut(7, leftIn(h.from, w) + " ", cells - 7, isUserName(h.from) ? a2 : a1);
        // The subject takes the addressee's column and the blank between them, 2 * w + 1 cells, so
        // the date starts where it does in the other layout.
        putCut(w + 8, leftIn(h.subject, 2 * w + 1) + " " + date + " ", cells - (w + 8), a1);
    }
    char number[24];
    std::snprintf(number, sizeof number, "%ld", long(realNumbers ? h.number : h.relNumber));
    char column[16];
    // Six cells for the number, right-aligned, and one blank. Cell 0 then takes the tag mark and
    // cell 6 the bookmark star; both compare h.number, whichever number is displayed.
    std::snprintf(column, sizeof column, "%6.6s ", number);
    if (visit.tags().find(h.number).present) column[0] = char(0x10);
    if (area().bookmark != 0 && area().bookmark == h.number) column[6] = '*';
    putCut(0, column, std::min(7, cells), numberAttr);
    flushRows(ax + 1, ay + r + 2, cells, 1);
    if (isSelected) {
        TDrawBuffer::placeCursor(1, r + 2, CursorNormal);
        showTitle(&h);
    }
}

void TMessageList::drawEmpty() {
    ProgramContext& program = visit.program;
    setCursorShape(CursorHidden);
    const int cells = width - 2;
    if (cells > 0 && height > 3) {
        fillCells(0, cells, ' ', attr(SlotHeaderWindow));
        flushRows(ax + 1, ay + 2, cells, height - 3);
    }
    showTitle(nullptr);
    const std::string text = program.text(mode() == ListTagged ? 303 : 63);
    // The text gets five cells on each side: 20 characters make a box of 30 with the text at x +
    // 5. On a narrow screen the box stops at the list's width and the text is cut.
    const int boxWidth = std::min(width, int(text.size()) + 10);
    const int boxHeight = 5;
    const int x = ax + (width - boxWidth) / 2;
    const int y = ay + (height - boxHeight) / 2;
    fillCells(0, boxWidth, ' ', attr(SlotInfoWindow));
    flushRows(x, y, boxWidth, boxHeight);
    drawBox(x, y, boxWidth, boxHeight, attr(SlotInfoBorder), colourOf(SlotInfoFrameStyle) & 0xFF);
    putCut(0, text, boxWidth - 4, attr(SlotInfoTitle));
    flushRows(x + 5, y + 2, std::min(int(text.size()), boxWidth - 6), 1);
}

void TMessageList::drawRows() {
    if (rowCount == 0) {
        drawEmpty();
        updatePageBar();
        return;
    }
    for (int r = 0; r < visibleRows(); ++r) drawRow(r);
    updatePageBar();
}

void TMessageList::draw() {
    drawFrame();
    drawRows();
}

// ---------------------------------------------------------------- entering

bool TMessageList::buildTree(int32_t rel) {
    ProgramContext& program = visit.program;
    std::vector<int32_t> starts;
    const MarkedSet& tags = visit.tags();
    // Tags take precedence: when there are some, the tree grows from them and rel is not used, so
    // the finished tree need not contain rel.
    if (tags.count() != 0) {
        for (int32_t uid : tags.items()) {
            const int32_t r = base().uidToRel(uid);
            if (r > 0) starts.push_back(r);
        }
    } else if (rel > 0) {
        starts.push_back(rel);
    }
    ReplyTreeHooks hooks;
    hooks.stopRequested = [] { return escPressed(); };
    hooks.reportError = [&program](MsgBase& b) { program.showBaseError(b); };
    auto built = std::make_unique<std::vector<ReplyTreeEntry>>(buildReplyTree(base(), starts, hooks));
    // A tree of one entry shows no replies and is not worth a mode. The caller's wait box stays
    // open on success; on failure it is closed before the message, any older tree is dropped and
    // the mode returns to ListAll.
    if (built->size() > 1) {
        hScrollMax = treeScrollLimit(*built, width);
        hScroll = std::min(hScroll, std::max(0, hScrollMax - 1));
        tree = std::move(built);
        setMode(ListTree);
        return true;
    }
    tree.reset();
    hScroll = hScrollMax = 0;
    closeWaitBox();
    showMessage(program.text(TextNoReplyLinks));
    setMode(ListAll);
    return false;
}

void TMessageList::enter() {
    AreaDef& a = area();
    int position = 0;
    showWaitBox();
    switch (mode()) {
        case ListTagged: {
            position = relToPosition(a.lastRead);
            if (position == 0) position = 1;
            break;
        }
        case ListTree: {
            // A tree that still contains the last read message is used again; otherwise it is
            // rebuilt around that message.
            position = tree ? treePosition(*tree, a.lastRead) : 0;
            if (position == 0) {
                if (buildTree(a.lastRead)) position = treePosition(*tree, a.lastRead);
                // buildTree has fallen back to ListAll, where the position is the relative number
                // itself.
                if (mode() != ListTree) position = a.lastRead;
                if (position == 0) position = 1;
                showWaitBox();
            }
            break;
        }
        default: position = std::max(1, a.lastRead); break;
    }
    centreOn(position);
    // The wait box puts back what was under it, so the list is drawn after it closed.
    closeWaitBox();
    draw();
}
