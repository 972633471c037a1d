#pragma once
// Crossposts typed into a text: "XC: TAG, OTHER.*, #HIDDEN, >, <file".

#include <string_view>
#include <vector>

#include "messages/compose/save_context.h"

// A line starting with "XC:", "CP:" or "XP:" (without case).
bool isCrosspostLine(std::string_view line);

// Adds the areas named by the text after the three characters to list: a tag,
// a pattern (every area whose tag matches), '>' (an area the user picks), a
// '#' before a tag (a hidden crosspost) or a '<'/'@' file of such entries. An
// area already listed only takes the new hidden flag; unknown tags are left out.
void addCrosspostAreas(std::string_view text, const AreaTable& areas, SaveInteraction& interaction,
                       std::vector<SaveArea>& list);

// "Original message posted in" the first area and "Crossposted in" each
// further one, for the areas that are not hidden.
TextLines crosspostNoteLines(const std::vector<SaveArea>& list);
