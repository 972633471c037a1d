/*
 * Translates between command names and command numbers, and derives from a number whether it is a
 * macro command and which context it belongs to. One table of names is the source for all of it: a
 * number indexes it directly, while a name is looked up by binary search through a second table
 * that lists the numbers in name order. That second table is built from the first on the first
 * lookup, so a name is entered in one place only. The position of a name in the table is its
 * command number, so moving an entry renumbers commands.
 */
#include "screens/key_commands.h"

#include <algorithm>
#include <array>

#include "foundation/text_utils.h"

namespace {

// Index i holds command number i + 1.
constexpr const char* kCommandNames[kCommandCount] = {
    // AREA, 1..30
    "AREAabort", "AREAaskexit", "AREAboardnos", "AREAcatchup", "AREAdisplayall", "AREAdisplaynewmail",
    "AREAdisplaytagged", "AREAdisplaytaggednewmail", "AREAdosshell", "AREAfiledelete", "AREAgotofirst",
    "AREAgotolast", "AREAgotonext", "AREAgotopgdn", "AREAgotopgup", "AREAgotoprev", "AREAjump",
    "AREAjumpgroup", "AREAmacro", "AREAmsglist", "AREAquitnow", "AREAreader", "AREArunexternal",
    "AREAscan", "AREAscanpm", "AREAtagmenu", "AREAtagsetread", "AREAtagsetwrite", "AREAtoggletag",
    "AREAusermenu",
    // LIST, 31..58
    "LISTarealist", "LISTaskexit", "LISTdosshell", "LISTfiledelete", "LISTgotobookmark", "LISTgotofirst",
    "LISTgotolast", "LISTgotolastread", "LISTgotoleft", "LISTgotonext", "LISTgotonextunread",
    "LISTgotopgdn", "LISTgotopgup", "LISTgotoprev", "LISTgotoprevunread", "LISTgotoright", "LISTmacro",
    "LISTquitnow", "LISTreader", "LISTreplytree", "LISTrunexternal", "LISTtagmenu", "LISTtogglebookmark",
    "LISTtogglerealmsgno", "LISTtoggletag", "LISTtoggleunread", "LISTtogglewidesubj", "LISTusermenu",
    // READ, 59..135
    "READarealist", "READaskexit", "READchangeaka", "READchangeemail", "READchangeheader",
    "READchangemsg", "READchangeorigin", "READchangetagline", "READchangetearline",
    "READchangetemplate", "READchangeusername", "READchangexlat", "READcommentmsg",
    "READcopymoveforward", "READdecode", "READdeletemsg", "READdosshell", "READfidorenumber",
    "READfiledelete", "READfilerequest", "READfindtext", "READgotobookmark", "READgotodownlink",
    "READgotofirstmsg", "READgotolastmsg", "READgotolastread", "READgotomsgno", "READgotonextarea",
    "READgotonextmsg", "READgotonextunread", "READgotoprevarea", "READgotoprevmsg",
    "READgotoprevunread", "READgotouplink", "READlookupdest", "READlookuporig", "READmacro",
    "READmakeuserlist", "READmemreadbody", "READmemreadrealbody", "READmovecommentmsg",
    "READmovequotemsg", "READmsgcontinue", "READmsgend", "READmsghome", "READmsglinedown",
    "READmsglineup", "READmsglist", "READmsgpgdn", "READmsgpgup", "READnewmsg", "READquitnow",
    "READquotemsg", "READreadbody", "READreadrealbody", "READreplymsg", "READreplytree",
    "READrunexternal", "READsearchmanager", "READshowdetails", "READtagmenu", "READtogglebookmark",
    "READtogglehidden", "READtogglehiddklud", "READtogglekludge", "READtogglepagebar",
    "READtogglequote", "READtogglerot13", "READtogglestylecodes", "READtoggletag", "READtoggletwits",
    "READtoggleunread", "READusermenu", "READwritebody", "READwriteheader", "READwritemsg",
    "READwriterealbody",
    // EDIT, 136..180
    "EDITabort", "EDITbackspace", "EDITblockquote", "EDITcut", "EDITdelchar", "EDITdelete",
    "EDITdeleteline", "EDITdosshell", "EDITexitmsg", "EDITexport", "EDITfiledelete", "EDITgo_bof",
    "EDITgo_bol", "EDITgo_down", "EDITgo_eof", "EDITgo_eol", "EDITgo_left", "EDITgo_pgdn", "EDITgo_pgup",
    "EDITgo_right", "EDITgo_up", "EDITgo_wordleft", "EDITgo_wordright", "EDITimport", "EDITmacro",
    "EDITmark", "EDITnewline", "EDITpaste", "EDITreadbody", "EDITreadrealbody", "EDITrunexternal",
    "EDITsavemsg", "EDITtab", "EDITtogglecase", "EDITtoggleins", "EDITtogglerot13", "EDITtolower",
    "EDITtoupper", "EDITtruncline", "EDITundelete", "EDITusermenu", "EDITwritebody", "EDITwriteheader",
    "EDITwriterealbody", "EDITzapquote",
};
// A table with too few names still compiles, its tail filled with null pointers. A forgotten comma
// has the same effect, because it joins two names into one. Testing the last entry catches both;
// it does not notice two names that have changed places.
static_assert(kCommandNames[kCommandCount - 1] != nullptr, "every command number needs its name");

// Compares as if both names were lower case: the order the binary search uses.
int compareNoCase(std::string_view a, std::string_view b) {
    // The common length is compared first, since a string_view has no terminator to stop at.
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        char x = lowerAscii(a[i]), y = lowerAscii(b[i]);
        // Plain char may be signed, so the bytes are compared as unsigned to get the same order on
        // every platform.
        if (x != y) return (unsigned char)x < (unsigned char)y ? -1 : 1;
    }
    // When one name begins with the other, the shorter comes first: AREAscan sorts before
    // AREAscanpm.
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

// Command numbers in name order (the groups are numbered AREA, LIST, READ,
// EDIT, which is not their alphabetical order).
const std::array<int16_t, kCommandCount>& sortedNumbers() {
    // Built by the first call and shared by all later ones. Sorting by number would not do: after
    // the 30 AREA commands, position 30 holds 136 (EDITabort), not 31 (LISTarealist).
    static const std::array<int16_t, kCommandCount> sorted = [] {
        std::array<int16_t, kCommandCount> numbers{};
        for (int i = 0; i < kCommandCount; ++i) numbers[size_t(i)] = int16_t(i + 1);
        std::sort(numbers.begin(), numbers.end(), [](int16_t a, int16_t b) {
            return compareNoCase(kCommandNames[a - 1], kCommandNames[b - 1]) < 0;
        });
        return numbers;
    }();
    return sorted;
}

}  // namespace

// Finds whole names only; an abbreviation or an empty name gives -1. The search must use the same
// comparison as the sort, otherwise it could turn into the wrong half and miss a name that exists.
int commandNumber(std::string_view name) {
    const auto& sorted = sortedNumbers();
    size_t low = 0, high = sorted.size();
    // The range still to be searched is low up to, but not including, high. For "editabort" mid
    // goes 90, 45, 22, 34, 28, 31, 30, and position 30 yields 136.
    while (low < high) {
        size_t mid = (low + high) / 2;
        int order = compareNoCase(kCommandNames[sorted[mid] - 1], name);
        if (order == 0) return sorted[mid];
        if (order < 0) low = mid + 1;
        else high = mid;
    }
    return -1;
}

const char* commandName(int number) {
    // Both ends are checked before the index is formed, so 0 and the -1 of a failed lookup give
    // null instead of reading outside the table.
    return number >= 1 && number <= kCommandCount ? kCommandNames[number - 1] : nullptr;
}

bool isMacroCommand(int number) {
    // Each of the four contexts has its own macro command, so a new one has to be added here as
    // well.
    return number == AREAmacro || number == LISTmacro || number == READmacro || number == EDITmacro;
}

char commandContext(int number) {
    // The letter comes from the name itself, so 85 (READgotomsgno) gives 'R'. This works only
    // while every name begins with the letter of its screen.
    const char* name = commandName(number);
    return name ? upperAscii(name[0]) : 0;
}
