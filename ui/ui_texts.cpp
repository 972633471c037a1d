/*
 * Looks up numbered texts in the bound language table, giving an empty string instead of null.
 */
#include "ui/ui_texts.h"

#include "config/language.h"
#include "ui/ui_state.h"

void bindUiTexts(const LanguageTexts* texts) { uiState().texts = texts; }

const char* uiText(int number) {
    const LanguageTexts* texts = uiState().texts;
    const char* text = texts ? texts->text(number) : nullptr;
    return text ? text : "";
}
