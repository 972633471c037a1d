/*
 * Turns the line list into one text, puts it in a file, and builds a line list again from such a
 * file. Writing gathers the whole text in memory before the first byte goes out. Reading collects
 * characters across fixed-size pieces, so a line may be longer than one piece.
 */
#include "messages/editor/body_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

std::string bodyFileText(const EditLines& lines) {
    std::string out;
    for (const EditLine& line : lines) {
        if (!line.text.empty() && line.text[0] == '\x01') continue;
        const size_t end = line.text.find('\n');
        // The line feed is included: "ab\ncd" gives "ab\n". A soft line has none, so the next
        // line's text follows it directly.
        out.append(line.text, 0, end == std::string::npos ? std::string::npos : end + 1);
    }
    return out;
}

bool writeBodyFile(const EditLines& lines, const std::string& path) {
    ::unlink(path.c_str());
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    const std::string out = bodyFileText(lines);
    bool ok = true;
    // write may take only part of the text, so `done` marks where the next call resumes; an
    // interrupted call is repeated with nothing advanced.
    for (size_t done = 0; ok && done < out.size();) {
        const ssize_t n = ::write(fd, out.data() + done, out.size() - done);
        if (n < 0 && errno == EINTR) continue;
        ok = n > 0;
        if (ok) done += size_t(n);
    }
    // close comes first in the condition so that the descriptor is released after a failed write
    // too.
    return ::close(fd) == 0 && ok;
}

std::optional<EditLines> readBodyFile(const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    EditLines lines;
    std::string line;
    bool open = false;  // a line has begun
    char piece[4096];
    size_t n;
    while ((n = std::fread(piece, 1, sizeof piece, file)) > 0) {
        for (size_t i = 0; i < n; ++i) {
            const char c = piece[i];
            open = true;
            if (c != '\n') {
                line += c;
                continue;
            }
            // The test looks at the collected line, not at the piece, so a CR LF split between two
            // reads still counts as one line end.
            if (!line.empty() && line.back() == '\r') line.pop_back();
            lines.push_back(makeEditLine(line + '\n'));
            line.clear();
            open = false;
        }
    }
    std::fclose(file);
    if (open) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(makeEditLine(line + '\n'));
    }
    // The empty line after the last line end is no line of its own, unless
    // the file is empty.
    if (lines.empty()) lines.push_back(makeEditLine("\n"));
    return lines;
}
