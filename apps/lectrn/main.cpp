// lectrn: the full-screen mail reader and editor.
//
// Start-up runs in a fixed order; each step is one function below so the
// later pieces (language file, configuration, screen, top loop) slot in
// where they belong.

#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

#include "apps/lectrn/command_line.h"
#include "apps/lectrn/configuration_steps.h"
#include "apps/lectrn/first_run.h"
#include "apps/lectrn/program_files.h"
#include "apps/lectrn/startup_screen.h"
#include "apps/lectrn/startup_state.h"
#include "apps/lectrn/top_loop.h"
#include "foundation/btree_index.h"
#include "foundation/memory.h"
#include "foundation/paths.h"
#include "messages/attach/attach_view.h"
#include "messages/attach/attach_view_editor.h"
#include "messages/compose_view/compose_commands.h"
#include "messages/compose_view/node_lookup_hook.h"
#include "messages/filereq/file_list_windows.h"
#include "messages/print/print_view.h"
#include "messages/reader/reader_session.h"
#include "msgbase/base_notices.h"
#include "platform/curses_terminal.h"
#include "ui/dialogs.h"
#include "msgbase/control_lines.h"

namespace {

// Out of memory or a broken index: give the terminal back, print the
// termination notice (TextOutOfMemory) and end with exit code 1.
[[noreturn]] void terminate(const LanguageTexts* texts) {
    restoreTerminalNow();
    const char* notice = texts ? texts->text(TextOutOfMemory) : nullptr;
    std::fputs(notice && *notice ? notice : "Out of memory - Lectern terminated.", stdout);
    std::fputs("\n", stdout);
    std::_Exit(1);
}

void prepareProcess() {
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    // Ctrl-C and Ctrl-\ are keys for this program, never signals.
    signal(SIGINT, SIG_IGN);
    signal(SIGQUIT, SIG_IGN);
    // A file-size limit makes a write fail (and the base refuse the message)
    // instead of ending the program with the user's text unsaved.
    signal(SIGXFSZ, SIG_IGN);
    setOutOfMemoryHandler([] { terminate(nullptr); });
}

// Once the language file is loaded the fatal paths speak its texts.
void installFatalPaths(const LanguageTexts& texts) {
    setOutOfMemoryHandler([&texts] { terminate(&texts); });
    setIndexErrorHandler([&texts](int code, long record) {
        // On the screen the error is a message box; without one, showMessage
        // writes it to standard error.
        showMessage(indexErrorBoxText(code, record));
        terminate(&texts);
    });
}

// The bases of the session are closed by now, their last-read pointers
// written. The store is written while the screen is still up, so that a stop
// signal arriving meanwhile only asks for what is being done already.
void shutdown(const StartupState& state, const ProgramData& data, StartupScreen& screen) {
    writeLastReadStoreAtShutdown(state, data);
    setBaseNoticeReporter(nullptr);
    screen.close();
    std::fputs(bannerText().c_str(), stdout);
}

}  // namespace

int main(int argc, char** argv) {
    prepareProcess();

    StartupState state;
    const ProgramFiles files = locateProgramFiles(programDirectory(), std::getenv("XDG_CONFIG_HOME"),
                                                  std::getenv("HOME"));
    state.homeDirectory = files.dataDirectory;
    state.userDirectory = files.userDirectory;
    state.configPath = defaultConfigPath(state.homeDirectory, state.userDirectory);
    readTerminalSize(state);
    const std::string defaultConfig = state.configPath;
    if (parseCommandLine(argc, argv, state) == CommandLineResult::ShowUsage) {
        std::fputs(usageText(state.configPath).c_str(), stdout);
        return ExitBadCommandLine;
    }

    ProgramData data;
    loadLanguageFile(state, data);
    installFatalPaths(data.texts);

    state.shellPrompt = makeShellPrompt(std::getenv("PROMPT"));

    // On a terminal the configuration's messages are message boxes over the
    // start-up window; otherwise lines on standard error.
    StartupScreen screen(&data.texts);
    screen.open(state, data);
    // A base found damaged is reported the same way, once per base.
    setBaseNoticeReporter(&screen.reporter());
    screen.showStartupWindow(data.texts);
    setUpMissingConfiguration(state, state.configPath != defaultConfig, screen.isOpen());
    readConfiguration(state, data, screen.reporter());
    screen.applySettings(data.config->settings);
    writeAreaFileIfAsked(state, data, screen.reporter());
    if (!state.noSession) warnHudsonSize(data.config->settings, screen.reporter());
    screen.closeStartupWindow();
    // With noSession set the program ends here, after start-up.
    if (!state.noSession) state.startupDone = true;

    // The area list and the visits it opens, until the user quits; the
    // visits show messages with the reader.
    ReaderSession readerSession;
    PrintSession printSession;
    // Composing lives as long as the session's program context.
    std::unique_ptr<ComposingScreens> composing;
    setShellPrompt(state.shellPrompt);
    runSession(state, data, makeReaderRunner(readerSession), [&](ProgramContext& program) {
        installAttachmentServices(readerSession.services, program);
        installShownHeaderReading(program);
        installPrintServices(readerSession.services, printSession);
        composing = std::make_unique<ComposingScreens>(program);
        installAttachmentServices(composing->editors);
        installPrintServices(composing->editors, printSession);
        composing->hooks.lookupNode = [&program](const std::string& text, Party& picked) {
            return lookupNodeOnScreen(program.settings(), text, picked);
        };
        installFileListHook(composing->hooks, program);
        printSession.withSaving = [&composing](const std::function<bool(SaveContext&)>& save) {
            return composing->withSaving(save);
        };
        composing->install(readerSession.services);
    });
    composing.reset();

    shutdown(state, data, screen);
    return state.failure != 0 ? state.failure : state.exitCode.value();
}
