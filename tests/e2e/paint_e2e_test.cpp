// Screen updates on a real terminal emulator: after hundreds of random
// updates (runs into the last column and the bottom-right cell, colour
// changes, the cursor hidden and shown) tmux must show exactly the screen the
// program holds, character by character and, with sixteen colours, colour by
// colour; and the cursor where the program put it.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tmux_session.h"

namespace {

const std::string kDemo = std::string(LECTERN_BIN_DIR) + "/e2e_paint_demo";

struct Expected {
    std::string text;                 // the rows, as capture() gives them
    std::vector<std::string> attrs;   // by row, two hex digits a cell
};

Expected readExpected(const std::string& file) {
    std::ifstream in(file);
    Expected expected;
    std::string line;
    bool attrs = false;
    while (std::getline(in, line)) {
        if (line == "--") {
            attrs = true;
        } else if (attrs) {
            expected.attrs.push_back(line);
        } else {
            expected.text += line + "\n";
        }
    }
    return expected;
}

// The colours of every cell of a screen captured with its SGR sequences,
// as ANSI colour numbers (-1 the terminal's own).
struct CellColours {
    int foreground = -1;
    int background = -1;
};

std::vector<std::vector<CellColours>> coloursOf(const std::string& captured) {
    std::vector<std::vector<CellColours>> rows(1);
    CellColours now;
    for (size_t i = 0; i < captured.size();) {
        const unsigned char c = uint8_t(captured[i]);
        if (c == '\n') {
            rows.emplace_back();
            ++i;
        } else if (c == 0x1B && i + 1 < captured.size() && captured[i + 1] == '[') {
            size_t end = captured.find_first_of("ABCDEFGHJKSTfmhlnsu", i + 2);
            if (end == std::string::npos) break;
            if (captured[end] == 'm') {
                std::vector<int> params;
                std::stringstream list(captured.substr(i + 2, end - i - 2));
                std::string item;
                while (std::getline(list, item, ';')) params.push_back(item.empty() ? 0 : std::atoi(item.c_str()));
                if (params.empty()) params.push_back(0);
                for (size_t p = 0; p < params.size(); ++p) {
                    const int v = params[p];
                    if (v == 0) now = CellColours{};
                    else if (v >= 30 && v <= 37) now.foreground = v - 30;
                    else if (v >= 90 && v <= 97) now.foreground = v - 90 + 8;
                    else if (v == 39) now.foreground = -1;
                    else if (v >= 40 && v <= 47) now.background = v - 40;
                    else if (v >= 100 && v <= 107) now.background = v - 100 + 8;
                    else if (v == 49) now.background = -1;
                    else if ((v == 38 || v == 48) && p + 2 < params.size() && params[p + 1] == 5) {
                        (v == 38 ? now.foreground : now.background) = params[p + 2];
                        p += 2;
                    }
                }
            }
            i = end + 1;
        } else if (c == 0x1B) {
            i += 2;  // a character set choice and the like
        } else {
            rows.back().push_back(now);
            i += c < 0x80 ? 1 : c < 0xE0 ? 2 : c < 0xF0 ? 3 : 4;
        }
    }
    return rows;
}

int ansiOf(int vga) {
    static const int kVgaToAnsi[8] = {0, 4, 2, 6, 1, 5, 3, 7};
    return kVgaToAnsi[vga & 7] + (vga & 8);
}

}  // namespace

TEST(PaintEndToEnd, RandomUpdatesLeaveTheTerminalShowingExactlyTheScreen) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    // Sixteen colours; eight with bold; none at all, with padding in its strings.
    const struct {
        const char* type;
        const char* seed;
    } runs[] = {{"xterm-256color", "1"}, {"xterm-256color", "2"}, {"xterm", "3"}, {"vt100", "4"}};
    test_support::ScratchDir dir;
    for (const auto& run : runs) {
        SCOPED_TRACE(std::string(run.type) + " seed " + run.seed);
        const std::string file = dir.file(std::string("screen-") + run.seed);
        TmuxSession tmux;
        ASSERT_TRUE(tmux.start({kDemo, run.seed, file}, 80, 25, run.type)) << tmux.lastError();
        ASSERT_TRUE(tmux.waitForText("DONE")) << tmux.capture();
        const Expected expected = readExpected(file);
        ASSERT_EQ(expected.attrs.size(), 25u);
        EXPECT_TRUE(tmux.waitForScreen([&](const std::string& screen) { return screen == expected.text; }))
            << "shown:\n" << tmux.capture() << "held:\n" << expected.text;
        EXPECT_EQ(tmux.paneFormat("#{cursor_x},#{cursor_y},#{cursor_flag}"), "4,0,1");

        if (std::string(run.type) == "xterm-256color") {
            const auto colours = coloursOf(tmux.captureWithColours());
            int wrong = 0;
            for (int y = 0; y < 25; ++y) {
                ASSERT_GE(colours.size(), size_t(y + 1));
                ASSERT_EQ(colours[size_t(y)].size(), 80u) << "row " << y;
                for (int x = 0; x < 80; ++x) {
                    const int attr = std::stoi(expected.attrs[size_t(y)].substr(size_t(x) * 2, 2), nullptr, 16);
                    const CellColours& shown = colours[size_t(y)][size_t(x)];
                    // tmux leaves out a colour that is the terminal's own
                    // default (grey on black) when it captures.
                    const bool same = (shown.foreground == ansiOf(attr & 15) ||
                                       (shown.foreground == -1 && ansiOf(attr & 15) == 7)) &&
                                      (shown.background == ansiOf(attr >> 4) ||
                                       (shown.background == -1 && ansiOf(attr >> 4) == 0));
                    if (!same && wrong++ < 5)
                        ADD_FAILURE() << "cell " << x << "," << y << " attr " << attr << " shown " << shown.foreground
                                      << "/" << shown.background;
                }
            }
        }
        ASSERT_TRUE(tmux.sendKeys({"Escape"}));
        EXPECT_EQ(tmux.waitForExit(), 0) << tmux.capture();
    }
}
