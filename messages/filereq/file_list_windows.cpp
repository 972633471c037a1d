/*
 * Lets the user build the file list of a composition in a full-screen window with two lists.
 * editFileList() settles the kind of list, asks before it drops one of the other kind, and opens
 * the request or the attach window on composition.files itself. Each window runs a loop: run()
 * returns a command code, the focused list decides what it means, the vectors are changed, and
 * sync() copies them into the rows before the lists are drawn again. Row numbers serve as vector
 * indexes, so this copy has to follow each change.
 */
#include "messages/filereq/file_list_windows.h"

#include <algorithm>
#include <memory>

#include "config/text_ids.h"
#include "messages/filereq/request_candidates.h"
#include "platform/key_codes.h"
#include "ui/choice_menu.h"
#include "ui/colours.h"
#include "ui/control_group.h"
#include "ui/controls.h"
#include "ui/dialogs.h"
#include "ui/edit_field.h"
#include "ui/file_picker.h"
#include "ui/ptr_list.h"
#include "ui/screen.h"

namespace {

// These codes come back from run() and are compared in the same chain as CommandAccept,
// CommandHelp and the others, so they must differ from them.
constexpr int32_t CommandInsert = 1002;
constexpr int32_t CommandDelete = 1003;
constexpr int kAttachNameLength = 250;
// The request entry row: the name from the first column, "!" and the
// password from this one.
constexpr size_t kPasswordColumn = 19;

uint8_t attr(int slot) { return uint8_t(colourOf(slot)); }

// The help line of the list that has the focus, on the third-last row.
void drawHelpLine(const char* text) {
    // With 80 columns the text covers 72 cells, columns 4 to 75. The buffer is made at least one
    // cell wide even when no room is left.
    const int columns = std::max(0, screenColumns() - 8);
    TDrawBuffer line(TRect(4, screenRows() - 3, 4 + std::max(columns, 1) - 1, screenRows() - 3));
    line.fill(0, columns, ' ', attr(SlotDialogWindow));
    // The low byte holds the normal colour and the high byte the highlight for the marked letters.
    line.putMarked(0, text, uint16_t(attr(SlotDialogWindow) | attr(SlotDialogHighlight) << 8));
    line.flush(0, 0, columns, 1);
}

// A list of text rows kept by the window; Ins and Del become commands while
// it has the focus. With `ellipsis`, the selected row of a focused list
// shows the end of a name too long for it.
class TRowList : public TPickList {
public:
    TRowList(const TRect& rect, const char* title, const char* help)
        : TPickList(rect, title, &pointers_), help_(help) {}

    // pointers_ refers to the characters inside rows_, so the two must be replaced together;
    // changing rows_ alone would leave the list with dangling pointers. The old selection is then
    // applied again to the new rows.
    void setRows(std::vector<std::string> rows) {
        rows_ = std::move(rows);
        pointers_.freeAll();
        for (const std::string& row : rows_) pointers_.add(const_cast<char*>(row.c_str()));
        select(selected);
    }
    bool empty() const { return rows_.empty(); }

    void focusGained() override { drawHelpLine(help_); }
    void drawItem(int32_t index, unsigned char colour) override {
        const std::string& row = rows_[size_t(index)];
        // The limits are clamped at 0 before they become size_t. A list 43 columns wide has room
        // for 39 characters, so a longer name is shown as three dots and its last 36 characters.
        // The tail is shown because a path ends in its file name.
        const size_t room = size_t(std::max(width - 4, 0));
        if (ellipsis && index == selected && focused() && row.size() > room) {
            const size_t tail = size_t(std::max(width - 7, 0));
            put(1, ("..." + row.substr(row.size() - std::min(tail, row.size()))).c_str(), colour);
        } else {
            put(1, row.c_str(), colour);
        }
    }
    void onEvent(UiEvent& event) override {
        // Ins and Del are turned into commands before the base class sees them, which lets the
        // window's loop act on them. Other events go on unchanged.
        if (focused() && event.kind == EventKey && (event.code == keys::Ins || event.code == keys::Del)) {
            event.setCommand(event.code == keys::Ins ? CommandInsert : CommandDelete);
            return;
        }
        TPickList::onEvent(event);
    }

    bool ellipsis = false;

private:
    const char* help_;
    std::vector<std::string> rows_;
    TPtrList pointers_;
};

// The picker of the attach window, with its help line.
class TAttachPicker : public TFileDialog {
public:
    TAttachPicker(const TRect& rect, const char* help) : TFileDialog(rect, "*.*"), help_(help) {}
    void focusGained() override { drawHelpLine(help_); }

private:
    const char* help_;
};

// The window of both lists: the whole screen above the status row. After a
// resize it takes the new screen and its lists their new places.
class TFileListWindow : public TControlGroup {
public:
    TFileListWindow(ProgramContext& program, int titleText)
        : TControlGroup(windowRect(), attr(SlotDialogWindow), attr(SlotDialogBorder),
                        colourOf(SlotDialogFrameStyle) & 0xFF, 0),
          title_(program.text(titleText)) {
        // Makes F1 end run() with CommandHelp, so that the loops can show the help and carry on.
        insert(new TKeyTrigger(keys::F1, CommandHelp));
    }

    // Left list from column 3, right list from column 34, each made at its
    // rectangle below; each gets its page bar in its right frame column.
    static TRect leftRect() { return TRect(3, 3, 30, screenRows() - 5); }
    static TRect rightRect() { return TRect(34, 3, screenColumns() - 4, screenRows() - 5); }
    // Remembers the list for screenResized(), which moves only lists added through this method or
    // addRightList(). The list's own type is returned so that the caller can use its extra
    // members.
    template <class List>
    List* addLeftList(List* list) {
        left_ = list;
        return withPageBar(list);
    }
    template <class List>
    List* addRightList(List* list) {
        right_ = list;
        return withPageBar(list);
    }

    void screenResized() override {
        setBounds(windowRect());
        // Taken after the bounds are set and before anything is drawn, so it holds what lies under
        // the window at its new size.
        saved = saveRegion(ax, ay, width, height);
        if (left_) place(*left_, leftRect());
        if (right_) place(*right_, rightRect());
        draw();
    }

    void draw() override {
        drawFrame();
        const int inner = width - 2;
        fill(0, inner, ' ', attr(SlotDialogTitle));
        // The marks in the title take no cell and are left out of its length. With 78 inner cells
        // and a visible length of 20 the title starts 29 cells in.
        const int length = int(markedLength(title_));
        putMarked(std::max(0, (inner - length) / 2), title_.c_str(),
                  uint16_t(attr(SlotDialogTitle) | attr(SlotDialogHighlight) << 8));
        flush(1, 1, inner, 1);
        drawSeparator(TRect(ax, ay + 2, bx, ay + 2));
        for (TView* child = first; child; child = child->next) {
            if (auto* list = dynamic_cast<TPickList*>(child)) list->frameDraws = 1;
            child->draw();
        }
        // The help line lies inside the window, on the row above the bottom frame, so a full
        // redraw has to write it again. Calling focusGained() picks the text of the list that has
        // the focus.
        if (focused) focused->focusGained();
    }

private:
    static TRect windowRect() { return TRect(0, 0, screenColumns() - 1, screenRows() - 2); }
    static TRect pageBarRect(const TRect& list) { return TRect(list.bx, 5, list.bx, screenRows() - 6); }

    template <class List>
    List* withPageBar(List* list) {
        // Each list gets its bar here, and place() uses the bar without a check. A list that
        // reaches left_ or right_ by another way would break the resize.
        list->pageBar = new TPageBar(pageBarRect(*list), attr(SlotDialogBorder));
        return add(list);
    }
    static void place(TPickList& list, const TRect& rect) {
        list.setBounds(rect);
        list.pageBar->setBounds(pageBarRect(rect));
        // Selecting the same row again lets the list adjust to its new height.
        list.select(list.selection());
    }

    static size_t markedLength(const std::string& text) {
        return size_t(std::count_if(text.begin(), text.end(), [](char c) { return c != '\b'; }));
    }
    std::string title_;
    TPickList* left_ = nullptr;
    TPickList* right_ = nullptr;
};

// Makes one row for each entry in the same order, so that a row number is also an index into
// requests.
std::vector<std::string> requestRows(const std::vector<FileEntry>& requests) {
    std::vector<std::string> rows;
    for (const FileEntry& entry : requests) {
        std::string row = entry.name;
        if (!entry.password.empty()) {
            // Pads or cuts the name to 18 characters, so the "!" stands at column 19 of the row.
            // FILES gets 13 spaces before it; a longer name loses its end in the row only, not in
            // the entry.
            row.resize(kPasswordColumn - 1, ' ');
            row += "!" + entry.password;
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<std::string> attachRows(const std::vector<FileEntry>& files) {
    std::vector<std::string> rows;
    for (const FileEntry& entry : files) rows.push_back(entry.name);
    return rows;
}

// The kind Ctrl+A edits when no box says it: the menu, FileListNone when cancelled.
int askFileKind(ProgramContext& program) {
    // Uses the text after the given one as well, so the two texts of an item must have consecutive
    // ids.
    auto item = [&](int text, int32_t command, int32_t hotKey, TChoiceItem* next) {
        return new TChoiceItem(program.text(text), program.text(text + 1), command, hotKey, next);
    };
    // The items form a linked list that is built from the back: attach is made first and request
    // is put in front of it, so request comes first in the menu.
    TChoiceItem* items = item(TextFileKindAttach, FileListAttach, ctrlCodeOf('A'), nullptr);
    items = item(TextFileKindRequest, FileListRequest, ctrlCodeOf('R'), items);
    TChoiceMenu menu(10, 9, program.text(TextFileKindTitle), 0, items);
    const int32_t chosen = menu.run();
    return chosen == FileListRequest || chosen == FileListAttach ? int(chosen) : FileListNone;
}

}  // namespace

int editRequestList(ProgramContext& program, std::vector<std::string>& candidates, std::vector<FileEntry>& requests) {
    TFileListWindow window(program, TextRequestWindow);
    auto* offered = window.addLeftList(
        new TRowList(TFileListWindow::leftRect(), program.text(TextCandidatesTitle), program.text(TextCandidatesHelp)));
    auto* wanted = window.addRightList(
        new TRowList(TFileListWindow::rightRect(), program.text(TextRequestsTitle), program.text(TextRequestsHelp)));
    // Holds the vectors by reference, so each call shows their present state.
    auto sync = [&] {
        offered->setRows(candidates);
        wanted->setRows(requestRows(requests));
    };
    sync();
    // Without candidates the left list has nothing to choose, so the focus starts on the requests.
    window.focus(candidates.empty() ? static_cast<TView*>(wanted) : offered);
    window.draw();
    for (;;) {
        const int32_t code = window.run();
        // Both codes leave the vectors as edited so far; rejecting does not undo earlier changes.
        if (code == CommandAccept || code == CommandReject) return code;
        if (code == CommandHelp) {
            program.showHelp(kFileListHelp);
        } else if (window.focused == offered && code == CommandItemChosen && !candidates.empty()) {
            const size_t index = size_t(offered->selection());
            // The name is copied before the candidate is erased, and cut to the length that the
            // entry dialog also allows. The password starts empty.
            requests.push_back(FileEntry{candidates[index].substr(0, kRequestFieldLimit), ""});
            candidates.erase(candidates.begin() + long(index));
        } else if (window.focused == wanted && !requests.empty() && code == CommandItemChosen) {
            // The result can be ignored: a cancelled dialog leaves the entry as it was.
            editRequestEntry(program, requests[size_t(wanted->selection())]);
        } else if (window.focused == wanted && code == CommandInsert) {
            FileEntry entry;
            if (editRequestEntry(program, entry)) requests.push_back(entry);
        } else if (window.focused == wanted && !requests.empty() && code == CommandDelete) {
            const size_t index = size_t(wanted->selection());
            // Only the name goes back to the candidates, at their end; the password is dropped
            // with the entry.
            candidates.push_back(requests[index].name);
            requests.erase(requests.begin() + long(index));
        }
        sync();
        offered->draw();
        wanted->draw();
    }
}

int editAttachList(ProgramContext& program, std::vector<FileEntry>& files) {
    TFileListWindow window(program, TextAttachWindow);
    auto* picker =
        window.addLeftList(new TAttachPicker(TFileListWindow::leftRect(), program.text(TextPickerHelp)));
    auto* chosen = window.addRightList(
        new TRowList(TFileListWindow::rightRect(), program.text(TextRequestsTitle), program.text(TextAttachListHelp)));
    chosen->ellipsis = true;
    auto sync = [&] { chosen->setRows(attachRows(files)); };
    sync();
    window.focus(picker);
    window.draw();
    for (;;) {
        const int32_t code = window.run();
        if (code == CommandAccept || code == CommandReject) return code;
        if (code == CommandHelp) {
            program.showHelp(kFileListHelp);
        } else if (window.focused == picker && code == CommandItemChosen) {
            const std::string name = picker->chosen();
            // The comparison is exact, so two spellings of a name that differ in case count as two
            // files.
            const bool known = std::any_of(files.begin(), files.end(), [&](const FileEntry& e) { return e.name == name; });
            if (!known) files.push_back(FileEntry{name, ""});
            // Moves on even when the file was already listed, so that repeated Enter walks through
            // the directory.
            picker->select(picker->selection() + 1);
        } else if (window.focused == chosen && code == CommandInsert) {
            std::string name;
            if (askString(program.text(TextAttachPrompt), name, kAttachNameLength, nullptr, kFileListHelp))
                files.push_back(FileEntry{name, ""});
        } else if (window.focused == chosen && !files.empty() && code == CommandItemChosen) {
            // A copy is edited, so cancelling the prompt leaves the listed name alone.
            std::string name = files[size_t(chosen->selection())].name;
            if (askString(program.text(TextAttachPrompt), name, kAttachNameLength, nullptr, kFileListHelp))
                files[size_t(chosen->selection())].name = name;
        } else if (window.focused == chosen && !files.empty() && code == CommandDelete) {
            files.erase(files.begin() + chosen->selection());
        }
        sync();
        picker->draw();
        chosen->draw();
    }
}

bool editRequestEntry(ProgramContext& program, FileEntry& entry) {
    constexpr int kWidth = 60, kHeight = 5;
    // On a screen of 80 by 25 the box covers columns 10 to 69 and rows 10 to 14. On a smaller
    // screen it starts at 0 instead of a negative position.
    const int x = std::max(0, (screenColumns() - kWidth) / 2);
    const int y = std::max(0, (screenRows() - 4) / 2);
    TModalBox box(TRect(x, y, x + kWidth - 1, y + kHeight - 1), attr(SlotInfoWindow), attr(SlotInfoBorder),
                  colourOf(SlotInfoFrameStyle) & 0xFF, 0);
    // Static, so the colours outlive this call and the pointer given to the caption stays valid.
    static const uint8_t kNameCaption[5] = {SlotInfoWindow, SlotInfoTitle, SlotInfoTitle, SlotInfoTitle,
                                            SlotInfoWindow};
    static const uint8_t kPasswordCaption[5] = {SlotInfoWindow, SlotInfoStatusBar, SlotInfoTitle, SlotInfoTitle,
                                                SlotInfoWindow};
    auto* name = box.add(new TEditField(TRect(18, 2, 54, 2), int32_t(kRequestFieldLimit)));
    name->setText(entry.name);
    box.add(new TCaption(TRect(4, 2, 16, 2), program.text(TextRequestName), name))->palette = kNameCaption;
    auto* password = box.add(new TEditField(TRect(18, 3, 54, 3), int32_t(kRequestFieldLimit)));
    password->setText(entry.password);
    // Enter in the password field closes the dialog as accepted, which makes it the last step of
    // the input.
    password->enterAccepts = true;
    box.add(new TCaption(TRect(4, 3, 16, 3), program.text(TextRequestPassword), password))->palette = kPasswordCaption;
    box.insert(new TKeyTrigger(keys::F1, CommandHelp));
    box.focus(name);
    box.draw();
    for (;;) {
        const int32_t result = box.run();
        if (result == CommandHelp) {
            program.showHelp(kFileListHelp);
            // The dialog goes on with the same fields, so text already typed survives the help.
            continue;
        }
        if (result != CommandAccept) return false;
        // The entry is written only after acceptance; the callers rely on this when the user
        // cancels.
        entry.name = name->text().substr(0, kRequestFieldLimit);
        entry.password = password->text().substr(0, kRequestFieldLimit);
        return true;
    }
}

int editFileList(ProgramContext& program, uint32_t attributes, Composition& composition) {
    int kind = FileListNone;
    if (attributes & AttrFileAttach) kind = FileListAttach;
    else if (attributes & AttrFileRequest) kind = FileListRequest;
    else kind = askFileKind(program);
    if (kind == FileListNone) return FileListNone;
    // The question is asked only if files of a known, different kind would be lost. Files whose
    // kind is still FileListNone are kept and taken over into the chosen kind.
    if (!composition.files.empty() && composition.fileKind != FileListNone && composition.fileKind != kind) {
        if (!askYesNo(program.text(kind == FileListRequest ? TextReplaceAttaches : TextReplaceRequests)))
            return FileListNone;
        composition.files.clear();
    }
    if (kind == FileListRequest) {
        // There is no message to take names from here, so the left list starts empty. Requests the
        // user removes can be taken back from it while the window is open, but are gone once it
        // closes.
        std::vector<std::string> none;
        editRequestList(program, none, composition.files);
    } else {
        editAttachList(program, composition.files);
    }
    // Set after the window has closed, since the user may have removed the last file. The return
    // value still names the kind that was edited, even if the list is now empty.
    composition.fileKind = composition.files.empty() ? FileListNone : kind;
    return kind;
}

void installFileListHook(HeaderDialogHooks& hooks, ProgramContext& program) {
    hooks.editFileList = [&program](uint32_t attributes, Composition& composition) {
        return editFileList(program, attributes, composition);
    };
}
