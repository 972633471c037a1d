/*
 * Turns the steps of a terminal session into gtest assertion results. Input goes out through the
 * tmux session, then the screen is polled until the expected text has come or gone, or the time
 * limit runs out; a failed wait puts a capture of the screen into its message. The free functions
 * work on captured text alone: they cut it into rows, find a row and measure its width.
 */
#include "screen_driver.h"

#include <unistd.h>

#include <sstream>

namespace {

// Well above the program's 25 ms wait for the rest of an escape sequence,
// with room for a loaded machine.
constexpr useconds_t kEscapeGapUs = 150 * 1000;

}  // namespace

// A final newline adds no extra row, while empty rows in between are kept: "a\n\nb\n" gives "a",
// "" and "b".
std::vector<std::string> screenRows(const std::string& screen) {
    std::vector<std::string> rows;
    std::istringstream in(screen);
    for (std::string row; std::getline(in, row);) rows.push_back(row);
    return rows;
}

std::string rowWith(const std::string& screen, const std::string& text) {
    for (const std::string& row : screenRows(screen))
        if (row.find(text) != std::string::npos) return row;
    return {};
}

size_t columnsOf(const std::string& row) {
    size_t n = 0;
    // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the frame
    // corner E2 95 94 adds 1, not 3.
    for (unsigned char c : row)
        if ((c & 0xC0) != 0x80) ++n;
    return n;
}

::testing::AssertionResult ScreenDriver::keys(const std::vector<std::string>& names, const std::string& expect) {
    for (const std::string& k : names) {
        if (!tmux_.sendKeys({k})) return ::testing::AssertionFailure() << "send-keys " << k << " failed";
        if (k == "Escape") ::usleep(kEscapeGapUs);
    }
    return shows(expect);
}

::testing::AssertionResult ScreenDriver::type(const std::string& text, const std::string& expect) {
    if (!tmux_.sendText(text)) return ::testing::AssertionFailure() << "typing " << text << " failed";
    return shows(expect);
}

::testing::AssertionResult ScreenDriver::shows(const std::string& text) { return shows(text, timeoutMs_); }

::testing::AssertionResult ScreenDriver::shows(const std::string& text, int timeoutMs) {
    if (tmux_.waitForText(text, timeoutMs)) return ::testing::AssertionSuccess();
    // This capture is taken after the wait has given up, so it can be newer than the last screen
    // tested.
    return ::testing::AssertionFailure() << "the screen never showed \"" << text << "\":\n" << tmux_.capture();
}

::testing::AssertionResult ScreenDriver::gone(const std::string& text) {
    if (tmux_.waitForNoText(text, timeoutMs_)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "the screen still shows \"" << text << "\":\n" << tmux_.capture();
}
