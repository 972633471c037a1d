/*
 * Lists a directory's subdirectories and the files matching a pattern, and hands back the full
 * name of the file picked. directory_ and pattern_ decide what is listed: setPath splits a typed
 * text into the two, enterDirectory changes the first alone, and readDirectory must follow either
 * change to refill files_. onEvent sorts keys into opening, typing a path, searching by prefix and
 * plain list movement. askFileName alternates between the prompt and the picker until an existing
 * file is confirmed or the prompt is cancelled.
 */
#include "ui/file_picker.h"

#include <algorithm>
#include <cstring>

#include "foundation/code_pages.h"
#include "foundation/paths.h"
#include "foundation/text_utils.h"
#include "platform/key_codes.h"
#include "ui/colours.h"
#include "ui/dialogs.h"
#include "ui/input_histories.h"
#include "ui/screen.h"
#include "ui/ui_texts.h"

namespace {

constexpr size_t kSearchLimit = 40;
constexpr int kTypedPathLimit = 250;

bool hasWildcard(const std::string& text) { return text.find_first_of("*?") != std::string::npos; }

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// One UTF-8 sequence at text[i]: its character and length, or length 0.
size_t decodeUtf8(const std::string& text, size_t i, char32_t& ch) {
    const unsigned char c = (unsigned char)text[i];
    // The lead byte gives the length, and 0x7F >> n masks its value bits. For C3 A9 n is 2, C3 &
    // 1F gives 3, and 3 << 6 | 29 gives E9. A byte from 80 to BF cannot lead, so n is 0.
    size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 0;
    if (n == 0 || i + n > text.size()) return 0;
    ch = c & (0x7F >> n);
    for (size_t k = 1; k < n; ++k) {
        const unsigned char t = (unsigned char)text[i + k];
        if ((t & 0xC0) != 0x80) return 0;
        ch = (ch << 6) | (t & 0x3F);
    }
    return n;
}

}  // namespace

// Each pass adds one byte, whatever the length of the sequence it read, so the callers can cut the
// result by columns. A character the code page lacks becomes '?'.
std::string displayFileName(const std::string& name) {
    std::string out;
    for (size_t i = 0; i < name.size();) {
        char32_t ch = 0;
        const size_t n = (unsigned char)name[i] >= 0x80 ? decodeUtf8(name, i, ch) : 0;
        if (n == 0) {
            out.push_back(name[i++]);
            continue;
        }
        const int byte = unicodeToCodePage(ch, screenCodePage());
        out.push_back(byte > 0 ? char(byte) : '?');
        i += n;
    }
    return out;
}

// The entries are freed here because a base destructor no longer reaches this class's freeItem.
TFileList::~TFileList() { freeAll(); }

int TFileList::compare(const void* a, const void* b) const {
    const auto* x = static_cast<const DirectoryEntry*>(a);
    const auto* y = static_cast<const DirectoryEntry*>(b);
    if (x->isDirectory != y->isDirectory) return x->isDirectory ? -1 : 1;
    return x->name.compare(y->name);
}

void TFileList::freeItem(void* item) { delete static_cast<DirectoryEntry*>(item); }

void TFileList::freeAll() {
    for (int32_t i = 0; i < count; ++i) freeItem(items[i]);
    count = 0;
}

// files_ is constructed after the base class, so its address can be passed on here, but the list
// must not be used until the body runs.
TFileDialog::TFileDialog(const TRect& rect, const std::string& text) : TPickList(rect, "", &files_) {
    setPath(text);
    readDirectory();
}

void TFileDialog::setPath(const std::string& text) {
    std::string t = text;
    if (!hasWildcard(t) && !t.empty() && directoryExists(t) && t.back() != '/') t += '/';
    const size_t slash = t.rfind('/');
    std::string dir = slash == std::string::npos ? std::string(".") : t.substr(0, slash + 1);
    pattern_ = slash == std::string::npos ? t : t.substr(slash + 1);
    if (pattern_.empty()) pattern_ = "*";
    std::string absolute = fullPath(dir.empty() ? "/" : dir, 4096).value_or(dir);
    if (absolute.empty() || absolute.back() != '/') absolute += '/';
    if (!directoryExists(absolute)) showMessage(uiText(TextNoSuchDirectory));
    directory_ = absolute;
}

void TFileDialog::readDirectory() {
    selected = top = 0;
    files_.freeAll();
    if (directory_ != "/") files_.add(new DirectoryEntry{"../", true});
    // Directories are listed with * because the pattern filters files only; otherwise *.txt would
    // hide the ways down.
    for (const DirEntry& e : listDirectory(directory_, "*"))
        if (e.isDirectory) files_.add(new DirectoryEntry{e.name + "/", true});
    const bool hidden = !pattern_.empty() && pattern_[0] == '.';
    for (const DirEntry& e : listDirectory(directory_, pattern_, hidden))
        if (!e.isDirectory) files_.add(new DirectoryEntry{e.name, false});
}

std::string TFileDialog::titlePath(int room, const char* ellipsis) const {
    const std::string shown = displayFileName(path());
    const int keep = room - int(std::strlen(ellipsis));
    if (int(shown.size()) <= room || keep <= 0) return shown;
    return ellipsis + shown.substr(shown.size() - size_t(keep));
}

void TFileDialog::drawTitle() {
    const unsigned char attr = (unsigned char)colourOf(SlotDialogTitle);
    const std::string title = titlePath(width - 2, "...");
    fill(0, width, ' ', attr);
    put(0, title.c_str(), attr);
    flush(1, 0, width - 2, 1);
}

void TFileDialog::drawItem(int32_t index, unsigned char attr) {
    put(1, displayFileName(files_.entry(index)->name).substr(0, size_t(std::max(0, width - 3))).c_str(), attr);
}

void TFileDialog::drawSearch() {
    const unsigned char attr = (unsigned char)colourOf(SlotDialogTitle);
    const int room = std::max(0, width - 6);
    std::string line = "[" + displayFileName(search_).substr(0, size_t(room));
    line.resize(size_t(room) + 1, ' ');
    line += ']';
    fill(0, int(line.size()), ' ', attr);
    put(0, line.c_str(), attr);
    flush(2, 0, int(line.size()), 1);
}

// entry lives in files_ and is deleted by readDirectory, so its name is used before that call. For
// ../ the last part goes: /usr/share/ becomes /usr/, and /usr/ becomes /. Other names already end
// with a slash, which keeps directory_ ending with one.
void TFileDialog::enterDirectory(const DirectoryEntry& entry) {
    std::string dir = directory_;
    if (entry.name == "../") {
        stripTrailingSeparator(dir);
        const size_t slash = dir.rfind('/');
        dir = slash == std::string::npos || slash == 0 ? "/" : dir.substr(0, slash + 1);
    } else {
        dir += entry.name;
    }
    directory_ = dir;
    readDirectory();
    frameDraws = 1;
    draw();
}

void TFileDialog::onEvent(UiEvent& event) {
    if (!focused()) return;
    if (event.kind == EventMouse) {
        TPickList::onEvent(event);
        // A click on the selected row opens it as Enter does.
        if (event.kind != EventCommand || event.code != CommandItemChosen) return;
        event.setKey(keys::Enter);
    }
    if (event.kind != EventKey) return;
    const KeyCode key = KeyCode(event.code);
    if (key == keys::Enter) {
        search_.clear();
        if (selected >= count()) {
            event.clear();
            return;
        }
        const DirectoryEntry& e = *files_.entry(selected);
        if (e.isDirectory) {
            enterDirectory(e);
            event.clear();
            return;
        }
        // The event carries only a pointer, so the name is kept in a member that outlives this
        // call.
        chosen_ = directory_ + e.name;
        event.setCommand(CommandItemChosen, reinterpret_cast<intptr_t>(chosen_.c_str()));
        return;
    }
    if (key == altCodeOf('C') || key == ctrlCodeOf('C')) {
        std::string p = path();
        if (askString(uiText(TextPickerPath), p, kTypedPathLimit, nullptr, 0)) {
            setPath(p);
            readDirectory();
        }
        frameDraws = 1;
        draw();
        event.clear();
        return;
    }
    if (key == keys::Backspace && !search_.empty()) {
        search_.pop_back();
        drawSearch();
        event.clear();
        return;
    }
    const unsigned char ch = (unsigned char)(key & 0xFF);
    if (ch >= 32 && key != keys::Backspace && search_.size() < kSearchLimit) {
        search_.push_back(char(ch));
        // The first match in sort order wins, directories before files; without a match the
        // selection stays and the character is kept.
        for (int32_t i = 0; i < count(); ++i)
            if (startsWithNoCase(files_.entry(i)->name, search_)) {
                select(i);
                break;
            }
        draw();
        drawSearch();
        event.clear();
        return;
    }
    if (!search_.empty()) {
        search_.clear();
        frameDraws = 1;  // the title comes back at the next redraw
    }
    TPickList::onEvent(event);
}

TFilePickerWindow::TFilePickerWindow(const std::string& text)
    : TFileDialog(TRect(2, 0, 40, std::max(4, screenRows() - 4)), text) {}

void TFilePickerWindow::drawTitle() {
    // The path goes into the top border of the frame, which starts at row 1.
    const unsigned char border = (unsigned char)colourOf(palette[PalBorder]);
    const int style = colourOf(palette[PalFrameStyle]);
    const unsigned char edge = style == 1 ? 0xC4 : style == 2 ? 0xCD : ' ';
    const unsigned char attr = (unsigned char)colourOf(SlotDialogTitle);
    // The path gets width - 5 columns, and the two blanks bring it to the width - 3 cells flushed
    // below.
    const std::string title = " " + titlePath(width - 5, " ...") + " ";
    put(0, title.c_str(), attr);
    fill(int(title.size()), std::max(0, width - 3 - int(title.size())), edge, border);
    flush(2, 1, width - 3, 1);
}

bool pickFile(std::string& name) {
    TFilePickerWindow window(name);
    if (window.popUp() < 0 || window.chosen().empty()) return false;
    name = window.chosen();
    return true;
}

bool askFileName(std::string& name, int maxLength, const char* prompt, int helpTopic) {
    for (;;) {
        if (!askString(prompt, name, maxLength, inputHistory(HistoryFileNames), helpTopic)) return false;
        // A name with * or ? counts as a pattern. A cancelled picker leaves name as it was, and
        // the prompt simply comes again.
        if (!name.empty() && !hasWildcard(name) && !directoryExists(name) && fileExists(name)) return true;
        pickFile(name);
    }
}
