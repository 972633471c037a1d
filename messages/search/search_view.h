#pragma once
// The search on screen: the manager window (READsearchmanager) with its set
// editor, the quick search prompt, and the progress box of a run. The reader
// moves to a hit that is to be shown and, while the search is active, goes on
// with it on its next- and previous-message keys.

#include <string>

#include "messages/search/search_run.h"
#include "screens/program_context.h"

// The manager window; F10 or Ctrl+Enter with at least one set starts the
// search (Esc: no search, the outcome ends Finished with nothing found).
SearchOutcome openSearchManager(ProgramContext& program, SearchState& state, const ReaderPlace& place,
                                std::string& highlight);

// The run and its continuation with the progress box: text 226 when a show
// search runs out or an action found nothing, text 284 after an action.
SearchOutcome runSearchOnScreen(ProgramContext& program, SearchState& state, const ReaderPlace& place,
                                std::string& highlight);
SearchOutcome continueSearchOnScreen(ProgramContext& program, SearchState& state, const ReaderPlace& place,
                                     std::string& highlight, bool reverse);
