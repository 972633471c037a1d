#pragma once
// The origin, tagline and tear line of a message being written: taken from
// the area's lists (or the global ones) by the area's stored choice or at
// random, file entries giving a random line of their file.

#include <random>
#include <string>
#include <string_view>
#include <vector>

#include "config/area_def.h"
#include "config/settings.h"

enum class ChoiceList { Origin, Tagline, Tearline };

// The area's list of that kind, or the global one when the area's group has none.
const std::vector<TextSource>& choiceListOf(ChoiceList list, const AreaDef& area, const Settings& settings);

// The candidate text of one entry: a text entry as it is, a file entry one of
// its file's lines at random (the file's line count is kept in the entry).
std::string sourceText(const TextSource& source, std::mt19937& random);

// The area's own origin once READchangeorigin chose one, or when there is no
// origin list; else an entry drawn at random (a file entry: a line of at most
// 79 characters).
std::string chooseOrigin(const AreaDef& area, const Settings& settings, std::mt19937& random);

// "... " and the chosen or a random entry, 75 characters in all; empty
// without a tagline list.
std::string chooseTagline(const AreaDef& area, const Settings& settings, std::mt19937& random);

// The chosen or a random entry, cut to 79 characters, with its tokens
// expanded; the long product id without a tear-line list.
std::string chooseTearline(const AreaDef& area, const Settings& settings, std::mt19937& random);

// Every "@longpid", "@pid" and "@version" (without regard to case) replaced
// by the long product id, the short one and the version; "@@" stays as it is.
std::string expandTearline(std::string_view text);
