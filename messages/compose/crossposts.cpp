/*
 * Turns the comma-separated entries of a crosspost line into a list of target areas, and that list
 * into the note lines naming them. An entry resolves to table indexes through a tag lookup, a
 * pattern or the user's pick, and these all pass through one add step that keeps an area from
 * being listed twice. Entries are handled left to right, so a later one can change what an earlier
 * one set.
 */
#include "messages/compose/crossposts.h"

#include "config/area_table.h"
#include "foundation/line_reader.h"
#include "foundation/text_utils.h"

namespace {

constexpr size_t kAreaFileLineLimit = 256;

bool hasWildcards(std::string_view tag) { return tag.find_first_of("*?[") != std::string_view::npos; }

void addArea(const AreaTable& areas, int index, bool hidden, std::vector<SaveArea>& list) {
    // Takes an index straight from a tag lookup or the user's pick: a negative or too large one,
    // or a separator row, adds nothing.
    if (index < 0 || size_t(index) >= areas.size() || areas[size_t(index)].isSeparator()) return;
    for (SaveArea& listed : list)
        if (listed.index == index) {
            // The last mention wins while the place in the list stays: "NEWS.*, #NEWS.OS2" lists
            // NEWS.OS2 through the pattern, then only turns it hidden.
            listed.hidden = hidden;
            return;
        }
    list.push_back(SaveArea{upperCopy(areas[size_t(index)].tag), index, hidden});
}

void addEntries(std::string_view text, const AreaTable& areas, SaveInteraction& interaction,
                std::vector<SaveArea>& list, bool inFile);

void addEntry(std::string_view part, const AreaTable& areas, SaveInteraction& interaction,
              std::vector<SaveArea>& list, bool inFile) {
    std::string_view entry = trimRightView(skipBlanks(part));
    if (entry.empty()) return;
    if (entry[0] == '<' || entry[0] == '@') {
        // A file names areas, not further files: a file naming itself ends here.
        if (inFile) return;
        LineReader reader(std::string(trimRightView(skipBlanks(entry.substr(1)))), kAreaFileLineLimit);
        std::string line;
        while (reader.next(line)) addEntries(line, areas, interaction, list, true);
        return;
    }
    if (entry == ">") {
        addArea(areas, interaction.pickArea(), false, list);
        return;
    }
    bool hidden = false;
    if (entry[0] == '#') {
        hidden = true;
        entry = skipBlanks(entry.substr(1));
    }
    entry = entry.substr(0, entry.find_first_of(" \t"));
    if (entry.empty()) return;
    if (!hasWildcards(entry)) {
        addArea(areas, areas.findByTag(entry), hidden, list);
        return;
    }
    for (size_t i = 0; i < areas.size(); ++i)
        if (!areas[i].isSeparator() && wildcardMatchNoCase(areas[i].tag, entry)) addArea(areas, int(i), hidden, list);
}

void addEntries(std::string_view text, const AreaTable& areas, SaveInteraction& interaction,
                std::vector<SaveArea>& list, bool inFile) {
    size_t start = 0;
    // With <= an empty text or a trailing comma yields one more empty entry, which addEntry drops;
    // start then passes the size and the loop ends.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string_view::npos) comma = text.size();
        addEntry(text.substr(start, comma - start), areas, interaction, list, inFile);
        start = comma + 1;
    }
}

}  // namespace

bool isCrosspostLine(std::string_view line) {
    if (line.size() < 3) return false;
    const std::string_view head = line.substr(0, 3);
    return equalsNoCase(head, "XC:") || equalsNoCase(head, "CP:") || equalsNoCase(head, "XP:");
}

void addCrosspostAreas(std::string_view text, const AreaTable& areas, SaveInteraction& interaction,
                       std::vector<SaveArea>& list) {
    addEntries(text, areas, interaction, list, false);
}

TextLines crosspostNoteLines(const std::vector<SaveArea>& list) {
    TextLines lines;
    bool first = true;
    for (const SaveArea& area : list) {
        // Skipped before first is cleared, so with "#A, B, C" the note for B is the "Original
        // message posted in" one and C gets "Crossposted in".
        if (area.hidden) continue;
        lines.push_back(TextLine{(first ? "Original message posted in " : "Crossposted in ") + area.tag + "\n"});
        first = false;
    }
    return lines;
}
