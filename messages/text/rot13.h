#pragma once
// ROT13, the FidoNet way of hiding spoilers: letters move 13 places; the tear
// line and the address part of the origin line are left alone so that the
// message still says where it came from. Applying it twice restores the text.

#include <string>

#include "msgbase/msg_base.h"

// One line in place (control lines included: the caller skips those).
void rot13Line(std::string& line);
// Every line of the list that is not a kludge line (starting with ^A or
// marked as kludge by the reader, TextLine::kludge).
void applyRot13(TextLines& lines);
