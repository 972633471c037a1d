/*
 * Runs editing passes over a body and decides what happens after each. runEditor loops: a pass
 * goes to the internal editor or to an external program, and the save menu, when on, then either
 * ends the loop with its code or picks the next pass. The external way writes the body to a file,
 * gives up the screen while the program runs, and reads the file back if needed. Both ways change
 * the caller's line list directly, so edits remain in it even when the result is EditAbandoned.
 */
#include "messages/editor/edit_driver.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <memory>

#include "foundation/text_utils.h"
#include "messages/compose/editor_command.h"
#include "messages/editor/body_file.h"
#include "platform/process_runner.h"
#include "screens/header_box.h"
#include "ui/choice_menu.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace {

constexpr KeyCode kF2 = 0x3C00;

// What tells an edited file from the one written: size, time and the file
// itself (an editor that saves by renaming a new file over it).
struct FileStamp {
    bool exists = false;
    off_t size = 0;
    struct timespec time {};
    ino_t inode = 0;

    static FileStamp of(const std::string& path) {
        FileStamp stamp;
        struct stat st {};
        // A file that cannot be examined gives an empty stamp, which differs from that of any
        // existing file.
        if (::stat(path.c_str(), &st) != 0) return stamp;
        stamp.exists = true;
        stamp.size = st.st_size;
        stamp.time = st.st_mtim;
        stamp.inode = st.st_ino;
        return stamp;
    }
    bool operator==(const FileStamp& o) const {
        return exists == o.exists && size == o.size && time.tv_sec == o.time.tv_sec &&
               time.tv_nsec == o.time.tv_nsec && inode == o.inode;
    }
};

bool isControlLine(const EditLine& line) { return !line.text.empty() && line.text[0] == '\x01'; }

// The text read back replaces the body; the control lines, which the file
// never held, stay: those in front of the text in front, the others after it.
void replaceKeepingControlLines(EditLines& lines, EditLines edited) {
    // With control lines A and B around the text, A goes to the front list and B to the back list,
    // giving A, the edited text, B. The old text lines are left behind and dropped. If there are
    // only control lines, all stay in front.
    EditLines front, back;
    bool inFront = true;
    for (EditLine& line : lines) {
        if (!isControlLine(line)) inFront = false;
        else (inFront ? front : back).push_back(std::move(line));
    }
    front.splice(front.end(), edited);
    front.splice(front.end(), back);
    lines.swap(front);
}

// One pass of the external editor; false when it did not run.
bool externalPass(EditorRun& run, EditLines& lines, size_t line, bool firstPass) {
    ProgramContext& program = run.program;
    std::string privateDir;
    const std::string file = externalEditorFile(program.settings().editFileName, privateDir);
    // Removes only what was made for this pass: a file under the configured name, outside a
    // private directory, stays where it is.
    auto cleanUp = [&] {
        if (privateDir.empty()) return;
        ::unlink(file.c_str());
        ::rmdir(privateDir.c_str());
    };
    if (file.empty() || !writeBodyFile(lines, file)) {
        showMessage(program.format(TextCannotOpenFile, file.empty() ? program.settings().editFileName : file));
        cleanUp();
        return false;
    }
    // Taken after writing and before the program starts, so a later difference shows that the file
    // was changed or replaced meanwhile.
    const FileStamp written = FileStamp::of(file);
    suspendScreen();
    // The program starts without a shell.
    const ProcessResult result = runProcess(editorCommand(program.settings(), file, long(line)));
    resumeScreen();
    if (!result.started) {
        char text[128];
        // The error text is padded or cut to 52 characters, so the message is 78 characters long
        // and fits the buffer.
        std::snprintf(text, sizeof text, "spawnlp: %-52.52s press any key...", std::strerror(result.error));
        showMessage(text);
        cleanUp();
        return false;
    }
    // An untouched file after the first pass leaves the lines as they are, with their soft line
    // ends. From the second pass on, the file is read whatever the stamps say. The program's exit
    // status plays no part.
    if (!firstPass || !(FileStamp::of(file) == written)) {
        if (std::optional<EditLines> edited = readBodyFile(file)) replaceKeepingControlLines(lines, std::move(*edited));
        else showMessage(program.format(TextCannotOpenFile, file));
    }
    cleanUp();
    return true;
}

TChoiceItem* menuItem(ProgramContext& program, int text, int32_t command, int32_t hotKey, TChoiceItem* next) {
    return new TChoiceItem(program.text(text), program.text(text + 1), command, hotKey, next);
}

// The save menu; the code of the entry chosen, EditAbandoned for cancel.
int saveMenu(ProgramContext& program, bool isNew) {
    // The chain is built from its end, each item pointing to the one made before it, so the item
    // added last, Save, is the first.
    TChoiceItem* items = nullptr;
    if (!program.settings().editorProgram.empty())
        items = menuItem(program, TextMenuExternalEditor, EditExternal, 0, items);
    items = menuItem(program, TextMenuInternalEditor, EditInternal, 0, items);
    items = TChoiceItem::separator(items);
    if (isNew) {
        items = menuItem(program, TextMenuOrigin, EditOrigin, 0, items);
        items = menuItem(program, TextMenuHeader, EditHeader, 0, items);
    }
    items = menuItem(program, TextMenuCancel, CommandReject, keys::Esc, items);
    items = menuItem(program, TextMenuSave, EditSave, kF2, items);
    // Centres the menu as a box of 24 by 10: on 80 by 25 it starts at column 28, row 7. A smaller
    // screen gives 0 instead of a negative position.
    TChoiceMenu menu(std::max(0, (screenColumns() - 24) / 2), std::max(0, (screenRows() - 10) / 2), nullptr, 0,
                     items);
    const int32_t chosen = menu.run();
    switch (chosen) {
        case EditInternal:
        case EditExternal:
        case EditHeader:
        case EditOrigin:
        case EditSave: return chosen;
        default: return EditAbandoned;
    }
}

}  // namespace

std::string externalEditorFile(const std::string& editFileName, std::string& privateDir) {
    privateDir.clear();
    if (editFileName.empty()) return {};
    struct stat here {};
    // A directory that cannot be examined counts as shared.
    const bool shared = ::stat(".", &here) != 0 || (here.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (editFileName.front() == '/' || !shared) return editFileName;
    std::string base;
    for (const char* variable : {"XDG_RUNTIME_DIR", "TMPDIR"}) {
        const char* value = std::getenv(variable);
        // A variable counts only if it names an absolute path in which this process can create and
        // reach files; otherwise the next one is tried.
        if (value && *value == '/' && ::access(value, W_OK | X_OK) == 0) {
            base = value;
            break;
        }
    }
    if (base.empty()) base = "/tmp";
    std::string pattern = base + "/lectrn-XXXXXX";
    // mkdtemp writes the name it chose into `pattern` itself, so the string holds the real path
    // afterwards.
    if (!::mkdtemp(pattern.data())) return {};
    privateDir = pattern;
    const size_t slash = editFileName.rfind('/');
    // Only the last part of the name is kept, since no subdirectories exist in the new directory:
    // "mail/body.txt" becomes "body.txt" there.
    return privateDir + "/" + (slash == std::string::npos ? editFileName : editFileName.substr(slash + 1));
}

int editBody(EditorRun& run, EditLines& lines, size_t& startLine) {
    ProgramContext& program = run.program;
    const AreaSettings& area = editorAreaSettings(program, run.base);
    // The lower limit is applied before the conversion, as a negative setting would turn into a
    // huge unsigned margin: -1 gives 2.
    prepareForEditing(lines, size_t(std::max(area.editQuoteMargin, 2)));
    std::unique_ptr<THeaderBox> panel;
    int top = 0;
    if (!area.editFullScreen && run.header) {
        panel = std::make_unique<THeaderBox>(program, run.base);
        panel->writing = true;
        panel->writingNew = run.isNew;
        panel->shown = run.header;
        panel->draw();
        top = 4;
    }
    int verdict;
    {
        // The panel takes the four rows above when shown. The view is at least one row high even
        // on a very small screen.
        EditorView view(TRect(0, top, screenColumns() - 1, std::max(top + 1, screenRows() - 2)), program, run.session,
                        lines, run.base, run.title);
        view.headerPanel = panel.get();
        view.buffer.gotoLine(startLine);
        verdict = view.run();
        // The cursor line must be read while the view still exists. The view ends with this block,
        // before the panel it points to is destroyed and before the lines are normalised.
        startLine = view.buffer.lineIndex() + 1;
    }
    panel.reset();
    normaliseForLeaving(lines);
    return verdict;
}

int runEditor(EditorRun& run, EditLines& lines, size_t& startLine, bool useExternal, bool askFirst) {
    if (lines.empty()) lines.push_back(makeEditLine("\n"));
    const bool saveMenuOn = run.program.settings().editSaveMenu;
    bool external = useExternal;
    bool runPass = !askFirst;
    int passes = 0;
    // With askFirst the first round skips the pass and goes straight to the menu; with the menu
    // off, it returns EditAbandoned at once. Leaving the internal editor without saving also
    // returns without a menu.
    for (;;) {
        bool saved = false;
        bool failed = false;
        if (runPass) {
            if (external) {
                // The count includes internal passes and failed starts, so an external pass after
                // either is not a first pass.
                failed = !externalPass(run, lines, startLine, passes++ == 0);
                saved = !failed;
            } else {
                saved = editBody(run, lines, startLine) == EditSaved;
                ++passes;
            }
        }
        // A pass that could not start leaves the choice to the menu.
        if (!saveMenuOn || !(saved || !runPass || failed)) return saved ? EditSaved : EditAbandoned;
        const int chosen = saveMenu(run.program, run.isNew);
        // Only the two editor entries start another round; the other codes, including
        // EditAbandoned for cancel, are for the caller to act on.
        if (chosen != EditInternal && chosen != EditExternal) return chosen;
        external = chosen == EditExternal;
        runPass = true;
    }
}
