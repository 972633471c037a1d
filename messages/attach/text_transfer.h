#pragma once
// Text going into and out of a body being written: the lines framing an
// imported file, and marked lines written to a file so that a paragraph of
// soft lines becomes one line.

#include <string>

#include "messages/text/edit_line.h"

// IMPORTBEGIN / IMPORTEND with every "@filename" replaced by the file's name
// without directory, then every "@file" by the name as given; a line end added.
std::string importFrameLine(const std::string& frame, const std::string& file);

// Each line up to its first line feed, with one line feed when it had one; a
// quote line without a hard return gets one too; a soft line goes on into the next.
std::string exportedText(const EditLines& lines);
