#pragma once
// The editor window: the title row (title, line and column with the insert
// or overwrite word, the area tag) and the text rows below it, with the page
// bar on the right edge while EDITPAGEBAR is on. It draws an EditBuffer and
// turns the events of the editor context into its commands.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "config/area_settings.h"
#include "config/text_ids.h"
#include "messages/editor/edit_buffer.h"
#include "platform/key_codes.h"
#include "screens/header_box.h"
#include "screens/program_context.h"
#include "ui/pick_list.h"
#include "ui/views.h"

class EditorView;

// The help topic of the editor.
enum EditorHelp : int { HelpEditor = 1004 };

// Commands of the editor that other parts of the program carry out: importing
// and exporting, reading and writing the body as a file, the shell, external
// programs and deleting files. The hook gets the command and the editor (its
// buffer, base and program); the editor draws itself again afterwards. Unset,
// those commands do nothing.
struct EditorServices {
    std::function<void(int command, EditorView& editor)> command;
};

// What the editors of one program run share: the clipboard of EDITcut and
// EDITpaste, and the services. The program owns one.
struct EditorSession {
    EditLines clipboard;
    EditorServices services;
};

// The settings of the area written to (the defaults without an area).
const AreaSettings& editorAreaSettings(const ProgramContext& program, const MsgBase* base);

class EditorView : public TSavedArea {
public:
    // The window covers rect; its first row is the title row. `lines` must be
    // prepared for editing (prepareForEditing) and outlive the view.
    EditorView(const TRect& rect, ProgramContext& program, EditorSession& session, EditLines& lines,
               MsgBase* base, const std::string& title);
    ~EditorView() override;
    EditorView(const EditorView&) = delete;
    EditorView& operator=(const EditorView&) = delete;

    ProgramContext& program;
    EditorSession& session;
    MsgBase* base;       // the area written to; may be null
    std::string title;   // upper-cased
    EditBuffer buffer;
    std::unique_ptr<TPageBar> pageBar;
    // The header panel above the window (not owned), drawn again when the
    // window follows a new terminal size.
    THeaderBox* headerPanel = nullptr;

    // Draws and runs until the user saves (1) or leaves without saving (0).
    int run();
    // One command of the editor context; true when it was one.
    bool dispatch(int command);
    // A key event: typed characters, F1.
    void key(KeyCode code);

    void redraw();
    // The window keeps its top row and reaches the new right edge and the
    // row above the status row.
    TRect resizedBounds() const override;
    void drawAfterResize() override { relayout(*this); }
    void drawStatus();
    // Text row 1 .. height - 1.
    void drawLine(int row);
    void placeCursor();

    int textRows() const { return height - 1; }
    size_t topIndex() const { return topIndex_; }
    // 1-based screen row of the cursor within the window.
    int cursorRow() const { return int(buffer.lineIndex() - topIndex_) + 1; }
    // Set by the leaving commands: 1 saved, 0 not; -1 while editing.
    int verdict = -1;

    // Moves the window to rect (a terminal of a new size): the title row and
    // the text rows follow, the wrap width stays EDITQUOTEMARGIN.
    void relayout(const TRect& rect);

private:
    const AreaSettings& area() const { return editorAreaSettings(program, base); }
    void updatePageBar();
    void keepCursorVisible();
    void topAtCursor() { topIndex_ = buffer.lineIndex(); }
    int rowWidth() const { return pageBar ? width - 1 : width; }

    size_t topIndex_ = 0;
};
