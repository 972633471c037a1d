// The reader's moves: through the area (past twits), by number, bookmark and
// reply links, the end of the area, and on to other areas.

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "foundation/text_utils.h"
#include "messages/reader/reader_view.h"
#include "messages/search/search_view.h"
#include "msgbase/area_scan.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "platform/key_codes.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/text_pick.h"
#include "ui/screen.h"

namespace {

constexpr int kEndBoxWidth = 60;
constexpr int kEndBoxHeight = 7;
constexpr size_t kNumberPromptLimit = 40;

uint8_t attr(int slot) { return uint8_t(colourOf(slot)); }

}  // namespace

// Walks the table in a circle past separators and returns `from` itself when there is no other
// area, which callers test for. Adding n before subtracting keeps the unsigned index from
// wrapping: with 5 areas, one step back from 0 is (0 + 5 - 1) % 5 = 4.
size_t adjacentArea(const std::vector<AreaDef>& areas, size_t from, bool forward) {
    const size_t n = areas.size();
    if (n == 0) return from;
    size_t i = from;
    for (size_t step = 0; step < n; ++step) {
        i = forward ? (i + 1) % n : (i + n - 1) % n;
        if (i == from) return from;
        if (!areas[i].isSeparator()) return i;
    }
    return from;
}

void ReaderView::gotoNext(bool forward) {
    // While a search is showing hits, next and previous move between hits instead of messages; the
    // search takes the direction the other way round, hence the negation.
    if (model.searchActive) {
        const ReaderPlace place{visit.areaIndex, visit.base.get(), model.currentNumber()};
        showSearchOutcome(continueSearchOnScreen(program, session.search, place, session.searchText, !forward));
        return;
    }
    const int n = model.findMessage(forward);
    if (n > 0) {
        loadMessage(n);
        redraw();
        return;
    }
    endOfArea(forward);
}

void ReaderView::openSearch() {
    model.searchActive = false;
    const ReaderPlace place{visit.areaIndex, visit.base.get(), model.currentNumber()};
    showSearchOutcome(openSearchManager(program, session.search, place, session.searchText));
}

void ReaderView::showSearchOutcome(const SearchOutcome& outcome) {
    // Only a hit with the show action keeps the search active, so that the next move continues it.
    // Any other outcome returns the keys to plain walking.
    model.searchActive = outcome.end == SearchEnd::Hit && session.search.options.action == ActionShow;
    if (!model.searchActive) {
        // An action may have taken messages out of this area or tagged them.
        refresh();
        return;
    }
    // A hit in another area needs that area's base first. switchArea loads the last read message
    // there, and the hit then replaces it. If the switch fails it has already reported the error
    // and redrawn.
    if (outcome.areaIndex != visit.areaIndex && !switchArea(outcome.areaIndex)) {
        model.searchActive = false;
        return;
    }
    loadMessage(outcome.number);
    redraw();
}

void ReaderView::gotoEnd(bool last) {
    // The starting number is tried too, so the first or last message itself can be found. On an
    // empty area both walks return 0.
    const int n = last ? model.findMessage(false, {}, visit.base->count()) : model.findMessage(true, {}, 1);
    if (n > 0) {
        loadMessage(n);
        redraw();
        return;
    }
    // The direction passed is that of the walk: looking for the last message goes backward, so
    // running out means the front of the area was reached.
    endOfArea(!last);
}

void ReaderView::gotoUnread(bool forward) {
    // Finding no unread message leaves the screen as it is, without the end-of-area box.
    const int n = model.findMessage(forward, [](const MsgHeader& h) { return h.timesRead == 0; });
    if (n <= 0) return;
    loadMessage(n);
    redraw();
}

void ReaderView::gotoNumber() {
    std::string text;
    if (!askString(program.text(TextGotoPrompt), text, int(kNumberPromptLimit), nullptr, HelpGotoMessage)) return;
    std::string_view typed = skipBlanks(text);
    const int highest = visit.base->count();
    long rel;
    // A leading # means the message's own uid, as in "#1234"; a bare number is the position in the
    // area. A uid that is not positive becomes 0 and fails the range test below.
    if (!typed.empty() && typed.front() == '#') {
        const long uid = parseLong(typed.substr(1));
        rel = uid > 0 ? visit.base->uidToRel(int(uid)) : 0;
    } else {
        rel = parseLong(typed);
    }
    if (rel < 1 || rel > highest) {
        showMessage(program.text(TextNoSuchMessage));
        return;
    }
    loadMessage(int(rel));
    redraw();
}

void ReaderView::toggleBookmark() {
    const MsgHeader* h = model.current();
    if (!h) return;
    AreaDef& area = visit.area();
    // The bookmark holds the message's stored number, not its position in the area, and 0 means
    // none. Setting it again on the same message removes it.
    area.bookmark = area.bookmark == h->number ? 0 : h->number;
    redraw();
}

void ReaderView::gotoBookmark() {
    const MsgHeader* h = model.current();
    if (!h) return;
    AreaDef& area = visit.area();
    const int32_t old = area.bookmark;
    // Jumping swaps the bookmark with the current message, so repeating the command goes back and
    // forth between two places. With no old bookmark this only sets one.
    area.bookmark = h->number;
    if (old != 0) {
        const int rel = relOfMessage(*visit.base, old);
        if (rel > 0) loadMessage(rel);
    }
    redraw();
}

void ReaderView::gotoUpLink() {
    const MsgHeader* h = model.current();
    if (!h) return;
    std::vector<int32_t> replies;
    // The reply links end at the first zero or when the array is full.
    for (int i = 0; i < kMaxReplies && h->replies[i] != 0; ++i) replies.push_back(h->replies[i]);
    if (replies.empty()) return;
    if (replies.size() == 1) {
        const int rel = relOfMessage(*visit.base, replies.front());
        if (rel > 0) {
            loadMessage(rel);
            redraw();
        }
        return;
    }
    // Several replies: a pick list, one line per reply that can be read.
    const int marked = h->nextReplyPos - 1;
    // The loop below reads other headers into the base's buffer. h stays valid because it points
    // to the model's own copy, which only loading replaces.
    const int backTo = model.currentNumber();
    std::vector<std::string> lines;
    std::vector<int> numbers;
    // Runs from the last reply to the first and inserts at the front, so the list shows them in
    // link order. lines and numbers grow together, and the chosen row indexes numbers directly.
    for (int i = int(replies.size()) - 1; i >= 0; --i) {
        const int rel = relOfMessage(*visit.base, replies[size_t(i)]);
        if (rel <= 0 || !visit.base->select(rel)) continue;
        const bool ok = visit.base->read(ReadHeader) != 0;
        visit.base->closeMessage();
        if (!ok) continue;
        const MsgHeader& r = visit.base->header;
        const char* readMark = r.timesRead == 0 ? "\x07" : " ";
        char line[160];
        // The columns have fixed widths: position 42 prints as 00042, and the sender is cut or
        // padded to 36 characters.
        std::snprintf(line, sizeof line, "%s%5.5lu %c %s %-36.36s %s %s", readMark, (unsigned long)rel,
                      i == marked ? '*' : '+', readMark, r.from.c_str(), formatHeaderTime(r.written).c_str(),
                      formatHeaderDate(program.settings(), r.written).c_str());
        lines.insert(lines.begin(), line);
        numbers.insert(numbers.begin(), rel);
    }
    if (lines.empty()) return;
    int longest = 0;
    for (const std::string& l : lines) longest = std::max(longest, int(l.size()));
    const int w = std::min(longest + 4, screenColumns());
    // Two rows are added for the frame, and long lists are capped: three replies take 5 rows, and
    // on a 25-row screen the list starts at row (25 - 5 - 1) / 2 = 9.
    const int rows = std::min(int(lines.size()) + 2, screenRows() - 4);
    const int x = (screenColumns() - w) / 2;
    const int y = std::max(0, (screenRows() - rows - 1) / 2);
    TextItems items(lines);
    int chosen;
    {
        TPickList pick(TRect(x, y, x + w - 1, y + rows - 1), nullptr, &items);
        chosen = pick.popUp();
    }
    // A cancelled list gives an index out of range, and the message that was on screen is loaded
    // again.
    loadMessage(chosen >= 0 && chosen < int(numbers.size()) ? numbers[size_t(chosen)] : backTo);
    redraw();
}

void ReaderView::gotoDownLink() {
    const MsgHeader* h = model.current();
    if (!h || h->replyTo == 0) return;
    const int rel = relOfMessage(*visit.base, h->replyTo);
    if (rel <= 0) return;
    loadMessage(rel);
    redraw();
}

void ReaderView::endOfArea(bool forward) {
    const uint8_t autoNext = model.view().autoNext;
    // With any other setting, running off the end does nothing at all.
    if (autoNext != AutoNextYes && autoNext != AutoNextScan) return;
    int key;
    {
        TFramedArea box(TRect(0, 0, kEndBoxWidth - 1, kEndBoxHeight - 1), attr(SlotInfoWindow), attr(SlotInfoBorder),
                        colourOf(SlotInfoFrameStyle) & 0xFF, LayoutCentre);
        box.drawFrame();
        const std::string title = std::string(" ") + program.text(TextEndOfArea) + " ";
        // Text is cut to 56 columns so that it stays inside the frame. A title of 20 columns is
        // then flushed at column (60 - 20) / 2 = 20.
        const int titleWidth = std::min(int(title.size()), kEndBoxWidth - 4);
        box.put(0, title.substr(0, size_t(titleWidth)).c_str(), attr(SlotInfoTitle));
        box.flush((kEndBoxWidth - titleWidth) / 2, 0, titleWidth, 1);
        const int texts[] = {forward ? TextNextAreaKey : TextPrevAreaKey, TextAreaListKey, TextStayKey};
        for (int i = 0; i < 3; ++i) {
            const std::string line = program.text(texts[i]);
            const int n = std::min(int(line.size()), kEndBoxWidth - 4);
            box.put(0, line.substr(0, size_t(n)).c_str(), attr(SlotInfoWindow));
            box.flush(2, 2 + i, n, 1);
        }
        key = nextDialogKey();
    }
    // Enter continues in either direction. The low byte is tested as well, so a key code that
    // carries + or - together with other bits also counts.
    const bool go = key == keys::Enter ||
                    (forward ? (key == '+' || (key & 0xFF) == '+' || key == keys::Right)
                             : (key == '-' || (key & 0xFF) == '-' || key == keys::Left));
    if (go) {
        redraw();
        nextAreaWithMail(forward);
        return;
    }
    // Leaves for the area list with the neighbouring area selected. Any key not handled above
    // falls through to the redraw and stays in this message.
    if (key == keys::Esc) {
        exitCode = VisitAreaList;
        program.currentArea = adjacentArea(program.areas(), visit.areaIndex, forward);
        return;
    }
    redraw();
}

void ReaderView::nextAreaWithMail(bool forward) {
    std::vector<AreaDef>& areas = program.areas();
    const size_t start = visit.areaIndex;
    const bool scan = model.view().autoNext == AutoNextScan;
    // Ends when the walk comes round to the starting area, or at once when there is no other area.
    for (size_t i = adjacentArea(areas, start, forward); i != start; i = adjacentArea(areas, i, forward)) {
        // A key press stops the walk, which may open many bases. It is read here so that it does
        // not also run as a command.
        if (keyReady()) {
            readKey();
            return;
        }
        AreaDef& candidate = areas[i];
        // Scanning opens each base for fresh counts; otherwise the counts in the area table
        // decide. A base that fails is passed over, and the temporary base is closed before
        // switchArea opens the area again.
        if (scan) {
            auto base = openAreaBase(candidate, msgBaseConfigFor(candidate, program.settings()));
            if (!base) continue;
            int lastRead = 0, count = 0;
            if (!base->scanCounts(&lastRead, &count)) {
                program.showBaseError(candidate, base->lastError);
                continue;
            }
            candidate.lastRead = lastRead;
            candidate.messageCount = count;
            setScanFlags(candidate);
        }
        if (candidate.lastRead < candidate.messageCount) {
            candidate.state |= StateNewMail;
            switchArea(i);
            return;
        }
    }
    showMessage(program.text(TextNoOtherArea));
    redraw();
}

void ReaderView::moveArea(bool forward) {
    const size_t index = adjacentArea(program.areas(), visit.areaIndex, forward);
    if (index == visit.areaIndex) return;
    switchArea(index);
}

// Opens the new base before touching the old one, so a failure leaves the reader where it was.
// Only then are the old area's last read number and personal count saved and its base closed.
bool ReaderView::switchArea(size_t index) {
    AreaDef& next = program.area(index);
    std::unique_ptr<MsgBase> base = openAreaBase(next, msgBaseConfigFor(next, program.settings()));
    if (!base || !base->open()) {
        program.showBaseError(next, base ? base->lastError : ErrOpen);
        redraw();
        return false;
    }
    AreaDef& old = visit.area();
    // Without a current message the number is 0, and the area's earlier last read value is kept.
    if (model.currentNumber() > 0) old.lastRead = model.currentNumber();
    visit.base->setLastRead(old.lastRead);
    // model.view() still means the old area here, and countPersonal needs its base open, so this
    // must come before the close.
    if (model.view().closePmScan) {
        std::vector<std::string> names;
        for (const UserName& user : program.settings().userNames) names.push_back(user.name);
        countPersonal(*visit.base, old, names);
    }
    visit.base->close();
    // This destroys the old base while the model and the header box still point to it. Nothing may
    // use either of them until both are given the new pointer below.
    visit.base = std::move(base);
    visit.areaIndex = index;
    program.currentArea = index;

    next.lastRead = visit.base->getLastRead();
    next.messageCount = visit.base->count();
    model.setBase(visit.base.get(), &next);
    headerBox->base = visit.base.get();
    headerBox->tags = &visit.tags();
    program.showAreaStatus(next);
    loadMessage(next.lastRead);
    redraw();
    return true;
}
