#pragma once
// The windows in which the user builds a composition's file list: the
// request window (the names a message offers on the left, the requests on
// the right), the attach window (a file picker on the left, the files to
// send on the right), the small dialog for one requested name and its
// password, and Ctrl+A of the header dialog, which picks the kind and opens
// the right window.

#include <cstdint>
#include <string>
#include <vector>

#include "messages/compose/composition.h"
#include "messages/compose_view/header_dialog_hooks.h"
#include "screens/program_context.h"

// The help topic of the file-list windows.
inline constexpr int kFileListHelp = 10;

// The request window over candidates and requests: Enter on a candidate
// moves it to the requests, Enter/Ins/Del on the requests edit, add and
// remove (a removed name goes back to the candidates). Both lists are changed
// in place; CommandAccept (F10, Ctrl-Enter) or CommandReject (Esc).
int editRequestList(ProgramContext& program, std::vector<std::string>& candidates, std::vector<FileEntry>& requests);

// The attach window: Enter in the picker adds its file (once), Ins adds a
// typed name, Enter changes one, Del removes one. The list is changed in
// place; CommandAccept or CommandReject.
int editAttachList(ProgramContext& program, std::vector<FileEntry>& files);

// The name and password of one request; true when accepted (the entry then
// holds the fields, each at most 31 characters).
bool editRequestEntry(ProgramContext& program, FileEntry& entry);

// Ctrl+A of the header dialog on the boxes as they stand: the kind (the
// checked box, attach before request, else asked), the question before a
// list of the other kind is emptied, then the window of that kind. Returns
// the kind edited, or FileListNone when the user backed out first. The
// composition's fileKind follows the list: the kind while it holds files,
// FileListNone when it is empty.
int editFileList(ProgramContext& program, uint32_t attributes, Composition& composition);

// Sets the header dialog's Ctrl+A to editFileList; program must outlive hooks.
void installFileListHook(HeaderDialogHooks& hooks, ProgramContext& program);
