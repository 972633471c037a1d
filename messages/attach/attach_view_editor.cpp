/*
 * Puts file import and export behind the editor's command service. The handler installed on a
 * session runs import and export itself and passes other commands to the program runner, then to
 * the handler that was there before. An import asks for a kind and a name unless the key binding
 * supplies files, turns the file into edit lines and inserts them after the current line. An
 * export gathers the marked lines, joins them into text and writes that to a name the user has
 * settled on.
 */
#include "messages/attach/attach_view_editor.h"

#include <sys/stat.h>

#include <cstdio>
#include <fstream>

#include "foundation/shared_file.h"
#include "messages/attach/attach_view.h"
#include "messages/attach/attachment_codec.h"
#include "messages/attach/text_transfer.h"
#include "messages/editor/edit_commands.h"
#include "platform/key_codes.h"
#include "ui/choice_menu.h"
#include "ui/dialogs.h"
#include "ui/file_picker.h"
#include "ui/screen.h"

namespace {

constexpr int kFileNameLength = 250;
constexpr int kImportHelp = 1011;
constexpr int kExportHelp = 1012;
constexpr size_t kImportPiece = 2044;

std::string withoutLineEnd(std::string text) {
    if (!text.empty() && text.back() == '\n') text.pop_back();
    return text;
}

// Gives nothing only when the file cannot be opened. An empty file still gives its two frame
// lines, or an empty list when unframed.
std::optional<EditLines> textLines(const std::string& file, const AreaSettings& area, bool framed, bool asQuote) {
    std::ifstream in(file);
    if (!in) return std::nullopt;
    EditLines lines;
    if (framed) lines.push_back(makeEditLine(importFrameLine(withoutLineEnd(area.importBegin), file)));
    // Read in pieces, so that a file without line ends becomes lines of a
    // bounded length that the rewrap then breaks for the margin.
    std::string piece;
    char c;
    while (in.get(c)) {
        if (c == '\r') continue;
        // The line end is tested together with the limit, so a line of exactly 2044 characters
        // gives one piece and no empty one after it. A line of 5000 characters becomes pieces of
        // 2044, 2044 and 912; the character that met the full piece starts the next.
        if (c == '\n' || piece.size() >= kImportPiece) {
            lines.push_back(makeEditLine((asQuote ? " > " : "") + piece + "\n"));
            piece.clear();
            if (c == '\n') continue;
        }
        piece += c;
    }
    // A last line without a line end is still pending here, and gets one like the others.
    if (!piece.empty()) lines.push_back(makeEditLine((asQuote ? " > " : "") + piece + "\n"));
    if (framed) lines.push_back(makeEditLine(importFrameLine(withoutLineEnd(area.importEnd), file)));
    return lines;
}

std::optional<EditLines> encodedLines(const std::string& file, bool uuencoded) {
    std::string contents;
    if (!readWholeFile(file, contents)) return std::nullopt;
    const std::vector<uint8_t> bytes(contents.begin(), contents.end());
    EditLines lines;
    for (std::string& line : uuencoded ? uuencodeLines(file, bytes) : base64Lines(file, bytes))
        lines.push_back(makeEditLine(std::move(line)));
    return lines;
}

int importMenu(ProgramContext& program) {
    // Each item uses two consecutive texts, which is why the text numbers below go up in steps of
    // two.
    auto item = [&](int text, int32_t command, int32_t hotKey, TChoiceItem* next) {
        return new TChoiceItem(program.text(text), program.text(text + 1), command, hotKey, next);
    };
    // An item is given its successor when it is made, so the list is built from the last entry to
    // the first, and ImportText ends up on top.
    TChoiceItem* items = item(TextImportText + 8, CommandReject, keys::Esc, nullptr);
    items = item(TextImportText + 6, ImportBase64, 0, items);
    items = item(TextImportText + 4, ImportUuencoded, 0, items);
    items = item(TextImportText + 2, ImportQuote, 0, items);
    items = item(TextImportText, ImportText, 0, items);
    // Centred for a box of 24 by 7: on 80 by 25 it starts at column 28, row 9. The lower bound of
    // 0 keeps it on smaller screens.
    TChoiceMenu menu(std::max(0, (screenColumns() - 24) / 2), std::max(0, (screenRows() - 7) / 2), nullptr, 0, items);
    return menu.run();
}

void importCommand(EditorView& editor) {
    ProgramContext& program = editor.program;
    const MessageParameters values = messageParameters(program, editor.base ? editor.base->area : nullptr, nullptr);
    // A binding's parameter is a file imported as it is, without the frame.
    const std::vector<std::string> params = commandParameters(program, 0, 0);
    if (!params.empty()) {
        for (const std::string& file : params) importFile(editor, expandParameters(file, values), ImportText, false);
        return;
    }
    const int kind = importMenu(program);
    // Relies on the four import kinds being consecutive numbers; a kind added to the enum must
    // stay inside this range.
    if (kind < ImportText || kind > ImportBase64) return;
    std::string file = editorAreaSettings(program, editor.base).importFile;
    if (!askFileName(file, kFileNameLength, program.text(TextImportPrompt), kImportHelp) || file.empty()) return;
    // Only the two text kinds are framed; the encoded kinds bring their own header and end lines.
    importFile(editor, file, kind, kind == ImportText || kind == ImportQuote);
}

// A name that does not exist is no directory, so a new file can be exported to.
bool isDirectory(const std::string& name) {
    struct stat st {};
    return stat(name.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Asks until the name is neither a pattern nor a directory. Those two open the file picker, and
// its result goes back into the prompt to be confirmed or edited. An empty name or a cancelled
// dialog ends the command.
void exportCommand(EditorView& editor) {
    if (!editor.buffer.hasBlock()) return;
    ProgramContext& program = editor.program;
    std::string file = editorAreaSettings(program, editor.base).exportFile;
    for (;;) {
        if (!askString(program.text(TextExportPrompt), file, kFileNameLength, nullptr, kExportHelp) || file.empty())
            return;
        if (file.find_first_of("*?") == std::string::npos && !isDirectory(file)) break;
        if (!pickFile(file)) return;
    }
    exportBlock(editor, file);
}

}  // namespace

// The file is converted completely before the buffer is touched, so a failed import leaves the
// text as it was.
bool importFile(EditorView& editor, const std::string& file, int kind, bool framed) {
    const AreaSettings& area = editorAreaSettings(editor.program, editor.base);
    std::optional<EditLines> lines = kind == ImportUuencoded || kind == ImportBase64
                                         ? encodedLines(file, kind == ImportUuencoded)
                                         : textLines(file, area, framed, kind == ImportQuote);
    if (!lines) {
        showMessage(editor.program.format(TextCannotOpenFile, file));
        return false;
    }
    editor.buffer.insertAfterCurrent(std::move(*lines));
    return true;
}

bool exportBlock(EditorView& editor, const std::string& file) {
    // Asked before the file is opened, because opening with "w" would already empty it.
    const WriteMode mode = askWriteMode(editor.program, file);
    if (mode == WriteMode::Cancel) return false;
    EditLines block;
    for (const EditLine& line : editor.buffer.lines())
        if (line.marked) block.push_back(line);
    FILE* out = std::fopen(file.c_str(), mode == WriteMode::Append ? "a" : "w");
    const std::string text = exportedText(block);
    const bool written = out && std::fwrite(text.data(), 1, text.size(), out) == text.size();
    // Buffered data may reach the disk only on closing, so a full disk can show up here first. The
    // file is closed even after a short write.
    const bool closed = out && std::fclose(out) == 0;
    if (!written || !closed) {
        showMessage(editor.program.format(TextCannotWrite, file));
        return false;
    }
    return true;
}

void installAttachmentServices(EditorSession& session) {
    // Copied into the new handler, since the assignment below replaces the service; without the
    // copy the earlier handler's commands would be lost.
    auto previous = session.services.command;
    session.services.command = [previous](int command, EditorView& editor) {
        const AreaDef* area = editor.base ? editor.base->area : nullptr;
        const MessageParameters values = messageParameters(editor.program, area, nullptr, &editor.buffer.lines());
        switch (command) {
            case Cmd::EDITimport: importCommand(editor); break;
            case Cmd::EDITexport: exportCommand(editor); break;
            default:
                // The earlier handler gets a command only when the program runner reports that it
                // did not take it.
                if (!runProgramCommand(editor.program, Cmd::EDITdosshell, Cmd::EDITrunexternal, Cmd::EDITfiledelete,
                                       command, values) &&
                    previous)
                    previous(command, editor);
        }
    };
}
