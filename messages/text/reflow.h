#pragma once
// Rewrapping a paragraph of a body being written. Typing and deleting in the
// editor, quoting and the templates all rewrap through this one routine, so a
// paragraph breaks the same way whichever of them touched it last.

#include <cstddef>

#include "messages/text/edit_line.h"

// Rewraps in place, from `line` to the end of its paragraph, to `width`
// columns; true when anything changed. A line at least `width` long breaks by
// the display wrap rule and hands the text after the break to the next soft
// line of the same kind (quote or not), or to a new line; a shorter soft line
// pulls words back from the line after it. Quote prefixes stay in front of
// every line, and a quote line never takes text from a line that is not one
// (or the other way round).
bool reflow(EditLines& lines, EditLines::iterator line, size_t width);
