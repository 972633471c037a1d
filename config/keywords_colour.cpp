// COLOR section element foreground On background, or COLOR section BTYPE style.

#include "config/colour_table.h"
#include "config/keywords.h"

namespace {

// One word a COLOR line may name, and the place in the colour table where its attribute goes. A
// slot here must not be 0, because colourKeyword starts its search from 0 and takes a 0 left at
// the end as an unknown word.
struct Element {
    const char* name;
    int slot;
};

// Groups the element words by section, so that WINDOW or TITLE can stand in several sections and
// still lead to different slots. With a borderSlot of 0 the word BTYPE gets no special treatment:
// it goes through the element search and is reported as a bad value.
struct Section {
    const char* name;
    std::span<const Element> elements;
    int borderSlot;  // 0: the section has no border type
};

constexpr Element kStartup[] = {
    {"WINDOW", SlotStartupWindow},
    {"BORDER", SlotStartupBorder},
    {"TITLE", SlotStartupTitle},
    {"LOGO", SlotStartupLogo},
    {"MESSAGE", SlotStartupMessage},
    {"COPYRIGHT", SlotStartupCopyright},
};

constexpr Element kArea[] = {
    {"WINDOW", SlotAreaWindow},
    {"BORDER", SlotAreaBorder},
    {"TITLE", SlotAreaTitle},
    {"AREASEP", SlotAreaSep},
    {"PICKUP", SlotAreaPickup},
    {"SELECTOR", SlotAreaSelector},
    {"HIGHLIGHT", SlotAreaHighlight},
};

constexpr Element kList[] = {
    {"WINDOW", SlotListWindow},
    {"BORDER", SlotListBorder},
    {"TITLE", SlotListTitle},
    {"SELECTOR", SlotListSelector},
    {"HIGHLIGHT", SlotListHighlight},
    {"UNREAD", SlotListUnread},
    {"UNSENT", SlotListUnsent},
};

// STYLECODE in this table is one element of the READER section. The section of the same name in
// kSections is a separate thing, with a slot for each combination of styles.
constexpr Element kReader[] = {
    {"WINDOW", SlotReaderWindow},
    {"TITLE", SlotReaderTitle},
    {"BORDER", SlotReaderBorder},
    {"KLUDGE", SlotReaderKludge},
    {"HIDDEN", SlotReaderHidden},
    {"QUOTE1ST", SlotReaderQuote1st},
    {"QUOTE2ND", SlotReaderQuote2nd},
    {"STYLECODE", SlotReaderStyleCode},
    {"HIGHLIGHT", SlotReaderHighlight},
    {"BLOCK", SlotReaderBlock},
};

constexpr Element kMenu[] = {
    {"WINDOW", SlotMenuWindow},
    {"BORDER", SlotMenuBorder},
    {"TITLE", SlotMenuTitle},
    {"SELECTOR", SlotMenuSelector},
    {"NOSELECT", SlotMenuNoSelect},
    {"HIGHLIGHT", SlotMenuHighlight},
};

constexpr Element kStatus[] = {
    {"TITLE", SlotStatusTitle},
    {"CLOCK", SlotStatusClock},
};

constexpr Element kDialog[] = {
    {"WINDOW", SlotDialogWindow},
    {"BORDER", SlotDialogBorder},
    {"TITLE", SlotDialogTitle},
    {"UNREAD", SlotDialogUnread},
    {"HIGHLIGHT", SlotDialogHighlight},
    {"BLOCK", SlotDialogBlock},
    {"SELECTOR", SlotDialogSelector},
};

constexpr Element kInfo[] = {
    {"WINDOW", SlotInfoWindow},
    {"BORDER", SlotInfoBorder},
    {"TITLE", SlotInfoTitle},
    {"SELECTOR", SlotInfoSelector},
    {"STATUSBAR", SlotInfoStatusBar},
};

constexpr Element kHelp[] = {
    {"WINDOW", SlotHelpWindow},
    {"BORDER", SlotHelpBorder},
    {"TITLE", SlotHelpTitle},
    {"SELECTOR", SlotHelpSelector},
    {"HIGHLIGHT", SlotHelpHighlight},
    {"SCROLLBAR", SlotHelpScrollBar},
};

constexpr Element kHeader[] = {
    {"WINDOW", SlotHeaderWindow},
    {"MSGNO", SlotHeaderMsgNo},
    {"UNREAD", SlotHeaderUnread},
    {"ATTRIBUTE", SlotHeaderAttribute},
    {"FROM", SlotHeaderFrom},
    {"TO", SlotHeaderTo},
    {"FROMYOU", SlotHeaderFromYou},
    {"TOYOU", SlotHeaderToYou},
    {"SUBJ", SlotHeaderSubj},
    {"ORIG", SlotHeaderOrig},
    {"DEST", SlotHeaderDest},
    {"WRITTEN", SlotHeaderWritten},
    {"ARRIVED", SlotHeaderArrived},
};

// In the order of their style bits.
constexpr Element kStyleCode[] = {
    {"B", SlotStyleFirst + 0},
    {"I", SlotStyleFirst + 1},
    {"BI", SlotStyleFirst + 2},
    {"R", SlotStyleFirst + 3},
    {"RB", SlotStyleFirst + 4},
    {"RI", SlotStyleFirst + 5},
    {"RBI", SlotStyleFirst + 6},
    {"U", SlotStyleFirst + 7},
    {"BU", SlotStyleFirst + 8},
    {"IU", SlotStyleFirst + 9},
    {"BIU", SlotStyleFirst + 10},
    {"RU", SlotStyleFirst + 11},
    {"RBU", SlotStyleFirst + 12},
    {"RIU", SlotStyleFirst + 13},
    {"RBIU", SlotStyleFirst + 14},
};

constexpr Section kSections[] = {
    {"STARTUP", kStartup, SlotStartupFrameStyle},
    {"AREA", kArea, SlotAreaFrameStyle},
    {"LIST", kList, SlotListFrameStyle},
    {"READER", kReader, SlotReaderFrameStyle},
    {"MENU", kMenu, SlotMenuFrameStyle},
    {"STATUS", kStatus, 0},
    {"DIALOG", kDialog, SlotDialogFrameStyle},
    {"INFO", kInfo, SlotInfoFrameStyle},
    {"HELP", kHelp, SlotHelpFrameStyle},
    {"HEADER", kHeader, 0},
    {"STYLECODE", kStyleCode, 0},
};

// The numbers are those of the PC text-mode palette and go straight into the attribute byte. No
// name begins with a digit, so the digit test in colourValue cannot hide one.
constexpr cfg::Choice kColourNames[] = {
    {"Black", 0}, {"Blue", 1},   {"Green", 2},   {"Cyan", 3},    {"Red", 4},      {"Magenta", 5},
    {"Brown", 6}, {"LGrey", 7},  {"DGrey", 8},   {"LBlue", 9},   {"LGreen", 10},  {"LCyan", 11},
    {"LRed", 12}, {"LMagenta", 13}, {"Yellow", 14}, {"White", 15}};

// These values are stored in a slot of the same table as the colours, but as plain numbers and not
// as attributes.
constexpr cfg::Choice kBorderTypes[] = {{"None", 0}, {"Single", 1}, {"Double", 2}};

// A decimal number when the word starts with a digit, else a colour name.
bool colourValue(std::string_view word, int& value) {
    // The first character alone picks the number form. The test for an empty word has to come
    // first, since word[0] needs a character; an empty word goes on to the name search.
    if (!word.empty() && word[0] >= '0' && word[0] <= '9') {
        value = int(parseLong(word));
        return true;
    }
    return cfg::choose(word, kColourNames, value);
}

}  // namespace

// Finds the section first and then either a border type or an element within it. Every check comes
// before the write it guards, so a line that is reported changes nothing in the table.
void colourKeyword(KeywordCall& c) {
    std::vector<std::string> a = splitArguments(c.args, 6);
    // Three words are the least a border line needs. A colour line needs five, but its missing
    // words are found further down and reported as bad values, not as a wrong count.
    if (a.size() < 3) {
        c.wrongCount();
        return;
    }
    const Section* section = nullptr;
    // The search runs on after a match, which does no harm because the section names differ from
    // one another.
    for (const Section& s : kSections)
        if (equalsNoCase(a[0], s.name)) section = &s;
    if (!section) {
        c.badValue(a[0]);
        return;
    }
    ColourTable& colours = c.reader.colours();

    // Has to come before the element search, as BTYPE is in no element table, and before the test
    // for "On", which a border line does not have.
    if (section->borderSlot && equalsNoCase(a[1], "BTYPE")) {
        int style = 0;
        if (!cfg::choose(a[2], kBorderTypes, style)) {
            c.badValue(a[2]);
            return;
        }
        colours.set(section->borderSlot, uint8_t(style));
        return;
    }
    // 0 stands for "not found" until an element matches.
    int slot = 0;
    for (const Element& e : section->elements)
        if (equalsNoCase(a[1], e.name)) slot = e.slot;
    if (!slot) {
        c.badValue(a[1]);
        return;
    }
    // A missing word is replaced by an empty one, so a[3] is not read past the end; the empty word
    // then fails the comparison with "On" and is reported.
    std::string fourth = a.size() > 3 ? a[3] : std::string();
    if (!equalsNoCase(fourth, "On")) {
        c.badValue(fourth);
        return;
    }
    // Both colours are worked out before anything is stored, so a bad background does not leave a
    // new foreground behind.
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
    // The background goes in the upper four bits and the foreground in the lower four: Yellow On
    // Blue is 14 + 16 * 1 = 30.
    const uint8_t attribute = uint8_t(foreground + 16 * background);
    colours.set(slot, attribute);
    // The window colour of the header box and the reader's style-code colour
    // carry on to their parts; later lines may still change single parts.
    if (slot == 2)
        for (int s = 3; s <= 14; ++s) colours.set(s, attribute);
    // Fifteen slots are filled, as many as kStyleCode has rows. This overwrites what earlier lines
    // gave the single styles, so in the configuration the general line has to come before the
    // particular ones. The header loop above works the same way.
    if (slot == 88)
        for (int s = 23; s <= 37; ++s) colours.set(s, attribute);
}
