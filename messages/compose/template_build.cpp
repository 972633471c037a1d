#include "messages/compose/template_build.h"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "config/text_ids.h"
#include "foundation/line_reader.h"
#include "foundation/shared_file.h"
#include "foundation/text_utils.h"
#include "messages/compose/builtin_template.h"
#include "messages/compose/template_tokens.h"
#include "messages/text/reflow.h"
#include "msgbase/open_area_base.h"
#include "msgbase/random_line.h"

namespace {

constexpr size_t kTemplateLineLimit = 4095;

struct Prefix {
    std::string_view word;
    uint32_t value;
};

constexpr std::array<Prefix, 5> kAreaTypePrefixes{{
    {"@net", AreaTypeNet},
    {"@echo", AreaTypeEcho},
    {"@local", AreaTypeLocal},
    {"@news", AreaTypeNews},
    {"@email", AreaTypeEmail},
}};

constexpr std::array<Prefix, 7> kKindPrefixes{{
    {"@changed", ComposeChanged},
    {"@forward", ComposeForward},
    {"@moved", ComposeMoved},
    {"@comment", ComposeComment},
    {"@reply", ComposeReply},
    {"@quoted", ComposeQuoted},
    {"@new", ComposeNew},
}};

constexpr std::string_view kInclude = "@include ";
constexpr std::string_view kRandom = "@random ";

bool startsWithNoCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsNoCase(text.substr(0, prefix.size()), prefix);
}

// Strips the prefix of this level that the line starts with; false when that
// prefix names no value of `selected` (the line is not for this message).
template <size_t N>
bool takePrefix(std::string& line, const std::array<Prefix, N>& prefixes, uint32_t selected) {
    for (const Prefix& p : prefixes) {
        if (!startsWithNoCase(line, p.word)) continue;
        if ((p.value & selected) == 0) return false;
        line.erase(0, p.word.size());
        return true;
    }
    return true;
}

// A template, an included file or a file of random lines has to be a text
// file: a directory, a device, a pipe or a binary file is treated as
// unreadable. The type is looked at before the file is opened, because a pipe
// would block the open and a device like /dev/zero would never end.
bool isTextFile(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::string contents;
    return readWholeFile(path, contents) && std::memchr(contents.data(), 0, contents.size()) == nullptr;
}

std::optional<std::vector<std::string>> readTextLines(const std::string& path) {
    if (!isTextFile(path)) return std::nullopt;
    LineReader reader(path, kTemplateLineLimit);
    if (!reader.isOpen()) return std::nullopt;
    std::vector<std::string> lines;
    std::string line;
    while (reader.next(line)) lines.push_back(line);
    return lines;
}

std::string directiveFile(std::string_view line, size_t skip, const Settings& settings) {
    std::string name(trimRightView(skipBlanks(line.substr(skip))));
    return applyPathMaps(name, settings.pathMaps);
}

class BodyBuilder {
public:
    BodyBuilder(const TemplateVars& vars, EditLines quoted, EditLines forwarded, const TemplateEnvironment& env)
        : vars_(vars), quoted_(std::move(quoted)), forwarded_(std::move(forwarded)), env_(env) {}

    void addTemplateLine(std::string line) {
        if (startsWithNoCase(line, kInclude)) {
            addIncluded(directiveFile(line, kInclude.size(), env_.settings));
            return;
        }
        if (startsWithNoCase(line, kRandom)) line = randomTextLine(directiveFile(line, kRandom.size(), env_.settings));
        if (vars_.tagline.empty() && holdsToken(line, "tagline")) return;

        ExpandedLine expanded = expandTemplateLine(line, vars_);
        if (expanded.quote || expanded.message) {
            // The line stands for the text; the text goes in once, at its first line.
            if (expanded.quote) body_.lines.splice(body_.lines.end(), quoted_);
            if (expanded.message) body_.lines.splice(body_.lines.end(), forwarded_);
            return;
        }
        if (expanded.cursor) body_.cursorLine = body_.lines.size();
        body_.lines.push_back(makeEditLine(expanded.text + '\n'));
        reflow(body_.lines, std::prev(body_.lines.end()), size_t(std::max(env_.areaSettings.editQuoteMargin, 2)));
    }

    TemplateBody finish() { return std::move(body_); }

private:
    // Included lines go in as they are: no prefixes, tokens or directives, so
    // an "@include" inside an included file is only text.
    void addIncluded(const std::string& path) {
        auto lines = readTextLines(path);
        if (!lines) return;
        for (std::string& line : *lines) body_.lines.push_back(makeEditLine(std::move(line) + '\n'));
    }

    std::string randomTextLine(const std::string& path) {
        if (!isTextFile(path)) return {};
        int count = 0;  // a template's random file is counted every time
        return randomLine(path, count, env_.random);
    }

    const TemplateVars& vars_;
    EditLines quoted_;
    EditLines forwarded_;
    const TemplateEnvironment& env_;
    TemplateBody body_;
};

std::vector<std::string> templateLines(const TemplateEnvironment& env) {
    if (auto lines = readTextLines(env.areaSettings.templateFile)) return std::move(*lines);
    env.reporter.report(TextTemplateUnreadable);
    return builtinTemplate(env.settings.codePage);
}

}  // namespace

TemplateBody buildFromTemplate(uint32_t kinds, uint32_t areaType, const TemplateVars& vars, EditLines quoted,
                               EditLines forwarded, const TemplateEnvironment& environment) {
    BodyBuilder builder(vars, std::move(quoted), std::move(forwarded), environment);
    for (std::string& line : templateLines(environment)) {
        if (equalsNoCase(line, "@end")) break;
        if (!line.empty() && line.front() == ';') continue;
        if (!takePrefix(line, kAreaTypePrefixes, areaType)) continue;
        if (!takePrefix(line, kKindPrefixes, kinds)) continue;
        builder.addTemplateLine(std::move(line));
    }
    return builder.finish();
}
