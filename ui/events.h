#pragma once
// Events, command codes and the event source of the modal loops.

#include <cstdint>
#include <functional>

// Event kinds (also the bits of a view's eventMask).
enum EventKind : int32_t { EventNothing = 1, EventCommand = 2, EventKey = 4, EventMouse = 8 };

// What a mouse event reports (its code): a click of the left button, or one
// notch of the wheel. Other buttons and releases do not reach the views.
enum MouseCode : int32_t { MouseClick = 1, MouseWheelUp = 2, MouseWheelDown = 3 };

// A notch of the wheel scrolls a text (the reader, the help viewer, the
// editor) this many lines; a list moves its selection one row.
inline constexpr int kWheelLines = 3;

// The return codes of every modal loop: the screens return the first four to
// the loop that started them (the area visit names them VisitCode), dialogs
// the rest.
enum CommandCode : int32_t {
    CommandAreaList = 151,
    CommandOpenReader = 152,
    CommandOpenList = 153,
    CommandOpenReplyTree = 154,
    CommandItemChosen = 1001,
    CommandReject = 32752,
    CommandAccept = 32753,
    CommandQuit = 32756,
    CommandHelp = 32757,
};

struct UiEvent {
    int32_t kind = EventNothing;
    int32_t code = 0;   // key code of a key event, number of a command event, MouseCode
    // A number or a pointer that goes with a command. A click that gave a
    // dialog's control the focus has 1 here: a list then only selects the row
    // clicked, where a click on the selected row otherwise opens it (as Enter).
    intptr_t info = 0;
    int32_t mouseX = 0;  // the screen cell of a mouse event
    int32_t mouseY = 0;

    void clear() { kind = EventNothing; }
    // Clears, then takes a key from the key stack or else reads the keyboard
    // (waiting at most 10 ms); a key makes this a key event, a click or the
    // wheel a mouse event. Every read of the keyboard is followed by the idle
    // tick; keys from the stack are not.
    void poll();
    void setKey(int32_t key) { kind = EventKey, code = key; }
    void setCommand(int32_t command, intptr_t with = 0) { kind = EventCommand, code = command, info = with; }
    bool isKey(int32_t key) const { return kind == EventKey && code == key; }
    void setMouse(int32_t what, int32_t x, int32_t y) { kind = EventMouse, code = what, mouseX = x, mouseY = y; }
    bool isMouse(int32_t what) const { return kind == EventMouse && code == what; }
    // Lines a wheel event scrolls: negative up, positive down, 0 for anything else.
    int32_t wheelSteps(int32_t perNotch = 1) const {
        return isMouse(MouseWheelUp) ? -perNotch : isMouse(MouseWheelDown) ? perNotch : 0;
    }
};

// The idle tick: runs after every poll of the keyboard (the rescan check and
// the status-row clock hang here). Null removes it.
void setIdleHook(std::function<void()> hook);
void runIdleTick();

// The source of events for modal loops: the key bindings install theirs
// (which turns keys into commands by context: 'A', 'L', 'R', 'E'; '*' for
// dialogs, which get keys untranslated). Without one, nextUiEvent is one poll.
using EventSource = std::function<void(UiEvent& event, char context)>;
void setEventSource(EventSource source);
void nextUiEvent(UiEvent& event, char context);

// Set while a dialog or menu waits for an event, so that the key bindings
// know a dialog is reading.
void setDialogReading(bool reading);
bool dialogReading();

// The next key or mouse event for a dialog of the caller's own, read as
// dialogs read them (untranslated, with dialogReading set while it waits).
UiEvent nextDialogEvent();
// The same for a dialog that takes keys only: the mouse passes it by.
int nextDialogKey();
