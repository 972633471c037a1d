// The map files that the build makes with iconv, used on a real message.

#include <gtest/gtest.h>

#include <string>

#include "charset_test_support.h"
#include "config/charset/translation.h"
#include "foundation/little_endian.h"
#include "foundation/paths.h"
#include "foundation/shared_file.h"
#include "foundation/code_pages.h"

using namespace charset_test;

namespace {

const std::string kBinDir = LECTERN_BIN_DIR;

// Each call loads the files anew into its own CharMaps, so one test can use the sets of two code
// pages side by side.
CharMaps mapsFor(int codePage) {
    CharMaps maps;
    loadMaps(CharsetSettings{codePage, kBinDir, kBinDir}, maps);
    return maps;
}

bool haveMaps() {
    return fileExists(kBinDir + "/readmaps.dat") && fileExists(kBinDir + "/charmaps/866/readmaps.dat");
}

std::string allText(const Message& message) {
    std::string text;
    for (const Line& line : message.bodyLines) text += line.text;
    return text;
}

// The first message of the Squish fixture, straight from its frame: names and
// subject from the fixed header, the control information as one control
// line per kludge, the text cut at each CR.
bool readFixtureMessage(Message& message, std::string& chrs) {
    std::string base;
    if (!readWholeFile(std::string(LECTERN_FIXTURES) + "/squish/ru.linux.chainik.sqd", base)) return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(base.data());
    // The offset of the first frame is read from byte 104, so a file too short to hold it is
    // refused first.
    if (base.size() < 256) return false;
    const size_t frame = le::get32(bytes + 104);  // first frame of the base
    // The frame header takes 28 bytes and the message header 238. Both must fit in the file before
    // the marker at the start of the frame is compared, which is why the size test stands first.
    if (frame + 28 + 238 > base.size() || le::get32(bytes + frame) != 0xAFAE4453u) return false;
    const size_t messageLength = le::get32(bytes + frame + 16);
    const size_t controlLength = le::get32(bytes + frame + 20);
    // The message length covers header, control information and text. With 1000 bytes in all and
    // 200 of control, 562 are left for the text; a length below 238 plus the control length would
    // make that unsigned difference wrap.
    if (messageLength < 238 + controlLength || frame + 28 + messageLength > base.size()) return false;
    const uint8_t* header = bytes + frame + 28;
    message.from = le::getText(header + 4, 36);
    message.to = le::getText(header + 40, 36);
    message.subject = le::getText(header + 76, 72);

    std::string control(reinterpret_cast<const char*>(header + 238), controlLength);
    // Bytes before the first \x01 are skipped. Each kludge then runs up to the next \x01, and the
    // last one to the end of the control block.
    size_t at = control.find('\x01');
    while (at != std::string::npos) {
        size_t next = control.find('\x01', at + 1);
        std::string line = control.substr(at, next == std::string::npos ? std::string::npos : next - at);
        // Removes the zero bytes that may end the control block. The line starts with \x01, so a
        // last non-zero byte is found even if nothing else is there.
        line.erase(line.find_last_not_of('\0') + 1);
        // The prefix is 7 characters long: \x01, CHRS, the colon and a blank. The value is taken
        // before the line feed is added, so chrs compares equal to "CP866 2". Without such a line
        // chrs keeps what the caller had in it.
        if (line.rfind("\x01" "CHRS: ", 0) == 0) chrs = line.substr(7);
        message.bodyLines.push_back({line + "\n"});
        at = next;
    }
    std::string text(reinterpret_cast<const char*>(header + 238 + controlLength),
                     messageLength - 238 - controlLength);
    size_t start = 0;
    // A line feed takes the place of each CR, so two CRs in a row give a line of just "\n".
    // Whatever follows the last CR is not copied.
    for (size_t cr; (cr = text.find('\r', start)) != std::string::npos; start = cr + 1)
        message.bodyLines.push_back({text.substr(start, cr - start) + "\n"});
    return true;
}

// Tests of this fixture are skipped, not failed, when the built maps are absent, because
// GTEST_SKIP in SetUp keeps the test body from running.
class GeneratedMaps : public testing::Test {
protected:
    void SetUp() override {
        if (!haveMaps()) GTEST_SKIP() << "the character maps were not built into " << kBinDir;
    }
};

TEST_F(GeneratedMaps, SetsOfEachCodePage) {
    CharMaps maps437 = mapsFor(437);
    std::vector<std::string> expected437 = {"ASCII", "SWEDISH", "LATIN-1", "CP850",  "CP866",   "KOI8-R",
                                            "CYRILLIC", "CP1251", "MAC",     "ASCII", "SWEDISH", "LATIN-1",
                                            "CP850", "CP866",     "KOI8-R",  "CYRILLIC", "CP1251", "MAC"};
    // The comparison covers order as well as content: the same nine names appear twice, and the
    // repeats are kept. CP437 is not among them, being the page's own set.
    EXPECT_EQ(mapNames(maps437), expected437);
    for (const auto* list : {&maps437.readLevel1, &maps437.readLevel2})
        for (const CharMap& map : *list) EXPECT_EQ(map.targetName, "IBMPC");

    CharMaps maps866 = mapsFor(866);
    ASSERT_EQ(maps866.codePage, 866);
    // Stops the test here if the count differs, so that the index in the next check is valid.
    ASSERT_EQ(maps866.readLevel2.size(), 7u);
    EXPECT_EQ(maps866.readLevel2[1].sourceName, "CP437");
    EXPECT_EQ(mapsFor(850).readLevel2[1].sourceName, "CP437");
}

TEST_F(GeneratedMaps, CyrillicFixtureUnder866) {
    Message message;
    std::string chrs;
    if (!readFixtureMessage(message, chrs)) GTEST_SKIP() << "Squish fixture not found in " << LECTERN_FIXTURES;
    ASSERT_EQ(chrs, "CP866 2");
    // Translation changes the message in place, so the untouched copy is needed for the
    // comparisons below.
    const Message original = message;
    CharMaps maps = mapsFor(866);

    ASSERT_EQ(translateIncoming(maps, chrs, message), 1);
    // The message is already in the page's own set, so success means that not one byte changes.
    EXPECT_EQ(message.subject, original.subject);
    EXPECT_EQ(allText(message), allText(original));
    EXPECT_EQ(codePageToUtf8(message.subject, 866), "Видео о Линуксе");
    EXPECT_EQ(codePageToUtf8(message.from, 866), "Denis Chernayev");
    const std::string text = codePageToUtf8(allText(message), 866);
    EXPECT_NE(text.find("Кстати да, хотелось бы заслушать"), std::string::npos) << text;
    EXPECT_NE(text.find("С приветом."), std::string::npos) << text;

    // Written as KOI8-R, read back as KOI8-R: the same bytes again.
    Message koi = original;
    std::string koiChrs;
    ASSERT_EQ(translateOutgoing(maps, "KOI8-R", koiChrs, koi), 1);
    EXPECT_EQ(koiChrs, "KOI8-R 2");
    EXPECT_EQ(koi.subject.substr(0, 5), "\xf7\xc9\xc4\xc5\xcf");  // "Видео"
    EXPECT_EQ(koi.bodyLines.front().text, original.bodyLines.front().text);  // control line untouched
    Message back = koi;
    // Reads with the value that translateOutgoing produced rather than a fixed string, so the
    // written name must also be one that the reading side finds.
    ASSERT_EQ(translateIncoming(maps, koiChrs, back), 1);
    EXPECT_EQ(back.subject, original.subject);
    EXPECT_EQ(allText(back), allText(original));
}

TEST_F(GeneratedMaps, SameMessageUnder437) {
    Message message;
    std::string chrs;
    if (!readFixtureMessage(message, chrs)) GTEST_SKIP() << "Squish fixture not found in " << LECTERN_FIXTURES;
    Message koi = message;
    std::string koiChrs;
    // The KOI8-R message is made with the 866 maps, because the fixture's Cyrillic bytes are in
    // that page. Only the reading that follows uses the maps of 437.
    ASSERT_EQ(translateOutgoing(mapsFor(866), "KOI8-R", koiChrs, koi), 1);

    CharMaps maps = mapsFor(437);
    // KOI8-R has no counterpart in 437 for Cyrillic letters: iconv spells them in Latin.
    Message read = koi;
    ASSERT_EQ(translateIncoming(maps, "KOI8-R 2", read), 1);
    EXPECT_EQ(read.subject, "Video o Linukse");
    // One letter may become two characters: the Cyrillic sha in this line comes out as "sh", so
    // the text grows while it is read.
    EXPECT_NE(allText(read).find("KP> Kstati da, xotelos` by` zaslushat`"), std::string::npos) << allText(read);
    // The CP866 original reads the same way through the CP866 map.
    Message direct = message;
    ASSERT_EQ(translateIncoming(maps, chrs, direct), 1);
    EXPECT_EQ(direct.subject, "Video o Linukse");
    // Both routes must spell every letter alike, so the KOI8-R and CP866 maps are checked against
    // each other over the whole text.
    EXPECT_EQ(allText(direct), allText(read));

    // German in LATIN-1.
    Message german{"J\xfcrgen M\xfcller", "", "Gr\xfc\xdf" "e aus M\xfcnchen", {{"Caf\xe9 \xe0 la carte \xa4\n"}}};
    ASSERT_EQ(translateIncoming(maps, "LATIN-1 2", german), 1);
    EXPECT_EQ(german.from, "J\x81rgen M\x81ller");
    // The literal is cut after \xe1 because a following "e" is a hex digit and would be taken into
    // the escape.
    EXPECT_EQ(german.subject, "Gr\x81\xe1" "e aus M\x81nchen");
    // The currency sign 0xA4 has no place in page 437 and becomes a question mark, while the
    // accented letters get their 437 bytes.
    EXPECT_EQ(german.bodyLines.front().text, "Caf\x82 \x85 la carte ?\n");
}

TEST_F(GeneratedMaps, LatinOneUnder866And850) {
    Message german{"", "", "Gr\xfc\xdf" "e", {{"S\xe3o Paulo\n"}}};
    Message for850 = german;
    ASSERT_EQ(translateIncoming(mapsFor(866), "LATIN-1 2", german), 1);
    EXPECT_EQ(german.subject, "Gr?sse");  // no u-umlaut in 866; sharp s spelled out
    ASSERT_EQ(translateIncoming(mapsFor(850), "LATIN-1", for850), 1);
    EXPECT_EQ(for850.subject, "Gr\x81\xe1" "e");
    // The map gives 0xC6 although codePageToUnicode shows that byte on page 850 as a frame piece.
    // Translation follows the character set and not the screen.
    EXPECT_EQ(for850.bodyLines.front().text, "S\xc6o Paulo\n");  // the real CP850 byte of a-tilde
}

TEST_F(GeneratedMaps, WritingLatinOneFrom437) {
    CharMaps maps = mapsFor(437);
    Message message{"J\x81rgen", "", std::string(70, 'x') + "\xe1", {{"Gr\x81\xe1" "e \xc9\xcd\xbb\n"}}};
    std::string chrs;
    ASSERT_EQ(translateOutgoing(maps, "LATIN-1", chrs, message), 1);
    EXPECT_EQ(chrs, "LATIN-1 2");
    EXPECT_EQ(message.from, "J\xfcrgen");
    // Sharp s has a single byte in LATIN-1, so the 71 characters stay 71 and the length limit does
    // not come into play.
    EXPECT_EQ(message.subject, std::string(70, 'x') + "\xdf");
    // The first six bytes end with the blank after the word. What the three frame characters
    // behind it turn into is left open here.
    EXPECT_EQ(message.bodyLines.front().text.substr(0, 6), "Gr\xfc\xdf" "e ");

    // KOI8-R has no sharp s: one character becomes two, except at the limit.
    Message koi{"", "", std::string(70, 'x') + "\xe1", {{"Gr\x81\xe1" "e\n"}}};
    ASSERT_EQ(translateOutgoing(maps, "KOI8-R", chrs, koi), 1);
    EXPECT_EQ(chrs, "KOI8-R 2");
    // The subject already has 71 characters, and "ss" would make it 72, so the sharp s keeps its
    // 437 byte. The same letter in the body is spelled out, since text lines have no such limit.
    EXPECT_EQ(koi.subject, std::string(70, 'x') + "\xe1");
    EXPECT_EQ(koi.bodyLines.front().text, "Gr?sse\n");
}

}  // namespace
