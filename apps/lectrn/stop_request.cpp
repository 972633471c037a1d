/*
 * Supplies the modal loops with events from the key bindings, except that while the terminal
 * reports a stop request, the quit command of the asking context is delivered instead.
 */
#include "apps/lectrn/stop_request.h"

#include "screens/browse_commands.h"
#include "screens/key_bindings.h"
#include "screens/key_commands.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace {

bool stopRequested() {
    const Terminal* terminal = screenTerminal();
    return terminal && terminal->stopRequested();
}

}  // namespace

int stopCommandOf(char context) {
    switch (context) {
        case 'A': return Cmd::AREAquitnow;
        case 'L': return Cmd::LISTquitnow;
        case 'R': return Cmd::READquitnow;
        // A message half written is not sent on the user's behalf.
        case 'E': return commandNumber("EDITexitmsg");
        default: return 0;
    }
}

void installProgramEvents(KeyBindings& bindings) {
    setEventSource([&bindings](UiEvent& event, char context) {
        if (stopRequested()) {
            // A context without a stop command, such as a dialog's, gives 0 and still gets its
            // event from the bindings.
            if (const int command = stopCommandOf(context); command > 0) {
                event.clear();
                event.setCommand(command);
                return;
            }
        }
        bindings.nextEvent(event, context);
    });
}
