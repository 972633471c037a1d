#include "ui/events.h"

#include "ui/screen.h"

namespace {

struct EventState {
    std::function<void()> idleHook;
    EventSource source;
    bool dialogReading = false;
};

EventState& events() {
    static EventState s;
    return s;
}

}  // namespace

void UiEvent::poll() {
    clear();
    int pending = popKey();
    if (pending >= 0) {
        setKey(pending);
        return;
    }
    KeyCode key = readKey();
    runIdleTick();
    if (key != 0) setKey(key);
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
