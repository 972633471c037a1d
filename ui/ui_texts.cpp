#include "ui/ui_texts.h"

#include "config/language.h"

namespace {
const LanguageTexts* g_texts = nullptr;
}

void bindUiTexts(const LanguageTexts* texts) { g_texts = texts; }

const char* uiText(int number) {
    const char* text = g_texts ? g_texts->text(number) : nullptr;
    return text ? text : "";
}
