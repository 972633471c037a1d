#pragma once
// Printing and exporting on the screen: READwritemsg prints the tagged
// messages (or the one on screen) to a printer or a file; READwriteheader,
// READwritebody and READwriterealbody write parts of the message, and
// READreadbody and the rest replace its body by a file; the editor's
// EDITwrite* and EDITread* do the same with the text being edited.
//
// A printer (LPT1..LPT8, PRN) is the system's print spooler: the printout,
// control strings included, goes to `lpr` (with -P and the port's PRINTQUEUE
// when one is set), never to a device file. When lpr cannot take it, the user
// is told and the printout is kept in a file.

#include <cstdio>
#include <functional>
#include <optional>
#include <string>

#include "messages/attach/message_parameters.h"
#include "messages/compose/save_context.h"
#include "messages/print/body_export.h"
#include "screens/area_visit.h"

struct ReaderServices;
struct EditorSession;

// What the print and export commands keep for the run: the tear line and
// origin of the last real-body write, and the program's saving for
// READreadbody and READreadrealbody (it runs `save` with the saving context
// of the screen and returns its result; unset, those commands do nothing).
// The program owns one.
struct PrintSession {
    KeptEnding kept;
    std::function<bool(const std::function<bool(SaveContext&)>& save)> withSaving;
};

// Where a printout that lpr refused is kept (in the current directory).
inline constexpr const char* kKeptPrintoutName = "lectrn.prn";

// An open target: a file (written as it goes) or a printer (collected, and
// handed to the spooler by finish).
class PrintOutput {
public:
    // Opens target: a printer, or a file after the write-mode question (in
    // UTF-8 with EXPORTUTF8).
    // Nothing when the user cancelled or the file cannot be opened (the
    // cannot-write text has been shown).
    static std::optional<PrintOutput> open(ProgramContext& program, const std::string& target);
    PrintOutput(PrintOutput&& other) noexcept;
    PrintOutput& operator=(PrintOutput&&) = delete;
    ~PrintOutput();

    bool isPrinter() const { return printer_; }
    int port() const { return port_; }
    void write(const std::string& bytes);
    // Closes the file, or gives the printout to lpr; false (and the user
    // told) when something was not written.
    bool finish(ProgramContext& program);

private:
    PrintOutput() = default;
    bool printer_ = false;
    int port_ = 0;
    std::string name_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
    int utf8CodePage_ = 0;  // EXPORTUTF8: a file's text is encoded from this code page
    std::string printout_;
};

// Hands a printout to lpr for port (-P from PRINTQUEUE); when lpr cannot be
// started or fails, the printout is appended to kKeptPrintoutName and the
// user is told why. True when lpr took it.
bool spoolPrintout(ProgramContext& program, int port, const std::string& printout);

// The name of a file to write or read: the key binding's parameter, expanded
// with the message's values, else asked (promptText, maxLength, the file-name
// history, starting with `start`). A name that the message's values changed is
// shown in full for confirmation first. Nothing when cancelled or empty.
std::optional<std::string> fileNameFor(ProgramContext& program, const MessageParameters& values, int promptText,
                                       int maxLength, const std::string& start = "");

// Prints the tagged messages of the visit's area, or message `current` (a
// relative number) when none is tagged, to target, as the reader shows them.
// A key press stops before the next message. The number printed.
int printMessages(AreaVisit& visit, int current, const std::string& target);

// READwritemsg and the other reader commands above (READwriteheader writes
// the printed header and the rule below it) (READreadbody and
// READreadrealbody save through the session's withSaving), and the reader's
// part of READmemreadbody / READmemreadrealbody; other commands go on to the
// services installed before. The session must outlive the services.
void installPrintServices(ReaderServices& reader, PrintSession& session);
// EDITwriteheader, EDITwritebody, EDITwriterealbody, EDITreadbody and
// EDITreadrealbody for the editors of this session.
void installPrintServices(EditorSession& editor, PrintSession& session);
