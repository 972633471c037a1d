#pragma once
// Notices about a message base that opens but is not whole (an index that lost
// records, say): the user learns of it and can repair the base with the
// tosser's tools. A base is opened again at every visit and scan, so each
// notice is given once per run for the same base; the program installs the
// reporter (message boxes while the screen is up), and without one notices go
// nowhere.

#include <span>
#include <string>

#include "config/reporter.h"

// Also forgets which notices were given. Null drops every notice.
void setBaseNoticeReporter(Reporter* reporter);

// Reports language text textNumber with args unless a notice for base (its
// directory or file) was given already.
void reportBaseNoticeArgs(const std::string& base, int textNumber, std::span<const TextArg> args);

template <typename... Args>
void reportBaseNotice(const std::string& base, int textNumber, const Args&... args) {
    const TextArg list[] = {TextArg(args)...};
    reportBaseNoticeArgs(base, textNumber, std::span<const TextArg>(list, sizeof...(Args)));
}
