/*
 * Turns lines of keyword descriptions into groff sections and puts them in place of a marker line
 * in a page template. Names are compared in upper case with the configuration's keyword tables, in
 * both directions: an unknown name, a name described twice and a table keyword left undescribed
 * each end the work with an error. The sections are collected in a stream and page is assigned
 * only after the last check, so a failure leaves it as it was.
 */
#include "tools/mkcfgman/keyword_manual.h"

#include <set>
#include <sstream>
#include <vector>

#include "config/keywords.h"
#include "foundation/text_utils.h"

namespace {

// Returns at least one part and keeps empty ones, each trimmed of blanks. Separators do not
// overlap: with " | ", the text "a | | b" gives "a" and "| b", so an empty field in the middle
// needs two blanks between its bars.
std::vector<std::string> splitOn(const std::string& text, const std::string& separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        size_t at = text.find(separator, start);
        std::string part(skipBlanks(std::string_view(text).substr(start, at == std::string::npos ? at : at - start)));
        trimRight(part);
        parts.push_back(std::move(part));
        if (at == std::string::npos) return parts;
        start = at + separator.size();
    }
}

// Text for groff: backslashes escaped, and no line may start with a control
// character.
std::string roff(const std::string& text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') out += "\\e";
        else if (c == '-') out += "\\-";
        else out += c;
    }
    // "\&" prints nothing but keeps the dot or quote from being first on the line: ".x-y" becomes
    // "\&.x\-y".
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

// Names are held in upper case, and one that stands in several tables counts once.
std::set<std::string> tableKeywords() {
    std::set<std::string> names;
    for (auto part : {addressKeywords(), areaKeywords(), displayKeywords(), composeKeywords(), systemKeywords()})
        for (const Keyword& k : part) names.insert(upperCopy(k.name));
    return names;
}

}  // namespace

bool buildKeywordManual(const std::string& pageTemplate, const std::string& descriptions, std::string& page,
                        std::string& error) {
    const std::set<std::string> known = tableKeywords();
    std::set<std::string> described;
    std::ostringstream sections;
    std::istringstream lines(descriptions);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Blank lines and headings are counted too, so that the number in an error is the line's
        // place in the descriptions.
        ++number;
        if (skipBlanks(line).empty()) continue;
        if (line[0] == '#') {
            sections << ".SS " << roff(std::string(skipBlanks(line.substr(1)))) << "\n";
            continue;
        }
        std::vector<std::string> fields = splitOn(line, " | ");
        // Arguments and default may be empty, names and meaning may not.
        if (fields.size() != 4 || fields[0].empty() || fields[3].empty()) {
            error = "line " + std::to_string(number) + ": not \"names | arguments | default | meaning\"";
            return false;
        }
        std::vector<std::string> names = splitOn(fields[0], ", ");
        std::string heading;
        for (const std::string& name : names) {
            if (!known.count(upperCopy(name))) {
                error = "line " + std::to_string(number) + ": " + name + " is not a keyword";
                return false;
            }
            // insert() reports false for a name already present, which also catches a name
            // repeated within one line.
            if (!described.insert(upperCopy(name)).second) {
                error = "line " + std::to_string(number) + ": " + name + " is described twice";
                return false;
            }
            // Each further name first closes the bold of the one before; the last is closed where
            // the heading is written.
            heading += (heading.empty() ? "\\fB" : "\\fR, \\fB") + roff(name);
        }
        sections << ".TP\n" << heading << "\\fR \\fI" << roff(fields[1]) << "\\fR\n"
                 << roff(fields[3]) << ".\n.br\nDefault: " << roff(fields[2]) << ".\n";
    }
    for (const std::string& name : known) {
        if (!described.count(name)) {
            error = name + " has no description";
            return false;
        }
    }
    // The newline belongs to the marker, so a marker that ends the template without one is not
    // found.
    const std::string marker = "@KEYWORDS@\n";
    size_t at = pageTemplate.find(marker);
    if (at == std::string::npos) {
        error = "the page has no @KEYWORDS@ line";
        return false;
    }
    page = pageTemplate.substr(0, at) + sections.str() + pageTemplate.substr(at + marker.size());
    return true;
}
