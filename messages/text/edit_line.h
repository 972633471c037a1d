#pragma once
// A line of a message body being written: the editor, the templates and
// quoting all build and change bodies as lists of these. A line that ends
// with a hard return carries a trailing '\n'; a line without one is soft and
// continues on the next line, so it may be rewrapped.

#include <list>
#include <string>

#include "msgbase/msg_base.h"

struct EditLine {
    std::string text;
    bool isQuote = false;  // the quote test of the text, taken when the line is stored
    bool marked = false;   // part of the editor's marked block
};
using EditLines = std::list<EditLine>;

// A stored line with its quote flag taken from its text.
EditLine makeEditLine(std::string text);

EditLines toEditLines(const TextLines& lines);
TextLines toTextLines(const EditLines& lines);

inline bool hasHardReturn(const EditLine& line) {
    return !line.text.empty() && line.text.back() == '\n';
}
