// The message list's modal loop: moving, the LIST commands, the tag menu and
// the reader commands started from the list.

#include <algorithm>
#include <cstdio>

#include "config/area_settings.h"
#include "msgbase/attributes.h"
#include "screens/browse_commands.h"
#include "screens/key_bindings.h"
#include "screens/menus.h"
#include "screens/message_list.h"
#include "screens/user_menu.h"
#include "screens/writing_commands.h"
#include "ui/choice_menu.h"
#include "ui/control_group.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/edit_field.h"
#include "ui/events.h"
#include "ui/list_mouse.h"
#include "ui/pick_list.h"
#include "ui/screen.h"

namespace {

constexpr int kHelpMessageList = 1002;

// The reader commands the list runs on its selected message: the writing
// ones that need a message, and the nodelist lookups of its addresses.
bool actsOnSelected(int command) {
    if (command == Cmd::READlookuporig || command == Cmd::READlookupdest) return true;
    // A command that is not a writing command has no entry, and then both this test and
    // writesWithoutMessage say no.
    const WritingCommand* writing = writingCommand(command);
    return writing && writing->needsMessage;
}

// The writing commands that run without a message (a new one).
bool writesWithoutMessage(int command) {
    const WritingCommand* writing = writingCommand(command);
    return writing && !writing->needsMessage;
}

// These commands need no message, so handleReaderKey runs them even on an empty list or an error
// row.
bool changesSetting(int command) {
    switch (command) {
        case Cmd::READchangeaka:
        case Cmd::READchangeemail:
        case Cmd::READchangeorigin:
        case Cmd::READchangetagline:
        case Cmd::READchangetearline:
        case Cmd::READchangetemplate:
        case Cmd::READchangeusername:
        case Cmd::READchangexlat: return true;
        default: return false;
    }
}

}  // namespace

// ---------------------------------------------------------------- moving

void TMessageList::selectRow(int row) {
    if (rowCount == 0) return;
    row = std::clamp(row, 0, rowCount - 1);
    const int old = selectedRow;
    // Changed before any drawing, because drawRow compares with selectedRow: the old row then
    // loses the selector and the new one, drawn last, gets it together with cursor and title.
    selectedRow = row;
    if (old != row) drawRow(old);
    drawRow(row);
    updatePageBar();
}

void TMessageList::onMouse(const UiEvent& event) {
    // The message rows without the border: at ay 0 and height 24 these are the screen rows 2 to
    // 22.
    const TRect page(ax + 1, ay + 2, bx - 1, ay + 1 + visibleRows());
    const RowMouse mouse = rowMouse(event, page, 0, rowCount, selectedRow);
    switch (mouse.kind) {
    case RowMouse::Open: holdKey(keys::Enter); break;  // as the key, through the bindings
    case RowMouse::Select: selectRow(mouse.row); break;
    case RowMouse::Move:
        // No wrapping round: the wheel stops at the ends.
        if (mouse.steps < 0 && selectedPosition() > 1) gotoPrev();
        else if (mouse.steps > 0 && selectedPosition() < length()) gotoNext();
        break;
    default: break;
    }
}

void TMessageList::gotoPrev() {
    // Kept even when no move follows, since toggleTag steps on in the last direction used.
    lastDirection = -1;
    if (rowCount == 0) return;
    if (selectedPosition() <= 1) {
        if (settingsFor().msgListWrap) gotoLast();
        return;
    }
    if (selectedRow > 0) {
        selectRow(selectedRow - 1);
        return;
    }
    if (top <= 1) return;
    MsgHeader h;
    const int32_t rel = positionToRel(top - 1);
    if (rel == 0) return;
    // Read into a local header first, so the page is still intact while the base is being read.
    readRow(rel, h);
    const int n = visibleRows();
    // A page that is not full grows by one row; a full one loses its last. With 21 rows loaded,
    // rows 0 to 19 move to 1 to 20 and the old row 20 drops out.
    if (rowCount < n) ++rowCount;
    std::move_backward(rows.begin(), rows.begin() + rowCount - 1, rows.begin() + rowCount);
    rows[0] = std::move(h);
    scrollRegionDown(ax + 1, ay + 2, width - 2, n);
    --top;
    // The scrolled screen already shows the other rows. Row 0 is new, and row 1 still carries the
    // selector it had as row 0. selectedRow stays 0, so lowering top alone moves the selection.
    drawRow(0);
    drawRow(1);
    // On a page with free rows the closing line has to be drawn again below the last message.
    if (rowCount < n) drawRow(rowCount);
    updatePageBar();
}

void TMessageList::gotoNext() {
    lastDirection = 1;
    if (rowCount == 0) return;
    if (selectedPosition() >= length()) {
        if (settingsFor().msgListWrap) gotoFirst();
        return;
    }
    if (selectedRow < rowCount - 1) {
        selectRow(selectedRow + 1);
        return;
    }
    MsgHeader h;
    const int32_t rel = positionToRel(top + rowCount);
    if (rel == 0) return;
    readRow(rel, h);
    const int n = visibleRows();
    // The page has a free row although the list goes on, so the message is appended without
    // scrolling and the closing line moves one row down.
    if (rowCount < n) {
        rows[size_t(rowCount)] = std::move(h);
        ++rowCount;
        selectRow(rowCount - 1);
        drawRow(rowCount);
        return;
    }
    // The mirror image of gotoPrev on a full page: the first row drops out, the new header takes
    // row n - 1 and selectedRow stays there while top grows. Only the row that lost the selector
    // and the new one need drawing.
    std::move(rows.begin() + 1, rows.begin() + n, rows.begin());
    rows[size_t(n - 1)] = std::move(h);
    scrollRegionUp(ax + 1, ay + 2, width - 2, n);
    ++top;
    drawRow(n - 2);
    drawRow(n - 1);
    updatePageBar();
}

void TMessageList::pageUp() {
    if (rowCount == 0) return;
    // The first press goes to the top row of the page, and only a press made there turns the page.
    if (selectedRow != 0) {
        selectRow(0);
        return;
    }
    if (top < 2) return;
    selectedRow = 0;
    // Steps one row less than a page, so one message stays in view: at height 24, top 41 goes to
    // 21, and message 41 becomes the last of the 21 rows.
    loadPage(std::max(1, top - (height - 4)));
    drawRows();
}

void TMessageList::pageDown() {
    if (rowCount == 0) return;
    if (selectedRow != rowCount - 1) {
        selectRow(rowCount - 1);
        return;
    }
    if (top + rowCount - 1 >= length()) return;
    int t = top + (height - 4);
    // Leaves one row free at the end of the list for the closing line. At height 24 and length 100
    // the limit is 81, which shows 81 to 100 and the line below; gotoLast starts at 80 and fills
    // all 21 rows.
    t = std::min(t, length() - height + 5);
    t = std::max(t, 1);
    loadPage(t);
    // Set after loading, since only then is it known how many rows the page holds.
    selectedRow = std::max(0, rowCount - 1);
    drawRows();
}

void TMessageList::gotoFirst() {
    selectedRow = 0;
    loadPage(1);
    drawRows();
}

void TMessageList::gotoLast() {
    // The last full page: length 100 at height 24 starts at 80. A list shorter than a page starts
    // at 1.
    loadPage(std::max(1, length() - height + 4));
    selectedRow = std::max(0, rowCount - 1);
    drawRows();
}

void TMessageList::gotoLastRead() {
    AreaDef& a = area();
    // Goes back to the pointer stored in the base and gives up what commands have put into
    // lastRead since. In a tagged list or a tree that lacks this message the first position is
    // taken.
    a.lastRead = std::max(0, base().getLastRead());
    const int position = relToPosition(a.lastRead);
    centreOn(position > 0 ? position : 1);
    drawRows();
}

// dir is the step and must be 1 or -1; with 0 the loop would never leave its position. The search
// begins beside the selected message and ends at the list's end without wrapping.
void TMessageList::gotoUnread(int dir) {
    if (rowCount == 0) return;
    const int len = length();
    int found = 0;
    showWaitBox();
    for (int p = selectedPosition() + dir; p >= 1 && p <= len; p += dir) {
        const int32_t rel = positionToRel(p);
        if (rel == 0 || !base().select(rel)) continue;
        const bool ok = base().read(ReadHeader) != 0;
        // A message whose header cannot be read is passed over, not taken as unread.
        const bool unread = ok && base().header.timesRead == 0;
        base().closeMessage();
        if (unread) {
            found = p;
            area().lastRead = rel;
            break;
        }
    }
    // The page is loaded while the wait box is up, but drawn only after it has closed. Without a
    // find the old page is simply drawn again.
    if (found) centreOn(found);
    closeWaitBox();
    drawRows();
}

void TMessageList::gotoBookmark() {
    AreaDef& a = area();
    if (a.bookmark == 0) return;
    const MsgHeader* selected = selectedHeader();
    // Jumping swaps places with the bookmark, so a second jump leads back: from message 120 to
    // bookmark 45, the bookmark becomes 120. From an error row there is no usable number, and the
    // jump clears the bookmark.
    const int32_t previous = selected && selected->readError == 0 ? selected->number : 0;
    // A bookmark already on the page needs only a new selection, no reading from the base.
    for (int r = 0; r < rowCount; ++r) {
        if (rows[size_t(r)].readError == 0 && rows[size_t(r)].number == a.bookmark) {
            a.bookmark = previous;
            selectedRow = r;
            drawRows();
            return;
        }
    }
    const int32_t rel = relOfMessage(base(), a.bookmark);
    const int position = relToPosition(rel);
    // When the bookmarked message is not in the present list, both the bookmark and the selection
    // stay as they are.
    if (rel <= 0 || position == 0) return;
    a.lastRead = rel;
    a.bookmark = previous;
    centreOn(position);
    drawRows();
}

// ---------------------------------------------------------------- commands

void TMessageList::toggleTag() {
    const MsgHeader* h = selectedHeader();
    if (!h || h->readError != 0) return;
    MarkedSet& tags = visit.tags();
    if (tags.find(h->number).present) tags.drop(h->number);
    else tags.add(h->number);
    if (mode() == ListTagged) {
        // In the tagged list the untagged message disappears, so the same page is loaded again and
        // the next one moves up under the selector.
        loadPage(top);
        // The message was the only one on the last page. With 21 rows and top 22, length() is now
        // 21 and the page starts at 1.
        if (rowCount == 0 && top > 1) loadPage(std::max(1, length() - visibleRows() + 1));
        drawRows();
        return;
    }
    drawRow(selectedRow);
    // Steps on in the direction of the last move, so that repeated presses tag a run of messages
    // upwards or downwards.
    if (lastDirection > 0) gotoNext();
    else gotoPrev();
}

void TMessageList::toggleUnread() {
    const MsgHeader* h = selectedHeader();
    if (!h || h->readError != 0) return;
    MsgBase& b = base();
    const int32_t rel = h->relNumber;
    // Reads the header again instead of writing the cached row, whose texts may have been
    // translated for display.
    if (!b.select(rel) || !b.read(ReadHeader)) {
        visit.program.showBaseError(b);
        b.closeMessage();
        return;
    }
    // The count becomes a plain yes or no: 7 turns into 0, and the next toggle makes it 1.
    b.header.timesRead = b.header.timesRead == 0 ? 1 : 0;
    // Marking as unread also takes back the received flag; marking as read does not set it.
    if (b.header.timesRead == 0) b.header.attributes &= ~uint32_t(AttrReceived);
    if (!b.rewriteHeader()) visit.program.showBaseError(b);
    MsgHeader& row = rows[size_t(selectedRow)];
    // The cached row follows the header just changed, because drawRow takes the number's colour
    // from timesRead and attributes in the row.
    row.timesRead = b.header.timesRead;
    row.attributes = b.header.attributes;
    b.closeMessage();
    drawRow(selectedRow);
}

void TMessageList::replyTreeCommand() {
    if (mode() == ListTree) {
        const MsgHeader* h = selectedHeader();
        // Taken before the tree goes. In ListAll the relative number is also the position, so the
        // same message stays selected.
        area().lastRead = h ? h->relNumber : 1;
        tree.reset();
        hScroll = hScrollMax = 0;
        setMode(ListAll);
        centreOn(std::max(1, area().lastRead));
        draw();
        return;
    }
    const MsgHeader* h = selectedHeader();
    if (!h) return;
    const int32_t rel = h->relNumber;
    showWaitBox();
    if (buildTree(rel)) {
        area().lastRead = rel;
        closeWaitBox();
        // A tree grown from tags may not contain the selected message; treePosition is then 0 and
        // the first entry is selected.
        centreOn(std::max(1, treePosition(*tree, rel)));
    } else {
        closeWaitBox();
    }
    draw();
}

void TMessageList::tagRange() {
    ProgramContext& program = visit.program;
    const int count = std::max(0, area().messageCount);
    const std::string first = program.text(TextRangeFirst);
    const std::string last = program.text(TextRangeLast);
    const int label = int(std::max(visibleLength(first.c_str()), visibleLength(last.c_str())));
    const int boxWidth = label + 28;
    const int x = (screenColumns() - boxWidth) / 2;
    const int y = (screenRows() - 6) / 2;
    TModalBox box(TRect(x, y, x + boxWidth - 1, y + 5), uint8_t(colourOf(SlotDialogWindow)),
                  uint8_t(colourOf(SlotDialogBorder)), colourOf(SlotDialogFrameStyle) & 0xFF, 0);
    auto* from = new TEditField(TRect(label + 4, 2, label + 24, 2), 20);
    auto* to = new TEditField(TRect(label + 4, 3, label + 24, 3), 20);
    from->enterAccepts = to->enterAccepts = true;
    // The proposal runs from the area's lastRead, which need not be the selected row, to the last
    // message.
    from->setText(std::to_string(std::max(1, area().lastRead)));
    to->setText(std::to_string(count));
    box.insert(new TCaption(TRect(2, 2, label + 2, 2), first.c_str(), from));
    box.insert(from);
    box.insert(new TCaption(TRect(2, 3, label + 2, 3), last.c_str(), to));
    box.insert(to);
    box.focus(from);
    box.draw();
    if (box.run() != CommandAccept) return;
    const long a = parseLong(from->text());
    const long b = parseLong(to->text());
    // The first number must be below the last, so 5 to 9 passes, while 5 to 5, 9 to 5 and an end
    // beyond count are refused with a message and no tag is changed.
    if (!(0 < a && a < b && b <= count)) {
        showMessage(program.text(TextBadRange));
        return;
    }
    MarkedSet& tags = visit.tags();
    showWaitBox();
    for (long rel = a; rel <= b; ++rel) {
        // The user enters relative numbers, but the tags hold uids. Existing tags remain, as the
        // range is added to them.
        const int32_t uid = base().relToUid(int(rel));
        if (uid > 0 && !tags.find(uid).present) tags.add(uid);
    }
    closeWaitBox();
}

void TMessageList::runTagMenu() {
    ProgramContext& program = visit.program;
    TChoiceItem* items = menuItems(program, kListTagMenu);
    int32_t command;
    {
        // The menu lives only in this block, so it is gone before the chosen command opens a wait
        // box or draws.
        TChoiceMenu menu(4, 7, program.text(TextTagMenuTitle), 0, items);
        command = menu.run();
    }
    MarkedSet& tags = visit.tags();
    const MsgHeader* h = selectedHeader();
    // Copied now, because loading another page overwrites the row h points to.
    const int32_t selectedRel = h ? h->relNumber : 0;
    switch (command) {
        case TagMenuAll: {
            showWaitBox();
            tags.clear();
            const int count = std::max(0, area().messageCount);
            for (int rel = 1; rel <= count; ++rel) {
                const int32_t uid = base().relToUid(rel);
                if (uid > 0 && !tags.find(uid).present) tags.add(uid);
            }
            closeWaitBox();
            break;
        }
        case TagMenuUntagAll: tags.clear(); break;
        case TagMenuRange: tagRange(); break;
        case TagMenuShowAll:
            tree.reset();
            hScroll = hScrollMax = 0;
            setMode(ListAll);
            // An empty list has no selected message, and lastRead then decides where the full list
            // opens.
            if (selectedRel > 0) area().lastRead = selectedRel;
            centreOn(std::max(1, area().lastRead));
            break;
        case TagMenuShowTagged: {
            tree.reset();
            hScroll = hScrollMax = 0;
            setMode(ListTagged);
            const int position = relToPosition(selectedRel);
            centreOn(position > 0 ? position : 1);
            break;
        }
        default: return;
    }
    // In the tagged list a change of tags changes the list itself, so the page must be loaded
    // again. In the other modes only the marks differ, and draw() looks those up for each row.
    if (mode() == ListTagged && command != TagMenuShowTagged) loadPage(top);
    draw();
}

// Returns true when the modal loop has to end, with result as its return value. On false the loop
// goes on and result is not used.
bool TMessageList::handleCommand(int command, int& result) {
    ProgramContext& program = visit.program;
    switch (command) {
        case Cmd::LISTarealist: result = VisitAreaList; return true;
        case Cmd::LISTaskexit:
            if (askYesNo(program.text(TextLeaveProgram))) {
                result = VisitQuit;
                return true;
            }
            return false;
        case Cmd::LISTquitnow: result = VisitQuit; return true;
        case Cmd::LISTreader: {
            const MsgHeader* h = selectedHeader();
            // Moving the selector does not touch lastRead, so the reader learns here which message
            // to open. LISTarealist leaves without this step, and the destructor then stores
            // whatever lastRead held.
            if (h) area().lastRead = h->relNumber;
            result = VisitReader;
            return true;
        }
        case Cmd::LISTreplytree: replyTreeCommand(); return false;
        case Cmd::LISTtoggletag: toggleTag(); return false;
        case Cmd::LISTtogglebookmark: {
            const MsgHeader* h = selectedHeader();
            if (!h || h->readError != 0) return false;
            area().bookmark = area().bookmark == h->number ? 0 : h->number;
            drawRows();
            return false;
        }
        case Cmd::LISTtoggleunread: toggleUnread(); return false;
        case Cmd::LISTtogglerealmsgno: {
            const AreaSettings* record = &mutableAreaSettings(area(), program.settings());
            // erase returns 0 when the record was not in the set, and it is then inserted. The set
            // belongs to the program and is keyed by the settings record, so lists with the same
            // record share the choice and later ones find it in their constructor.
            if (program.realNumbers.erase(record) == 0) program.realNumbers.insert(record);
            realNumbers = program.realNumbers.count(record) != 0;
            drawRows();
            return false;
        }
        case Cmd::LISTtogglewidesubj: {
            AreaSettings& record = mutableAreaSettings(area(), program.settings());
            // Changes the settings record itself; drawRow asks it for each row, so redrawing is
            // enough.
            record.msgListWideSubj = !record.msgListWideSubj;
            drawRows();
            return false;
        }
        case Cmd::LISTtagmenu: runTagMenu(); return false;
        case Cmd::LISTgotoprev: gotoPrev(); return false;
        case Cmd::LISTgotonext: gotoNext(); return false;
        case Cmd::LISTgotopgup: pageUp(); return false;
        case Cmd::LISTgotopgdn: pageDown(); return false;
        case Cmd::LISTgotofirst: gotoFirst(); return false;
        case Cmd::LISTgotolast: gotoLast(); return false;
        case Cmd::LISTgotolastread: gotoLastRead(); return false;
        case Cmd::LISTgotonextunread: gotoUnread(1); return false;
        case Cmd::LISTgotoprevunread: gotoUnread(-1); return false;
        case Cmd::LISTgotoleft:
        case Cmd::LISTgotoright:
            // Without a scrollable tree the limit is 0, and the clamp below would get an upper
            // bound of -1, which std::clamp does not allow.
            if (hScrollMax != 0) {
                // Four cells are two levels of the tree's prefix, as drawRow puts a blank after
                // each prefix character. With a limit of 10, going right from 8 stops at 9.
                hScroll = std::clamp(hScroll + (command == Cmd::LISTgotoleft ? -4 : 4), 0, hScrollMax - 1);
                drawRows();
            }
            return false;
        case Cmd::LISTgotobookmark: gotoBookmark(); return false;
        case Cmd::LISTusermenu:
            if (program.bindings) showUserMenu(*program.bindings, area().format(), 'L');
            return false;
        case Cmd::LISTdosshell:
        case Cmd::LISTfiledelete:
        case Cmd::LISTrunexternal:
            if (visit.program.hooks.programCommand) {
                visit.program.hooks.programCommand(command, &area());
                // The cached rows are painted again in full, frame included, once the hook has
                // returned.
                draw();
            }
            return false;
        default: return false;
    }
}

bool TMessageList::handleReaderKey(int key, int& result) {
    ProgramContext& program = visit.program;
    if (key == keys::F1) {
        program.showHelp(kHelpMessageList);
        return false;
    }
    KeyBindings* bindings = program.bindings;
    if (!bindings) return false;
    const int command = bindings->nextCommand(key, 'R');
    if (command < 0) return false;
    const bool selectedOne = actsOnSelected(command);
    const bool setting = changesSetting(command);
    const MsgHeader* h = selectedHeader();
    // reader may be null or point to an empty runner, so both are tested before the call. A
    // command for the selected message also needs a row that was read without error.
    const bool run = reader && *reader &&
                     (setting || writesWithoutMessage(command) || (selectedOne && h && h->readError == 0));
    if (run) {
        // The runner gets no message number, only the visit, so the selection is handed over in
        // lastRead.
        if (selectedOne && h) area().lastRead = h->relNumber;
        bindings->repeatLastStep();  // the reader runs the pressed binding, all its steps
        const int code = (*reader)(visit, ReaderSingleCommand);
        if (code == VisitQuit) {
            result = VisitQuit;
            return true;
        }
    }
    // What the binding has left is dropped.
    while (bindings->stepPending()) bindings->nextCommand(0, 'R');
    if (!run) return false;
    if (visit.areaIndex != areaIndex_) {
        // The reader moved to another area: the visit rebuilds the list there.
        result = VisitList;
        return true;
    }
    if (setting && (command == Cmd::READchangeaka || command == Cmd::READchangeemail)) program.showAreaStatus(area());
    // The reader may have written or removed messages, so the count is taken again and a tree,
    // which holds relative numbers, is dropped. enter then rebuilds what the mode needs around
    // lastRead.
    area().messageCount = std::max(0, base().count());
    if (mode() == ListTree) tree.reset();
    enter();
    return false;
}

int TMessageList::run() {
    const AreaSettings& settings = settingsFor();
    // The configured start mode applies only on the object's first run and only while no mode was
    // set for the area. setMode records the choice, so a list opened later for the area keeps its
    // last mode.
    if (firstRun_ && !(area().listMode & ListModeSet)) setMode(settings.msgListReplyTree ? ListTree : ListAll);
    firstRun_ = false;
    area().messageCount = std::max(0, base().count());
    // A tree without the current message is of no use here; enter builds a new one.
    if (mode() == ListTree && tree && treePosition(*tree, area().lastRead) == 0) tree.reset();
    enter();
    for (;;) {
        UiEvent event;
        nextUiEvent(event, 'L');
        int result = 0;
        if (event.kind == EventKey) {
            // Keys that did not come back as a list command are tried as reader bindings; list
            // commands arrive as EventCommand and go to handleCommand.
            if (handleReaderKey(event.code, result)) return result;
            continue;
        }
        if (event.kind == EventMouse) {
            onMouse(event);
            continue;
        }
        if (event.kind != EventCommand) continue;
        if (handleCommand(event.code, result)) return result;
    }
}
