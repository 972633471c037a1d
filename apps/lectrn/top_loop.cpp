#include "apps/lectrn/top_loop.h"

#include <memory>

#include "msgbase/hudson/hudson_scan.h"
#include "screens/area_list.h"
#include "screens/area_scans.h"
#include "screens/rescan_semaphores.h"
#include "foundation/paths.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/help_window.h"
#include "ui/screen.h"
#include "ui/status_row.h"

namespace {

// The help file: beside the program's other files (RORIREVAVA), else beside the program.
std::string helpFilePath(const Settings& settings) {
    const std::string own = settings.rorirevavaFile("lectrn.hlp");
    return fileExists(own) ? own : joinPath(settings.homeDirectory, "lectrn.hlp");
}

void addKindBits(ExitCode& exitCode, uint32_t bits) {
    // Bit of each area kind: netmail 1, echomail 2, local 4, e-mail 8, news 16.
    static const int kKindOfBit[5] = {KindNet, KindEcho, KindLocal, KindEmail, KindNews};
    for (int b = 0; b < 5; ++b)
        if (bits & (1u << b)) exitCode.addKind(kKindOfBit[b]);
}

}  // namespace

void warnHudsonSize(const Settings& settings, Reporter& reporter) {
    const long long size = hudsonTextFileSize(settings.hudsonPath.value_or(""));
    if (size >= 0 && size > settings.hudsonSizeWarn) reporter.report(TextHudsonTooLarge);
}

void runTopLoop(ProgramContext& program, const ReaderRunner& reader) {
    const TRect whole(0, 0, screenColumns() - 1, screenRows() - 2);
    auto list = std::make_unique<TAreaList>(program, whole, true);
    // After a rescan the idle tick redraws the list while it is the screen
    // the user looks at; a dialog waiting for its answer is never drawn over.
    bool listShown = false;
    RescanPoller poller(program);
    setIdleHook([&] {
        if (!dialogReading() && poller.poll() && listShown) {
            list->rebuildVisible();
            list->drawRows();
        }
        refreshStatus();
    });
    list->draw();
    if (runStartupScans(program)) {
        list->rebuildVisible();
        list->drawRows();
    }
    list->selected = 0;
    list->top = 0;
    for (;;) {
        listShown = true;
        const int code = runAreaList(*list);
        listShown = false;
        if (code == CommandQuit) break;
        if (code != CommandOpenReader && code != CommandOpenList && code != CommandOpenReplyTree) continue;
        const int visit = visitArea(program, program.currentArea, code, reader);
        if (visit == CommandQuit) break;
        // The reader may have moved to another area: the list follows.
        list->selectArea(program.currentArea);
    }
    setIdleHook(nullptr);
}

void runSession(StartupState& state, ProgramData& data, const ReaderRunner& reader,
                const std::function<void(ProgramContext&)>& installServices) {
    if (!screenIsOpen() || state.noSession || !data.config) return;
    ProgramContext program(*data.config, data.texts);
    program.colours = &data.colours;
    program.charMaps = &data.charMaps;
    program.bindings = &data.bindings;
    program.startupDone = state.startupDone;
    const HelpSetup help{helpFilePath(data.config->settings), [&data](const std::string& command) {
                             return data.bindings.keysOfCommand(command);
                         }};
    program.hooks.showHelp = [&help](int topic) { showHelp(help, topic); };
    setHelpViewer(program.hooks.showHelp);
    if (installServices) installServices(program);
    runTopLoop(program, reader);
    setHelpViewer(nullptr);
    addKindBits(state.exitCode, program.kindsWritten);
}
