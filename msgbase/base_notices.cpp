/*
 * Passes notices on to one shared reporter and remembers which bases had theirs.
 */
#include "msgbase/base_notices.h"

#include <set>

namespace {

struct NoticeState {
    Reporter* reporter = nullptr;
    std::set<std::string> given;
};

NoticeState& notices() {
    static NoticeState state;
    return state;
}

}  // namespace

void setBaseNoticeReporter(Reporter* reporter) {
    notices().reporter = reporter;
    notices().given.clear();
}

void reportBaseNoticeArgs(const std::string& base, int textNumber, std::span<const TextArg> args) {
    NoticeState& state = notices();
    // The base alone is the key, so a different text for it is dropped too; without a reporter
    // nothing is remembered.
    if (!state.reporter || !state.given.insert(base).second) return;
    state.reporter->reportArgs(textNumber, args);
}
