/*
 * Tests translateIncoming and translateOutgoing on maps built in memory, so no map file is needed.
 * An incoming CHRS value is split into a name and an optional level, which pick a map; the map
 * then rewrites names, subject and text lines in place, while lines that start with \x01 stay as
 * they are. Outgoing works from a set name and also fills in the CHRS value to send. Both return 1
 * on success and 0 when no set fits. The code page's own set and incoming UTF-8 need no map.
 */
#include <gtest/gtest.h>

#include "charset_test_support.h"
#include "config/charset/translation.h"

using namespace charset_test;

namespace {

// A reading map whose pairs give every translated byte a recognisable value.
CharMap markedMap(int level, const std::string& source, uint8_t mark) {
    CharMap map = identityMap(level, source, "IBMPC");
    // A level-1 map is indexed by the byte itself, a level-2 map by the byte minus 128, so 0xE4 is
    // pair 100. The mark thus shows both which map was used and which half of the bytes it
    // translates.
    if (level == 1) map.setPair('a', 0, mark);
    else map.setPair(0xE4 - 128, 0, mark);
    return map;
}

// Sends one text line through translateIncoming and returns it. The text must not start with \x01,
// or it would count as a control line and come back unchanged.
std::string translated(const CharMaps& maps, const std::string& chrs, std::string text) {
    Message message;
    message.bodyLines.push_back({text});
    EXPECT_EQ(translateIncoming(maps, chrs, message), 1) << chrs;
    return message.bodyLines.front().text;
}

TEST(Incoming, OwnSetNeedsNoMap) {
    CharMaps maps;  // no maps at all
    // The own set is recognised in lower case, without a level, with level 1 and even with a
    // letter after the name. The bytes must stay as they are each time.
    for (const char* chrs : {"IBMPC 2", "ibmpc", "IBMPCX 1"}) {
        Message message{"J\x94rg", "", "\x81" "ber", {{"Gr\x81\xe1" "e\n"}}};
        EXPECT_EQ(translateIncoming(maps, chrs, message), 1) << chrs;
        EXPECT_EQ(message.from, "J\x94rg");
        EXPECT_EQ(message.bodyLines.front().text, "Gr\x81\xe1" "e\n");
    }
    // With page 866 the own names are CP866, IBM866 and +7_FIDO, and IBMPC still counts as well.
    maps.codePage = 866;
    for (const char* chrs : {"CP866 2", "cp866", "IBM866 2", "+7_FIDO 2", "IBMPC 2"}) {
        Message message{"\x8f\xe0\xa8\xa2\xa5\xe2", "", "", {}};
        EXPECT_EQ(translateIncoming(maps, chrs, message), 1) << chrs;
        EXPECT_EQ(message.from, "\x8f\xe0\xa8\xa2\xa5\xe2");
    }
    maps.codePage = 437;
    Message message;
    EXPECT_EQ(translateIncoming(maps, "CP866 2", message), 0);  // another page's name needs a map
    EXPECT_EQ(translateIncoming(maps, "", message), 0);
}

TEST(Incoming, LevelChoosesTheListSearchedFirst) {
    CharMaps maps;
    maps.readLevel1.push_back(markedMap(1, "LATIN-1", 'L'));
    maps.readLevel2.push_back(markedMap(2, "KOI8-R", 'K'));
    maps.readLevel2.push_back(markedMap(2, "LATIN-1", 'M'));
    maps.readLevel2.push_back(markedMap(2, "LATIN-1", 'N'));  // the first in file order wins

    // The level-2 map leaves "a" alone and replaces 0xE4. M, not N, shows that the search stops at
    // the first of the two LATIN-1 maps.
    EXPECT_EQ(translated(maps, "LATIN-1 2", "a\xe4"), "aM");
    EXPECT_EQ(translated(maps, "latin-1", "a\xe4"), "aM");       // no level: level 2 first
    EXPECT_EQ(translated(maps, "LATIN-1 1", "a\xe4"), "L\xe4");  // level 1 first
    EXPECT_EQ(translated(maps, "  LATIN-1\t2\n", "a\xe4"), "aM");
    EXPECT_EQ(translated(maps, "KOI8-R 1", "a\xe4"), "aK");      // level 1 asked, only level 2 there

    Message message;
    EXPECT_EQ(translateIncoming(maps, "LATIN-2 2", message), 0);
    // A shorter name is no match: "LATIN" does not stand for "LATIN-1".
    EXPECT_EQ(translateIncoming(maps, "LATIN 2", message), 0);
}

TEST(Incoming, NamesAgreeOverEightCharacters) {
    CharMaps maps;
    maps.readLevel2.push_back(markedMap(2, "ISO-8859", 'I'));
    maps.readLevel2.push_back(markedMap(2, "CYRILLIC", 'C'));
    // Cut to eight characters, "ISO-8859-5" becomes "ISO-8859" and finds the map. So any part of
    // ISO 8859 would find this same map.
    EXPECT_EQ(translated(maps, "ISO-8859-5 2", "\xe4"), "I");
    EXPECT_EQ(translated(maps, "cyrillicx 2", "\xe4"), "C");
    Message message;
    // With seven characters the difference lies within the compared eight, so nothing is found.
    EXPECT_EQ(translateIncoming(maps, "ISO-885 2", message), 0);
}

TEST(Incoming, LevelTwoPairs) {
    // Every pair starts as (1, "?"), which in a level-2 map means keep the byte. The pairs below
    // replace that for 0x80 to 0x87.
    CharMap map = identityMap(2, "TEST", "IBMPC");
    map.setPair(0x80 - 128, 1, '?');   // kept
    map.setPair(0x81 - 128, 0, 'a');   // replaced
    map.setPair(0x82 - 128, 1, 'b');   // replaced
    map.setPair(0x83 - 128, 2, 'c');   // counts 2..31 keep the character
    map.setPair(0x84 - 128, 31, 'd');
    // The first value is now itself a character: 32 is the blank, so byte 0x85 becomes a blank and
    // "e". In the same way 0x86 becomes "Ss".
    map.setPair(0x85 - 128, 32, 'e');  // 32 and more: two characters
    map.setPair(0x86 - 128, 'S', 's');
    map.setPair(0x87 - 128, 0, 0xF0);  // into the upper half
    CharMaps maps;
    maps.readLevel2.push_back(map);
    EXPECT_EQ(translated(maps, "TEST 2", "x\x80\x81\x82\x83\x84\x85\x86\x87y\n"),
              "x\x80" "ab\x83\x84 eSs\xF0y\n");
}

TEST(Incoming, LevelOnePairs) {
    CharMap map = identityMap(1, "SWEDISH", "IBMPC");
    map.setPair('[', 0, 0x8E);
    map.setPair('{', 1, 0x84);
    map.setPair('$', 1, '?');  // in a 7-bit map (1, "?") really is "?"
    CharMaps maps;
    maps.readLevel1.push_back(map);
    // The bytes 0x8E and 0xFF at the end lie outside a 7-bit map and pass through, and "}" maps to
    // itself.
    EXPECT_EQ(translated(maps, "SWEDISH 1", "[{$}]\x8e\xff\n"), "\x8e\x84?}]\x8e\xff\n");
}

TEST(Incoming, LimitsAndControlLines) {
    CharMap map = identityMap(2, "TEST", "IBMPC");
    map.setPair(0xE1 - 128, 's', 's');
    map.setPair(0x81 - 128, 0, 'u');
    CharMaps maps;
    maps.readLevel2.push_back(map);

    Message message;
    // 66 + 4 makes 70 characters. The first 0xE1 grows to "ss" and brings the subject to 71, where
    // translation stops, so even 0x81 stays, although its replacement is a single character.
    message.subject = std::string(66, 'x') + "\xe1\xe1\xe1\x81";
    message.from = std::string(34, 'n') + "\xe1";
    message.to = std::string(33, 'n') + "\xe1";
    message.bodyLines = {{"\x01" "CHRS: TEST 2\xe1\n"}, {std::string(100, '\xe1') + "\n"}, {""}};
    ASSERT_EQ(translateIncoming(maps, "TEST 2", message), 1);
    // 70 may grow to 71; at 71 no expansion is made and the rest stays as it is.
    EXPECT_EQ(message.subject, std::string(66, 'x') + "ss\xe1\xe1\x81");
    // The names have a limit of 35: 34 + 1 is already there and keeps its byte, while 33 + 1 may
    // still grow to 35.
    EXPECT_EQ(message.from, std::string(34, 'n') + "\xe1");
    EXPECT_EQ(message.to, std::string(33, 'n') + "ss");
    auto line = message.bodyLines.begin();
    EXPECT_EQ(line->text, "\x01" "CHRS: TEST 2\xe1\n");
    ++line;
    EXPECT_EQ(line->text, std::string(200, 's') + "\n");  // text lines have no limit
    ++line;
    EXPECT_EQ(line->text, "");

    // The same message is translated a second time, now with a subject that is at the limit from
    // the start.
    message.subject = std::string(71, 'x');
    message.subject.back() = '\xe1';
    ASSERT_EQ(translateIncoming(maps, "TEST 2", message), 1);
    EXPECT_EQ(message.subject, std::string(70, 'x') + "\xe1");  // already 71 long: stays
}

TEST(Outgoing, ChrsValueAndTranslation) {
    CharMaps maps;
    CharMap latin = identityMap(2, "IBMPC", "LATIN-1");
    latin.setPair(0x81 - 128, 0, 0xFC);
    CharMap swedish = identityMap(1, "IBMPC", "SWEDISH");
    swedish.setPair('[', 1, '?');
    maps.writeLevel2.push_back(latin);
    maps.writeLevel2.push_back(identityMap(2, "IBMPC", "KOI8-R"));
    maps.writeLevel2.push_back(identityMap(2, "IBMPC", "ASCII"));  // a level-2 map of a level-1 set
    maps.writeLevel1.push_back(swedish);
    maps.writeLevel1.push_back(identityMap(1, "IBMPC", "MYSET"));
    // This map shares its name with the level-2 one above. The expected "LATIN-1 2" shows that it
    // is not the one chosen.
    maps.writeLevel1.push_back(identityMap(1, "IBMPC", "LATIN-1"));

    struct Case {
        const char* setName;
        const char* chrs;
    };
    const Case cases[] = {
        {"LATIN-1", "LATIN-1 2"},  // level 2 searched first
        {"latin-1", "LATIN-1 2"},  // the map's name, not the one asked for
        {"KOI8-R", "KOI8-R 2"},
        {"ASCII", "ASCII 1"},      // the level table beats the map's own level
        {"SWEDISH", "SWEDISH 1"},
        {"MYSET", "MYSET 1"},      // not in the table: the map's level
        {"IBMPC", "IBMPC 2"},
        {"ibmpc", "IBMPC 2"},
        {"CP437", "IBMPC 2"},
    };
    for (const Case& c : cases) {
        // The starting text proves that the value is written on each success, also for the own
        // set, which uses no map.
        std::string chrs = "unchanged";
        Message message;
        EXPECT_EQ(translateOutgoing(maps, c.setName, chrs, message), 1) << c.setName;
        EXPECT_EQ(chrs, c.chrs) << c.setName;
    }

    Message message{"M\x81ller", "", "\x81", {{"\x01PID: x\x81\n"}, {"Gr\x81\xe1" "e [x]\n"}}};
    std::string chrs;
    ASSERT_EQ(translateOutgoing(maps, "LATIN-1", chrs, message), 1);
    EXPECT_EQ(message.from, "M\xfcller");
    EXPECT_EQ(message.subject, "\xfc");
    EXPECT_EQ(message.bodyLines.front().text, "\x01PID: x\x81\n");
    // 0x81 becomes 0xFC, but 0xE1 still has the pair (1, "?") and is kept.
    EXPECT_EQ(message.bodyLines.back().text, "Gr\xfc\xe1" "e [x]\n");
    // Works on the text already translated to LATIN-1. The 7-bit map touches "[" and lets the
    // bytes above 127 through, so the earlier result is still visible.
    ASSERT_EQ(translateOutgoing(maps, "SWEDISH", chrs, message), 1);
    EXPECT_EQ(message.bodyLines.back().text, "Gr\xfc\xe1" "e ?x]\n");

    chrs = "unchanged";
    // No map writes CP1251, so the call returns 0 and must leave chrs alone.
    EXPECT_EQ(translateOutgoing(maps, "CP1251", chrs, message), 0);
    EXPECT_EQ(chrs, "unchanged");
    EXPECT_EQ(translateOutgoing(maps, "", chrs, message), 0);
}

TEST(Outgoing, OwnCodePageIsNamedByNumberOutside437) {
    CharMaps maps;
    maps.codePage = 866;
    for (const char* setName : {"IBMPC", "CP866", "ibm866"}) {
        std::string chrs;
        Message message{"\x8f", "", "", {}};
        EXPECT_EQ(translateOutgoing(maps, setName, chrs, message), 1);
        // Whichever of the three names was asked for, the value names the page by its number, so a
        // reader on another page can tell which set it is.
        EXPECT_EQ(chrs, "CP866 2") << setName;
        EXPECT_EQ(message.from, "\x8f");
    }
}

TEST(Incoming, Utf8DecodesIntoTheCodePage) {
    // "Привет, Jörg! Grüße" and a Cyrillic subject, in UTF-8.
    const std::string text = "\xd0\x9f\xd1\x80\xd0\xb8\xd0\xb2\xd0\xb5\xd1\x82, J\xc3\xb6rg! Gr\xc3\xbc\xc3\x9f" "e\n";
    const std::string subject = "\xd0\x92\xd0\xb8\xd0\xb4\xd0\xb5\xd0\xbe \xe2\x80\x94 ok";
    struct Case {
        int codePage;
        const char* chrs;
        std::string text;
        std::string subject;
    };
    const Case cases[] = {
        {866, "UTF-8 4", "\x8f\xe0\xa8\xa2\xa5\xe2, J?rg! Gr??e\n", "\x82\xa8\xa4\xa5\xae ? ok"},
        {437, "utf-8", "??????, J\x94rg! Gr\x81\xe1" "e\n", "????? ? ok"},
        {850, "UTF-8 2", "??????, J\x94rg! Gr\x81\xe1" "e\n", "????? ? ok"},
    };
    // The level after the name makes no difference: 4, 2 and none all decode. A character without
    // a place in the page gives one question mark however many bytes it has, so the six Cyrillic
    // letters, 12 bytes, become six marks under 437.
    for (const Case& c : cases) {
        CharMaps maps;  // no maps needed
        maps.codePage = c.codePage;
        Message message{"", "", subject, {{"\x01" "CHRS: UTF-8 4\n"}, {text}}};
        ASSERT_EQ(translateIncoming(maps, c.chrs, message), 1);
        EXPECT_EQ(message.subject, c.subject) << c.codePage;
        // The control line must still say UTF-8 after the text has been converted.
        EXPECT_EQ(message.bodyLines.front().text, "\x01" "CHRS: UTF-8 4\n");
        EXPECT_EQ(message.bodyLines.back().text, c.text) << c.codePage;
    }
}

TEST(Incoming, MalformedUtf8BecomesQuestionMarks) {
    CharMaps maps;
    struct Case {
        std::string in;
        std::string out;
    };
    const Case cases[] = {
        {"a\x80" "b", "a?b"},                   // lone continuation byte
        {"\xc3", "?"},                           // cut off at the end
        {"\xc3(", "?("},                         // cut off in the middle
        {"\xe2\x82", "?"},                       // the valid start counts once
        {"\xc0\xaf", "??"},                      // overlong '/'
        {"\xe0\x80\xaf", "???"},                 // overlong three-byte form
        {"\xed\xa0\x80", "???"},                 // surrogate
        {"\xf4\x90\x80\x80", "????"},            // above U+10FFFF
        {"\xf0\x9f\x98\x80!", "?!"},             // valid, but no counterpart
        {"\xff\xfe", "??"},
        {"\xc2\xa0\xe2\x95\x94", "\xff\xc9"},    // no-break space, frame corner
        {"\xe2\x98\xba", "?"},                   // U+263A would be byte 1: never a control byte
    };
    // A start that was valid so far counts as one mark, so "\xe2\x82" gives one. Where the second
    // byte is not allowed after the first, each byte counts alone: 0xE0 cannot be followed by
    // 0x80, so "\xe0\x80\xaf" gives three. A byte that ends a sequence too early is not swallowed,
    // as the "(" shows.
    for (const Case& c : cases) EXPECT_EQ(translated(maps, "UTF-8", c.in), c.out) << c.in;
}

}  // namespace
