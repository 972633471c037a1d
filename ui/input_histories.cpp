/*
 * Keeps just a pointer in the shared UI state, so a new binding replaces the old.
 */
#include "ui/input_histories.h"

#include "ui/ui_state.h"

void bindInputHistories(InputHistories* histories) { uiState().histories = histories; }

TStringList* inputHistory(int kind) {
    InputHistories* histories = uiState().histories;
    return histories ? histories->at(kind) : nullptr;
}
