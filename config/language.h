#pragma once
// The language file "lectrn.lng": every user-visible text by number and the
// initial colour table. Layout (little-endian): 8 bytes not examined, revision
// (int16, must be 6) at 8, colour entries 1 to 128 at 10, a 32-bit value at
// 138 and the CRC-32 at 142; from 146 on length-prefixed texts, numbered from 0.

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "config/colour_table.h"
#include "config/text_ids.h"

constexpr int kLanguageRevision = 6;
constexpr size_t kLanguageHeaderSize = 146;
constexpr size_t kLanguageColourOffset = 10;
constexpr size_t kLanguageStampOffset = 138;
constexpr size_t kLanguageCrcOffset = 142;
constexpr const char* kLanguageFileName = "lectrn.lng";

class LanguageTexts {
public:
    // The text with this number, or nullptr when the file has none (or an empty one).
    const char* text(int number) const;
    size_t size() const { return texts_.size(); }
    // Appends the next text in file order; an empty text is an absent one.
    void append(std::string_view text);
    void clear() { texts_.clear(); present_.clear(); }

private:
    std::vector<std::string> texts_;
    std::vector<bool> present_;
};

enum class LanguageStatus { Ok, OpenFailed, BadHeader, BadCrc };

// Reads a language file from an open stream into texts and the colour table
// (entries 1 to 128; entry 0 is left alone). Texts and colours are only
// replaced when the file is valid.
LanguageStatus readLanguage(FILE* file, LanguageTexts& texts, ColourTable& colours);
LanguageStatus readLanguageFile(const std::string& path, LanguageTexts& texts, ColourTable& colours);

// "lectrn.lng" in the current directory when it exists there, else in homeDirectory.
std::string languageFilePath(const std::string& homeDirectory);

// Loads the language file for the program. Every failure prints its message on
// standard output and ends the process with exit code 1. Returns the path read,
// which saveColours writes back to.
std::string loadLanguage(const std::string& homeDirectory, LanguageTexts& texts, ColourTable& colours);

// Writes colour entries 1 to 128 back into the header of the language file.
// Failures are ignored (the result says whether it worked).
bool saveColours(const std::string& path, const ColourTable& colours);

// Writes copy as the language file source with these colours, for a user who
// may not write source (an installed copy). The copy is replaced whole, so a
// failure leaves the one before it; false on any failure.
bool saveColoursCopy(const std::string& source, const std::string& copy, const ColourTable& colours);

// The bytes of a language file with these texts (index = number; empty = absent)
// and colours; used by the build tool and by tests.
std::string buildLanguageFile(const std::vector<std::string>& texts, const ColourTable& colours,
                              uint32_t stamp);
