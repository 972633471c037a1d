/*
 * Forwards the screens' status row and message base error calls to the user interface functions.
 */
#include "screens/program_context.h"

#include "ui/dialogs.h"
#include "ui/status_row.h"

void ProgramContext::setStatusText(std::string_view text) const {
    // A string_view need not end in a zero byte, but c_str() does.
    const std::string copy(text);
    ::setStatusText(copy.c_str());
}

void ProgramContext::showStatusLogo(bool on) const {
    if (TStatusRow* row = statusRow()) {
        row->showLogo = on;
        row->draw();
    }
}

void ProgramContext::resetStatus() const { ::resetStatus(); }

void ProgramContext::showBaseError(const AreaDef& area, int32_t error) const {
    showMessage(baseErrorText(area, error));
}

void ProgramContext::showBaseError(const MsgBase& base) const {
    // Without an area there is no tag for the text.
    if (base.area) showBaseError(*base.area, base.lastError);
}
