#include "config/config_reader.h"

#include <climits>
#include <cstdlib>

#include "config/configuration.h"
#include "config/keywords.h"
#include "config/reporter.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "foundation/text_utils.h"

bool isTrue(std::string_view text) {
    return equalsNoCase(text, "YES") || equalsNoCase(text, "Y") || text == "1";
}

bool conditionHolds(std::string_view condition) { return equalsNoCase(condition, "OS2"); }

bool prepareConfigTrace(const std::string& path) {
    if (!fileExists(path)) return false;
    FilePtr file(openShared(path, "w"));
    return file != nullptr;
}

namespace {

// The name under which a file is recognised when an INCLUDE chain comes back to it.
std::string identityOf(const std::string& name) {
    char resolved[PATH_MAX];
    if (::realpath(name.c_str(), resolved)) return resolved;
    std::optional<std::string> full = fullPath(name, PATH_MAX);
    return full ? *full : name;
}

// One line as the reader sees it: up to and including the line feed, at most
// kConfigLineLimit characters; the rest of a longer line comes as the next
// line. As with a C string, a NUL byte ends the text. False at end of file.
bool readLine(FILE* file, std::string& line) {
    line.clear();
    int c = 0;
    while (line.size() < kConfigLineLimit && (c = std::getc(file)) != EOF) {
        line.push_back(char(c));
        if (c == '\n') break;
    }
    if (line.empty()) return false;
    size_t nul = line.find('\0');
    if (nul != std::string::npos) line.resize(nul);
    return true;
}

bool ignoredFirstCharacter(char c) { return std::string_view("#%*+-/:;<>|").find(c) != std::string_view::npos; }

std::string expandTabs(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\t') {
            do out.push_back(' ');
            while (out.size() % 8 != 0);
        } else {
            out.push_back(c);
        }
    }
    return out;
}

bool isLineEnd(char c) { return c == '\r' || c == '\n'; }

}  // namespace

ConfigReader::ConfigReader(Configuration& config, ColourTable& colours, Reporter& reporter)
    : config_(config), colours_(colours), reporter_(reporter) {}

FILE* ConfigReader::openText(const std::string& name) const {
    if (opener_) return opener_(name);
    return openShared(name, "r");
}

AreaSettings& ConfigReader::current() { return config_.groups.current(config_.settings.defaultSettings); }

void ConfigReader::reportBadValue(std::string_view text) { reporter_.report(TextInvalidValue, fileName_, text, lineNumber_); }
void ConfigReader::reportWrongCount() { reporter_.report(TextWrongArgumentCount, fileName_, lineNumber_); }
void ConfigReader::reportCannotOpen(const std::string& name) { reporter_.report(TextCannotOpenFile, name); }

void ConfigReader::readConfigFile(const std::string& name) {
    std::string identity = identityOf(name);
    for (const std::string& open : reading_) {
        if (open == identity) {  // the chain leads back: reading it again would never end
            reportCannotOpen(name);
            return;
        }
    }
    // Each file has its own name, line count and skipping switch; none of it
    // carries back to the file that included it.
    reading_.push_back(identity);
    bool skipping = false;
    readLines(name, [&](std::string_view text) { actOnLine(text, skipping); });
    reading_.pop_back();
}

void ConfigReader::finish() { config_.groups.dropOpen(); }

void ConfigReader::actOnLine(std::string_view raw, bool& skipping) {
    if (raw.empty() || ignoredFirstCharacter(raw[0])) return;
    std::optional<std::string> stripped = stripComment(raw);
    if (!stripped) return;
    std::string line = expandTabs(*stripped);

    size_t start = line.find_first_not_of(" \r\n");
    if (start == std::string::npos) return;
    size_t end = line.find_first_of(" \r\n", start);
    if (end == std::string::npos) end = line.size();
    std::string_view keyword = std::string_view(line).substr(start, end - start);

    std::string_view rest = std::string_view(line).substr(end);
    size_t lineEnd = 0;
    while (lineEnd < rest.size() && !isLineEnd(rest[lineEnd])) ++lineEnd;
    std::string_view args = trimRightView(skipBlanks(rest.substr(0, lineEnd)));

    if (equalsNoCase(keyword, "IF") || equalsNoCase(keyword, "ELIF") || equalsNoCase(keyword, "ELSEIF")) {
        skipping = !conditionHolds(args);
        return;
    }
    if (equalsNoCase(keyword, "ELSE") || equalsNoCase(keyword, "IGNORE")) {
        skipping = !skipping;
        return;
    }
    if (equalsNoCase(keyword, "ENDIF")) {
        skipping = false;
        return;
    }
    if (skipping) return;

    if (traceEnabled_) {
        // Opened and closed for every line, so the trace is complete even when
        // the program ends abnormally.
        FilePtr trace(openShared(tracePath_, "a"));
        if (trace)
            std::fprintf(trace.get(), "[%s, %u] %.*s %.*s\n", fileName_.c_str(), lineNumber_, int(keyword.size()),
                         keyword.data(), int(args.size()), args.data());
    }

    const Keyword* k = findKeyword(keyword);
    if (!k) {
        reporter_.report(TextUnknownKeyword, fileName_, keyword, lineNumber_);
        return;
    }
    KeywordCall call{*this, keyword, args};
    k->action(call);
}

bool ConfigReader::readListFile(const std::string& name, const std::function<void(std::string)>& onLine) {
    return readLines(name, [&](std::string_view text) {
        std::optional<std::string> stripped = stripComment(text);
        if (!stripped) return;
        std::string value(trimRightView(*stripped));
        if (!value.empty()) onLine(std::move(value));
    });
}

bool ConfigReader::readLines(const std::string& name, const std::function<void(std::string_view)>& onLine) {
    FilePtr file(openText(name));
    if (!file) {
        reportCannotOpen(name);
        return false;
    }
    std::string outerName = fileName_;
    unsigned outerLine = lineNumber_;
    unsigned line = 0;
    std::string text;
    while (readLine(file.get(), text)) {
        fileName_ = name;
        lineNumber_ = ++line;
        onLine(text);
    }
    fileName_ = outerName;
    lineNumber_ = outerLine;
    return true;
}
