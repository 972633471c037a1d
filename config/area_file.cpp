#include "config/area_file.h"

#include <algorithm>
#include <cstdio>

#include "config/area_table.h"
#include "config/attribute_words.h"
#include "config/reporter.h"
#include "foundation/shared_file.h"
#include "foundation/text_utils.h"

namespace {

// printf's "%-*.*s" (left) and "%*.*s" (right) with width and precision n.
std::string column(const std::string& text, size_t n, bool right = false) {
    std::string cut = text.substr(0, n);
    std::string pad(n - cut.size(), ' ');
    return right ? pad + cut : cut + pad;
}

std::string groupText(const AreaDef& a) {
    if (a.state & StateNumericGroup) return "#" + std::to_string(a.group);
    return std::string(1, char(a.group));
}

std::string quoted(const std::string& text, bool escapeQuotes) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' && escapeQuotes) out += '\\';
        out += c;
    }
    return out + "\"";
}

std::string location(const AreaDef& a) {
    if (a.format() == FormatHudson) return std::to_string(unsigned(uint16_t(a.board)));
    return a.path;
}

}  // namespace

bool writeAreaFile(const std::string& path, const AreaTable& areas, Reporter& reporter) {
    FilePtr file(openShared(path, "w"));
    if (!file) {
        reporter.report(TextCannotWrite, path);
        return false;
    }

    size_t tagWidth = 0, descWidth = 0, locWidth = 5;
    for (const AreaDef& a : areas.entries()) {
        if (a.isSeparator()) continue;
        tagWidth = std::max(tagWidth, a.tag.size());
        descWidth = std::max(descWidth, a.description.size());
        if (a.format() != FormatHudson) locWidth = std::max(locWidth, a.path.size());
    }
    tagWidth += 2;
    descWidth += 2;

    std::string out = "; Areafile created by Lectern 1.50.beta6\n\n";
    for (const AreaDef& a : areas.entries()) {
        std::string group = groupText(a);
        if (a.isSeparator()) {
            // AREASEP takes its description from the first to the last quote,
            // so quotes inside it need no escape (an escape would be kept).
            tagWidth = std::max(tagWidth, group.size());
            out += "AREASEP " + column(group, tagWidth) + " " + quoted(a.description, false) + "\n";
            continue;
        }
        std::string tag = a.tag;
        std::replace(tag.begin(), tag.end(), ' ', '_');
        std::string desc = quoted(a.description, true);
        std::string loc = location(a);
        tagWidth = std::max(tagWidth, tag.size());
        descWidth = std::max(descWidth, desc.size());
        locWidth = std::max(locWidth, loc.size());

        // Attributes of -1 mean "none given": written as an empty list, not as
        // the words of every bit.
        std::string attributes = a.attributes == -1 ? "" : attributeWords(uint32_t(a.attributes));
        trimRight(attributes);

        out += "AREADEF " + column(tag, tagWidth) + " " + column(desc, descWidth) + " " + column(group, 5, true) +
               " " + column(kindWord(a.kind()), 5) + " " + column(formatWord(a.format()), 7) + " " +
               column(loc, locWidth) + " " + formatAddress(a.address) + " (" + attributes + ") \"" +
               a.originText + "\"\n";
    }
    bool ok = std::fwrite(out.data(), 1, out.size(), file.get()) == out.size();
    return std::fflush(file.get()) == 0 && ok;
}
