#include "ui/screen_reporter.h"

#include "ui/dialogs.h"
#include "ui/screen.h"

void ScreenReporter::reportArgs(int textNumber, std::span<const TextArg> args) {
    ++count_;
    if (!screenIsOpen()) {
        fallback_.reportArgs(textNumber, args);
        return;
    }
    std::string text = reportText(texts_, textNumber, args);
    // A text's own final line break would only add an empty row to the box.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    showMessage(text);
}
