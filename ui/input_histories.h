#pragma once
// The input-history lists of the dialogs' input lines. The program makes the
// five lists at start-up and drops them at shutdown; a dialog asks for the one
// its input belongs to and gets none while they do not exist.

#include <array>
#include <cstddef>

#include "ui/ptr_list.h"

enum InputHistoryKind : int {
    HistoryFileNames = 0,  // file names typed into any file prompt
    HistorySearchFor = 1,  // search texts (preloaded by SEARCHFOR)
    HistoryFindText = 2,   // the reader's find text
    HistoryFourth = 3,     // not yet given to an input
    HistoryFifth = 4,      // not yet given to an input
};
inline constexpr int kInputHistoryCount = 5;

class InputHistories {
public:
    InputHistories() = default;
    InputHistories(const InputHistories&) = delete;
    InputHistories& operator=(const InputHistories&) = delete;

    TStringList* at(int kind) {
        return kind >= 0 && kind < kInputHistoryCount ? &lists_[size_t(kind)] : nullptr;
    }

private:
    std::array<TStringList, kInputHistoryCount> lists_;
};

// Null unbinds; the lists must outlive the binding.
void bindInputHistories(InputHistories* histories);
// The list of this kind, null when none is bound.
TStringList* inputHistory(int kind);
