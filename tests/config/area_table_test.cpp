// The area table: adding areas, groups attached by member patterns, the sort
// orders, separators, numbering and the checks after reading.

#include "config/attribute_words.h"
#include "tests/config/config_test_support.h"

namespace {

// Lists the table in its present order. A separator has no tag, so it is shown by its description
// with a dash in front.
std::vector<std::string> tags(const AreaTable& t) {
    std::vector<std::string> out;
    for (const AreaDef& a : t.entries()) out.push_back(a.isSeparator() ? "-" + a.description : a.tag);
    return out;
}

TEST(AreaTable, DuplicateTagsInOtherCaseAreDropped) {
    World w;
    w.read("AREADEF Fido.One First A Echo Fido /a .\nAREADEF FIDO.ONE Second A Echo Fido /b .\n");
    // The report names the tag as the second line spells it, while the area that stays is the
    // first one.
    EXPECT_EQ(w.reporter.reports, (std::vector<Report>{{262, {"FIDO.ONE"}}}));
    ASSERT_EQ(w.config.areas.size(), 1u);
    EXPECT_EQ(w.config.areas[0].description, "First");
}

TEST(AreaTable, ExclusionOnlyAppliesToAreasAddedAfterIt) {
    World w;
    w.read("AREADEF OLD.JUNK Old A Echo Fido /a .\n"
           "AREAEXCL *.junk\n"
           "AREADEF NEW.JUNK New A Echo Fido /b .\n"
           "AREADEF KEEP Keep A Echo Fido /c .\n");
    // Leaving out an excluded area is no error, so nothing is reported. The pattern is in lower
    // case and the tag in upper case, so case does not count.
    EXPECT_TRUE(w.reporter.reports.empty());
    EXPECT_EQ(tags(w.config.areas), (std::vector<std::string>{"OLD.JUNK", "KEEP"}));
}

TEST(AreaTable, AddressDotMeansTheFirstAddressConfiguredSoFar) {
    World w;
    w.read("AREADEF EARLY Early A Echo Fido /a .\n"
           "ADDRESS 2:5020/1@fidonet\nAKA 2:5020/2\n"
           "AREADEF LATE Late A Echo Fido /b .\n"
           "AREADEF OWN Own A Echo Fido /c 1:2/3.4\n");
    // The dot is resolved while the line is read and not looked up again later, so an ADDRESS
    // further down does not reach this area.
    EXPECT_EQ(w.config.areas[0].address, FtnAddress{});
    EXPECT_EQ(w.config.areas[1].address, (FtnAddress{2, 5020, 1, 0, "fidonet"}));
    EXPECT_EQ(w.config.areas[2].address, (FtnAddress{1, 2, 3, 4, ""}));
}

// The defaults for a kind win over what the line says: the echo, local and net areas all ask for
// CRA and get HLD, LOC and PVT. Mail keeps its own list, and news without a list stays at -1. The
// order matters too, as the ATTRIBS lines come before the areas they act on.
TEST(AreaTable, KindDefaultsReplaceTheLinesAttributesExceptForMailAndNews) {
    World w;
    w.read("ATTRIBSECHO HLD\nATTRIBSLOCAL LOC\nATTRIBSNET PVT\n"
           "AREADEF E E A Echo Fido /e . (CRA)\n"
           "AREADEF L L A Local Fido /l . (CRA)\n"
           "AREADEF N N A Net Fido /n . (CRA)\n"
           "AREADEF M M A EMail Fido /m . (CRA)\n"
           "AREADEF W W A News Fido /w .\n");
    const auto& a = w.config.areas.entries();
    EXPECT_EQ(a[0].attributes, int32_t(wordsToAttributes("HLD")));
    EXPECT_EQ(a[1].attributes, int32_t(wordsToAttributes("LOC")));
    EXPECT_EQ(a[2].attributes, int32_t(wordsToAttributes("PVT")));
    EXPECT_EQ(a[3].attributes, int32_t(wordsToAttributes("CRA")));
    EXPECT_EQ(a[4].attributes, -1);
}

TEST(AreaTable, AreaDefFieldsAndFormats) {
    World w;
    w.read("AREADEF J \"\" z Echo jam /base/j/ .\n"
           "AREADEF H Hud A Local Hudson 7 .\n"
           "HUDSONPATH /hud\n"
           "AREADEF H2 Hud2 A Local Hudson 8 . (PVT) \"Origin text\" extra args\n"
           "AREADEF O Opus A Echo OPUS /o .\nAREADEF T FTS A Echo fts1 /t .\nAREADEF S Sq A Echo SQUISH /s .\n");
    ASSERT_TRUE(w.reporter.reports.empty()) << w.reporter.reports[0];
    const auto& a = w.config.areas.entries();
    EXPECT_EQ(a[0].description, "J");  // an empty description becomes the tag
    EXPECT_EQ(a[0].group, 'z');
    // The slash at the end of a path is dropped, so "/base/j/" and "/base/j" name the same base.
    EXPECT_EQ(a[0].path, "/base/j");
    EXPECT_EQ(a[0].format(), FormatJam);
    EXPECT_EQ(a[1].path, "");  // no Hudson directory configured yet
    EXPECT_EQ(a[1].board, 7);
    // HUDSONPATH comes between the two Hudson lines. As with the address dot, only the area read
    // after it gets the directory.
    EXPECT_EQ(a[2].path, "/hud");
    EXPECT_EQ(a[2].originText, "Origin text");
    EXPECT_EQ(a[2].originKind, TextSource::Literal);
    // OPUS and fts1 are two more words for the Fido format, and format words are taken in any
    // case.
    EXPECT_EQ(a[3].format(), FormatFido);
    EXPECT_EQ(a[4].format(), FormatFido);
    EXPECT_EQ(a[5].format(), FormatSquish);
    // Compares addresses, not contents: until a group claims an area, it points to the one default
    // settings object in the configuration.
    for (const AreaDef& area : a) EXPECT_EQ(area.settings, &w.config.settings.defaultSettings);
}

// AREADESC finds the area by tag without regard to case and replaces its fields. The dot now gives
// 2:2/2 in place of 1:1/1, and "#7" sets the numeric flag along with the value 7.
TEST(AreaTable, AreaDescChangesAnEarlierArea) {
    World w;
    w.read("ADDRESS 2:2/2\n"
           "AREADEF FIDO Fido A Echo Fido /f 1:1/1\n"
           "AREADESC fido \"New description\" #7 . (PVT CRA) origins.txt\n");
    ASSERT_TRUE(w.reporter.reports.empty());
    const AreaDef& a = w.config.areas[0];
    EXPECT_EQ(a.description, "New description");
    EXPECT_EQ(a.group, 7);
    EXPECT_TRUE(a.state & StateNumericGroup);
    EXPECT_EQ(a.address, (FtnAddress{2, 2, 2, 0, ""}));
    EXPECT_EQ(a.attributes, int32_t(wordsToAttributes("PVT CRA")));
    EXPECT_EQ(a.originText, "origins.txt");
    // The bare origins.txt is taken as the name of a file with lines, whereas the quoted origin in
    // the test above is literal text.
    EXPECT_EQ(a.originKind, TextSource::FileOfLines);
}

TEST(AreaTable, AreaSepTakesGroupAndQuoteStrippedDescription) {
    World w;
    w.read("AREASEP #12 \"Numbered \"group\" \"\nAREASEP x Plain text\n");
    const auto& a = w.config.areas.entries();
    ASSERT_EQ(a.size(), 2u);
    EXPECT_TRUE(a[0].isSeparator());
    EXPECT_EQ(a[0].group, 12);
    // Just the outer pair of quotes is removed. The inner quotes and the blank before the closing
    // one belong to the description.
    EXPECT_EQ(a[0].description, "Numbered \"group\" ");
    EXPECT_EQ(a[1].group, 'x');
    EXPECT_EQ(a[1].description, "Plain text");
    EXPECT_EQ(w.config.areas.separatorCount(), 2);
}

// A table for the sort orders: groups B, #2, A, #1 and a, with separators.
const char* kSortConfig =
    "AREADEF b.two  \"Zulu\"  B Echo Fido /1 .\n"
    "AREASEP B \"Group B\"\n"
    "AREADEF b.one  \"Alpha\" B Echo Fido /2 .\n"
    "AREADEF n2.x   \"Mike\"  #2 Echo Fido /3 .\n"
    "AREADEF a.one  \"Bravo\" A Echo Fido /4 .\n"
    "AREASEP #1 \"Group 1\"\n"
    "AREADEF n1.x   \"Kilo\"  #1 Echo Fido /5 .\n"
    "AREADEF lower  \"Echo\"  a Echo Fido /6 .\n";

// One sort order to try: lines added after kSortConfig, the expected result in the form that
// tags() gives, and whether the separators are lost.
struct SortCase {
    const char* extra;
    std::vector<std::string> order;
    bool separatorsDropped;
};

class SortOrders : public ::testing::TestWithParam<SortCase> {};

TEST_P(SortOrders, OrderTheTable) {
    World w;
    w.read(std::string(kSortConfig) + GetParam().extra);
    RecordingReporter r;
    // Reading leaves the table in file order; sorting is a separate call that takes the settings.
    // It gets a fresh reporter, so message 138 can only come from here.
    w.config.areas.sortAreas(w.config.settings.areaListSort, r);
    EXPECT_EQ(tags(w.config.areas), GetParam().order);
    EXPECT_EQ(r.numbers(), GetParam().separatorsDropped ? std::vector<int>{138} : std::vector<int>{});
}

// Orders 1 and 2 agree on this table because b.one is also first by description, "Alpha" before
// "Zulu". Order 3 goes by tag alone and 4 by description alone, so groups are torn apart and
// separators lose their meaning. Order 6 keeps file order and the separators. In "aB#2a" the
// second "a" counts, which puts group a after B and #2. For 17, the low four bits are 17 - 16 = 1.
INSTANTIATE_TEST_SUITE_P(
    AreaTable, SortOrders,
    ::testing::Values(
        // Numeric groups first, then characters by code (upper case before lower);
        // within a group separators (empty tag) first, then tag.
        SortCase{"AREALISTSORT 1\n",
                 {"-Group 1", "n1.x", "n2.x", "a.one", "-Group B", "b.one", "b.two", "lower"},
                 false},
        // By group, separators first, then description.
        SortCase{"AREALISTSORT 2\n",
                 {"-Group 1", "n1.x", "n2.x", "a.one", "-Group B", "b.one", "b.two", "lower"},
                 false},
        SortCase{"AREALISTSORT 2\nAREAGROUPORDER B#1\n",
                 {"-Group B", "b.one", "b.two", "-Group 1", "n1.x", "n2.x", "a.one", "lower"},
                 false},
        // Unlisted groups come after the listed ones; the last occurrence counts.
        SortCase{"AREALISTSORT 1\nAREAGROUPORDER aB#2a\n",
                 {"-Group B", "b.one", "b.two", "n2.x", "lower", "-Group 1", "n1.x", "a.one"},
                 false},
        SortCase{"AREALISTSORT 3\n", {"a.one", "b.one", "b.two", "lower", "n1.x", "n2.x"}, true},
        SortCase{"AREALISTSORT 4\n", {"b.one", "a.one", "lower", "n1.x", "n2.x", "b.two"}, true},
        SortCase{"AREALISTSORT 6\n",
                 {"b.two", "-Group B", "b.one", "n2.x", "a.one", "-Group 1", "n1.x", "lower"},
                 false},
        // Only the low four bits count: 17 sorts as 1, 0 keeps the order but drops separators.
        SortCase{"AREALISTSORT 17\n",
                 {"-Group 1", "n1.x", "n2.x", "a.one", "-Group B", "b.one", "b.two", "lower"},
                 false},
        SortCase{"AREALISTSORT 0\n", {"b.two", "b.one", "n2.x", "a.one", "n1.x", "lower"}, true}));

TEST(AreaTable, SortByStorePositionAndNumbering) {
    World w;
    w.read("HUDSONPATH /hud\nAREADEF A A A Echo Fido /a .\nAREADEF B B A Echo Hudson 3 .\n"
           "AREADEF C C A Echo Fido /c .\nAREASEP A Sep\n");
    // A reference to the table itself, so after sorting the same indexes show the areas in their
    // new order.
    auto& a = w.config.areas.entries();
    a[0].storePosition = 2;
    a[1].storePosition = 1;
    // Takes away the path that reading filled in from HUDSONPATH, so numberAreas has something to
    // restore.
    a[1].path.clear();
    a[2].storePosition = 0;
    RecordingReporter r;
    w.config.areas.sortAreas(5, r);
    // Must follow the sort, since numbers are given by position, starting at 1. Numbered earlier,
    // the areas would carry their old places.
    w.config.areas.numberAreas("/hud");
    EXPECT_EQ(tags(w.config.areas), (std::vector<std::string>{"C", "B", "A"}));
    EXPECT_EQ(r.numbers(), std::vector<int>{138});
    EXPECT_EQ(a[0].number, 1);
    EXPECT_EQ(a[2].number, 3);
    EXPECT_EQ(a[1].path, "/hud");  // a Hudson area without a path gets the Hudson directory
    // findByTag gives the index from 0, so area A is found at 2 while its number is 3.
    EXPECT_EQ(w.config.areas.findByTag("a"), 2);
}

TEST(AreaTable, GroupsClaimAreasByPattern) {
    World w;
    w.read("AREADEF NUM3 \"Numeric three\" #3 Echo Fido /1 .\n"
           "AREADEF 3 \"Tag three\" A Echo Fido /2 .\n"
           "AREADEF LETTER \"Letter b\" b Echo Fido /3 .\n"
           "AREADEF FIDO.X \"Fido\" Z Echo Fido /4 .\n"
           "AREADEF OTHER \"Other\" Z Echo Fido /5 .\n"
           "AREADEF MAIL \"Mail\" Z EMail Fido /6 .\n"
           "GROUP #3\nATTRIBUTES CRA\nENDGROUP\n"
           "GROUP 3\nENDGROUP\n"
           "GROUP B\nENDGROUP\n"
           "GROUP fido.*\nENDGROUP\n"
           "GROUP OTHER MAIL\nENDGROUP\n"
           "GROUP oth*\nVIEWKLUDGE yes\nENDGROUP\n"
           "GROUP NEVER.CLOSED\n");
    ASSERT_TRUE(w.reporter.reports.empty());
    // Takes a copy, because attach empties the stored list and the checks below still need the
    // groups.
    const auto groups = w.config.groups.stored();
    // Seven GROUP lines give six groups: the last one has no ENDGROUP, so it is not stored, and no
    // message is given for it.
    ASSERT_EQ(groups.size(), 6u);
    w.config.groups.attach(w.config.areas);
    EXPECT_TRUE(w.config.groups.stored().empty());
    const auto& a = w.config.areas.entries();
    EXPECT_EQ(a[0].settings, groups[0].settings);  // "#3": numeric group 3
    // The attributes from the group are also copied into the area itself, so they can be read
    // without going through its settings.
    EXPECT_EQ(a[0].attributes, int32_t(wordsToAttributes("CRA")));
    EXPECT_EQ(a[1].settings, groups[1].settings);  // "3" is a tag pattern, digits are no letters
    EXPECT_EQ(a[2].settings, groups[2].settings);  // a letter matches the group, without case
    EXPECT_EQ(a[3].settings, groups[3].settings);  // wildcard over tags, without case
    // OTHER is named by group 4 and matched by the pattern of group 5. All groups are tried in
    // file order and each match replaces the one before.
    EXPECT_EQ(a[4].settings, groups[5].settings);  // a later group wins
    // MAIL is the second name on the same GROUP line as OTHER, so one group can claim areas by
    // several patterns.
    EXPECT_EQ(a[5].settings, groups[4].settings);
    EXPECT_EQ(a[5].attributes, -1);  // no ATTRIBUTES in that group
}

// A letter and a number are one value here, so a group can claim an area whose group was written
// the other way round. Case is ignored as well: GROUP X takes the area in group x.
TEST(AreaTable, GroupValuesCompareWithoutLookingAtTheNumericFlag) {
    World w;
    w.read("AREADEF X \"group x\" x Echo Fido /1 .\n"
           "AREADEF Q \"group #88\" #88 Echo Fido /2 .\n"
           "AREADEF N \"numeric 65\" #65 Echo Fido /3 .\n"
           "AREADEF C \"character A\" A Echo Fido /4 .\n"
           "GROUP X\nENDGROUP\n"
           "GROUP #65\nENDGROUP\n");
    auto groups = w.config.groups.stored();
    w.config.groups.attach(w.config.areas);
    const auto& a = w.config.areas.entries();
    EXPECT_EQ(a[0].settings, groups[0].settings);  // by letter and by tag
    EXPECT_EQ(a[1].settings, groups[0].settings);  // 88 is the code of "X"
    EXPECT_EQ(a[2].settings, groups[1].settings);
    EXPECT_EQ(a[3].settings, groups[1].settings);  // 65 is the code of "A"
}

TEST(AreaTable, ChecksAfterReading) {
    struct Case {
        const char* text;
        std::vector<int> messages;
    };
    // Message 29 means there is no real area, 30 no address and 31 no user name; several are
    // reported in that order. Separators do not count as areas, and a user name set inside a group
    // does not count as the general one.
    const Case cases[] = {
        {"ADDRESS 2:5020/1\nUSERNAME Me\nAREADEF A A A Echo Fido /a .\n", {}},
        {"ADDRESS 2:5020/1\nAREADEF A A A Echo Fido /a .\n", {31}},
        {"USERNAME Me\nAREADEF A A A Echo Fido /a .\n", {30}},
        {"ADDRESS 2:5020/1\nUSERNAME Me\nAREASEP A Only separators\n", {29}},
        {"GROUP x\nUSERNAME Group only\nENDGROUP\n", {29, 30, 31}},
    };
    for (const Case& c : cases) {
        World w;
        w.read(c.text);
        RecordingReporter r;
        // The result is true as soon as one of the three is missing, which means that no session
        // can start.
        bool noSession = checkConfiguration(w.config, r);
        EXPECT_EQ(r.numbers(), c.messages) << c.text;
        EXPECT_EQ(noSession, !c.messages.empty()) << c.text;
    }
}

TEST(AreaTable, ChecksFillDefaultsAndThePrimaryAddress) {
    World w;
    w.read("ADDRESS 2:5020/1.4@fidonet\nAKA 1:1/1\nHUDSONPATH /hud\n");
    RecordingReporter r;
    checkConfiguration(w.config, r);
    const Settings& s = w.config.settings;
    // The primary address comes from the ADDRESS line, not the AKA, and loses its domain. The
    // point number 4 is kept.
    EXPECT_EQ(s.primaryAddress, (FtnAddress{2, 5020, 1, 4, ""}));
    // With no JAM directory set, the Hudson directory is used for it.
    EXPECT_EQ(s.jamPath, "/hud");
    EXPECT_EQ(s.areaListFormat, kDefaultAreaListFormat);

    // With nothing configured there is no directory to fall back on, so both paths stay empty and
    // the primary address keeps its default value.
    World bare;
    checkConfiguration(bare.config, r);
    EXPECT_EQ(bare.config.settings.hudsonPath, "");
    EXPECT_EQ(bare.config.settings.jamPath, "");
    EXPECT_EQ(bare.config.settings.primaryAddress, FtnAddress{});
}

}  // namespace
