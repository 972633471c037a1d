#pragma once
// Configuration (and later message base) reports as message boxes while the
// screen is up; one line each on a stream while it is not, so that a run from
// a script never waits for a key.

#include <cstdio>

#include "config/reporter.h"

class ScreenReporter : public Reporter {
public:
    explicit ScreenReporter(const LanguageTexts* texts, FILE* fallback = stderr)
        : texts_(texts), fallback_(texts, fallback) {}
    void reportArgs(int textNumber, std::span<const TextArg> args) override;
    int count() const { return count_; }

private:
    const LanguageTexts* texts_;
    StreamReporter fallback_;
    int count_ = 0;
};
