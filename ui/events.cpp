/*
 * Gives the modal loops one way to read input: nextUiEvent asks the installed source, or polls
 * directly when there is none. poll prefers stacked keys to the keyboard, and the dialog readers
 * repeat nextUiEvent until it brings a key or, for nextDialogEvent, a mouse event. The hook, the
 * source and the reading flag are shared through uiState().
 */
#include "ui/events.h"

#include "ui/screen.h"
#include "ui/screen_layers.h"
#include "ui/ui_state.h"

namespace {

EventState& events() { return uiState().events; }

}  // namespace

void UiEvent::poll() {
    clear();
    int pending = popKey();
    if (pending >= 0) {
        setKey(pending);
        return;
    }
    KeyCode key = readKey();
    // Every window lays itself out again before anyone sees the key, so
    // that the loops only need to know it when they keep a size of their own.
    if (key == keys::Resized) relayoutScreen();
    runIdleTick();
    if (key == keys::Mouse) {
        const MouseAction& mouse = lastMouseAction();
        setMouse(mouse.code, mouse.x, mouse.y);
    } else if (key != 0) {
        setKey(key);
    }
}

void setIdleHook(std::function<void()> hook) { events().idleHook = std::move(hook); }

void runIdleTick() {
    if (events().idleHook) events().idleHook();
}

void setEventSource(EventSource source) { events().source = std::move(source); }

void nextUiEvent(UiEvent& event, char context) {
    if (events().source) events().source(event, context);
    else event.poll();
}

void setDialogReading(bool reading) { events().dialogReading = reading; }
bool dialogReading() { return events().dialogReading; }

UiEvent nextDialogEvent() {
    for (;;) {
        UiEvent event;
        setDialogReading(true);
        nextUiEvent(event, '*');
        // Lowered before the event is handed back, so that the flag covers the waiting and not the
        // caller's handling of it.
        setDialogReading(false);
        if (event.kind == EventKey || event.kind == EventMouse) return event;
    }
}

int nextDialogKey() {
    for (;;) {
        const UiEvent event = nextDialogEvent();
        if (event.kind == EventKey) return event.code;
    }
}
