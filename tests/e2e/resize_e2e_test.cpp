// lectrn on the demo setup in tmux while the window changes its size under
// each screen: the area list, a question over it, the help viewer, the
// message list, the reader and the editor go through 100 x 32, 60 x 18, 140 x 40 and
// 80 x 25. Below 80 x 24 only the notice shows; at every other size the
// screen is laid out afresh for the whole window (frame whole, status row on
// the last row, no row wider than the window) and shows what it showed.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fresh_demo.h"
#include "screen_driver.h"
#include "tmux_session.h"

namespace {

const char kTooSmall[] = "terminal too small: need 80 x 24";

struct Size {
    int columns;
    int rows;
};
const Size kSteps[] = {{100, 32}, {60, 18}, {140, 40}, {80, 25}};

bool startsWith(const std::string& s, const std::string& prefix) { return s.rfind(prefix, 0) == 0; }
bool endsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// The clock closes the status row: "│ hh:mm:ss".
bool isStatusRow(const std::string& row) {
    const size_t bar = row.rfind("\u2502 ");
    if (bar == std::string::npos) return false;
    const std::string clock = row.substr(bar + std::string("\u2502 ").size());
    return clock.size() == 8 && clock[2] == ':' && clock[5] == ':';
}

// Box: a frame from the second row to the second-last (the lists); Window:
// from the first (the help viewer); ReaderEdge: the header box of the reader
// and the editor.
enum class Frame { Box, Window, ReaderEdge };

// What one screen must show at every size it can be drawn in.
struct ScreenLook {
    const char* name;
    Frame frame;
    std::vector<std::string> texts;  // all of them visible: nothing lost
};

// Empty when the screen is a whole, fresh layout for the window; else what is wrong.
std::string layoutProblem(const std::string& screen, Size size, const ScreenLook& look) {
    const std::vector<std::string> lines = screenRows(screen);
    if (int(lines.size()) != size.rows) return "rows: " + std::to_string(lines.size());
    for (size_t y = 0; y < lines.size(); ++y)
        if (columnsOf(lines[y]) > size_t(size.columns)) return "row " + std::to_string(y) + " is wider than the window";
    if (size.columns < 80 || size.rows < 24) {
        if (lines[0] != kTooSmall) return "no notice on the first row";
        for (size_t y = 1; y < lines.size(); ++y)
            if (!lines[y].empty()) return "row " + std::to_string(y) + " is not empty under the notice";
        return "";
    }
    if (!isStatusRow(lines.back())) return "the last row is not the status row";
    for (size_t y = 0; y + 1 < lines.size(); ++y)
        if (isStatusRow(lines[y])) return "a status row on row " + std::to_string(y);
    if (look.frame != Frame::ReaderEdge) {
        const int first = look.frame == Frame::Box ? 1 : 0;
        const std::string& top = lines[size_t(first)];
        const std::string& bottom = lines[size_t(size.rows - 2)];
        if (columnsOf(top) != size_t(size.columns) || !startsWith(top, "\u2554") || !endsWith(top, "\u2557"))
            return "the frame's top edge is not whole";
        if (columnsOf(bottom) != size_t(size.columns) || !startsWith(bottom, "\u255A") || !endsWith(bottom, "\u255D"))
            return "the frame's bottom edge is not whole";
        for (int y = first + 1; y < size.rows - 2; ++y)
            if (!startsWith(lines[size_t(y)], "\u2551")) return "row " + std::to_string(y) + " has no left frame";
    } else {
        // The reader and the editor: the header box's lower edge runs across the whole width.
        const std::string& edge = lines[4];
        if (columnsOf(edge) != size_t(size.columns) || !startsWith(edge, "\u2500") || !endsWith(edge, "\u2500"))
            return "the header box's lower edge is not whole";
    }
    for (const std::string& text : look.texts)
        if (screen.find(text) == std::string::npos) return "\"" + text + "\" is missing";
    return "";
}

class ResizeEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_NO_FATAL_FAILURE(fresh.make());
        ASSERT_TRUE(tmux.start(fresh.lectrnCommand(), 100, 32)) << tmux.lastError();
        ASSERT_TRUE(d.shows("NETMAIL: last read"));
    }

    // The window through every size, the screen checked at each.
    void stepThroughSizes(const ScreenLook& look) {
        for (const Size& size : kSteps) {
            SCOPED_TRACE(std::string(look.name) + " at " + std::to_string(size.columns) + " x " +
                         std::to_string(size.rows));
            ASSERT_TRUE(tmux.resize(size.columns, size.rows)) << tmux.lastError();
            std::string problem;
            const bool whole = tmux.waitForScreen([&](const std::string& screen) {
                problem = layoutProblem(screen, size, look);
                return problem.empty();
            });
            ASSERT_TRUE(whole) << problem << "\n" << tmux.capture();
        }
    }

    FreshDemo fresh;
    TmuxSession tmux;
    ScreenDriver d{tmux};
};

TEST_F(ResizeEndToEnd, EveryScreenIsLaidOutAfreshAtEachSizeOfTheWindow) {
    const ScreenLook areaList{"area list", Frame::Box, {"Netmail", "E-mail through the gate", "NETMAIL: last read"}};
    stepThroughSizes(areaList);

    ASSERT_TRUE(d.keys({"Escape"}, "Leave Lectern?"));
    stepThroughSizes({"question", Frame::Box, {"Leave Lectern? Y/N", "Netmail"}});
    ASSERT_TRUE(tmux.sendKeys({"n"}));
    ASSERT_TRUE(d.gone("Leave Lectern?"));

    ASSERT_TRUE(d.keys({"F1"}, "The area list"));
    stepThroughSizes({"help", Frame::Window, {" Help ", "The area list", "The program starts here."}});
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(d.gone(" Help "));
    // Back on the list, which the help covered at other sizes: drawn afresh.
    stepThroughSizes(areaList);

    ASSERT_TRUE(d.keys({"Enter"}, "Welcome to net 9999"));
    stepThroughSizes({"message list", Frame::Box,
                      {"Welcome to net 9999", "Re: Your binkp note", "NETMAIL  2:9999/42  Netmail"}});

    ASSERT_TRUE(d.keys({"Enter"}, "Your request to AreaFix"));
    stepThroughSizes({"reader", Frame::ReaderEdge,
                      {"Subj  AreaFix report", "Your request to AreaFix", "--- hpt 1.9", "NETMAIL  2:9999/42  Netmail"}});

    // A quoting reply: the header dialog accepted, the internal editor on the quote.
    ASSERT_TRUE(d.keys({"F4"}, "Msg 8/8 NETMAIL"));
    ASSERT_TRUE(d.keys({"F10"}, "Internal editor"));
    ASSERT_TRUE(d.keys({"i"}, "Insert"));
    stepThroughSizes({"editor", Frame::ReaderEdge,
                      {"To    AreaFix", "AreaFix wrote to Kai Lindner", " A> Your request to AreaFix", "Insert"}});
    ASSERT_TRUE(d.keys({"Escape"}, "Abort this message? Y/N"));
    ASSERT_TRUE(tmux.sendKeys({"y"}));
    ASSERT_TRUE(d.gone("Insert"));

    ASSERT_TRUE(tmux.sendKeys({"C-q"}));
    EXPECT_EQ(tmux.waitForExit(10000), 0) << tmux.capture();
}

}  // namespace
