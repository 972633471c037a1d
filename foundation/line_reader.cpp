/*
 * Reads a stream byte by byte into lines of limited length; next leaves the rest of an overlong
 * line for the following call, while nextWhole uses next and then discards it.
 */
#include "foundation/line_reader.h"

// A limit of 0 would make next report the end at once.
LineReader::LineReader(const std::string& path, size_t limit)
    : file_(openShared(path, "rb")), limit_(limit ? limit : 1) {}

bool LineReader::next(std::string& line) {
    line.clear();
    if (!file_) return false;
    int c;
    bool any = false;
    while (line.size() < limit_ && (c = std::fgetc(file_.get())) != EOF) {
        any = true;
        if (c == '\n') break;
        line.push_back(char(c));
    }
    if (!any) return false;
    ++lineNumber_;
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    return true;
}

bool LineReader::nextWhole(std::string& line, bool& tooLong) {
    tooLong = false;
    if (!next(line)) return false;
    if (line.size() < limit_) return true;
    // The piece filled the buffer: drop whatever is left of this line.
    int c;
    // At limit 5, "hello\r\n" is whole: only its line end is left.
    while ((c = std::fgetc(file_.get())) != EOF && c != '\n')
        if (c != '\r') tooLong = true;
    return true;
}
