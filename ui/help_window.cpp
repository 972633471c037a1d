/*
 * Runs the help viewer as a modal loop over one loaded topic. run loads the start topic and passes
 * keys and mouse events to onKey and onMouse, whose false result ends the loop. Both move the
 * cursor (line_, column_) and the first visible line, then call updateCurrentLink before draw,
 * because drawing picks the highlighted link by currentLink_. loadTopic replaces the text, the
 * lines and the links together, so link positions fit the lines on show.
 */
#include "ui/help_window.h"

#include <algorithm>

#include "platform/key_codes.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/file_picker.h"
#include "ui/screen.h"
#include "ui/ui_texts.h"

namespace {

unsigned char attrOf(int slot) { return (unsigned char)colourOf(slot); }

// Gives at least one line, even for an empty text, and an empty last line after a final LF. Line
// numbers thus agree with those HelpFile counts for the links.
std::vector<std::string> splitLines(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    for (;;) {
        const size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return lines;
}

}  // namespace

THelpWindow::THelpWindow(HelpSetup setup, int startTopic)
    : TSavedArea(TRect(0, 0, screenColumns() - 1, screenRows() - 2)), setup_(std::move(setup)), startTopic_(startTopic) {
    drawFrame();
    // The result is not looked at here: a failed open leaves an error in file_, so the first
    // loadTopic in run fails and shows the message.
    file_.open(setup_.path);
    // The bar draws its down arrow one row below its rectangle, so ending at height - 3 puts the
    // arrow on the last text row.
    pageBar_ = new TPageBar(TRect(bx, 1, bx, height - 3), attrOf(SlotHelpScrollBar));
    pageBar_->draw();
}

TRect THelpWindow::resizedBounds() const { return TRect(0, 0, screenColumns() - 1, screenRows() - 2); }

void THelpWindow::drawAfterResize() {
    // The bar's rectangle comes from the window's height, so it is built anew for the new size.
    delete pageBar_;
    pageBar_ = new TPageBar(TRect(bx, 1, bx, height - 3), attrOf(SlotHelpScrollBar));
    const int32_t rows = std::max(1, height - 2);
    if (line_ >= topLine_ + rows) topLine_ = line_ - rows + 1;
    drawFrame();
    pageBar_->draw();
    draw();
}

THelpWindow::~THelpWindow() { delete pageBar_; }

void THelpWindow::drawFrame() {
    frame(0, 0, width, height, attrOf(SlotHelpBorder), colourOf(SlotHelpFrameStyle));
    for (int row = 1; row < height - 1; ++row) {
        fill(0, width - 2, ' ', attrOf(SlotHelpWindow));
        flush(1, row, width - 2, 1);
    }
    const std::string title = uiText(TextHelpTitle);
    const int column = std::max(1, (screenColumns() - int(title.size())) / 2 - 1);
    fill(0, int(title.size()), ' ', attrOf(SlotHelpTitle));
    put(0, title.c_str(), attrOf(SlotHelpTitle));
    flush(column, 0, std::min(int(title.size()), width - column - 1), 1);
}

bool THelpWindow::loadTopic(int number) {
    HelpTopic loaded;
    // The range is tested before the cast, which would turn 65537 into topic 1. When loading
    // fails, the topic on show and the cursor stay as they were.
    if (number < 0 || number > 0xFFFF || !file_.loadTopic(uint16_t(number), loaded)) return false;
    topic_ = std::move(loaded);
    lines_ = splitLines(topic_.text);
    topLine_ = line_ = column_ = 0;
    currentLink_ = -1;
    updateCurrentLink();
    return true;
}

void THelpWindow::updateCurrentLink() {
    currentLink_ = -1;
    for (size_t i = 0; i < topic_.links.size(); ++i) {
        const HelpLink& l = topic_.links[i];
        // The end column is exclusive: a link at column 5 with length 3 covers 5 to 7. Loaded
        // links do not overlap, so at most one matches.
        if (l.line == line_ && column_ >= l.column && column_ < l.column + l.length) currentLink_ = int32_t(i);
    }
}

void THelpWindow::draw() {
    pageBar_->setValue(line_, int32_t(lines_.size()));
    const int rows = height - 2;
    const int room = width - 2;
    for (int row = 0; row < rows; ++row) {
        fill(0, room, ' ', attrOf(SlotHelpWindow));
        const int32_t index = topLine_ + row;
        if (index < int32_t(lines_.size())) {
            // Expansion keeps the length of the line, so the link columns, counted in the raw
            // text, still fit the shown one.
            const std::string shown = expandCommandNames(lines_[size_t(index)], setup_.keysOf);
            put(0, shown.substr(0, size_t(room)).c_str(), attrOf(SlotHelpWindow));
            for (size_t i = 0; i < topic_.links.size(); ++i) {
                const HelpLink& l = topic_.links[i];
                // A link starting right of the window is skipped; this also keeps room - l.column
                // positive for the cut below.
                if (l.line != index || l.column >= room) continue;
                const std::string text = shown.substr(size_t(l.column), std::min<size_t>(l.length, size_t(room - l.column)));
                put(l.column, text.c_str(), attrOf(int32_t(i) == currentLink_ ? SlotHelpSelector : SlotHelpHighlight));
            }
        }
        flush(1, row + 1, room, 1);
    }
    // Adding 1 steps over the frame, as text column 0 is window column 1.
    TDrawBuffer::placeCursor(column_ + 1, line_ - topLine_ + 1, CursorNormal);
}

// Goes through the links in their stored order and wraps at both ends: from link 0 of 4, step -1
// gives (0 - 1 + 4) % 4 = 3. It only sets the cursor; onKey then scrolls and updates currentLink_.
void THelpWindow::moveToLink(int step) {
    const int32_t n = int32_t(topic_.links.size());
    if (n == 0) return;
    int32_t next;
    if (currentLink_ < 0) next = step > 0 ? 0 : n - 1;
    else next = (currentLink_ + step + n) % n;
    line_ = topic_.links[size_t(next)].line;
    column_ = topic_.links[size_t(next)].column;
}

bool THelpWindow::openOtherFile() {
    std::string name = "*.HLP";
    // A cancelled prompt returns true, so the viewer goes on with the present file.
    if (!askFileName(name, 250, uiText(TextHelpFilePrompt), 0)) return true;
    // A fresh object, because open does not clear the errors of an earlier file and loadTopic
    // would go on refusing.
    file_ = HelpFile();
    if (!file_.open(name) || !loadTopic(HelpContents)) {
        showMessage(uiText(TextHelpDamaged));
        return false;
    }
    return true;
}

bool THelpWindow::onKey(KeyCode key) {
    // One less than the number of text rows, so a page step keeps one line of the old view.
    const int32_t page = height - 3;
    switch (key) {
    case keys::Esc: return false;
    case keys::Tab: moveToLink(1); break;
    case keys::ShiftTab: moveToLink(-1); break;
    case keys::Enter:
        if (currentLink_ < 0) return true;
        if (!loadTopic(topic_.links[size_t(currentLink_)].target)) {
            showMessage(uiText(TextHelpDamaged));
            return false;
        }
        break;
    case keys::F1:
        if (!loadTopic(HelpContents)) {
            showMessage(uiText(TextHelpDamaged));
            return false;
        }
        break;
    case keys::Home: column_ = 0; break;
    // One past the last character, so the cursor can stand behind the text.
    case keys::End: column_ = lines_.empty() ? 0 : int32_t(lines_[size_t(line_)].size()); break;
    case keys::Left: column_ = std::max(0, column_ - 1); break;
    case keys::Right:
        if (column_ + 1 < width - 5) ++column_;
        break;
    // This and the other line moves may leave the text; the clamp after the switch brings line_
    // back.
    case keys::Up: --line_; break;
    case keys::Down: ++line_; break;
    case keys::PgUp: line_ -= page; break;
    case keys::PgDn: line_ += page; break;
    default:
        if (key == altCodeOf('R') || key == altCodeOf('I') || key == altCodeOf('O')) {
            if (!openOtherFile()) return false;
            break;
        }
        return true;
    }
    line_ = std::clamp(line_, 0, std::max(0, int32_t(lines_.size()) - 1));
    if (line_ < topLine_) topLine_ = line_;
    else if (line_ > topLine_ + height - 3) topLine_ = line_ - height + 3;
    updateCurrentLink();
    draw();
    return true;
}

bool THelpWindow::onMouse(const UiEvent& event) {
    const int32_t rows = height - 2;  // text rows 1 to height - 2
    if (const int32_t steps = event.wheelSteps(kWheelLines)) {
        const int32_t lastTop = std::max(0, int32_t(lines_.size()) - rows);
        topLine_ = std::clamp(topLine_ + steps, 0, lastTop);
        // The wheel moves the view first and then pulls the cursor along, the reverse of the keys.
        line_ = std::clamp(line_, topLine_, topLine_ + rows - 1);
    } else if (event.isMouse(MouseClick)) {
        // The cursor goes where the click is; a click on the link it is on follows it.
        const int32_t row = event.mouseY - ay - 1, column = event.mouseX - ax - 1;
        if (row < 0 || row >= rows || column < 0 || column >= width - 5) return true;
        // Taken before the cursor moves: the first click on a link only selects it, and a second
        // one, on any of its columns, follows it.
        const int32_t before = currentLink_;
        // A click below the end of the text lands on the last line.
        line_ = std::min(topLine_ + row, std::max(0, int32_t(lines_.size()) - 1));
        column_ = column;
        updateCurrentLink();
        if (currentLink_ >= 0 && currentLink_ == before) return onKey(keys::Enter);
    } else {
        return true;
    }
    updateCurrentLink();
    draw();
    return true;
}

int32_t THelpWindow::run() {
    CursorState cursor;
    saveCursor(cursor);
    // Without a start topic the loop is never entered, so draw and the key handling can count on a
    // loaded topic.
    if (!loadTopic(startTopic_)) {
        showMessage(uiText(TextHelpDamaged));
        restoreCursor(cursor);
        return CommandReject;
    }
    draw();
    for (;;) {
        UiEvent event;
        event.poll();
        if (event.kind == EventKey && !onKey(KeyCode(event.code))) break;
        if (event.kind == EventMouse && !onMouse(event)) break;
    }
    restoreCursor(cursor);
    return CommandReject;
}

void showHelp(const HelpSetup& setup, int topic) {
    THelpWindow window(setup, topic);
    window.run();
}
