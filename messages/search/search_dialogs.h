#pragma once
// The dialogs of the search manager: a criterion (its text and the flag menu)
// and the options of a run.

#include "messages/search/search_model.h"
#include "screens/program_context.h"

// Help topics of the search windows.
enum SearchHelp : int { HelpSearchManager = 1006, HelpSearchCriterion = 1007, HelpSearchOptions = 1008,
                        HelpQuickSearch = 1009 };

// The criterion dialog. True when the criterion has a text that is not blank
// (also when the dialog was left with Esc); false for a blank text left with Esc.
bool editCriterion(ProgramContext& program, SearchCriterion& criterion);

// The flag toggle menu; it opens again until one of the five fields is chosen.
uint8_t chooseSearchFlags(ProgramContext& program, uint8_t flags);

// The options dialog; the choices are always kept. Copy and move then ask
// for the target area.
void editSearchOptions(ProgramContext& program, SearchOptions& options);

// The label and value of an option, as the manager's summary shows them.
const char* scopeText(const ProgramContext& program, int scope);
const char* startText(const ProgramContext& program, int start);
const char* directionText(const ProgramContext& program, int direction);
const char* actionText(const ProgramContext& program, int action);
