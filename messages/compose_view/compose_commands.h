#pragma once
// The composing commands of the reader, the message list (through the
// reader) and the area list: new messages, replies with and without quote,
// comments (also into another area), forwards, and changing a stored
// message's header or text. The program owns one ComposingScreens for the
// run: it keeps the one editors' session of the run (clipboard and services)
// and the hooks the header dialog borrows.

#include <cstddef>
#include <functional>

#include "messages/compose/save_context.h"
#include "messages/compose_view/header_dialog_hooks.h"
#include "messages/editor/editor_view.h"
#include "messages/reader/reader_session.h"

class ComposingScreens {
public:
    // The program installs the editor's services (attachments, external
    // programs) into `editors`.
    explicit ComposingScreens(ProgramContext& program);
    ComposingScreens(const ComposingScreens&) = delete;
    ComposingScreens& operator=(const ComposingScreens&) = delete;

    // The reader's writing commands go here; other commands go on to the
    // services installed before. The area list's new message too.
    void install(ReaderServices& reader);

    // One writing command on the visit's message on screen (null: none):
    // handled tells whether it was one of the commands composing carries out
    // (deleting and printing are not; a file request is, from the names the
    // message offers); the result is true when something was written, so
    // that the reader refreshes.
    bool command(AreaVisit& visit, int command, const MsgHeader* current, bool& handled);

    // READnewmsg from the area list: a new message in that area.
    void newMessageIn(size_t areaIndex);

    // READchangeheader and READchangemsg on message `number` (relative) of
    // the open base of the area; true when the change was saved.
    bool changeHeader(MsgBase& base, size_t areaIndex, int number);
    bool changeMessage(MsgBase& base, size_t areaIndex, int number);

    // Runs save with the saving context of the screen (its menus, wait box
    // and reporter) and gives its result: for the other commands that save
    // over a stored message (READreadbody).
    bool withSaving(const std::function<bool(SaveContext&)>& save);

    ProgramContext& program;
    EditorSession editors;
    // The nodelist lookup and the file-list windows fill these.
    HeaderDialogHooks hooks;
};
