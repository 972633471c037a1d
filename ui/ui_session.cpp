/*
 * Binds texts, histories and colours into the single UI state and undoes this when the session
 * ends.
 */
#include "ui/ui_session.h"

#include "ui/dialogs.h"
#include "ui/screen.h"
#include "ui/status_row.h"
#include "ui/ui_state.h"

UiState& uiState() {
    static UiState state;
    return state;
}

UiSession::UiSession(const LanguageTexts* texts, InputHistories* histories) {
    UiState& state = uiState();
    state.texts = texts;
    state.histories = histories;
}

UiSession::UiSession(Terminal& terminal, const LanguageTexts* texts, uint8_t* colours, InputHistories* histories)
    : UiSession(texts, histories) {
    // The delegated constructor has already bound the texts and histories, so they are in place
    // before the screen opens.
    openScreen(terminal, colours);
}

UiSession::~UiSession() {
    // Must precede the reset below, since closing still needs the screen held in the state.
    closeScreen();
    uiState() = UiState{};
}

void UiSession::openScreen(Terminal& terminal, uint8_t* colours) {
    screenOpen(terminal);
    if (colours) screenColours().bindWritable(colours);
}

void UiSession::closeScreen() {
    // Views put back the cells they covered: they go while the screen is open.
    destroyStatusRow();
    closeWaitBox();
    screenClose();
}
