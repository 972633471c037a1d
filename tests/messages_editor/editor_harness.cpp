// The internal editor on the real terminal, for the end-to-end tests
// (composing, which runs it in the program, is a caller of its own):
//
//     editor_harness LANGUAGE-FILE BODY-FILE RESULT-FILE
//
// Built a second time as attach_harness, with the attachment services
// installed, for the tests of importing and of the shell.
//
// Edits the lines of BODY-FILE with the default key bindings and writes the
// verdict ("saved" or "abandoned") and then every line of the body handed
// back to RESULT-FILE: "H:" and the text of a line with a hard return, "S:"
// and the text of a soft one.

#include <cstdio>
#include <fstream>
#include <iostream>
#include <string>

#include "config/configuration.h"
#include "config/language.h"
#include "messages/editor/edit_driver.h"
#ifdef WITH_ATTACHMENTS
#include "messages/attach/attach_view_editor.h"
#endif
#include "platform/curses_terminal.h"
#include "screens/key_bindings.h"
#include "ui/screen.h"

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: editor_harness LANGUAGE-FILE BODY-FILE RESULT-FILE\n";
        return 2;
    }
    LanguageTexts texts;
    ColourTable colours;
    if (readLanguageFile(argv[1], texts, colours) != LanguageStatus::Ok) {
        std::cerr << "editor harness: cannot read " << argv[1] << "\n";
        return 2;
    }
    EditLines lines;
    {
        std::ifstream in(argv[2]);
        std::string line;
        while (std::getline(in, line)) lines.push_back(makeEditLine(line + "\n"));
    }

    Configuration config("/nonexistent", 80);
    ProgramContext program(config, texts);
    program.colours = &colours;
    KeyBindings bindings;
    bindings.loadDefaultBindings();
    bindings.install();
    program.bindings = &bindings;
    EditorSession session;
#ifdef WITH_ATTACHMENTS
    installAttachmentServices(session);
#endif

    CursesTerminal terminal;
    if (!terminal.open()) {
        std::cerr << "editor harness: " << terminal.lastError() << "\n";
        return 2;
    }
    screenOpen(terminal);
    screenColours().bindWritable(colours.slots.data());
    clearScreen();
    EditorRun run{program, session, nullptr, nullptr, "E2E", true};
    size_t startLine = 1;
    const int verdict = editBody(run, lines, startLine);
    screenClose();
    terminal.close();

    std::ofstream out(argv[3]);
    out << (verdict == EditSaved ? "saved" : "abandoned") << "\n";
    for (const EditLine& line : lines) {
        const bool hard = hasHardReturn(line);
        out << (hard ? "H:" : "S:") << line.text.substr(0, line.text.size() - (hard ? 1 : 0)) << "\n";
    }
    return out ? 0 : 1;
}
