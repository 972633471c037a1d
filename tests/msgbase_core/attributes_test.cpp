// Attribute words for FLAGS, the configuration and the displays.

#include <gtest/gtest.h>

#include "msgbase/attributes.h"
#include "msgbase/msg_base.h"

namespace {

// Each word is checked alone in both directions, then all of them together. Two rows exchanged in
// the table would pass the single checks; the joined string is what fixes their order.
TEST(AttributeWords, TableOrderAndRoundTrip) {
    // The 28 words in the order attributeWords prints them.
    const std::pair<const char*, uint32_t> table[] = {
        {"PVT", AttrPrivate},     {"CRA", AttrCrash},      {"RCV", AttrReceived},  {"SNT", AttrSent},
        {"FIL", AttrFileAttach},  {"FWD", AttrForward},    {"ORP", AttrOrphan},    {"K/S", AttrKillSent},
        {"LOC", AttrLocal},       {"HLD", AttrHold},       {"DIR", AttrDirect},    {"FRQ", AttrFileRequest},
        {"RRQ", AttrReturnReq},   {"RRC", AttrIsReturn},   {"CFM", AttrConfirmReq}, {"ARQ", AttrAuditReq},
        {"URQ", AttrUpdateReq},   {"TRS", AttrTransit},    {"LOK", AttrLocked},    {"KFS", AttrKillFile},
        {"TFS", AttrTruncFile},   {"A/S", AttrArchiveSent}, {"IMM", AttrImmediate}, {"UNS", AttrUnsent},
        {"DEL", AttrDeleted},     {"XMA", AttrXma},        {"HUB", AttrHub},       {"ZON", AttrZoneGate},
    };
    uint32_t all = 0;
    std::string allWords;
    for (auto [word, bit] : table) {
        EXPECT_EQ(wordsToAttributes(word), bit) << word;
        // Every word is followed by a blank, the last one too, so results can be joined without a
        // separator.
        EXPECT_EQ(attributeWords(bit), std::string(word) + " ");
        all |= bit;
        allWords += std::string(word) + " ";
    }
    EXPECT_EQ(attributeWords(all), allWords);
    EXPECT_EQ(wordsToAttributes(allWords), all);
    // The output follows the table and not the order of the bits in the call: PVT comes before LOC
    // although AttrLocal is named first.
    EXPECT_EQ(attributeWords(AttrLocal | AttrPrivate | AttrZoneGate), "PVT LOC ZON ");
    EXPECT_EQ(attributeWords(0), "");
    EXPECT_EQ(attributeWords(AttrScanned), "");  // the Squish-only bit has no word
}

// A word counts wherever its three letters stand, so "xmail" sets the XMA bit and any separator
// will do. Text without such letters gives 0.
TEST(AttributeWords, WordsAreFoundInsideTokensWithoutCase) {
    EXPECT_EQ(wordsToAttributes("xmail"), uint32_t(AttrXma));
    EXPECT_EQ(wordsToAttributes("hld cfm"), uint32_t(AttrHold | AttrConfirmReq));
    EXPECT_EQ(wordsToAttributes("PVT,K/S;a/s"), uint32_t(AttrPrivate | AttrKillSent | AttrArchiveSent));
    EXPECT_EQ(wordsToAttributes("nothing here"), 0u);
    EXPECT_EQ(wordsToAttributes(""), 0u);
}

// This order is not the one attributeWords uses: there CFM comes before LOK and LOK before IMM,
// while here the three come out as IMM, LOK, CFM.
TEST(AttributeWords, FlagsLineWordsInTheirOwnOrder) {
    EXPECT_EQ(flagsWords(AttrConfirmReq | AttrHold | AttrImmediate | AttrXma | AttrLocked),
              "HLD IMM XMA LOK CFM ");
    EXPECT_EQ(flagsWords(AttrArchiveSent | AttrDirect | AttrZoneGate | AttrHub | AttrFileRequest |
                         AttrKillFile | AttrTruncFile),
              "A/S DIR ZON HUB FRQ KFS TFS ");
    // Attributes the formats store themselves are not repeated in FLAGS.
    EXPECT_EQ(flagsWords(AttrPrivate | AttrCrash | AttrLocal | AttrSent | AttrFileAttach), "");
}

// The display has a third order, and the case of the letters belongs to each word: "pvt" is small,
// "CRA" is not. The scanned bit, which has no word in attributeWords, is shown here as "scn".
TEST(AttributeWords, DisplayStringOrder) {
    EXPECT_EQ(attributeDisplay(AttrPrivate | AttrCrash), "pvt CRA ");
    EXPECT_EQ(attributeDisplay(AttrCrash | AttrDeleted | AttrUnsent | AttrLocked), "DEL LOK UNS CRA ");
    EXPECT_EQ(attributeDisplay(AttrScanned | AttrTransit), "scn trs ");
    EXPECT_EQ(attributeDisplay(AttrKillFile), "kfs ");
    EXPECT_EQ(attributeDisplay(0), "");
    // Every bit of the 29 has a display word.
    for (int i = 0; i <= 28; ++i) EXPECT_EQ(attributeDisplay(1u << i).size(), 4u) << i;
}

}  // namespace
