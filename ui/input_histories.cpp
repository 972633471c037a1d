#include "ui/input_histories.h"

namespace {
InputHistories* g_histories = nullptr;
}

void bindInputHistories(InputHistories* histories) { g_histories = histories; }

TStringList* inputHistory(int kind) { return g_histories ? g_histories->at(kind) : nullptr; }
