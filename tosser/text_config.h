#pragma once
// Pieces the importers of the Linux tossers' text configurations share:
// reading whole lines of any length (a line too long to be one, or one with
// binary bytes, is reported with its number and skipped), splitting a line into
// words, and the areas gathered so that the netmail area goes in first.

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "tosser/import_context.h"

constexpr size_t kTextConfigLineLimit = 4096;

// Calls onLine(text, number) for each usable line, CR/LF cut. False, with
// MsgCannotRead, when the file cannot be read. Only the first unusable line
// of a file is reported: a binary file would otherwise give one report a line.
bool forEachTextConfigLine(const std::string& file, ImportContext& context,
                           const std::function<void(const std::string&, unsigned)>& onLine);

// The words of a line: blanks separate, double quotes keep blanks together.
std::vector<std::string> configWords(const std::string& line);

// The group key of a tosser's group name: its first character, letters
// upper-cased ("FidoNet" and "f" both give F); 'A' when there is none.
int16_t groupKeyOf(const std::string& name);

// The netmail area first, then the others in their order.
class ImportedAreas {
public:
    void add(AreaDef area);
    void addTo(ImportContext& context);

private:
    std::optional<AreaDef> netmail_;
    std::vector<AreaDef> areas_;
};
