/*
 * Sets and clears the StateTagged bit of the areas in the program's table, and saves and loads it
 * as numbered files. For a file, chooseTagSet gives the set number, tagSetPath makes the path from
 * it, and the set is then read or written. runAreaTagMenu instead works on the rows visible in the
 * list, and rebuilds and redraws the list after changing tags. Reading a set changes only the bits
 * and leaves the drawing to the caller.
 */
#include "screens/area_tags.h"

#include <cstdio>
#include <fstream>

#include "foundation/text_utils.h"
#include "platform/key_codes.h"
#include "screens/area_list.h"
#include "screens/menus.h"
#include "ui/choice_menu.h"
#include "ui/dialogs.h"
#include "ui/events.h"
#include "ui/screen.h"

namespace {

constexpr int kHelpTagging = 10;
// With the "; " in front, the description line has at most 58 characters, which is within
// kTagSetLineLimit, so it is read back uncut.
constexpr int kDescriptionLimit = 56;
constexpr int kPatternLimit = 60;

// The line as read with a buffer of 80 bytes: at most 79 characters, the line
// end removed. (A longer line is cut; its rest is not taken as a line of its own.)
bool readLimitedLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    // The callers open the file in binary mode, so a '\r' at the line end is still present and
    // counts toward the limit.
    if (line.size() > kTagSetLineLimit) line.resize(kTagSetLineLimit);
    return true;
}

// The ';' is among the separators so that a description line yields an empty tag, which
// readTagSetFile skips.
bool isTagSetSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == ';'; }

}  // namespace

std::string tagSetPath(const Settings& settings, unsigned number) {
    char name[32];
    std::snprintf(name, sizeof name, "lectrn%u.tag", number);
    return settings.rorirevavaFile(name);
}

std::optional<std::string> tagSetDescription(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::string line;
    // An empty file has an empty description, unlike a file that does not open; chooseTagSet shows
    // its "empty" text only for the latter.
    if (!readLimitedLine(in, line)) return std::string();
    while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
    size_t at = 0;
    // One ';' and one blank are dropped and further blanks stay: "; Daily" gives "Daily".
    if (at < line.size() && line[at] == ';') ++at;
    if (at < line.size() && line[at] == ' ') ++at;
    return line.substr(at);
}

bool readTagSetFile(ProgramContext& program, const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<AreaDef>& areas = program.areas();
    for (AreaDef& a : areas) a.state &= uint8_t(~StateTagged);
    std::string line;
    while (readLimitedLine(in, line)) {
        size_t end = 0;
        while (end < line.size() && !isTagSetSeparator(line[end])) ++end;
        // The view points into line, so it is good only until the next line is read.
        const std::string_view tag(line.data(), end);
        if (tag.empty()) continue;
        // The loop does not stop at the first match, so areas that share a tag are tagged
        // together. A name that fits no area is ignored.
        for (AreaDef& a : areas)
            if (!a.isSeparator() && equalsNoCase(a.tag, tag)) a.state |= StateTagged;
    }
    return true;
}

bool writeTagSetFile(const ProgramContext& program, const std::string& path, const std::string& description) {
    std::string text = "; " + description + "\n";
    // Goes through the whole area table, so tagged areas that the list currently hides are saved
    // as well.
    for (const AreaDef& a : program.config.areas.entries())
        if (!a.isSeparator() && (a.state & StateTagged)) text += a.tag + "\n";
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        showMessage(program.format(TextCannotOpenFile, path));
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), f) == text.size();
    // fclose stands first so that the file is closed even after a short write. Its result counts
    // too, because buffered data may reach the disk only then.
    if (std::fclose(f) == 0 && written) return true;
    showMessage(program.format(TextCannotWrite, path));
    return false;
}

int chooseTagSet(const ProgramContext& program) {
    TChoiceItem* items = nullptr;
    // Each new item takes the previous one as its successor, so building from 9 down to 0 puts set
    // 0 at the top.
    for (int n = kTagSetCount - 1; n >= 0; --n) {
        const std::optional<std::string> description = tagSetDescription(tagSetPath(program.settings(), unsigned(n)));
        char line[80];
        std::snprintf(line, sizeof line, "\b%u\b, %-50.50s", unsigned(n),
                      description ? description->c_str() : program.text(TextTagSetEmpty));
        // Commands run from 1 to 10, one above the set number, so that set 0 differs from a result
        // of 0. Set 3 is command 4 and is turned back into 3 below.
        items = new TChoiceItem(line, nullptr, 1 + n, typedCodeOf((unsigned char)('0' + n)), items);
    }
    TChoiceMenu menu((screenColumns() - 58) / 2, (screenRows() - 12) / 2, nullptr, 0, items);
    const int32_t command = menu.run();
    if (command >= 1 && command <= kTagSetCount) return command - 1;
    return -1;
}

void chooseAndReadTagSet(ProgramContext& program) {
    const int n = chooseTagSet(program);
    if (n >= 0) readTagSetFile(program, tagSetPath(program.settings(), unsigned(n)));
}

void chooseAndWriteTagSet(ProgramContext& program) {
    const int n = chooseTagSet(program);
    if (n < 0) return;
    const std::string path = tagSetPath(program.settings(), unsigned(n));
    // The present description is offered for editing; a set without a file starts with an empty
    // one.
    std::string description = tagSetDescription(path).value_or("");
    if (!askString(program.text(TextTagSetDescription), description, kDescriptionLimit, nullptr, kHelpTagging)) return;
    writeTagSetFile(program, path, description);
}

void runAreaTagMenu(TAreaList& list) {
    ProgramContext& program = list.program;
    TChoiceItem* items = menuItems(program, kAreaTagMenu);
    int32_t command;
    {
        // The inner block ends the menu object before the command is carried out, so it is gone
        // when a prompt opens or the list is drawn.
        TChoiceMenu menu(4, 4, nullptr, 0, items);
        command = menu.run();
    }
    switch (command) {
        case AreaTagMenuAll:
        case AreaTagMenuUntagAll:
            // Works on the visible rows alone; areas hidden by the display mode keep their tags.
            for (size_t row = 0; row < list.visible.size(); ++row) {
                AreaDef& a = program.area(list.visible[row]);
                if (a.isSeparator()) continue;
                if (command == AreaTagMenuAll) a.state |= StateTagged;
                else a.state &= uint8_t(~StateTagged);
            }
            break;
        case AreaTagMenuPattern: {
            std::string pattern = "*";
            if (!askString(program.text(TextTagPatternPrompt), pattern, kPatternLimit, nullptr, kHelpTagging)) return;
            for (size_t index : list.visible) {
                AreaDef& a = program.area(index);
                // A pattern only adds tags; areas that do not match keep what they had.
                if (!a.isSeparator() && wildcardMatchNoCase(a.tag, pattern)) a.state |= StateTagged;
            }
            break;
        }
        case AreaTagMenuShowAll: list.setDisplayMode(DisplayAll); return;
        case AreaTagMenuShowTagged: list.setDisplayMode(DisplayTagged); return;
        case AreaTagMenuShowNewMail: list.setDisplayMode(DisplayNewMail); return;
        case AreaTagMenuShowTaggedNewMail: list.setDisplayMode(DisplayTaggedNewMail); return;
        default: return;
    }
    // Must follow the loops above, since they walk list.visible while this builds it anew.
    list.rebuildVisible();
    list.drawRows();
}
