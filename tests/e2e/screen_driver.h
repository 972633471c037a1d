#pragma once
// The steps of an end-to-end session as test assertions: keys or typed text,
// then the screen that must follow, with the screen shown when it does not.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tmux_session.h"

// A captured screen cut into its rows.
std::vector<std::string> screenRows(const std::string& screen);
// The first row that contains text, "" when none does.
std::string rowWith(const std::string& screen, const std::string& text);
// Columns a row takes on the terminal: its UTF-8 code points (every character
// the program draws is one column wide).
size_t columnsOf(const std::string& row);

class ScreenDriver {
public:
    explicit ScreenDriver(TmuxSession& tmux, int timeoutMs = 15000) : tmux_(tmux), timeoutMs_(timeoutMs) {}

    // Keys by tmux's names, one at a time, then waits for text. A lone Esc
    // is followed by a quiet gap longer than the program's wait for the rest
    // of a key, or the next key would read as Alt with it.
    ::testing::AssertionResult keys(const std::vector<std::string>& names, const std::string& expect);
    // Text typed as it is, then waits for expect.
    ::testing::AssertionResult type(const std::string& text, const std::string& expect);
    ::testing::AssertionResult shows(const std::string& text);
    ::testing::AssertionResult shows(const std::string& text, int timeoutMs);
    ::testing::AssertionResult gone(const std::string& text);
    std::string screen() { return tmux_.capture(); }

private:
    TmuxSession& tmux_;
    int timeoutMs_;
};
