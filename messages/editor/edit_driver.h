#pragma once
// Editing a body from start to end: the internal editor (with the header
// panel above it unless EDITFULLSCREEN is on), the external editor named by
// EDITOR, and the save menu after each pass.

#include <cstddef>
#include <string>

#include "messages/editor/editor_view.h"

// Results of runEditor: the verdict of the last pass, or the save-menu entry
// chosen (100 and 101 run another pass and are never returned).
enum EditorResult : int {
    EditAbandoned = 0,
    EditSaved = 1,
    EditInternal = 100,
    EditExternal = 101,
    EditHeader = 102,
    EditOrigin = 105,
    EditSave = 107,
};

// Who edits what: the program, the editors' shared session, the area written
// to and the message (for the header panel, the title row and the settings).
struct EditorRun {
    ProgramContext& program;
    EditorSession& session;
    MsgBase* base = nullptr;            // may be null (no area tag, default settings)
    const MsgHeader* header = nullptr;  // the message being written; null: no header panel
    std::string title;                  // the name the title row shows (upper-cased)
    bool isNew = true;                  // a new message (not a change of one)
};

// The internal editor on `lines` from line `startLine` (1-based); afterwards
// startLine is the line the cursor was on. 1 when the user saved, 0 when not.
// The lines are normalised on the way out either way.
int editBody(EditorRun& run, EditLines& lines, size_t& startLine);

// The driver composing calls: an editing pass (internal, or external when
// useExternal is set; none first when askFirst is set), then the save menu
// when EDITSAVEMENU is on. Returns an EditorResult.
int runEditor(EditorRun& run, EditLines& lines, size_t& startLine, bool useExternal, bool askFirst);

// Where the external editor's file goes: EDITFILENAME, unless it is relative
// and the current directory can be written by others; then in a directory
// of its own (mode 0700) under XDG_RUNTIME_DIR or TMPDIR (else /tmp), which
// privateDir names so that it can be removed afterwards. Empty on failure.
std::string externalEditorFile(const std::string& editFileName, std::string& privateDir);
