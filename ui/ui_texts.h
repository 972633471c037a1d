#pragma once
// The language texts that the dialogs show on their own (the yes/no hint, the
// wait box's line), taken from the program's language file once it is bound.

class LanguageTexts;

enum UiTextNumber : int {
    TextYesNoHint = 1,
    TextPleaseWait = 139,
    TextHelpTitle = 217,
    TextHelpDamaged = 218,
    TextHelpFilePrompt = 275,
    TextPickerPath = 331,
    TextNoSuchDirectory = 337,
};

// Null unbinds. The texts must outlive the binding.
void bindUiTexts(const LanguageTexts* texts);
// The text with this number; an empty text when nothing is bound or the
// language file has none.
const char* uiText(int number);
