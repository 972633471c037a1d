#pragma once
// READdecode: the uuencoded files and base64 MIME parts of a message, each
// written (after the questions) into the current directory under its name
// without any directory part.

#include <string>

#include "msgbase/msg_base.h"
#include "screens/program_context.h"

// Decodes into directory (normally "."); the number of files written.
int decodeFiles(ProgramContext& program, const TextLines& body, const std::string& directory = ".");
