#pragma once
// The language texts that the dialogs show on their own (the yes/no hint, the
// wait box's line), taken from the program's language file once it is bound.

#include "config/text_ids.h"

class LanguageTexts;


// Null unbinds. The texts must outlive the binding.
void bindUiTexts(const LanguageTexts* texts);
// The text with this number; an empty text when nothing is bound or the
// language file has none.
const char* uiText(int number);
