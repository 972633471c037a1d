/*
 * Lets the user pick a node from a configured nodelist and hands back its sysop name and address.
 * rows_ holds one page of entries read from the source, and highlight_ is an index into it. The
 * source is walked with a single cursor, so cursorRow_ records which row that cursor stands on,
 * and it is brought to an edge row before the page is extended there. A caller runs setSearch
 * first, because runLookup itself loads no entries before a key asks for them, and reads the
 * selection after an accept.
 */
#include "screens/nodelist_lookup.h"

#include <algorithm>

#include "config/colour_slots.h"
#include "foundation/btree_index.h"
#include "foundation/text_utils.h"
#include "platform/key_codes.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/list_mouse.h"
#include "ui/screen.h"
#include "ui/ui_texts.h"

namespace {

NodeSourceSettings sourceSettings(const Settings& settings) {
    NodeSourceSettings s;
    const NodelistLookup& lookup = settings.nodelistLookup;
    s.kind = lookup.kind;
    s.userList = lookup.file;
    s.directory = lookup.directory;
    s.dataFile = lookup.dataFile;
    s.sysopIndex = lookup.indexFile;
    s.reference = settings.primaryAddress;
    // Bounded by both constants, so neither the settings' arrays nor the source's are indexed past
    // their end.
    for (int bit = 0; bit < kVersion7FlagBits && bit < kV7Bits; ++bit) {
        s.flagNames[size_t(bit)] = settings.nodeV7Flags[size_t(bit)];
        s.typeNames[size_t(bit)] = settings.nodeV7Types[size_t(bit)];
    }
    return s;
}

bool isKnownKind(uint8_t kind) {
    return kind == LookupFidoUserList || kind == LookupVersion7 || kind == LookupLectern;
}

// Text padded with blanks or cut to exactly `width` characters.
std::string fitted(std::string_view text, size_t width) {
    std::string s(text.substr(0, width));
    s.resize(width, ' ');
    return s;
}

unsigned char colour(int slot) { return uint8_t(colourOf(slot)); }

}  // namespace

// source_ is taken from the member opened_, not from the parameter, which is already moved from by
// then. This relies on opened_ being declared before source_. opened_ keeps the ownership, and
// source_ is null when opening gave no source.
TNodelistLookup::TNodelistLookup(const TRect& rect, OpenedNodeSource opened, const FtnAddress& reference)
    : TFramedArea(rect, colour(SlotListWindow), colour(SlotListBorder), colourOf(SlotListFrameStyle) & 0xFF, 0),
      opened_(std::move(opened)),
      source_(opened_.source.get()),
      reference_(reference) {
    // The layout reserves the outermost rows and columns for a frame, so there has to be one.
    if (frameStyle == FrameNone) frameStyle = FrameSingle;
}

// The result of opening is asked first, then a fault the source met later while being read.
// Without either, the general message is shown.
void TNodelistLookup::showFailure() const {
    if (opened_.status == NodeSourceStatus::beingBuilt) {
        showMessage(uiText(TextNodelistBeingCompiled));
    } else if (opened_.status == NodeSourceStatus::indexDamaged) {
        showMessage(indexErrorBoxText(opened_.fault.code, opened_.fault.record));
    } else if (source_ && source_->indexFault()) {
        showMessage(indexErrorBoxText(source_->indexFault()->code, source_->indexFault()->record));
    } else {
        showMessage(uiText(TextNoNodelistLookup));
    }
}

// ---------------------------------------------------------------------------
// Positioning

void TNodelistLookup::setSearch(const std::string& text) {
    search_ = cutTo(text, kLookupSearchLimit);
    if (failed()) return;
    NodeEntry found;
    int r;
    if (isFullAddress(search_)) r = source_->findAddress(parseAddress(search_, reference_), found);
    else r = source_->findName(lastNameFirst(search_), found);
    // The search has moved the source's cursor, so the old page no longer matches it. With
    // cursorRow_ at -1, moveCursorTo refuses to step until a new page is built.
    rows_.clear();
    highlight_ = 0;
    cursorRow_ = -1;
    // Only -2 leaves the list empty; with any other result `found` is taken as the entry to stand
    // on.
    if (r != -2) standOn(std::move(found));
}

// The cursor stands on `found`: it goes to the middle of the page (as far as
// there are entries before it) and the page fills downwards.
void TNodelistLookup::standOn(NodeEntry found) {
    rows_.assign(1, std::move(found));
    cursorRow_ = 0;
    highlight_ = 0;
    NodeEntry entry;
    // With 19 rows in the page, up to 9 entries go above the found one. Each entry read becomes
    // row 0 and the cursor is on it, so cursorRow_ stays 0 while highlight_ follows the found
    // entry down.
    while (highlight_ < pageRows() / 2 && source_->previous(entry) == 1) {
        rows_.insert(rows_.begin(), std::move(entry));
        ++highlight_;
    }
    fillPage();
}

// Rows below the last one up to a full page, then rows above the first one
// when the source ended before the page was full.
void TNodelistLookup::fillPage() {
    // Example with a page of 10 and a found entry that is second to last in the source: standOn
    // put 5 rows above it, 1 more fits below, which makes 7. The cursor then walks back to row 0
    // and 3 more rows go on top, so highlight_ ends at 8, still on the found entry.
    NodeEntry entry;
    if (!moveCursorTo(int(rows_.size()) - 1)) return;
    while (int(rows_.size()) < pageRows() && source_->next(entry) == 1) {
        rows_.push_back(std::move(entry));
        cursorRow_ = int(rows_.size()) - 1;
    }
    if (int(rows_.size()) < pageRows() && !moveCursorTo(0)) return;
    while (int(rows_.size()) < pageRows() && source_->previous(entry) == 1) {
        rows_.insert(rows_.begin(), std::move(entry));
        ++highlight_;
        cursorRow_ = 0;
    }
}

// Steps the source's cursor to the entry of a row; false when the source
// will not go there any more (it was damaged or changed under us).
bool TNodelistLookup::moveCursorTo(int row) {
    if (rows_.empty() || cursorRow_ < 0) return false;
    // The entries passed on the way are already in rows_, so what is read here is dropped.
    // cursorRow_ changes only after a successful step.
    NodeEntry entry;
    while (cursorRow_ < row) {
        if (source_->next(entry) != 1) return false;
        ++cursorRow_;
    }
    while (cursorRow_ > row) {
        if (source_->previous(entry) != 1) return false;
        --cursorRow_;
    }
    return true;
}

// Inside the page only the highlight moves and the source is not touched. On the last row the page
// scrolls by one entry, and highlight_ keeps its value because one row leaves at the top as one
// arrives at the bottom.
void TNodelistLookup::lineDown() {
    if (highlight_ + 1 < int(rows_.size())) {
        ++highlight_;
        return;
    }
    NodeEntry entry;
    if (!moveCursorTo(int(rows_.size()) - 1) || source_->next(entry) != 1) return;
    rows_.erase(rows_.begin());
    rows_.push_back(std::move(entry));
    cursorRow_ = int(rows_.size()) - 1;
}

void TNodelistLookup::lineUp() {
    if (highlight_ > 0) {
        --highlight_;
        return;
    }
    NodeEntry entry;
    if (!moveCursorTo(0) || source_->previous(entry) != 1) return;
    rows_.insert(rows_.begin(), std::move(entry));
    // A page that was not yet full may grow; a full one loses its last row.
    if (int(rows_.size()) > pageRows()) rows_.pop_back();
    cursorRow_ = 0;
}

void TNodelistLookup::toFirst() {
    NodeEntry entry;
    // When the read fails, the present page and highlight stay as they are.
    if (source_->first(entry) != 1) return;
    rows_.assign(1, std::move(entry));
    cursorRow_ = highlight_ = 0;
    fillPage();
}

void TNodelistLookup::toLast() {
    NodeEntry entry;
    if (source_->last(entry) != 1) return;
    rows_.assign(1, std::move(entry));
    cursorRow_ = highlight_ = 0;
    // Nothing follows the last entry, so the page fills upwards and highlight_ rises with each
    // inserted row, ending on the bottom row.
    fillPage();
}

// ---------------------------------------------------------------------------
// Keys

void TNodelistLookup::handleKey(int32_t key) {
    const unsigned ch = unsigned(key) & 0xFF;
    switch (key) {
        case keys::Up: lineUp(); return;
        case keys::Down: lineDown(); return;
        case keys::PgUp:
            // Single steps, so the highlight reaches the edge before the list scrolls: from row 5
            // of a 10-row page, five steps move the highlight to row 0 and five scroll.
            for (int i = 0; i < pageRows(); ++i) lineUp();
            return;
        case keys::PgDn:
            for (int i = 0; i < pageRows(); ++i) lineDown();
            return;
        case keys::Home:
        case keys::CtrlPgUp: toFirst(); return;
        case keys::End:
        case keys::CtrlPgDn: toLast(); return;
        case keys::Backspace:
            if (!search_.empty()) setSearch(search_.substr(0, search_.size() - 1));
            return;
        default: break;
    }
    // Typed text extends the search and repositions the list at once. Bytes from 0x80 up count as
    // text too, and at the length limit further characters are ignored.
    if (ch >= 0x20 && ch != 0x7F && search_.size() < kLookupSearchLimit) setSearch(search_ + char(ch));
}

bool TNodelistLookup::onMouse(const UiEvent& event) {
    const TRect list(ax + 1, ay + 4, bx - 1, ay + 3 + pageRows());
    const RowMouse mouse = rowMouse(event, list, 0, int32_t(rows_.size()), highlight_);
    switch (mouse.kind) {
        case RowMouse::Open: return true;
        case RowMouse::Select: highlight_ = mouse.row; break;
        case RowMouse::Move:
            if (mouse.steps < 0) lineUp();
            else lineDown();
            break;
        default: break;
    }
    return false;
}

int32_t TNodelistLookup::runLookup() {
    // Catches a source that did not open as well as one damaged during setSearch, before anything
    // is drawn.
    if (failed()) {
        showFailure();
        return kLookupCancel;
    }
    setCursorShape(CursorHidden);
    draw();
    for (;;) {
        const UiEvent event = nextDialogEvent();
        if (event.kind == EventMouse) {
            if (onMouse(event)) return kLookupAccept;
            draw();
            continue;
        }
        const int32_t key = event.code;
        if (key == keys::Esc) return kLookupCancel;
        if (key == keys::Enter || key == keys::CtrlEnter || key == keys::F10) {
            // With no rows there is nothing to hand back, so accepting is ignored and the window
            // stays open.
            if (!rows_.empty()) return kLookupAccept;
            continue;
        }
        handleKey(key);
        // A key may have read from the source, so its state is asked again before the page is
        // drawn.
        if (failed()) {
            showFailure();
            return kLookupCancel;
        }
        draw();
    }
}

// highlight_ is a valid index whenever rows_ is not empty; an empty list gives an empty name.
std::string TNodelistLookup::selectedName() const {
    return rows_.empty() ? std::string() : rows_[size_t(highlight_)].sysopName;
}

FtnAddress TNodelistLookup::selectedAddress() const {
    return rows_.empty() ? FtnAddress{} : rows_[size_t(highlight_)].address;
}

// ---------------------------------------------------------------------------
// Drawing

void TNodelistLookup::draw() {
    drawFrame();
    drawSeparator(TRect(ax, ay + 3, bx, ay + 3));
    drawDetails();
    for (int row = 0; row < pageRows(); ++row) drawRow(row);
    drawSearch();
}

void TNodelistLookup::drawDetails() {
    const int inner = width - 2;
    if (inner <= 0) return;
    std::string left1, right1, left2, right2;
    if (!rows_.empty()) {
        const NodeEntry& e = rows_[size_t(highlight_)];
        left1 = e.systemName.empty() ? e.sysopName : e.sysopName + ", " + e.systemName;
        right1 = std::string(uiText(TextPhone)) + " " + e.phone;
        left2 = e.location;
        right2 = e.speed + e.flags;
    }
    auto line = [&](int y, const std::string& left, const std::string& right) {
        std::string text(size_t(inner), ' ');
        // The right part keeps its place; the left one gives way to it.
        const std::string r = right.substr(0, size_t(std::max(0, inner - 2)));
        // One blank is kept at each end and one between the parts. With inner 78 and a right part
        // of 20, that part fills columns 57 to 76, and the left one gets at most 55 characters
        // from column 1.
        text.replace(size_t(inner) - 1 - r.size(), r.size(), r);
        const size_t room = size_t(std::max<int>(0, inner - 3 - int(r.size())));
        text.replace(1, std::min(room, left.size()), left.substr(0, room));
        putText(0, text.c_str(), colour(SlotListTitle));
        flushRows(ax + 1, y, inner, 1);
    };
    line(ay + 1, left1, right1);
    line(ay + 2, left2, right2);
}

void TNodelistLookup::drawRow(int row) {
    const int inner = width - 2;
    if (inner <= 0 || ay + 4 + row >= by) return;
    std::string text;
    if (row < int(rows_.size())) {
        const NodeEntry& e = rows_[size_t(row)];
        const std::string address = formatAddress(e.address);
        // The columns add up to 77 characters with details and 78 without; the line is then padded
        // or cut to the window's inner width.
        if (e.hasDetails)
            text = " " + fitted(e.sysopName, 25) + " " + fitted(address, 24) + " " + fitted(e.systemName, 24) + " ";
        else
            text = " " + fitted(e.sysopName, 45) + " " + fitted(address, 30) + " ";
    }
    // Rows past the last entry are written as blanks, which wipes what an earlier, longer list
    // left there.
    text = fitted(text, size_t(inner));
    putText(0, text.c_str(), colour(row == highlight_ && row < int(rows_.size()) ? SlotListSelector : SlotListWindow));
    flushRows(ax + 1, ay + 4 + row, inner, 1);
}

// What has been typed, in the lower frame line.
void TNodelistLookup::drawSearch() {
    if (search_.empty() || width < 8) return;
    // With its two blanks the text takes at most width - 4 cells, so the corner and one more frame
    // cell stay visible on both sides.
    const std::string text = " " + search_.substr(0, size_t(width - 6)) + " ";
    putText(0, text.c_str(), frameColour);
    flushRows(ax + 2, by, int(text.size()), 1);
}

// ---------------------------------------------------------------------------

std::unique_ptr<TNodelistLookup> openLookup(const TRect& rect, const Settings& settings) {
    if (!isKnownKind(settings.nodelistLookup.kind)) {
        showMessage(uiText(TextNoNodelistLookup));
        return nullptr;
    }
    // A source that failed to open still yields a window; runLookup then shows the reason and
    // cancels.
    return std::make_unique<TNodelistLookup>(rect, openNodeSource(sourceSettings(settings)),
                                             settings.primaryAddress);
}

bool lookupNodeOnScreen(const Settings& settings, const std::string& searchText, std::string& name,
                        FtnAddress& address) {
    // On a 25-row screen the window takes 24 rows, 19 of them list. The lower bound leaves room
    // for at least one list row.
    const int rows = std::max(kLookupChromeRows + 1, screenRows() - 1);
    std::unique_ptr<TNodelistLookup> lookup = openLookup(TRect(0, 0, screenColumns() - 1, rows - 1), settings);
    if (!lookup) return false;
    lookup->setSearch(searchText);
    if (lookup->runLookup() != kLookupAccept) return false;
    name = lookup->selectedName();
    address = lookup->selectedAddress();
    return true;
}
