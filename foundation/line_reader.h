#pragma once
// Reads a text file line by line the way a fixed line buffer would: a line
// longer than the limit comes back in pieces of at most `limit` characters
// (or, read with nextWhole, cut at the limit and counted as one line).
// CR and LF at the end of a line are removed.

#include <cstdio>
#include <string>

#include "foundation/shared_file.h"

class LineReader {
public:
    LineReader(const std::string& path, size_t limit);
    bool isOpen() const { return file_ != nullptr; }
    // False at the end of the file.
    bool next(std::string& line);
    // The next line whole, as one line however long it is: at most `limit`
    // characters of it are kept and `tooLong` tells that the rest was dropped.
    bool nextWhole(std::string& line, bool& tooLong);
    unsigned lineNumber() const { return lineNumber_; }

private:
    FilePtr file_;
    size_t limit_;
    unsigned lineNumber_ = 0;
};
