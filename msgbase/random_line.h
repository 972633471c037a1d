#pragma once
// A random line of a text file, for origin and tagline files.

#include <random>
#include <string>

// cachedCount: 0 when the caller does not know the file's line count yet; it is
// filled in for the next call. The result is line n (1-based) for a random n
// modulo the count, or the last line when n is 0, trailing blanks removed;
// empty for an unreadable or empty file.
std::string randomLine(const std::string& file, int& cachedCount, std::mt19937& random);
