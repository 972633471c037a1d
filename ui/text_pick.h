#pragma once
// A pop-up pick list of plain texts in the INFO colours (the address book,
// the choice lists of origin, tagline and tear line, and the like).

#include <string>
#include <vector>

// The list from column x, row y, `columns` wide, with at most maxRows texts
// showing at once, `preselect` selected; the chosen index, or -1 for Esc (and
// for an empty list).
int pickFromTexts(const std::vector<std::string>& texts, int x, int y, int columns, int maxRows, int preselect,
                  const char* title = nullptr);
