#pragma once
// What the reader keeps between its runs for the whole program run: the
// find text, the services of other parts of the program that some reader commands start
// (composing, printing, external programs, the bulk operations of the message
// list), and the search. The program owns one session and installs the reader with it.

#include <functional>
#include <optional>
#include <string>
#include <unordered_map>

#include "messages/search/search_model.h"
#include "screens/area_visit.h"

// Services the reader calls but does not own. An unset one makes its commands
// do nothing.
struct ReaderServices {
    // Commands that compose, save, print, decode, search or run programs
    // (READnewmsg, READreplymsg, READquotemsg, READwritemsg, READdecode, ...):
    // the command number and the message on screen (null when none). Returns
    // true when the area may have changed, so the reader refreshes.
    std::function<bool(AreaVisit& visit, int command, const MsgHeader* current)> command;
    // READmemreadbody, READmemreadrealbody: a text the reader shows in place
    // of the message's body (from the top, not saved); nothing leaves it.
    std::function<std::optional<TextLines>(AreaVisit& visit, int command, const MsgHeader& current)> shownBody;
};

class ReaderSession {
public:
    static constexpr size_t kSearchTextLimit = 44;

    // READfindtext: highlighted in every message until changed.
    std::string searchText;
    // The search manager's sets and options and the run in progress.
    SearchState search;
    ReaderServices services;
};

// Runs the reader on the visit's area (see ReaderRunner).
int runReader(AreaVisit& visit, ReaderMode mode, ReaderSession& session);
// The runner the program installs for the area visit; the session must
// outlive it.
ReaderRunner makeReaderRunner(ReaderSession& session);

// Lets the message list's header box show a message as the reader does
// (ScreenHooks::readShownHeader).
void installShownHeaderReading(ProgramContext& program);
