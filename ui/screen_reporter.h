#pragma once
// Configuration (and later message base) reports as message boxes while the
// screen is up; one line each on a stream while it is not, so that a run from
// a script never waits for a key.

#include <cstdio>
#include <string>
#include <vector>

#include "config/reporter.h"

class ScreenReporter : public Reporter {
public:
    explicit ScreenReporter(const LanguageTexts* texts, FILE* fallback = stderr)
        : texts_(texts), fallback_(texts, fallback) {}
    void reportArgs(int textNumber, std::span<const TextArg> args) override;
    int count() const { return count_; }

    // While collecting (the start-up), the first kShownOneByOne reports are
    // boxes as they come; the others wait, and finishing shows them in one
    // scrolling list, so a damaged configuration costs a few keys instead of
    // one per line.
    static constexpr int kShownOneByOne = 3;
    void startCollecting();
    void finishCollecting();
    // A report longer than this keeps its beginning and its end (where the
    // line number is) around an ellipsis.
    static constexpr size_t kLongestReport = 300;

private:
    void showCollected();

    const LanguageTexts* texts_;
    StreamReporter fallback_;
    int count_ = 0;
    bool collecting_ = false;
    int shownWhileCollecting_ = 0;
    std::vector<std::string> collected_;
};
