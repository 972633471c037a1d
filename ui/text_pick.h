#pragma once
// A pop-up pick list of plain texts in the INFO colours (the address book,
// the choice lists of origin, tagline and tear line, and the like).

#include <string>
#include <vector>

#include "ui/ptr_list.h"

// Texts as the items of a pick list; the list points into its own copies.
class TextItems : public TPtrList {
public:
    explicit TextItems(std::vector<std::string> texts) : storage_(std::move(texts)) {
        for (std::string& s : storage_) add(s.data());
    }

private:
    std::vector<std::string> storage_;
};

// The list from column x, row y, `columns` wide, with at most maxRows texts
// showing at once, `preselect` selected; the chosen index, or -1 for Esc (and
// for an empty list).
int pickFromTexts(const std::vector<std::string>& texts, int x, int y, int columns, int maxRows, int preselect,
                  const char* title = nullptr);
