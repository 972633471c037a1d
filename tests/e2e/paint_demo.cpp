// Paints a run of screens on the real terminal, each a few random changes to
// the one before (text, colours, the cursor's place and shape), so that a
// terminal emulator can show whether the updates put every cell where it
// belongs. Before the last update it writes what that screen shows to the
// file it is given: the rows as UTF-8 text with the spaces at line ends taken
// off, a line "--", then each row's attributes, two hex digits a cell. The
// last update puts "DONE" at the top left and the normal cursor after it.
// Esc closes it.
//
//   e2e_paint_demo seed file

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>

#include "foundation/code_pages.h"
#include "platform/curses_terminal.h"

namespace {

// Letters, digits, punctuation and CP437's box drawing and blocks: glyphs
// every terminal shows one column wide.
unsigned char randomGlyph(std::mt19937& random) {
    const unsigned pick = random() % 100;
    if (pick < 70) return uint8_t(0x21 + random() % 94);
    if (pick < 80) return ' ';
    return uint8_t(0xB3 + random() % 45);
}

std::string screenText(const Terminal& terminal) {
    const char32_t* unicode = codePageToUnicode(437);
    std::string text;
    for (int y = 0; y < terminal.rows(); ++y) {
        std::string line;
        for (int x = 0; x < terminal.columns(); ++x) appendUtf8(line, unicode[cellChar(terminal.cellAt(x, y))]);
        line.erase(line.find_last_not_of(' ') + 1);
        text += line + "\n";
    }
    text += "--\n";
    for (int y = 0; y < terminal.rows(); ++y) {
        for (int x = 0; x < terminal.columns(); ++x) {
            char hex[3];
            std::snprintf(hex, sizeof hex, "%02X", cellAttr(terminal.cellAt(x, y)));
            text += hex;
        }
        text += "\n";
    }
    return text;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: e2e_paint_demo seed file\n");
        return 2;
    }
    CursesOptions options;
    options.holdStandardError = false;
    CursesTerminal terminal(options);
    if (!terminal.open()) {
        std::fprintf(stderr, "paint demo: %s\n", terminal.lastError().c_str());
        return 2;
    }
    std::mt19937 random(unsigned(std::atoi(argv[1])));
    const int width = terminal.columns(), height = terminal.rows();
    for (int update = 0; update < 400; ++update) {
        const int changes = 1 + int(random() % 8);
        for (int i = 0; i < changes; ++i) {
            // Now and then a run that ends in the last column or cell.
            const int length = 1 + int(random() % 24);
            const bool toTheEnd = random() % 8 == 0;
            const int y = toTheEnd && random() % 2 ? height - 1 : int(random() % unsigned(height));
            const int x = toTheEnd ? width - length : int(random() % unsigned(width));
            const unsigned char attr = uint8_t(random() % 256);
            Cell cells[24];
            for (int n = 0; n < length; ++n) cells[n] = makeCell(randomGlyph(random), attr);
            terminal.writeCells(x, y, cells, length);
        }
        terminal.setCursor(int(random() % unsigned(width)), int(random() % unsigned(height)));
        terminal.setCursorShape(int(random() % 3));
        terminal.present();
    }
    const Cell done[] = {makeCell('D', 0x1F), makeCell('O', 0x1F), makeCell('N', 0x1F), makeCell('E', 0x1F)};
    terminal.writeCells(0, 0, done, 4);
    terminal.setCursor(4, 0);
    terminal.setCursorShape(CursorNormal);
    std::ofstream(argv[2]) << screenText(terminal);
    terminal.present();

    for (;;) {
        KeyInput key;
        if (terminal.stopRequested()) break;
        if (!terminal.waitKey(1000) || !terminal.readKey(key)) continue;
        if (key.code == keys::Esc) break;
    }
    terminal.close();
    return 0;
}
