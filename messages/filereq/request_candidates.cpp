/*
 * Collects the words of a message body that look like file names with a known extension, to be
 * offered as requests. Each line is scanned by itself and adds its finds in reading order,
 * duplicates included. FILES is added last, so the result is never empty.
 */
#include "messages/filereq/request_candidates.h"

#include <string_view>

#include "foundation/text_utils.h"

namespace {

bool isAsciiAlnum(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); }

bool isSeparator(char c) {
    return std::string_view(";,=+<>|\"()[] \\/").find(c) != std::string_view::npos;
}

void scanLine(std::string_view line, const std::vector<std::string>& extensions, std::vector<std::string>& out) {
    // Only the text of the line: what follows its line end is not part of it.
    line = line.substr(0, line.find_first_of("\r\n"));
    size_t i = 0;
    while (i < line.size()) {
        if (!isAsciiAlnum(line[i])) {
            ++i;
            continue;
        }
        const size_t start = i;
        // A name runs from a letter or digit to the next separator, and each dot in it is tested
        // against the extensions, which must therefore begin with the dot. With .zip and .arj,
        // a.zip.arj gives both a.zip and a.zip.arj. The match ends with the extension, so
        // foo.zipped gives foo.zip.
        for (; i < line.size() && !isSeparator(line[i]); ++i) {
            if (line[i] != '.') continue;
            for (const std::string& extension : extensions) {
                if (extension.empty() || !equalsNoCase(line.substr(i, extension.size()), extension)) continue;
                out.emplace_back(line.substr(start, i + extension.size() - start));
                break;
            }
        }
        if (i < line.size()) ++i;  // past the separator
    }
}

}  // namespace

std::vector<std::string> requestCandidates(const TextLines& body, const std::vector<std::string>& extensions) {
    std::vector<std::string> candidates;
    for (const TextLine& line : body) scanLine(line.text, extensions, candidates);
    candidates.emplace_back("FILES");
    return candidates;
}
