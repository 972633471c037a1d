/*
 * Prints messages and moves message text between the program and files. Each installPrintServices
 * puts a handler in front of the one already set, which still gets the commands not handled here.
 * Writing runs from fileNameFor to PrintOutput, which hides whether the bytes end in a file or at
 * lpr; reading runs through readNamedFile to a stored message, the reader's display or the
 * editor's buffer. An output goes through open, write and finish in that order. A PrintSession
 * given to both handlers carries a kept ending from one to the other.
 */
#include "messages/print/print_view.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "config/charset/translation.h"
#include "foundation/paths.h"
#include "messages/attach/attach_view.h"
#include "messages/editor/body_file.h"
#include "messages/editor/edit_commands.h"
#include "messages/editor/editor_view.h"
#include "messages/print/body_replace.h"
#include "messages/print/printed_message.h"
#include "messages/reader/message_reader.h"
#include "messages/reader/reader_session.h"
#include "platform/process_runner.h"
#include "screens/browse_commands.h"
#include "screens/key_bindings.h"
#include "ui/dialogs.h"
#include "ui/input_histories.h"
#include "ui/screen.h"

namespace {

constexpr int kFileHelp = 10;
constexpr int kTargetLength = 250;
constexpr int kFileNameLength = 256;

bool writeAll(std::FILE* file, const std::string& bytes) {
    return bytes.empty() || std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
}

// The relative numbers printing goes through: the tagged messages that
// still exist, else the one on screen.
std::vector<int> messagesToPrint(AreaVisit& visit, int current) {
    // Numbers follow the order of the tag list, and lookups without a positive result are dropped:
    // 4, 0 and 9 give 4 and 9.
    std::vector<int> numbers;
    for (int32_t uid : visit.tags().items()) {
        const int rel = relOfMessage(*visit.base, uid);
        if (rel > 0) numbers.push_back(rel);
    }
    if (numbers.empty() && current > 0) numbers.push_back(current);
    return numbers;
}

// A null pointer gives an empty string and a negative length counts as 0, so a blank display line
// still takes up a line in the printout.
std::vector<std::string> displayTexts(const MessageReader& reader) {
    std::vector<std::string> lines;
    for (const DisplayLine& line : reader.displayLines())
        lines.emplace_back(line.text ? std::string(line.text, size_t(std::max(line.length, 0))) : std::string());
    return lines;
}

// The key is consumed, so that it does not act as a command once printing has ended.
bool stopRequested() {
    if (!screenIsOpen() || !keyReady()) return false;
    readKey();
    return true;
}

// Writes text to a file the user names; false when nothing was written.
bool writeToNamedFile(ProgramContext& program, const MessageParameters& values, const std::string& text) {
    const std::optional<std::string> name = fileNameFor(program, values, TextWriteToFile, kFileNameLength);
    if (!name) return false;
    // Printer names work here too: answering PRN sends the text to the spooler.
    std::optional<PrintOutput> out = PrintOutput::open(program, *name);
    if (!out) return false;
    out->write(text);
    return out->finish(program);
}

// A body read from a file the user names, as a real body with the kept tear
// line and origin when asked; nothing when cancelled or unreadable (said so).
std::optional<EditLines> readNamedFile(ProgramContext& program, const MessageParameters& values, bool realBody,
                                       PrintSession& session) {
    const std::optional<std::string> name = fileNameFor(program, values, TextReadFromFile, kFileNameLength);
    if (!name) return std::nullopt;
    std::optional<EditLines> lines = readBodyFile(*name);
    if (!lines) {
        showMessage(program.format(TextCannotOpenFile, *name));
        return std::nullopt;
    }
    // Converted before the kept ending is added: those lines come from a message in memory, not
    // from this file, and decoding them from UTF-8 as well could garble them.
    if (program.settings().exportUtf8)
        for (EditLine& line : *lines) {
            Translation::utf8(program.settings().codePage).apply(line.text, kNoLimit);
            line = makeEditLine(line.text);  // the quote test again, on the code page's text
        }
    // Reached just when the file was read, so a cancelled or failed read leaves the kept lines for
    // the next try.
    if (realBody) lines = withKeptEnding(std::move(*lines), session.kept);
    return lines;
}

void writeMessageCommand(AreaVisit& visit, const MsgHeader& current) {
    ProgramContext& program = visit.program;
    const MessageParameters values = messageParameters(program, &visit.area(), &current);
    const std::string offered = areaSettingsOf(visit.area(), program.settings()).outputFile;
    const std::optional<std::string> target = fileNameFor(program, values, TextPrintTarget, kTargetLength, offered);
    if (target) printMessages(visit, current.relNumber, *target);
}

}  // namespace

std::optional<PrintOutput> PrintOutput::open(ProgramContext& program, const std::string& target) {
    PrintOutput out;
    out.name_ = target;
    const PrintTarget kind = printTarget(target);
    if (kind.printer) {
        out.printer_ = true;
        out.port_ = kind.port;
        return out;
    }
    // Asked before fopen, because mode "w" empties an existing file at once. A printer has
    // returned by now, as it has nothing to overwrite.
    const WriteMode mode = askWriteMode(program, target);
    if (mode == WriteMode::Cancel) return std::nullopt;
    if (program.settings().exportUtf8) out.utf8CodePage_ = program.settings().codePage;
    out.file_ = std::fopen(target.c_str(), mode == WriteMode::Append ? "a" : "w");
    if (!out.file_) {
        showMessage(program.format(TextCannotWrite, target));
        return std::nullopt;
    }
    return out;
}

PrintOutput::PrintOutput(PrintOutput&& other) noexcept
    : printer_(other.printer_),
      port_(other.port_),
      name_(std::move(other.name_)),
      file_(other.file_),
      failed_(other.failed_),
      utf8CodePage_(other.utf8CodePage_),
      printout_(std::move(other.printout_)) {
    // The source gives up the file, or both destructors would close the same handle. open depends
    // on this when it returns its local object.
    other.file_ = nullptr;
}

// Covers an output dropped without finish: the file is closed, but a collected printout is
// discarded.
PrintOutput::~PrintOutput() {
    if (file_) std::fclose(file_);
}

// Expects text in the program's code page. Failures are just noted in failed_, so that a long run
// shows one message in finish and not one for each write.
void PrintOutput::write(const std::string& bytes) {
    if (printer_) {
        printout_ += bytes;
    } else if (file_ && utf8CodePage_) {
        std::string text = bytes;
        Translation::toUtf8(utf8CodePage_).apply(text, kNoLimit);
        if (!writeAll(file_, text)) failed_ = true;
    } else if (file_ && !writeAll(file_, bytes)) {
        failed_ = true;
    }
}

bool PrintOutput::finish(ProgramContext& program) {
    if (printer_) {
        const bool spooled = spoolPrintout(program, port_, printout_);
        printout_.clear();
        return spooled;
    }
    if (!file_) return false;
    // Buffered bytes may not reach the disk before fclose, so its result counts as much as that of
    // the writes. file_ is cleared next to keep the destructor from closing it again.
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (failed_ || !closed) {
        showMessage(program.format(TextCannotWrite, name_));
        return false;
    }
    return true;
}

bool spoolPrintout(ProgramContext& program, int port, const std::string& printout) {
    std::vector<std::string> argv{"lpr"};
    // The clamp keeps the index inside the queue table for any port passed in.
    const std::optional<std::string>& queue = program.settings().printQueue[size_t(std::clamp(port, 0, kPrinterPorts - 1))];
    if (queue) {
        argv.push_back("-P");
        argv.push_back(*queue);
    }
    const ProcessResult result = runProcess(argv, printout);
    // Both tests are needed: lpr may start and still refuse the job with a non-zero status.
    if (result.started && result.exitStatus == 0) return true;
    const std::string reason = result.started ? "exit status " + std::to_string(result.exitStatus)
                                              : std::string(std::strerror(result.error));
    // The printout is the user's work of choosing and tagging: it is kept.
    std::FILE* kept = std::fopen(kKeptPrintoutName, "ab");
    const bool written = kept && writeAll(kept, printout);
    // Closing does not depend on written, so the handle is released even after a failed write.
    const bool closed = kept && std::fclose(kept) == 0;
    if (written && closed)
        showMessage(program.format(TextSpoolerFailed, reason, fullPath(kKeptPrintoutName).value_or(kKeptPrintoutName)));
    else
        showMessage(program.format(TextCannotWrite, std::string(kKeptPrintoutName)));
    return false;
}

std::optional<std::string> fileNameFor(ProgramContext& program, const MessageParameters& values, int promptText,
                                       int maxLength, const std::string& start) {
    // A binding's parameter skips the first question, but not the confirmation below when
    // expansion changes it.
    const std::string* param = program.bindings ? program.bindings->nextParam() : nullptr;
    std::string name = param ? *param : start;
    if (!param && !askString(program.text(promptText), name, maxLength, inputHistory(HistoryFileNames), kFileHelp))
        return std::nullopt;
    std::string expanded = expandParameters(name, values);
    if (expanded != name) {
        // Values from a message may name another directory: the user sees
        // the whole path before anything is written there.
        expanded = fullPath(expanded).value_or(expanded);
        if (!askString(program.text(promptText), expanded, maxLength, inputHistory(HistoryFileNames), kFileHelp))
            return std::nullopt;
    }
    // Checked last, because either prompt may be left empty and expansion may leave nothing.
    if (expanded.empty()) return std::nullopt;
    return expanded;
}

int printMessages(AreaVisit& visit, int current, const std::string& target) {
    ProgramContext& program = visit.program;
    std::optional<PrintOutput> out = PrintOutput::open(program, target);
    if (!out) return 0;
    const Settings& settings = program.settings();
    const size_t port = size_t(out->port());
    // The reset goes out once, the init string before each message. With every string set, two
    // messages give: reset, init, message 1, form feed, init, message 2, form feed. A file gets
    // the messages alone.
    if (out->isPrinter() && settings.printReset[port]) out->write(printerControlBytes(*settings.printReset[port]));

    // The body as the reader shows it: the VIEW settings and DISPMARGIN apply.
    MessageReader reader(visit.base.get(), &visit.area(), program.settings(), program.charMaps);
    reader.markRead = false;
    // A screen of 25 rows gives a pane of 20 lines, and a very small one still gets 3.
    reader.setPane(screenIsOpen() ? std::max(3, screenRows() - 5) : 20, screenIsOpen() ? screenColumns() : 80);
    const int highest = visit.base->count();
    int printed = 0;
    for (int number : messagesToPrint(visit, current)) {
        // A key already waiting at the start does not hold up the first message. Stopping between
        // messages leaves none half printed.
        if (printed > 0 && stopRequested()) break;
        program.setStatusText(program.format(TextPrintingMessage, printed + 1));
        // A message that cannot be loaded, or a reader that ended up on another number, is passed
        // over. printed stays the same, so the next message shows that count again in the status
        // text.
        if (!reader.loadMessage(number) || reader.currentNumber() != number || reader.current()->readError) continue;
        if (out->isPrinter() && settings.printInit[port]) out->write(printerControlBytes(*settings.printInit[port]));
        out->write(printedMessage(settings, visit.area(), *reader.current(), highest, displayTexts(reader)));
        if (out->isPrinter() && settings.printFormFeed) out->write("\f");
        ++printed;
    }
    program.showAreaStatus(visit.area());
    // Until here a printer has been sent nothing. A stop by key comes through here as well, so the
    // messages collected so far still go out.
    out->finish(program);
    return printed;
}

void installPrintServices(ReaderServices& reader, PrintSession& session) {
    // Copied before reader.command is replaced; looking it up at call time would find the new
    // handler, which would then call itself without end.
    auto previous = reader.command;
    reader.command = [previous, &session](AreaVisit& visit, int command, const MsgHeader* current) {
        if (!current) return previous ? previous(visit, command, current) : false;
        ProgramContext& program = visit.program;
        const MessageParameters values = messageParameters(program, &visit.area(), current);
        switch (command) {
            case Cmd::READwritemsg: writeMessageCommand(visit, *current); return false;
            case Cmd::READwriteheader:
                writeToNamedFile(program, values,
                                 printedHeader(program.settings(), visit.area(), *current, visit.base->count()) +
                                     printedRule());
                return false;
            case Cmd::READwritebody:
                writeToNamedFile(program, values, bodyFileText(toEditLines(current->bodyLines)));
                return false;
            case Cmd::READwriterealbody:
                writeToNamedFile(program, values, realBodyText(toEditLines(current->bodyLines), session.kept));
                return false;
            case Cmd::READreadbody:
            case Cmd::READreadrealbody: {
                // Tested before a file is asked for, so that no prompt appears in vain and the
                // kept ending is not used up.
                if (!session.withSaving) return false;
                const std::optional<EditLines> lines =
                    readNamedFile(program, values, command == Cmd::READreadrealbody, session);
                if (!lines) return false;
                // The callback refers to locals of this handler, so withSaving has to run it
                // before returning and must not store it.
                session.withSaving([&](SaveContext& saving) {
                    return saveReplacedBody(saving, *visit.base, int(visit.areaIndex), current->relNumber, *lines);
                });
                return true;
            }
            default: return previous ? previous(visit, command, current) : false;
        }
    };
    auto previousShown = reader.shownBody;
    reader.shownBody = [previousShown, &session](AreaVisit& visit, int command,
                                                  const MsgHeader& current) -> std::optional<TextLines> {
        if (command != Cmd::READmemreadbody && command != Cmd::READmemreadrealbody)
            return previousShown ? previousShown(visit, command, current) : std::nullopt;
        const MessageParameters values = messageParameters(visit.program, &visit.area(), &current);
        std::optional<EditLines> lines =
            readNamedFile(visit.program, values, command == Cmd::READmemreadrealbody, session);
        if (!lines) return std::nullopt;
        return toTextLines(*lines);
    };
}

void installPrintServices(EditorSession& editorSession, PrintSession& session) {
    auto previous = editorSession.services.command;
    editorSession.services.command = [previous, &session](int command, EditorView& editor) {
        ProgramContext& program = editor.program;
        const AreaDef* area = editor.base ? editor.base->area : nullptr;
        const MessageParameters values = messageParameters(program, area, nullptr, &editor.buffer.lines());
        switch (command) {
            case Cmd::EDITwritebody: writeToNamedFile(program, values, bodyFileText(editor.buffer.lines())); break;
            case Cmd::EDITwriterealbody:
                writeToNamedFile(program, values, realBodyText(editor.buffer.lines(), session.kept));
                break;
            case Cmd::EDITwriteheader: {
                // The header panel, the area and the base may each be missing, and the printed
                // header needs all three.
                const MsgHeader* shown = editor.headerPanel ? editor.headerPanel->shown : nullptr;
                if (shown && area && editor.base)
                    writeToNamedFile(program, values,
                                     printedHeader(program.settings(), *area, *shown, editor.base->count()) +
                                         printedRule());
                break;
            }
            case Cmd::EDITreadbody:
            case Cmd::EDITreadrealbody:
                // The buffer is replaced after the whole file has been read, so cancelling leaves
                // the edited text as it was.
                if (std::optional<EditLines> lines =
                        readNamedFile(program, values, command == Cmd::EDITreadrealbody, session))
                    editor.buffer.replaceText(std::move(*lines));
                break;
            default:
                if (previous) previous(command, editor);
        }
    };
}
