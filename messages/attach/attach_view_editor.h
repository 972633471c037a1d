#pragma once
// The editor's file commands: importing a file (text, as quote, uuencoded,
// base64), exporting the marked block, and the programs the editor starts.

#include <string>

#include "messages/editor/editor_view.h"

enum ImportKind : int { ImportText = 1001, ImportQuote = 1002, ImportUuencoded = 1003, ImportBase64 = 1004 };

// Inserts the file after the cursor line, each line rewrapped to the margin
// when longer; framed text gets IMPORTBEGIN and IMPORTEND. False (and the
// cannot-open message) when the file cannot be read.
bool importFile(EditorView& editor, const std::string& file, int kind, bool framed);

// Writes the marked block to file in the mode asked; false when nothing was written.
bool exportBlock(EditorView& editor, const std::string& file);

// EDITimport, EDITexport, EDITdosshell, EDITrunexternal and EDITfiledelete
// for the editors of this session.
void installAttachmentServices(EditorSession& session);
