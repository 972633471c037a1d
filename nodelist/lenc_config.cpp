/*
 * Turns the text of a configuration file into a LencConfig. ConfigReader takes one line at a time,
 * splits it into at most four words and acts on the first, collecting the results in config_. A
 * problem in a line is printed and counted in config_.errors and reading goes on, except that one
 * nodelist too many ends it. A wildcard file name is resolved while its line is handled, so a
 * NodelistSource already holds the chosen path.
 */
#include "nodelist/lenc_config.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "foundation/text_utils.h"
#include "nodelist/compiled_files.h"
#include "nodelist/nodelist_parser.h"

namespace {

bool isWordSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

// The keyword and up to three arguments.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    // The views point into the caller's line and last only as long as it does. A fifth word and
    // whatever follows it is dropped without an error.
    while (out.size() < 4) {
        while (i < line.size() && isWordSeparator(line[i])) ++i;
        if (i >= line.size()) break;
        size_t start = i;
        while (i < line.size() && !isWordSeparator(line[i])) ++i;
        out.push_back(line.substr(start, i - start));
    }
    return out;
}

// Only digits, and small enough for a zone number.
std::optional<uint16_t> zoneNumber(std::string_view text) {
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + uint32_t(c - '0');
        // Tested after each digit, so value is at most 65535 * 10 + 9 before the test and cannot
        // overflow 32 bits: 65535 passes, 65536 does not.
        if (value > 0xFFFF) return std::nullopt;
    }
    return uint16_t(value);
}

long extensionNumber(const std::string& name) {
    size_t dot = name.rfind('.');
    if (dot == std::string::npos) return 0;
    return parseLong(std::string_view(name).substr(dot + 1));
}

// Reads one physical line; a line longer than the limit keeps its first
// kLencLineLimit characters (the rest is not read as a line of its own, which
// would turn the tail of a long path into a keyword).
bool readLine(std::FILE* f, std::string& line) {
    line.clear();
    int c;
    bool any = false;
    while ((c = std::fgetc(f)) != EOF) {
        any = true;
        if (c == '\n') break;
        if (line.size() < kLencLineLimit) line.push_back(char(c));
    }
    // As in a C line buffer, a NUL ends the text of the line.
    line.resize(std::min(line.size(), line.find('\0')));
    // A blank line still gives true, so it is not taken for the end of the file; neither is a last
    // line without a line feed.
    return any;
}

class ConfigReader {
public:
    ConfigReader(std::FILE* out, int dayOfYear) : out_(out), day_(dayOfYear) {}

    LencConfig read(const std::string& fileName) {
        FilePtr f(openShared(fileName, "r"));
        if (!f) {
            std::fprintf(out_, "Error opening configuration %s.\n", fileName.c_str());
            ++config_.errors;
            return config_;
        }
        std::string line;
        int number = 0;
        while (readLine(f.get(), line)) {
            ++number;
            if (!handle(line, number)) break;
        }
        return config_;
    }

private:
    void syntaxError(std::string_view word, int line) {
        std::fprintf(out_, "Syntax error '%.*s', line %i.\n", int(word.size()), word.data(), line);
        ++config_.errors;
    }

    // False when reading must stop.
    bool handle(std::string_view line, int number) {
        static constexpr std::string_view kCommentMarks = "#%*+-/:;<>|";
        // These marks count only in the first column: "# x" is skipped, while " # x" is reported
        // as unknown keyword '#'. A ';' further on cuts the line there.
        if (!line.empty() && kCommentMarks.find(line[0]) != std::string_view::npos) return true;
        line = line.substr(0, line.find(';'));
        std::vector<std::string_view> w = words(line);
        if (w.empty()) return true;
        std::string_view keyword = w[0];
        if (equalsNoCase(keyword, "NODELIST")) {
            // Tested before the file name, so a surplus line stops the reading even when it has no
            // name.
            if (config_.nodelists.size() >= kMaxNodelists) {
                std::fprintf(out_, "Too many nodelists.\n");
                ++config_.errors;
                return false;
            }
            // Without a file name there is nothing to enter.
            if (w.size() < 2) {
                syntaxError(keyword, number);
                return true;
            }
            NodelistSource source;
            source.path = chooseNodelistFile(std::string(w[1]), day_);
            if (w.size() > 2) {
                std::string_view option = w[2];
                if (std::optional<uint16_t> zone = zoneNumber(option)) {
                    source.defaultZone = *zone;
                } else if (equalsNoCase(option, "Points24")) {
                    source.layout = kLayoutPoints24;
                    // Only a preset: in "NODELIST p.* Points24 5" the fourth word replaces it,
                    // giving zone 5.
                    source.defaultZone = 2;
                } else if (equalsNoCase(option, "Boss")) {
                    source.layout = kLayoutBoss;
                } else {
                    // The source is still entered, with its defaults, but the counted error makes
                    // runLenc return before compiling.
                    syntaxError(option, number);
                }
            }
            if (w.size() > 3) {
                if (std::optional<uint16_t> zone = zoneNumber(w[3]))
                    source.defaultZone = *zone;
                else
                    syntaxError(w[3], number);
            }
            config_.nodelists.push_back(std::move(source));
        } else if (equalsNoCase(keyword, "NODEPATH") || equalsNoCase(keyword, "INCLUDE") ||
                   equalsNoCase(keyword, "EXCLUDE")) {
            if (w.size() < 2) {
                syntaxError(keyword, number);
                return true;
            }
            // Copied, because the words are views into the line buffer of read, which the next
            // line overwrites.
            std::string value(w[1]);
            // A later NODEPATH replaces an earlier one; INCLUDE and EXCLUDE patterns add up in
            // file order.
            if (equalsNoCase(keyword, "NODEPATH"))
                config_.outputDirectory = value;
            else if (equalsNoCase(keyword, "INCLUDE"))
                config_.includes.push_back(value);
            else
                config_.excludes.push_back(value);
        } else {
            std::fprintf(out_, "Unknown keyword '%.*s', line %i.\n", int(keyword.size()), keyword.data(), number);
            ++config_.errors;
        }
        return true;
    }

    std::FILE* out_;
    int day_;
    LencConfig config_;
};

}  // namespace

std::string chooseNodelistFile(const std::string& pattern, int dayOfYear) {
    if (pattern.find_first_of("*?") == std::string::npos) return pattern;
    const std::string directory = directoryOf(pattern);
    const std::string namePattern = baseName(pattern);
    std::string best;
    long bestDistance = 0;
    // An empty directory is listed as ".", but the result keeps the empty prefix, so a bare
    // pattern gives a bare name.
    for (const DirEntry& entry : listDirectory(directory.empty() ? "." : directory, namePattern)) {
        if (entry.isDirectory) continue;
        long day = extensionNumber(entry.name);
        if (day <= 0) continue;
        long distance = std::labs(day - dayOfYear);
        // Strictly less, so the first file listed wins a tie: for day 100, extensions 93 and 107
        // are both 7 away.
        if (best.empty() || distance < bestDistance) {
            best = entry.name;
            bestDistance = distance;
        }
    }
    return best.empty() ? std::string() : directory + best;
}

LencConfig readLencConfig(const std::string& fileName, std::FILE* out, int dayOfYear) {
    return ConfigReader(out, dayOfYear).read(fileName);
}
