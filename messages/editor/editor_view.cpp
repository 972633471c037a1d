/*
 * Shows an EditBuffer as a title row with text rows below it and drives it from user events until
 * the user saves or leaves. run() takes an event, hands it to key(), dispatch() or the wheel
 * branch and then redraws, so commands change the buffer and leave the drawing to the loop. The
 * cursor line and topIndex_ decide what is visible: redraw() first moves topIndex_ until the
 * cursor line is on screen, then paints the rows relative to it. A command that leaves sets
 * verdict, which ends the loop.
 */
#include "messages/editor/editor_view.h"

#include <algorithm>
#include <cstdio>

#include "foundation/text_utils.h"
#include "messages/editor/edit_commands.h"
#include "messages/text/line_render.h"
#include "screens/key_bindings.h"
#include "screens/user_menu.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace {

// The line buffer of a drawn row.
constexpr int kDrawnLimit = 131;
// The title stops short of the status at column 17.
constexpr size_t kTitleLimit = 15;

uint8_t attr(int slot) { return uint8_t(colourOf(slot)); }

}  // namespace

// Falls back to the program's defaults as soon as one link from base to the settings of its area
// is null. The result is a reference into the area or the program settings and must not be kept
// beyond them.
const AreaSettings& editorAreaSettings(const ProgramContext& program, const MsgBase* base) {
    if (base && base->area && base->area->settings) return *base->area->settings;
    return program.settings().defaultSettings;
}

// The base class is built first, so width is already that of rect when the buffer's limits are
// computed. The lower bounds are applied before the casts to size_t: a width of 0 would otherwise
// give -1 and so a huge right limit. With a width of 80 the limit is 79.
EditorView::EditorView(const TRect& rect, ProgramContext& program_, EditorSession& session_, EditLines& lines,
                       MsgBase* base_, const std::string& title_)
    : TSavedArea(rect),
      program(program_),
      session(session_),
      base(base_),
      title(upperCopy(title_)),
      buffer(lines, session_.clipboard,
             {size_t(std::max(editorAreaSettings(program_, base_).editQuoteMargin, 2)), size_t(std::max(width - 1, 1)),
              &program_.settings().completions}) {
    updatePageBar();
}

// The last redraw of run() leaves the cursor showing, so it is hidden when the window goes.
EditorView::~EditorView() {
    pageBar.reset();
    setCursorShape(CursorHidden);
}

// Has to run again after a change of the bounds, since the bar is built for fixed rows. rowWidth()
// follows the result: with a bar, a window of 80 columns has 79 cells for text.
void EditorView::updatePageBar() {
    if (area().editPageBar && height >= 3) {
        // The bar's down arrow sits one row below its rectangle: on the view's last row.
        pageBar = std::make_unique<TPageBar>(TRect(bx, ay + 1, bx, by - 1), attr(SlotReaderBorder));
    } else {
        pageBar.reset();
    }
}

// The bounds are set first because the wrap limit, the page bar and the number of text rows are
// all derived from them.
void EditorView::relayout(const TRect& rect) {
    setBounds(rect);
    if (headerPanel) {
        headerPanel->setBounds(TRect(0, 0, rect.bx, 4));
        headerPanel->draw();
    }
    buffer.setTextRight(size_t(std::max(width - 1, 1)));
    updatePageBar();
    keepCursorVisible();
    redraw();
}

TRect EditorView::resizedBounds() const {
    // On a screen of 80 by 25 this ends at column 79 and row 23, which leaves row 24 free. On a
    // very low screen the window still keeps one text row.
    return TRect(0, ay, screenColumns() - 1, std::max(ay + 1, screenRows() - 2));
}

// Scrolls no further than needed. With 23 text rows and the top at 0, a cursor on line index 23
// moves the top to 1 and so stands on the last row; a cursor above the top becomes the first row.
void EditorView::keepCursorVisible() {
    const size_t index = buffer.lineIndex();
    const size_t rows = size_t(std::max(textRows(), 1));
    if (index < topIndex_) topIndex_ = index;
    else if (index >= topIndex_ + rows) topIndex_ = index - rows + 1;
}

void EditorView::drawStatus() {
    const int style = colourOf(SlotReaderFrameStyle) & 0xFF;
    fill(0, width, boxChar(PartTop, style == FrameNone ? FrameSingle : style), attr(SlotReaderBorder));
    const uint8_t titleColour = attr(SlotReaderTitle);
    put(1, title.substr(0, kTitleLimit).c_str(), titleColour);
    char status[64];
    // The line index counts from 0 and is shown from 1, while column() already counts from 1.
    std::snprintf(status, sizeof status, "%u:%u %s", unsigned(buffer.lineIndex() + 1), unsigned(buffer.column()),
                  program.text(buffer.insertMode ? TextInsertMode : TextOverwriteMode));
    put(17, status, titleColour);
    if (base && base->area) {
        const std::string& tag = base->area->tag;
        const int at = width - 1 - int(tag.size());
        // The tag is right-aligned with one border cell after it, and is left out if it would
        // touch the status. At width 80 a tag of 10 characters starts at column 69, well clear of
        // a status of 8 characters that ends at column 24.
        if (at > 17 + int(std::char_traits<char>::length(status))) put(at, tag.c_str(), titleColour);
    }
    flush(0, 0, width, 1);
}

void EditorView::drawLine(int row) {
    const AreaSettings& settings = area();
    const Settings& global = program.settings();
    LineRenderOptions o;
    o.rowWidth = rowWidth();
    o.copyLimit = std::min(kDrawnLimit, rowWidth() - 1);
    // dispIndent counts from 1: a value of 3 indents by two cells, and 1 or less by none.
    // placeCursor() repeats this sum and must stay equal to it, or the cursor leaves its
    // character.
    o.indent = std::max(settings.dispIndent, 1) - 1;
    o.hardCr = settings.dispHardCr;
    o.styleMode = StyleShow;
    o.styleCodes = global.styleCodes;
    o.styleInvalid = global.styleInvalid;
    o.colour = [](int slot) { return attr(slot); };

    const size_t index = topIndex_ + size_t(row - 1);
    const EditLine* line = nullptr;
    if (index < buffer.lines().size()) {
        // The rows shown lie around the cursor: walk from there.
        auto it = buffer.current();
        // The iterator is stepped line by line, so the cost depends on the distance from the
        // cursor and not on the length of the message. At most one of the two loops does any
        // steps.
        for (size_t i = buffer.lineIndex(); i > index; --i) --it;
        for (size_t i = buffer.lineIndex(); i < index; ++i) ++it;
        line = &*it;
    }
    DisplayLine shown;
    if (line) {
        shown.text = line->text.c_str();
        shown.length = int(std::min(line->text.size(), size_t(kDrawnLimit)));
        shown.kind = !line->text.empty() && line->text[0] == '\x01' ? LineKludge : LineNormal;
        // Replaces the whole colour lookup, so a marked line has one colour whatever slot the
        // renderer asks for.
        if (line->marked) o.colour = [](int) { return attr(SlotReaderBlock); };
    }
    const std::vector<Cell> cells = renderDisplayLine(line ? &shown : nullptr, o);
    const int count = std::min(int(cells.size()), lineBufferSize());
    std::copy(cells.begin(), cells.begin() + count, lineBuffer());
    flush(0, row, count, 1);
}

void EditorView::redraw() {
    keepCursorVisible();
    drawStatus();
    // The visible lines are walked once, from the top row down.
    for (int row = 1; row <= textRows(); ++row) drawLine(row);
    if (pageBar) {
        pageBar->setValue(int32_t(buffer.lineIndex()), int32_t(buffer.lines().size()));
        pageBar->draw();
    }
    placeCursor();
}

void EditorView::placeCursor() {
    const int indent = std::max(area().dispIndent, 1) - 1;
    // Column 1 lands on the first cell after the indent. A cursor further right than the row is
    // held on its last text cell, which keeps it off the page bar.
    const int x = std::min(ax + indent + buffer.column() - 1, ax + rowWidth() - 1);
    setCursorPos(x, ay + cursorRow());
    setCursorShape(buffer.insertMode ? CursorNormal : CursorBlock);
}

void EditorView::key(KeyCode code) {
    if (code == keys::F1) {
        program.showHelp(HelpEditor);
        return;
    }
    // The low byte is the character. A code whose low byte is 0 types nothing, and line ends are
    // dropped because EDITnewline is the command that splits lines.
    const char ch = char(code & 0xFF);
    if (ch != 0 && ch != '\r' && ch != '\n') buffer.typeChar(ch);
}

// True means that the command belongs to the editor, not that it changed something: a declined
// abort also returns true. Nothing is redrawn here, so a caller other than run() has to call
// redraw() itself.
bool EditorView::dispatch(int command) {
    EditBuffer& b = buffer;
    switch (command) {
        case Cmd::EDITsavemsg: verdict = 1; return true;
        case Cmd::EDITexitmsg: verdict = 0; return true;
        case Cmd::EDITabort:
            if (askYesNo(program.text(TextAbortMessage))) verdict = 0;
            return true;

        case Cmd::EDITnewline: b.newline(); return true;
        case Cmd::EDITtab: b.tab(); return true;
        case Cmd::EDITdelchar: b.deleteChar(); return true;
        case Cmd::EDITbackspace: b.backspace(); return true;
        case Cmd::EDITdeleteline: b.deleteLine(); return true;
        case Cmd::EDITtruncline: b.truncateLine(); return true;
        case Cmd::EDITundelete: b.undelete(); return true;
        case Cmd::EDITzapquote: b.zapQuote(); return true;

        case Cmd::EDITmark: b.mark(); return true;
        case Cmd::EDITcut: b.cut(); return true;
        case Cmd::EDITdelete: b.deleteBlock(); return true;
        case Cmd::EDITpaste: b.paste(); return true;
        case Cmd::EDITblockquote: b.blockQuote(); return true;

        case Cmd::EDITtogglecase: b.toggleCase(); return true;
        case Cmd::EDITtolower: b.toLower(); return true;
        case Cmd::EDITtoupper: b.toUpper(); return true;
        case Cmd::EDITtogglerot13: b.toggleRot13(); return true;
        case Cmd::EDITtoggleins: b.insertMode = !b.insertMode; return true;

        case Cmd::EDITgo_left: b.left(); return true;
        case Cmd::EDITgo_right: b.right(); return true;
        case Cmd::EDITgo_up: b.up(); return true;
        case Cmd::EDITgo_down: b.down(); return true;
        case Cmd::EDITgo_wordleft: b.wordLeft(); return true;
        case Cmd::EDITgo_wordright: b.wordRight(); return true;
        case Cmd::EDITgo_bol: b.lineStart(); return true;
        case Cmd::EDITgo_eol: b.lineEnd(); return true;
        case Cmd::EDITgo_pgup:
        case Cmd::EDITgo_pgdn:
            // The step is one less than the number of text rows. With a height of 24 there are 23
            // rows and the step is 22, so from the top row the last line shown becomes the first
            // one. Without topAtCursor() the view would scroll only as far as keepCursorVisible()
            // needs.
            b.moveLines(command == Cmd::EDITgo_pgup ? -(height - 2) : height - 2);
            topAtCursor();
            return true;
        case Cmd::EDITgo_bof: b.first(); return true;
        case Cmd::EDITgo_eof:
            b.last();
            topAtCursor();
            return true;

        case Cmd::EDITusermenu:
            if (program.bindings)
                showUserMenu(*program.bindings, base && base->area ? base->area->format() : -1, 'E');
            return true;

        // Files and programs: other parts of the program provide them.
        case Cmd::EDITimport:
        case Cmd::EDITexport:
        case Cmd::EDITreadbody:
        case Cmd::EDITreadrealbody:
        case Cmd::EDITwritebody:
        case Cmd::EDITwriterealbody:
        case Cmd::EDITwriteheader:
        case Cmd::EDITdosshell:
        case Cmd::EDITrunexternal:
        case Cmd::EDITfiledelete:
            if (session.services.command) session.services.command(command, *this);
            return true;
        // Handled by the key bindings, which type its text.
        case Cmd::EDITmacro: return true;
        default: return false;
    }
}

int EditorView::run() {
    // Cleared so that the verdict of an earlier run does not end this one at once.
    verdict = -1;
    redraw();
    while (verdict < 0) {
        // Repeated here because an event that is ignored skips the redraw() below.
        drawStatus();
        placeCursor();
        UiEvent event;
        nextUiEvent(event, 'E');
        if (event.kind == EventKey) key(KeyCode(event.code));
        else if (event.kind == EventCommand) dispatch(event.code);
        else if (const int lines = event.wheelSteps(kWheelLines)) buffer.moveLines(lines);  // the view follows
        else continue;
        redraw();
    }
    return verdict;
}
