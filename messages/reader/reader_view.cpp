/*
 * Runs the message reader: it loads a message into the model, paints the header box, indicator
 * row, text and page bar, and turns commands into movement, changes or service calls until an exit
 * code is set. runReader builds one view for a visit and calls run, which loads the last-read
 * message and hands command events to dispatch. Scrolling and loading change the model before
 * drawing, because the drawing methods read topLine and the wrapped lines straight from it. When
 * the number of wrapped lines changes, updatePageBar has to run before drawing, since the bar
 * takes a column from the text rows.
 */
#include "messages/reader/reader_view.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/text_utils.h"
#include "platform/key_codes.h"
#include "screens/browse_commands.h"
#include "screens/key_bindings.h"
#include "screens/message_info.h"
#include "screens/user_menu.h"
#include "screens/writing_commands.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace {

uint8_t attr(int slot) { return uint8_t(colourOf(slot)); }

// Number of files of a file-attach subject that exist, and their size.
void attachedFiles(const std::string& subject, int& count, long& kilobytes) {
    count = 0;
    long long bytes = 0;
    size_t i = 0;
    while (i < subject.size()) {
        while (i < subject.size() && subject[i] == ' ') ++i;
        size_t j = i;
        while (j < subject.size() && subject[j] != ' ') ++j;
        if (j > i) {
            // The count rises for each name between blanks, while only a regular file that stat
            // finds adds its size: with two names and one of them missing, the count is 2 and the
            // size is that of the other file.
            ++count;
            struct stat st {};
            if (::stat(subject.substr(i, j - i).c_str(), &st) == 0 && S_ISREG(st.st_mode)) bytes += st.st_size;
        }
        i = j;
    }
    // Whole kilobytes, rounded down after adding up: two files of 700 bytes give 1400 / 1024 = 1.
    kilobytes = long(bytes / 1024);
}

}  // namespace

// The base class gets its bounds first, so height and width are set when setPane passes them on.
// On a screen of 80 by 25 the pane covers rows 4 to 23: width 80, height 20, and 19 text rows
// under the indicator. The view holds references to visit and session, and the header box a
// pointer to the visit's tags, so both must outlive it.
ReaderView::ReaderView(AreaVisit& visit_, ReaderSession& session_)
    : TSavedArea(TRect(0, 4, screenColumns() - 1, screenRows() - 2)),
      visit(visit_),
      program(visit_.program),
      session(session_),
      model(visit_.base.get(), &visit_.area(), visit_.program.settings(), visit_.program.charMaps) {
    model.setPane(height, width);
    headerBox = std::make_unique<THeaderBox>(program, visit.base.get());
    headerBox->tags = &visit.tags();
    // drawAfterResize sets the bounds of the box itself.
    headerBox->laidOutByOwner = true;
}

ReaderView::~ReaderView() {
    pageBar.reset();
    headerBox.reset();
}

// Null when there are no bindings, so callers must test the result.
const std::string* ReaderView::nextParam() { return program.bindings ? program.bindings->nextParam() : nullptr; }

// lastRead moves only when a message with a number above 0 is current afterwards; otherwise it
// keeps its old value, which refresh can fall back on. The page bar is settled here, but drawing
// the message is left to the caller.
void ReaderView::loadMessage(int number) {
    model.loadMessage(number);
    if (model.current() && model.currentNumber() > 0) visit.area().lastRead = model.currentNumber();
    updatePageBar();
}

// Takes the message count anew, loads the same message again and puts the scroll position back.
// The position is saved first because loading may change it, and clamped because the text may have
// become shorter: 30 with a maxTop of 12 becomes 12.
void ReaderView::refresh() {
    visit.area().messageCount = visit.base->count();
    const int keep = model.topLine;
    int number = model.currentNumber() > 0 ? model.currentNumber() : visit.area().lastRead;
    loadMessage(number);
    model.topLine = std::clamp(keep, 0, model.maxTop());
    redraw();
}

TRect ReaderView::resizedBounds() const { return TRect(0, 4, screenColumns() - 1, screenRows() - 2); }

// The order matters: the model needs the new pane size before rewrap, and updatePageBar compares
// the number of wrapped lines with the pane, so it follows rewrap. The old bar is dropped first
// because updatePageBar leaves an existing bar where it stands.
void ReaderView::drawAfterResize() {
    headerBox->setBounds(headerBox->resizedBounds());
    model.setPane(height, width);
    pageBar.reset();
    if (model.current()) {
        model.rewrap();
        updatePageBar();
    }
    redraw();
    // The area list beneath has just drawn its own status row.
    program.showAreaStatus(visit.area());
}

void ReaderView::updatePageBar() {
    const bool wanted = model.view().dispPageBar && model.current() &&
                        int(model.displayLines().size()) > textRows();
    if (!wanted) {
        pageBar.reset();
        return;
    }
    // The bar runs from row ay + 1 to by - 1 in the last column, which takes a height of at least
    // 3; at height 2 its first row would lie below its last. A bar that is already there is kept
    // and gets its new values in drawIndicator.
    if (!pageBar && height >= 3)
        pageBar = std::make_unique<TPageBar>(TRect(bx, ay + 1, bx, by - 1), attr(SlotReaderBorder));
}

LineRenderOptions ReaderView::renderOptions() const {
    const Settings& settings = program.settings();
    const AreaSettings& view = model.view();
    LineRenderOptions o;
    o.rowWidth = pageBar ? width - 1 : width;
    o.copyLimit = o.rowWidth;
    // The setting counts columns from 1: 0 and 1 both mean no indent, and 5 gives 4.
    o.indent = std::max(view.dispIndent, 1) - 1;
    o.hardCr = view.dispHardCr;
    o.styleMode = settings.styleCodeDisp;
    o.styleCodes = settings.styleCodes;
    o.styleInvalid = settings.styleInvalid;
    o.searchText = session.searchText;
    o.colour = [](int slot) { return attr(slot); };
    return o;
}

void ReaderView::drawLine(int row) {
    const auto& lines = model.displayLines();
    const size_t index = size_t(model.topLine + row);
    const DisplayLine* line = index < lines.size() ? &lines[index] : nullptr;
    const std::vector<Cell> cells = renderDisplayLine(line, renderOptions());
    const int count = std::min(int(cells.size()), lineBufferSize());
    std::copy(cells.begin(), cells.begin() + count, lineBuffer());
    flush(0, row + 1, count, 1);
}

void ReaderView::drawIndicator() {
    const int style = colourOf(SlotReaderFrameStyle) & 0xFF;
    fill(0, 11, boxChar(PartTop, style == FrameNone ? FrameSingle : style), attr(SlotReaderBorder));
    const int lines = int(model.displayLines().size());
    char percent[16];
    if (lines <= textRows()) std::snprintf(percent, sizeof percent, "100%%");
    else std::snprintf(percent, sizeof percent, "%i%%", (model.topLine + height - 1) * 100 / lines);
    const uint8_t title = attr(SlotReaderTitle);
    put(2, percent, title);
    put(7, "[  ]", title);
    if (model.view().viewKludge) fill(8, 1, 'K', title);
    if (model.view().viewHidden) fill(9, 1, 'H', title);
    flush(0, 0, 11, 1);
    // The second value is the number of top lines that keep the pane full: 40 lines at height 20
    // give 22, for the tops 0 to 21.
    if (pageBar) pageBar->setValue(model.topLine, lines - height + 2);
}

void ReaderView::drawTopRow() {
    const MsgHeader* h = model.current();
    const uint8_t title = attr(SlotReaderTitle);
    if (h && h->readError == 0 && hasAttribute(*h, AttrFileAttach)) {
        int count = 0;
        long kilobytes = 0;
        attachedFiles(h->subject, count, kilobytes);
        // This text is built only to measure it. With 10 characters from column 13 on, the
        // attachment text starts at column 25, two cells behind it, and is left out if it would
        // reach the last column.
        const std::string sizes = program.format(TextSizeAndQuotes, h->textSize, h->toHash);
        const std::string text = program.format(TextAttachedFiles, count, kilobytes);
        const int at = 13 + int(sizes.size()) + 2;
        if (at + int(text.size()) < width) {
            put(0, text.c_str(), title);
            flush(at, 0, int(text.size()), 1);
        }
    }
    if (!model.shownArea().empty()) {
        const std::string text = "Area: " + model.shownArea();
        const int at = width - 1 - int(text.size());
        // Right-aligned with one cell free at the edge: at width 80 a text of 10 characters starts
        // at column 69. Columns 0 to 10 belong to the indicator, so a longer text that would start
        // at 11 or before is dropped.
        if (at > 11) {
            put(0, text.c_str(), title);
            flush(at, 0, int(text.size()), 1);
        }
    }
}

// One blank row in the line buffer serves all the rows below the indicator. The column of the page
// bar is left alone.
void ReaderView::clearPane() {
    fill(0, width, ' ', attr(SlotReaderWindow));
    if (height > 1) flush(0, 1, pageBar ? width - 1 : width, height - 1);
}

// The header box holds plain pointers, so it gets the base and the message anew each time; either
// may have changed since the last drawing. The box comes first because its lower edge shares a
// screen row with the indicator, which must end up on top.
void ReaderView::redraw() {
    headerBox->base = visit.base.get();
    headerBox->shown = model.current();
    headerBox->draw();
    if (!model.current()) {
        pageBar.reset();
        drawIndicator();
        clearPane();
        return;
    }
    drawIndicator();
    drawTopRow();
    if (model.bodyVisible) {
        for (int row = 0; row < textRows(); ++row) drawLine(row);
    } else {
        clearPane();
        const char* text = program.text(TextHiddenBody);
        put(0, text, attr(SlotReaderWindow));
        if (height > 2) flush(1, 2, std::min(int(std::strlen(text)), width - 1), 1);
    }
    if (pageBar) pageBar->draw();
}

// Returns false only when no command service is installed. A service that reports a change leads
// to a full reload through refresh; otherwise the screen is just painted again and the scroll
// position stays.
bool ReaderView::runService(int command) {
    if (!session.services.command) return false;
    const bool changed = session.services.command(visit, command, model.current());
    if (changed) refresh();
    else redraw();
    return true;
}

// Puts the service's text in place of the current message's body lines and wraps it, then decides
// on the page bar by the new length. Without a result the old body stays and the screen is only
// repainted. With no message or no service nothing happens at all.
void ReaderView::showOtherBody(int command) {
    MsgHeader* current = model.current();
    if (!current || !session.services.shownBody) return;
    std::optional<TextLines> body = session.services.shownBody(visit, command, *current);
    if (body) {
        current->bodyLines = std::move(*body);
        model.bodyVisible = true;
        model.topLine = 0;
        model.relayout();
        pageBar.reset();
        updatePageBar();
    }
    redraw();
}

// An exit code of 0 means keep going, so a command ends the loop by setting another value, which
// is tested before the next event is fetched. In single-command mode the first redraw is left out,
// and the loop ends with code 0 once no binding step is pending. A key that arrives here as a
// plain key event does nothing, except F1.
int ReaderView::run(ReaderMode mode) {
    model.searchActive = false;
    loadMessage(visit.area().lastRead);
    if (mode == ReaderNormal) redraw();
    for (;;) {
        if (exitCode != 0) break;
        if (mode == ReaderSingleCommand && !(program.bindings && program.bindings->stepPending())) break;
        UiEvent event;
        nextUiEvent(event, 'R');
        if (event.kind == EventKey) {
            if (event.code == keys::F1) program.showHelp(HelpReader);
            continue;
        }
        if (const int lines = event.wheelSteps(kWheelLines)) scrollLines(lines);
        if (event.kind == EventCommand) dispatch(event.code);
    }
    return exitCode;
}

// The result tells whether the command is known here, not whether it had an effect: a command that
// needs a message returns true without one as well. Leaving the reader works through exitCode,
// which run picks up.
bool ReaderView::dispatch(int command) {
    const bool have = model.current() != nullptr;
    switch (command) {
        case Cmd::READarealist: exitCode = VisitAreaList; return true;
        case Cmd::READaskexit:
            if (askYesNo(program.text(TextLeaveProgram))) exitCode = VisitQuit;
            return true;
        case Cmd::READquitnow: exitCode = VisitQuit; return true;
        case Cmd::READmsglist: exitCode = VisitList; return true;
        case Cmd::READreplytree:
            if (have) exitCode = VisitReplyTree;
            return true;

        case Cmd::READgotonextmsg: gotoNext(true); return true;
        case Cmd::READgotoprevmsg: gotoNext(false); return true;
        case Cmd::READgotofirstmsg: gotoEnd(false); return true;
        case Cmd::READgotolastmsg: gotoEnd(true); return true;
        case Cmd::READgotonextunread: gotoUnread(true); return true;
        case Cmd::READgotoprevunread: gotoUnread(false); return true;
        case Cmd::READgotomsgno: gotoNumber(); return true;
        case Cmd::READtogglebookmark: toggleBookmark(); return true;
        case Cmd::READgotobookmark: gotoBookmark(); return true;
        case Cmd::READgotolastread:
            // This is the position stored in the message base, not the lastRead of the area that
            // loadMessage keeps up to date.
            loadMessage(visit.base->getLastRead());
            redraw();
            return true;
        case Cmd::READgotouplink: gotoUpLink(); return true;
        case Cmd::READgotodownlink: gotoDownLink(); return true;
        case Cmd::READgotonextarea: moveArea(true); return true;
        case Cmd::READgotoprevarea: moveArea(false); return true;

        case Cmd::READmsglinedown: scrollLines(1); return true;
        case Cmd::READmsglineup: scrollLines(-1); return true;
        case Cmd::READmsgpgdn:
            // A page is one line less than the text rows, so the last line read stays visible:
            // height 20 shows 19 lines and moves by 18.
            if (model.bodyVisible) scrollTo(model.topLine + (height - 2));
            return true;
        case Cmd::READmsgpgup:
            if (model.bodyVisible) scrollTo(model.topLine - (height - 2));
            return true;
        case Cmd::READmsghome:
            // Going home also brings back a hidden body, while paging leaves it hidden.
            model.bodyVisible = model.current() != nullptr;
            model.topLine = 0;
            redraw();
            return true;
        case Cmd::READmsgend: scrollTo(model.maxTop()); return true;
        case Cmd::READmsgcontinue:
            // One key reads through the area: it pages down until the last page is shown, then
            // goes to the next message.
            if (model.topLine >= model.maxTop()) gotoNext(true);
            else if (model.bodyVisible) scrollTo(model.topLine + (height - 2));
            return true;

        case Cmd::READtogglekludge: toggleView(true, false); return true;
        case Cmd::READtogglehidden: toggleView(false, true); return true;
        case Cmd::READtogglehiddklud: toggleView(true, true); return true;
        case Cmd::READtogglepagebar: togglePageBar(); return true;
        case Cmd::READtogglerot13: toggleRot13(); return true;
        case Cmd::READtogglestylecodes: styleCodeMenu(); return true;
        case Cmd::READtoggletwits: twitMenu(); return true;
        case Cmd::READtoggleunread: toggleUnread(); return true;

        case Cmd::READchangeaka: changeAka(); return true;
        case Cmd::READchangeemail: changeEmail(); return true;
        case Cmd::READchangeorigin:
        case Cmd::READchangetagline:
        case Cmd::READchangetearline: changeTextChoice(command); return true;
        case Cmd::READchangetemplate: changeTemplate(); return true;
        case Cmd::READchangexlat: changeXlat(); return true;
        case Cmd::READchangeusername: changeUserName(); return true;

        case Cmd::READshowdetails:
            if (have) {
                showMessageInfo(program, *visit.base, *model.current());
                redraw();
            }
            return true;
        case Cmd::READdeletemsg: deleteMessage(); return true;
        case Cmd::READcopymoveforward: copyMoveForward(); return true;
        case Cmd::READtagmenu: tagMenu(); return true;
        case Cmd::READtoggletag: toggleTag(); return true;
        case Cmd::READfidorenumber: fidoRenumber(); return true;
        case Cmd::READfindtext: findText(); return true;
        case Cmd::READsearchmanager: openSearch(); return true;
        case Cmd::READusermenu:
            if (program.bindings) showUserMenu(*program.bindings, visit.area().format(), 'R');
            redraw();
            return true;

        // Attachments, printing parts of a message, external programs,
        // search and nodelist lookup: other parts of the program provide
        // them as services (and composing too, below the switch).
        case Cmd::READdosshell:
        // These run without a loaded message too, so the service may be given a null message.
        case Cmd::READrunexternal:
        case Cmd::READfiledelete: runService(command); return true;
        case Cmd::READdecode:
        case Cmd::READlookuporig:
        case Cmd::READlookupdest:
        case Cmd::READmemreadbody:
        case Cmd::READmemreadrealbody: showOtherBody(command); return true;
        case Cmd::READreadbody:
        case Cmd::READreadrealbody:
        case Cmd::READwritebody:
        case Cmd::READwriterealbody:
        case Cmd::READwriteheader:
            if (have) runService(command);
            return true;
        case Cmd::READtogglequote:
        case Cmd::READmakeuserlist:
        case Cmd::READmacro: return true;
        default: break;
    }
    // Deleting and forwarding have their cases above; the other writing
    // commands compose, print or export through the services.
    if (const WritingCommand* writing = writingCommand(command)) {
        if (!writing->needsMessage || have) runService(command);
        return true;
    }
    return false;
}

// Does nothing when the body is hidden or the text is already at that end, so a repeated key
// causes no repainting. topLine is set before any drawing because drawLine takes its line from it.
void ReaderView::scrollLines(int delta) {
    if (!model.bodyVisible) return;
    const int target = std::clamp(model.topLine + delta, 0, model.maxTop());
    if (target == model.topLine) return;
    const int moved = target - model.topLine;
    model.topLine = target;
    const int rows = textRows();
    const int paneWidth = pageBar ? width - 1 : width;
    if (moved != 1 && moved != -1) {  // the wheel's few lines: all of them
        for (int row = 0; row < rows; ++row) drawLine(row);
        drawIndicator();
        return;
    }
    if (rows >= 2) {
        // For a step of one line the screen's contents are shifted and only the first and last
        // rows are drawn again, which covers the row laid open in either direction. The width
        // leaves out the page bar so that it does not move along.
        if (moved > 0) scrollRegionUp(ax, ay + 1, paneWidth, rows);
        else scrollRegionDown(ax, ay + 1, paneWidth, rows);
    }
    drawLine(0);
    if (rows > 1) drawLine(rows - 1);
    drawIndicator();
}

// Unlike scrollLines this repaints the whole reader, and it accepts a top line beyond either end,
// which is clamped.
void ReaderView::scrollTo(int top) {
    model.topLine = std::clamp(top, 0, model.maxTop());
    redraw();
}

// Without an open base the visit goes back to the area list at once; the view must not be built
// then, as it relies on the base throughout.
int runReader(AreaVisit& visit, ReaderMode mode, ReaderSession& session) {
    if (!visit.base) return VisitAreaList;
    int code;
    {
        ReaderView view(visit, session);
        code = view.run(mode);
    }
    return code;
}

// The runner keeps a reference to the session, so the session must live as long as the runner
// does.
ReaderRunner makeReaderRunner(ReaderSession& session) {
    return [&session](AreaVisit& visit, ReaderMode mode) { return runReader(visit, mode, session); };
}

// Reads a header the way the reader would, with a temporary reader whose pane has the same size as
// the one in ReaderView. On failure it returns false and leaves the caller's header untouched. The
// hook refers to program, which has to outlive it.
void installShownHeaderReading(ProgramContext& program) {
    program.hooks.readShownHeader = [&program](MsgBase& base, AreaDef& area, int32_t rel, MsgHeader& shown) {
        MessageReader reader(&base, &area, program.settings(), program.charMaps);
        reader.markRead = false;  // looking at the list reads nothing
        reader.setPane(screenRows() - 5, screenColumns());
        if (!reader.loadMessage(rel) || !reader.current() || reader.current()->readError != 0) return false;
        // A copy is needed because the message belongs to the local reader, which ends with this
        // call.
        shown = *reader.current();
        shown.bodyLines.clear();
        return true;
    };
}
