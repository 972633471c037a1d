// Attribute words for FLAGS, the configuration and the displays.

#include <gtest/gtest.h>

#include "msgbase/attributes.h"
#include "msgbase/msg_base.h"

namespace {

TEST(AttributeWords, TableOrderAndRoundTrip) {
    EXPECT_EQ(attributeWords(AttrLocal | AttrPrivate | AttrZoneGate), "PVT LOC ZON ");
    EXPECT_EQ(attributeWords(0), "");
    // Every word of the table, printed and read back, gives its bits again.
    uint32_t all = 0;
    for (const AttributeWord& w : kAttributeWords) {
        EXPECT_EQ(wordsToAttributes(w.word), w.bit) << w.word;
        EXPECT_EQ(attributeWords(w.bit), std::string(w.word) + " ");
        EXPECT_EQ(all & w.bit, 0u) << "bit used twice: " << w.word;
        all |= w.bit;
    }
    EXPECT_EQ(wordsToAttributes(attributeWords(all)), all);
    EXPECT_EQ(all & AttrScanned, 0u);  // the Squish-only bit has no word
    EXPECT_EQ(attributeWords(AttrScanned), "");
}

TEST(AttributeWords, WordsAreFoundInsideTokensWithoutCase) {
    EXPECT_EQ(wordsToAttributes("xmail"), uint32_t(AttrXma));
    EXPECT_EQ(wordsToAttributes("hld cfm"), uint32_t(AttrHold | AttrConfirmReq));
    EXPECT_EQ(wordsToAttributes("PVT,K/S;a/s"), uint32_t(AttrPrivate | AttrKillSent | AttrArchiveSent));
    EXPECT_EQ(wordsToAttributes("nothing here"), 0u);
    EXPECT_EQ(wordsToAttributes(""), 0u);
}

TEST(AttributeWords, FlagsLineWordsInTheirOwnOrder) {
    EXPECT_EQ(flagsWords(AttrConfirmReq | AttrHold | AttrImmediate | AttrXma | AttrLocked),
              "HLD IMM XMA LOK CFM ");
    EXPECT_EQ(flagsWords(AttrArchiveSent | AttrDirect | AttrZoneGate | AttrHub | AttrFileRequest |
                         AttrKillFile | AttrTruncFile),
              "A/S DIR ZON HUB FRQ KFS TFS ");
    // Attributes the formats store themselves are not repeated in FLAGS.
    EXPECT_EQ(flagsWords(AttrPrivate | AttrCrash | AttrLocal | AttrSent | AttrFileAttach), "");
}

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
