#include "config/area_file.h"

#include <algorithm>
#include <cstdio>
#include <vector>

#include "config/area_table.h"
#include "config/attribute_words.h"
#include "config/reporter.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "foundation/text_utils.h"

// Areas come from tossers' binary files too, so any byte can turn up in a
// field. Every text is first made into the text that reading the line back
// gives (the cleaned field); the columns are measured on those, so that a file
// read back and written again is the same file byte for byte.

namespace {

// A long echo-list description widens its column on every line; the lines
// must stay within what the configuration reader takes as one line.
constexpr size_t kDescriptionLimit = 2048;

// printf's "%-*.*s" (left) and "%*.*s" (right) with width and precision n.
std::string column(const std::string& text, size_t n, bool right = false) {
    std::string cut = text.substr(0, n);
    std::string pad(n - cut.size(), ' ');
    return right ? pad + cut : cut + pad;
}

bool isControl(char c) { return (unsigned char)c < 0x20 || c == 0x7F; }

// A text inside quotes: control characters (a line end, a tab the reader would
// widen) become blanks, and a semicolon, which would cut the line whatever
// quotes stand around it, a comma.
std::string quotableText(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (isControl(c)) c = ' ';
        else if (c == ';') c = ',';
    }
    return out;
}

// A bare word (the tag): everything that would end it or start a comment,
// a quoted or a parenthesised argument becomes an underscore.
std::string bareWord(std::string_view text) {
    std::string out(text);
    for (size_t i = 0; i < out.size(); ++i) {
        char& c = out[i];
        if (isControl(c) || isSeparator(c) || c == ';' || (i == 0 && (c == '"' || c == '('))) c = '_';
    }
    return out;
}

std::string groupText(const AreaDef& a) {
    if (a.state & StateNumericGroup) return "#" + std::to_string(a.group);
    return std::string(1, isWritableGroupCharacter(a.group) ? char(a.group) : kDefaultGroup);
}

// A quoted argument: quotes escaped. A backslash cannot stand before the closing
// quote (the two would read as an escaped quote), so a last backslash becomes a blank.
std::string quoted(std::string text) {
    if (!text.empty() && text.back() == '\\') text.back() = ' ';
    std::string out = "\"";
    for (char c : text) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\"";
}

// The origin argument is quote-stripped once more after splitting: an origin
// with quotes of its own (or a last backslash) is wrapped in a second pair,
// which that stripping takes off again.
std::string quotedOrigin(const std::string& origin) {
    if (origin.find('"') == std::string::npos && (origin.empty() || origin.back() != '\\'))
        return "\"" + origin + "\"";
    std::string out = "\"\\\"";
    for (char c : origin) {
        if (c == '"') out += '\\';
        out += c;
    }
    return out + "\\\"\"";
}

// The fields of one entry as they are written.
struct AreaLine {
    bool separator = false;
    bool readable = true;  // false: the area cannot be written as AREADEF and goes in as a comment
    std::string tag, description, group, location, kind, format, address, attributes, origin;
};

std::string locationOf(const AreaDef& a, bool& readable) {
    if (a.format() == FormatHudson) return std::to_string(unsigned(uint16_t(a.board)));
    // A path must come back exactly: blanks are kept by quoting it, but a
    // semicolon or a control character (a tab is widened) cannot be written at
    // all. Reading takes one trailing separator off, so none is written.
    std::string path = a.path;
    while (!path.empty() && isPathSeparator(path.back())) path.pop_back();
    if (std::any_of(path.begin(), path.end(), [](char c) { return c == ';' || isControl(c); })) readable = false;
    const bool needsQuotes = path.empty() || path[0] == '(' ||
                             std::any_of(path.begin(), path.end(), [](char c) { return isSeparator(c) || c == '"'; });
    return needsQuotes ? quoted(path) : path;
}

AreaLine lineOf(const AreaDef& a) {
    AreaLine line;
    line.group = groupText(a);
    line.description = quotableText(a.description);
    if (a.isSeparator()) {
        line.separator = true;
        return line;
    }
    line.description = cutTo(line.description, kDescriptionLimit);
    line.tag = bareWord(a.tag);
    line.kind = kindWord(a.kind());
    line.format = formatWord(a.format());
    // An area of a storage or kind this program has no word for cannot be
    // opened; written as a comment it stays visible and reads back silently.
    line.readable = !a.tag.empty() && !line.kind.empty() && !line.format.empty();
    line.location = locationOf(a, line.readable);
    line.address = formatAddress(a.address);
    // Attributes of -1 mean "none given": written as an empty list, not as
    // the words of every bit.
    line.attributes = a.attributes == -1 ? "" : attributeWords(uint32_t(a.attributes));
    trimRight(line.attributes);
    line.origin = quotableText(a.originText);
    return line;
}

}  // namespace

bool isWritableGroupCharacter(int group) {
    return group > 0x20 && group <= 0xFF && group != 0x7F &&
           std::string_view("#\"(;,").find(char(group)) == std::string_view::npos;
}

bool writeAreaFile(const std::string& path, const AreaTable& areas, Reporter& reporter) {
    FilePtr file(openShared(path, "w"));
    if (!file) {
        reporter.report(TextCannotWrite, path);
        return false;
    }

    std::vector<AreaLine> lines;
    for (const AreaDef& a : areas.entries()) lines.push_back(lineOf(a));

    // Lines that will not be read back are not measured: the file written
    // again from what was read has the same columns.
    size_t tagWidth = 0, descWidth = 0, locWidth = 5;
    for (const AreaLine& l : lines) {
        if (l.separator || !l.readable) continue;
        tagWidth = std::max(tagWidth, l.tag.size());
        descWidth = std::max(descWidth, l.description.size());
        locWidth = std::max(locWidth, l.location.size());
    }
    tagWidth += 2;
    descWidth += 2;

    std::string out = "; Areafile created by Lectern 1.50.beta6\n\n";
    for (const AreaLine& l : lines) {
        if (l.separator) {
            // AREASEP takes its description from the first to the last quote,
            // so quotes inside it need no escape (an escape would be kept).
            tagWidth = std::max(tagWidth, l.group.size());
            out += "AREASEP " + column(l.group, tagWidth) + " \"" + l.description + "\"\n";
            continue;
        }
        std::string desc = quoted(l.description);
        // A comment line is written whole without widening the columns of
        // the lines that are read back.
        size_t lineTagWidth = std::max(tagWidth, l.tag.size());
        size_t lineDescWidth = std::max(descWidth, desc.size());
        size_t lineLocWidth = std::max(locWidth, l.location.size());
        if (l.readable) {
            tagWidth = lineTagWidth;
            descWidth = lineDescWidth;
            locWidth = lineLocWidth;
        }
        // The group column is five wide, but a longer numeric group is written
        // whole rather than cut into another number.
        out += std::string(l.readable ? "" : "; ") + "AREADEF " + column(l.tag, lineTagWidth) + " " +
               column(desc, lineDescWidth) + " " + column(l.group, std::max<size_t>(5, l.group.size()), true) +
               " " + column(l.kind, 5) + " " + column(l.format, 7) + " " + column(l.location, lineLocWidth) + " " +
               l.address + " (" + l.attributes + ") " + quotedOrigin(l.origin) + "\n";
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
    return std::fflush(file.get()) == 0 && ok;
}
