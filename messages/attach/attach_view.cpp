/*
 * Runs outside programs with the terminal lent to them, and fills the user's command lines with
 * values of the current message. Commands arrive through the two hooks set by
 * installAttachmentServices and pass through runProgramCommand. Shell and user commands end in
 * runProgram, which saves the screen, suspends it and puts it back. Message values travel as a
 * MessageParameters whose callbacks ask or write a file only when called. The prompt entry is
 * shared state that runProgram reads at every start.
 */
#include "messages/attach/attach_view.h"

#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "foundation/ftn_address.h"
#include "foundation/text_utils.h"
#include "messages/attach/attach_view_decode.h"
#include "messages/editor/body_file.h"
#include "messages/reader/reader_session.h"
#include "screens/browse_commands.h"
#include "platform/key_codes.h"
#include "platform/process_runner.h"
#include "screens/key_bindings.h"
#include "ui/choice_menu.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/file_picker.h"
#include "ui/screen.h"

namespace {

constexpr int kParameterLength = 256;
constexpr int kParameterHelp = 10;
constexpr int kFileNameLength = 250;
constexpr size_t kArgumentLimit = 256;

std::string& shellPromptEntry() {
    static std::string entry;
    return entry;
}

// The terminal belongs to the program that just ran: the text goes to it
// directly and one key is read in raw mode, so that what the program wrote
// stays readable while the user looks at it.
bool waitOnTerminal(const std::string& text) {
    // False sends runProgram on to waitOnScreen once the screen is back.
    if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return false;
    std::fputs(("\r\n" + text).c_str(), stdout);
    std::fflush(stdout);
    termios saved{};
    if (tcgetattr(STDIN_FILENO, &saved) != 0) return false;
    termios raw = saved;
    // Without ICANON a single key ends the read, no Enter needed; without ECHO that key leaves no
    // mark on the program's output.
    raw.c_lflag &= ~tcflag_t(ICANON | ECHO);
    raw.c_cc[VMIN] = 1;
    raw.c_cc[VTIME] = 0;
    tcsetattr(STDIN_FILENO, TCSANOW, &raw);
    // Keys typed while the program ran are dropped, so that only one pressed after the prompt ends
    // the wait.
    tcflush(STDIN_FILENO, TCIFLUSH);
    char key = 0;
    // A signal may interrupt the read, which is then repeated; end of input or another error ends
    // the wait.
    while (read(STDIN_FILENO, &key, 1) < 0 && errno == EINTR) {
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &saved);
    return true;
}

// Without a terminal of our own (a test's memory screen) the text is shown
// on the screen and the key read from it.
void waitOnScreen(const std::string& text) {
    if (!screenIsOpen()) return;
    // Keys already waiting are used up first, or an old one would dismiss the text unseen.
    while (popKey() >= 0) {
    }
    while (keyReady()) readKey();
    // Only the top row is overwritten; runProgram restores it afterwards.
    fillCells(0, screenColumns(), ' ', 7);
    putText(0, text.c_str(), 7);
    flushRows(0, 0, screenColumns(), 1);
    updateScreen();
    for (;;) {
        UiEvent event;
        event.poll();
        // A resize arrives as a key event too, but is no answer from the user.
        if (event.kind == EventKey && event.code != keys::Resized) break;
    }
}

// Splits at the first '=', so "PROMPT=a=b" sets PROMPT to "a=b". An entry without '=' changes
// nothing. The variable is set in this process and stays set after the program ends.
void setPrompt() {
    const std::string& entry = shellPromptEntry();
    const size_t equals = entry.find('=');
    if (equals == std::string::npos) return;
    setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
}

}  // namespace

void setShellPrompt(std::string promptEntry) { shellPromptEntry() = std::move(promptEntry); }

bool runProgram(const std::vector<std::string>& argv, uint32_t flags) {
    // The size is taken once, before the program runs, so that the region is restored with the
    // dimensions it was saved with.
    const bool open = screenIsOpen();
    const int columns = open ? screenColumns() : 0;
    const int rows = open ? screenRows() : 0;
    std::vector<Cell> saved = open ? saveRegion(0, 0, columns, rows) : std::vector<Cell>();
    CursorState cursor;
    if (open) {
        saveCursor(cursor);
        setCursorShape(1);
        if (flags & RunClearScreen) clearScreen();
        setCursorPos(0, 0);
    }
    setPrompt();
    // Our own buffered output must go out before the handover, or it would appear after the
    // program's.
    std::fflush(stdout);
    suspendScreen();
    const ProcessResult result = runProcess(argv);
    std::string pauseText;
    // Only a failed start counts as an error here; a program that ran and returned a failure
    // status takes the RunPause branch.
    if (!result.started && (flags & RunPauseOnError)) {
        char text[128];
        // The reason is padded or cut to 52 characters, so the text is 9 + 52 + 17 = 78 long and
        // fits a row of 80.
        std::snprintf(text, sizeof text, "spawnlp: %-52.52s press any key...", std::strerror(result.error));
        pauseText = text;
    } else if (result.started && (flags & RunPause)) {
        pauseText = "press any key to continue....";
    }
    // This wait comes before resumeScreen, while the program's output is still visible;
    // waitOnScreen needs the screen resumed.
    const bool waited = !pauseText.empty() && waitOnTerminal(pauseText);
    resumeScreen();
    if (!pauseText.empty() && !waited) waitOnScreen(pauseText);
    if (open) {
        // The layout keeps its size until the next key reports a new one;
        // the windows then lay themselves out again.
        restoreRegion(0, 0, columns, rows, saved.data());
        restoreCursor(cursor);
        updateScreen();
    }
    return result.started;
}

bool runCommand(ProgramContext&, const std::string& commandLine, const MessageParameters& values) {
    ExternalCommand command = parseExternalCommand(commandLine);
    if (command.argv.empty()) return false;
    // "[param]" and "[file]" are asked and written once for the whole line.
    MessageParameters once = values;
    // The outer optional tells whether the question was put, the inner one holds the answer. A
    // cancelled question is thus remembered too: two "[param]" in a line ask once even if the user
    // cancels.
    std::optional<std::optional<std::string>> param, file;
    // Both callbacks refer to locals of this function, so `once` must not outlive the call.
    once.askParameter = [&]() {
        if (!param) param = values.askParameter ? values.askParameter() : std::nullopt;
        return *param;
    };
    once.writeBodyFile = [&]() {
        if (!file) file = values.writeBodyFile ? values.writeBodyFile() : std::nullopt;
        return *file;
    };
    for (std::string& argument : command.argv) argument = expandParameters(argument, once);
    return runProgram(command.argv, command.flags);
}

bool runShell() {
    const ExternalCommand shell = shellCommand();
    return runProgram(shell.argv, shell.flags);
}

// The result keeps a reference to program and the header and body pointers, so these must live as
// long as its callbacks may be called. The other values are copied here.
MessageParameters messageParameters(ProgramContext& program, const AreaDef* area, const MsgHeader* header,
                                    const EditLines* body) {
    MessageParameters values;
    if (header) {
        values.fromName = header->from;
        values.toName = header->to;
        values.fromAddress = formatAddressDomain(header->orig);
        values.toAddress = formatAddressDomain(header->dest);
        values.subject = header->subject;
    }
    if (area) {
        values.areaTag = area->tag;
        values.areaPath = area->path;
    }
    values.askParameter = [&program]() -> std::optional<std::string> {
        std::string answer;
        if (!askString(program.text(TextParameterPrompt), answer, kParameterLength, nullptr, kParameterHelp))
            return std::nullopt;
        return answer;
    };
    if (header || body) {
        const std::string file = program.settings().editFileName;
        values.writeBodyFile = [header, body, file]() -> std::optional<std::string> {
            // An edited body takes precedence over the header's lines. The condition above ensures
            // that at least one of the two exists.
            if (!writeBodyFile(body ? *body : toEditLines(header->bodyLines), file)) return std::nullopt;
            return file;
        };
    }
    return values;
}

std::vector<std::string> commandParameters(ProgramContext& program, int promptText, int helpTopic) {
    std::vector<std::string> params;
    // This reads the bindings' parameters to the end, so take them once per command and keep the
    // list.
    if (program.bindings)
        while (const std::string* param = program.bindings->nextParam()) params.push_back(*param);
    // A promptText of 0 means never ask: the list may then come back empty.
    if (!params.empty() || promptText == 0) return params;
    std::string answer;
    if (askString(program.text(promptText), answer, kFileNameLength, nullptr, helpTopic) && !answer.empty())
        params.push_back(answer);
    return params;
}

void deleteFiles(ProgramContext& program, const MessageParameters& values) {
    for (const std::string& name : commandParameters(program, TextDeletePrompt, 0)) {
        const std::string file = expandParameters(name, values);
        // Expansion can leave nothing of a name; such a name is skipped.
        if (!file.empty()) std::remove(file.c_str());
    }
}

WriteMode askWriteMode(ProgramContext& program, const std::string& file) {
    if (access(file.c_str(), F_OK) != 0) return WriteMode::New;
    // Each item uses two neighbouring texts, so the six from TextWriteOverwrite on must keep their
    // order.
    auto item = [&](int text, int32_t command, int32_t hotKey, TChoiceItem* next) {
        return new TChoiceItem(program.text(text), program.text(text + 1), command, hotKey, next);
    };
    constexpr int32_t kOverwrite = 1001, kAppend = 1002;
    // Built from the last item to the first, because each takes its successor: the menu shows
    // overwrite, append, cancel.
    TChoiceItem* items = item(TextWriteOverwrite + 4, CommandReject, keys::Esc, nullptr);
    items = item(TextWriteOverwrite + 2, kAppend, 0, items);
    items = item(TextWriteOverwrite, kOverwrite, 0, items);
    // Centres a box taken as 24 by 6: on 80 by 25 it starts at column 28, row 9. A smaller screen
    // gives 0, not a negative position.
    TChoiceMenu menu(std::max(0, (screenColumns() - 24) / 2), std::max(0, (screenRows() - 6) / 2), nullptr, 0, items);
    switch (menu.run()) {
        case kOverwrite: return WriteMode::New;
        case kAppend: return WriteMode::Append;
        default: return WriteMode::Cancel;
    }
}

// The result says whether the command was one of the three, not whether it succeeded.
bool runProgramCommand(ProgramContext& program, int shellCommandId, int runCommandId, int deleteCommand, int command,
                       const MessageParameters& values) {
    if (command == shellCommandId) {
        runShell();
    } else if (command == runCommandId) {
        // With no prompt text, a run command bound without parameters does nothing.
        for (const std::string& line : commandParameters(program, 0, 0)) runCommand(program, line, values);
    } else if (command == deleteCommand) {
        deleteFiles(program, values);
    } else {
        return false;
    }
    return true;
}

void installAttachmentServices(ReaderServices& reader, ProgramContext& program) {
    // Copied before the assignment below replaces it, so that other commands still reach it.
    auto previous = reader.command;
    reader.command = [previous](AreaVisit& visit, int command, const MsgHeader* current) {
        if (command == Cmd::READdecode) {
            if (current) decodeFiles(visit.program, current->bodyLines);
            // Decoding leaves the area as it was, so no change is reported.
            return false;
        }
        const MessageParameters values = messageParameters(visit.program, &visit.area(), current);
        if (runProgramCommand(visit.program, Cmd::READdosshell, Cmd::READrunexternal, Cmd::READfiledelete, command,
                              values))
            return true;  // a program may have changed the area
        return previous ? previous(visit, command, current) : false;
    };
    program.hooks.programCommand = [&program](int command, const AreaDef* area) {
        const MessageParameters values = messageParameters(program, area, nullptr);
        // The two sets of command numbers are tried in turn; the second only if the first did not
        // recognise the command.
        runProgramCommand(program, Cmd::AREAdosshell, Cmd::AREArunexternal, Cmd::AREAfiledelete, command, values) ||
            runProgramCommand(program, Cmd::LISTdosshell, Cmd::LISTrunexternal, Cmd::LISTfiledelete, command, values);
    };
}
