#include "screens/program_context.h"

#include "ui/dialogs.h"
#include "ui/status_row.h"

void ProgramContext::setStatusText(std::string_view text) const {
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

void ProgramContext::showAreaStatus(const AreaDef& a) const {
    const AreaSettings* settings = a.settings ? a.settings : &this->settings().defaultSettings;
    const bool rfc = (a.kind() == KindEmail || a.kind() == KindNews) && settings->rfcAddress;
    const std::string address = rfc ? *settings->rfcAddress : formatAddress(a.address);
    showStatusLogo(false);
    setStatusText(format(TextListStatus, a.tag, address, a.description));
}

void ProgramContext::showBaseError(const AreaDef& area, int32_t error) const {
    showMessage(baseErrorText(area, error));
}

void ProgramContext::showBaseError(const MsgBase& base) const {
    if (!base.area) return;
    std::string message = format(TextAreaError, base.area->tag, text(TextBaseErrorFirst + base.lastError));
    // Which file failed and why (permission denied ...), when the base knows.
    if (!base.errorDetail.empty()) message += " (" + base.errorDetail + ")";
    showMessage(message);
}
