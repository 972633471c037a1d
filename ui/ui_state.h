#pragma once
// What the free functions of ui/ keep between calls: the screen and its
// keyboard, the idle hook and event source, the wait box and help viewer, the
// status row, the bound language texts and input histories. All of it lives
// in one object, so that a UiSession starts from a fresh one and leaves a
// fresh one behind, and nothing a test did reaches the next. Only the ui/
// sources include this header; everyone else goes through the functions.

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "platform/terminal.h"
#include "ui/colours.h"
#include "ui/events.h"
#include "ui/screen.h"
#include "ui/status_row.h"
#include "ui/views.h"

class InputHistories;
class TScreenLayer;
class LanguageTexts;

// The cursor as the program's cursor model keeps it: a start and end scan
// line, width and attribute, like a PC text-mode cursor. The "normal" shape
// is remembered the first time the cursor is touched.
struct CursorType {
    int32_t startLine = 6;
    int32_t endLine = 7;
    int32_t width = 1;
    int32_t attribute = 0;
};

struct ScreenState {
    Terminal* terminal = nullptr;
    int columns = 0;
    int rows = 0;
    int limitColumns = 0;  // limitScreenSize; 0: the terminal's
    int limitRows = 0;
    int terminalColumns = 0;  // the terminal's size the layout was made for
    int terminalRows = 0;
    std::vector<Cell> lineBuffer;
    std::vector<int> pendingKeys;
    std::deque<KeyCode> heldKeys;
    MouseAction mouse;  // of the last keys::Mouse
    UiColours ownColours;
    CursorType current;
    CursorType normal;
    bool normalKnown = false;
    std::chrono::steady_clock::time_point lastPresent;
    // When the oldest change not yet sent to the terminal was drawn; unset
    // while the terminal shows everything.
    std::optional<std::chrono::steady_clock::time_point> changedSince;
    int codePage = 437;  // of the cells, for texts from outside such as file names
};

struct EventState {
    std::function<void()> idleHook;
    EventSource source;
    bool dialogReading = false;
};

struct DialogState {
    std::unique_ptr<TDrawBuffer> feedback;  // the wait box
    std::function<void(int)> helpViewer;
};

struct StatusState {
    std::unique_ptr<TStatusRow> row;
    bool clock = true;
    bool logo = true;
};

// Members are destroyed in reverse order: the status row and the wait box
// still find the screen they put back their cells on.
struct UiState {
    ScreenState screen;
    std::vector<TScreenLayer*> layers;  // the open windows, bottom first
    EventState events;
    DialogState dialogs;
    StatusState status;
    const LanguageTexts* texts = nullptr;
    InputHistories* histories = nullptr;
};

// The one state of the user interface.
UiState& uiState();
