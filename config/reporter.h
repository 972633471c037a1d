#pragma once
// The one channel through which configuration reading (and later the message
// bases) report problems: a language text number and its printf arguments.
// The screen shows these as message boxes once it exists; until then, and
// whenever standard input or output is not a terminal, each report is one
// line on standard error.

#include <cstdio>
#include <span>
#include <string>

#include "config/text_format.h"
#include "config/text_ids.h"

class LanguageTexts;

class Reporter {
public:
    virtual ~Reporter() = default;

    template <typename... Args>
    void report(int textNumber, const Args&... args) {
        if constexpr (sizeof...(Args) == 0) {
            reportArgs(textNumber, {});
        } else {
            const TextArg list[] = {TextArg(args)...};
            reportArgs(textNumber, std::span<const TextArg>(list, sizeof...(Args)));
        }
    }

    virtual void reportArgs(int textNumber, std::span<const TextArg> args) = 0;
};

// The text of a report: the language text filled with the arguments, or, when
// the language file has no such text, "[text N]" followed by the arguments.
std::string reportText(const LanguageTexts* texts, int textNumber, std::span<const TextArg> args);

// One line per report on a stream (standard error by default).
class StreamReporter : public Reporter {
public:
    explicit StreamReporter(const LanguageTexts* texts, FILE* stream = stderr)
        : texts_(texts), stream_(stream) {}
    void reportArgs(int textNumber, std::span<const TextArg> args) override;
    int count() const { return count_; }

private:
    const LanguageTexts* texts_;
    FILE* stream_;
    int count_ = 0;
};

// Swallows every report; counts them (fuzzing, benchmarks).
class NullReporter : public Reporter {
public:
    void reportArgs(int, std::span<const TextArg>) override { ++count_; }
    int count() const { return count_; }

private:
    int count_ = 0;
};
