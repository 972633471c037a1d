// COLOR section element foreground On background, or COLOR section BTYPE style.

#include "config/colour_table.h"
#include "config/keywords.h"

namespace {

struct Element {
    const char* name;
    int slot;
};

struct Section {
    const char* name;
    std::span<const Element> elements;
    int borderSlot;  // 0: the section has no border type
};

constexpr Element kStartup[] = {{"WINDOW", 61}, {"BORDER", 62},  {"TITLE", 66},    {"LOGO", 65},
                                {"MESSAGE", 60}, {"COPYRIGHT", 67}};
constexpr Element kArea[] = {{"WINDOW", 73}, {"BORDER", 69},   {"TITLE", 68},    {"AREASEP", 75},
                             {"PICKUP", 72}, {"SELECTOR", 71}, {"HIGHLIGHT", 74}};
constexpr Element kList[] = {{"WINDOW", 76},    {"BORDER", 77},    {"TITLE", 78}, {"SELECTOR", 79},
                             {"HIGHLIGHT", 80}, {"UNREAD", 81},    {"UNSENT", 82}};
constexpr Element kReader[] = {{"WINDOW", 93},   {"TITLE", 92},     {"BORDER", 91},     {"KLUDGE", 94},
                               {"HIDDEN", 95},   {"QUOTE1ST", 96},  {"QUOTE2ND", 97},   {"STYLECODE", 88},
                               {"HIGHLIGHT", 120}, {"BLOCK", 121}};
constexpr Element kMenu[] = {{"WINDOW", 41},   {"BORDER", 42},   {"TITLE", 43},
                             {"SELECTOR", 44}, {"NOSELECT", 45}, {"HIGHLIGHT", 46}};
constexpr Element kStatus[] = {{"TITLE", 21}, {"CLOCK", 22}};
constexpr Element kDialog[] = {{"WINDOW", 16},    {"BORDER", 17}, {"TITLE", 18},    {"UNREAD", 89},
                               {"HIGHLIGHT", 20}, {"BLOCK", 15},  {"SELECTOR", 128}};
constexpr Element kInfo[] = {{"WINDOW", 48},   {"BORDER", 49},   {"TITLE", 50},
                             {"SELECTOR", 40}, {"STATUSBAR", 51}};
constexpr Element kHelp[] = {{"WINDOW", 98},     {"BORDER", 99},     {"TITLE", 100},
                             {"SELECTOR", 104},  {"HIGHLIGHT", 101}, {"SCROLLBAR", 103}};
constexpr Element kHeader[] = {{"WINDOW", 2},   {"MSGNO", 3},   {"UNREAD", 4},  {"ATTRIBUTE", 5}, {"FROM", 6},
                               {"TO", 7},       {"FROMYOU", 8}, {"TOYOU", 9},   {"SUBJ", 10},     {"ORIG", 11},
                               {"DEST", 12},    {"WRITTEN", 13}, {"ARRIVED", 14}};
constexpr Element kStyleCode[] = {{"B", 23},   {"I", 24},   {"BI", 25},  {"R", 26},   {"RB", 27},
                                  {"RI", 28},  {"RBI", 29}, {"U", 30},   {"BU", 31},  {"IU", 32},
                                  {"BIU", 33}, {"RU", 34},  {"RBU", 35}, {"RIU", 36}, {"RBIU", 37}};

constexpr Section kSections[] = {
    {"STARTUP", kStartup, BorderStartup}, {"AREA", kArea, BorderArea},       {"LIST", kList, BorderList},
    {"READER", kReader, BorderReader},    {"MENU", kMenu, BorderMenu},       {"STATUS", kStatus, 0},
    {"DIALOG", kDialog, BorderDialog},    {"INFO", kInfo, BorderInfo},       {"HELP", kHelp, BorderHelp},
    {"HEADER", kHeader, 0},               {"STYLECODE", kStyleCode, 0},
};

constexpr cfg::Choice kColourNames[] = {
    {"Black", 0}, {"Blue", 1},   {"Green", 2},   {"Cyan", 3},    {"Red", 4},      {"Magenta", 5},
    {"Brown", 6}, {"LGrey", 7},  {"DGrey", 8},   {"LBlue", 9},   {"LGreen", 10},  {"LCyan", 11},
    {"LRed", 12}, {"LMagenta", 13}, {"Yellow", 14}, {"White", 15}};

constexpr cfg::Choice kBorderTypes[] = {{"None", 0}, {"Single", 1}, {"Double", 2}};

// A decimal number when the word starts with a digit, else a colour name.
bool colourValue(std::string_view word, int& value) {
    if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
        value = int(parseLong(word));
        return true;
    }
    return cfg::choose(word, kColourNames, value);
}

}  // namespace

void colourKeyword(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 6);
    if (a.size() < 3) {
        c.wrongCount();
        return;
    }
    const Section* section = nullptr;
    for (const Section& s : kSections)
        if (equalsNoCase(a[0], s.name)) section = &s;
    if (!section) {
        c.badValue(a[0]);
        return;
    }
    ColourTable& colours = c.reader.colours();

    if (section->borderSlot && equalsNoCase(a[1], "BTYPE")) {
        int style = 0;
        if (!cfg::choose(a[2], kBorderTypes, style)) {
            c.badValue(a[2]);
            return;
        }
        colours.set(section->borderSlot, uint8_t(style));
        return;
    }
    int slot = 0;
    for (const Element& e : section->elements)
        if (equalsNoCase(a[1], e.name)) slot = e.slot;
    if (!slot) {
        c.badValue(a[1]);
        return;
    }
    std::string fourth = a.size() > 3 ? a[3] : std::string();
    if (!equalsNoCase(fourth, "On")) {
        c.badValue(fourth);
        return;
    }
    int foreground = 0, background = 0;
    if (!colourValue(a[2], foreground)) {
        c.badValue(a[2]);
        return;
    }
    std::string fifth = a.size() > 4 ? a[4] : std::string();
    if (!colourValue(fifth, background)) {
        c.badValue(fifth);
        return;
    }
    const uint8_t attribute = uint8_t(foreground + 16 * background);
    colours.set(slot, attribute);
    // The window colour of the header box and the reader's style-code colour
    // carry on to their parts; later lines may still change single parts.
    if (slot == 2)
        for (int s = 3; s <= 14; ++s) colours.set(s, attribute);
    if (slot == 88)
        for (int s = 23; s <= 37; ++s) colours.set(s, attribute);
}
