#pragma once
// Body lines from texts and back, for tests that compare bodies as texts.

#include <string>
#include <vector>

#include "messages/text/edit_line.h"

namespace test_support {

inline EditLines linesOf(const std::vector<std::string>& texts) {
    EditLines lines;
    for (const std::string& text : texts) lines.push_back(makeEditLine(text));
    return lines;
}

inline std::vector<std::string> textsOf(const EditLines& lines) {
    std::vector<std::string> texts;
    for (const EditLine& line : lines) texts.push_back(line.text);
    return texts;
}

}  // namespace test_support
