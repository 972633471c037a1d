#pragma once
// A body written to a text file and read back: the real body leaves its tear
// line and origin out and keeps them, and reading a real body back puts the
// kept ones at its end again, so that a text edited outside keeps its
// signature without the user seeing it.

#include <optional>
#include <string>
#include <string_view>

#include "messages/text/edit_line.h"

// " * Origin:" at the start, without regard to case.
bool isOriginLine(std::string_view text);
// "---" alone or "--- " at the start.
bool isTearLine(std::string_view text);

// The last tear line and origin met by a real-body write, each with its line
// end, until a real-body read uses them.
struct KeptEnding {
    std::optional<std::string> tearLine;
    std::optional<std::string> origin;
};

// The text of the body without control lines (as bodyFileText), and without
// its tear line and origin, which replace the kept ones.
std::string realBodyText(const EditLines& lines, KeptEnding& kept);

// A real body read from a file: its own tear and origin lines are removed (a
// text of nothing else keeps one empty line), then the kept tear line and the
// kept origin are appended, and the kept ones are used up.
EditLines withKeptEnding(EditLines lines, KeptEnding& kept);
