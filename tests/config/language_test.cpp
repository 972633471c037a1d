// The language file: the generated lectrn.lng, its texts against what their
// callers pass, and the loader's checks.

#include <unistd.h>

#include <map>

#include "config/language.h"
#include "foundation/little_endian.h"
#include "tests/config/config_test_support.h"

namespace {

const std::string kBuiltLanguage = std::string(LECTERN_BIN_DIR) + "/lectrn.lng";

// Every text that a caller fills in, with the kinds of the arguments it passes
// in order (s text, d number); texts not listed here are shown as they are.
const std::map<int, std::string> kCitations = {
    {5, "sdd"},    // Hudson index lost records: base directory, headers, index records
    {9, "ss"},     // message base failure: area tag, error text
    {23, "s"},     // file cannot be opened: name
    {24, "ssd"},   // bad value: file, offending text, line
    {25, "sd"},    // wrong number of arguments: file, line
    {26, "ssd"},   // AREALISTSORT out of range: file, value text, line
    {27, "ssd"},   // ENDGROUP without GROUP: file, keyword, line
    {28, "ssd"},   // unknown keyword: file, keyword, line
    {62, "sddd"},  // area status: tag, last read, count, personal count
    {64, "dd"},    // text size, quote percentage
    {67, "ddds"},  // relative number, highest, message number, reply links
    {70, "sss"},   // list status: tag, address, description
    {72, "dd"},    // attached files: number, kilobytes
    {87, "s"},     // scanning: area tag
    {100, "s"},    // AREADESC for an unknown area: tag
    {102, "dds"},  // editor header: number, count, area tag
    {132, "s"},    // importer or list file cannot be read: path
    {161, "d"},    // printing: message count
    {172, "s"},    // file cannot be written: name
    {174, "sds"},  // key file: file, line, word
    {176, "s"},    // key file without bindings: name
    {209, "sdd"},  // search progress: area tag, first and last number of the range
    {210, "d"},    // search progress: message number
    {211, "dd"},   // search progress: found, scanned
    {262, "s"},    // duplicate area: tag
    {343, "ss"},   // message information rows
    {344, "sss"},
    {345, "d"},
    {346, "d"},
    {347, "ds"},
    {348, "d"},
    {349, "ss"},
    {350, "s"},
    {351, "ds"},
    {352, "s"},
    {353, "s"},
    {354, "s"},
    {355, "ss"},
    {367, "s"},    // decode: file name
    {370, "s"},    // copying waits for the tosser: busy flag
    {371, "s"},    // a copy read back is not the one written: target area tag
    {372, "s"},    // the same for a move
    {375, "s"},    // saving: file name left out of the file list
    {376, "s"},    // saving: file the unsaved text was kept in
    {380, "s"},    // decode: refused file name
    {381, "s"},    // decode: file cut short
    {385, "ss"},   // area list: tag, path of a base that does not exist
    {386, "ss"},   // printing: why lpr failed, file the printout was kept in
    {396, "d"},    // start-up: reports collected into one list
};

// Texts that the program shows without arguments; each must exist.
const int kPlainTexts[] = {
    1,   2,   3,   4,   10,  11,  12,  13,  14,  15,  16,  17,  18,  19,  20,  21,  22,  29,  30,  31,
    32,  33,  34,  35,  36,  37,  38,  39,  40,  41,  42,  43,  44,  45,  46,  47,  48,  49,  50,  51,
    52,  53,  54,  55,  56,  57,  58,  59,  60,  61,  63,  65,  66,  68,  69,  71,  73,  74,  76,  77,
    78,  79,  80,  81,  82,  83,  85,  86,  88,  89,  90,  91,  92,  93,  94,  95,  96,  97,  98,  101,
    103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121, 122,
    123, 124, 125, 126, 130, 131, 133, 135, 136, 138, 139, 140, 142, 143, 144, 145, 146, 147, 148, 149,
    150, 151, 152, 153, 154, 155, 156, 157, 158, 159, 160, 162, 163, 164, 166, 167, 168, 169, 170, 171,
    173, 175, 177, 178, 179, 180, 181, 182, 183, 184, 185, 186, 187, 188, 189, 190, 191, 192, 193, 194,
    195, 196, 198, 199, 200, 201, 202, 203, 204, 205, 206, 207, 208, 214, 215, 216, 217, 218, 219, 220, 221,
    222, 223, 226, 227, 229, 231, 232, 233, 234, 235, 236, 237, 238, 239, 240, 241, 242, 243, 244, 245,
    246, 247, 248, 249, 250, 251, 252, 254, 255, 256, 257, 258, 259, 260, 261, 263, 264, 265, 266, 267,
    268, 269, 270, 271, 272, 273, 274, 275, 276, 277, 278, 279, 280, 281, 282, 284, 285, 286, 287, 288,
    290, 292, 293, 294, 295, 296, 297, 299, 300, 301, 302, 303, 304, 311, 312, 313, 314, 315, 316, 317,
    318, 319, 320, 321, 322, 323, 324, 325, 326, 327, 328, 329, 330, 331, 332, 333, 334, 335, 336, 337,
    338, 339, 340, 341, 342, 357, 358, 359, 360, 361, 362, 363, 364, 365, 366, 368, 369,
};

struct Loaded {
    LanguageTexts texts;
    ColourTable colours;
    LanguageStatus status;
};

Loaded load(const std::string& path) {
    Loaded l;
    l.status = readLanguageFile(path, l.texts, l.colours);
    return l;
}

std::string builtBytes() { return readFile(kBuiltLanguage); }

TEST(Language, EveryCitedTextTakesExactlyTheArgumentsItsCallerPasses) {
    Loaded l = load(kBuiltLanguage);
    ASSERT_EQ(l.status, LanguageStatus::Ok) << kBuiltLanguage;
    for (const auto& [number, kinds] : kCitations) {
        const char* text = l.texts.text(number);
        ASSERT_NE(text, nullptr) << "text " << number;
        EXPECT_EQ(conversionKinds(text), kinds) << "text " << number << ": " << text;
    }
    for (int number : kPlainTexts) {
        const char* text = l.texts.text(number);
        ASSERT_NE(text, nullptr) << "text " << number;
        EXPECT_EQ(conversionKinds(text), "") << "text " << number << ": " << text;
    }
    // No other text expects arguments that nobody passes.
    for (size_t n = 0; n < l.texts.size(); ++n) {
        if (l.texts.text(int(n)) && !kCitations.count(int(n))) {
            EXPECT_EQ(conversionKinds(l.texts.text(int(n))), "") << "text " << n;
        }
    }
}

TEST(Language, BuiltFileCarriesTheColourTable) {
    Loaded l = load(kBuiltLanguage);
    ASSERT_EQ(l.status, LanguageStatus::Ok);
    EXPECT_EQ(l.colours[0], 0);  // entry 0 keeps its built-in value
    for (int slot : {SlotDialogFrameStyle, SlotMenuFrameStyle, SlotInfoFrameStyle, SlotStartupFrameStyle, SlotAreaFrameStyle, SlotListFrameStyle, SlotReaderFrameStyle,
                     SlotHelpFrameStyle})
        EXPECT_LE(l.colours[slot], 2) << slot;
    EXPECT_EQ(l.colours[93], 0x07);
    std::string bytes = builtBytes();
    EXPECT_EQ(le::getS16(reinterpret_cast<const uint8_t*>(bytes.data()) + 8), 6);
}

TEST(Language, TextsAreNumberedInFileOrderAndEmptyOnesAreAbsent) {
    ScratchDir dir;
    ColourTable colours;
    colours.set(5, 0x4E);
    std::string path = dir.write("lectrn.lng", buildLanguageFile({"zero", "", "two %s"}, colours, 77));
    Loaded l = load(path);
    ASSERT_EQ(l.status, LanguageStatus::Ok);
    EXPECT_STREQ(l.texts.text(0), "zero");
    EXPECT_EQ(l.texts.text(1), nullptr);
    EXPECT_STREQ(l.texts.text(2), "two %s");
    EXPECT_EQ(l.texts.text(3), nullptr);
    EXPECT_EQ(l.texts.text(-1), nullptr);
    EXPECT_EQ(l.colours[5], 0x4E);
}

TEST(Language, DamagedFilesAreRefused) {
    ScratchDir dir;
    const std::string good = buildLanguageFile({"alpha", "beta"}, ColourTable{}, 1);
    struct Case {
        const char* what;
        std::string bytes;
        LanguageStatus status;
    };
    std::string revision5 = good;
    revision5[8] = 5;
    std::string changedText = good;
    changedText[kLanguageHeaderSize + 2] ^= 0x20;  // a letter of "alpha"
    std::string changedStamp = good;
    changedStamp[kLanguageStampOffset] ^= 1;
    std::vector<Case> cases = {
        {"revision 5", revision5, LanguageStatus::BadHeader},
        {"short header", good.substr(0, 100), LanguageStatus::BadHeader},
        {"empty", "", LanguageStatus::BadHeader},
        {"one changed text byte", changedText, LanguageStatus::BadCrc},
        {"changed value before the crc", changedStamp, LanguageStatus::BadCrc},
        // A truncated text ends the texts; the checksum then no longer matches.
        {"truncated text", good.substr(0, good.size() - 2), LanguageStatus::BadCrc},
    };
    for (const Case& c : cases) {
        std::string path = dir.write("lectrn.lng", c.bytes);
        LanguageTexts texts;
        texts.append("kept");
        ColourTable colours;
        colours.set(1, 9);
        EXPECT_EQ(readLanguageFile(path, texts, colours), c.status) << c.what;
        EXPECT_STREQ(texts.text(0), "kept") << c.what;  // nothing replaced by a bad file
        EXPECT_EQ(colours[1], 9) << c.what;
    }
    Loaded missing = load(dir.file("none.lng"));
    EXPECT_EQ(missing.status, LanguageStatus::OpenFailed);
}

// loadLanguage ends the process; its messages go to standard output, which
// the death test sends to standard error to match them.
void loadInto(const std::string& home) {
    dup2(2, 1);
    LanguageTexts texts;
    ColourTable colours;
    loadLanguage(home, texts, colours);
    std::exit(0);
}

TEST(LanguageDeathTest, LoaderFailuresEndTheProgramWithExitCode1) {
    ScratchDir home, elsewhere;
    ScopedCwd cwd(elsewhere.path());
    EXPECT_EXIT(loadInto(home.path()), ::testing::ExitedWithCode(1),
                "Error opening language file " + home.path() + "/lectrn\\.lng\\.");

    std::string bytes = builtBytes();
    bytes[kLanguageHeaderSize + 1] ^= 1;  // one byte of the first text
    home.write("lectrn.lng", bytes);
    EXPECT_EXIT(loadInto(home.path()), ::testing::ExitedWithCode(1), "CRC-error while reading language file\\.");

    bytes = builtBytes();
    bytes[8] = 5;
    home.write("lectrn.lng", bytes);
    EXPECT_EXIT(loadInto(home.path()), ::testing::ExitedWithCode(1),
                "Invalid language file\\. \\(required rev0\\.6\\)");

    home.write("lectrn.lng", builtBytes());
    EXPECT_EXIT(loadInto(home.path()), ::testing::ExitedWithCode(0), "");
}

TEST(Language, TheCurrentDirectoryComesBeforeTheHomeDirectory) {
    ScratchDir home, here;
    home.write("lectrn.lng", "x");
    ScopedCwd cwd(here.path());
    EXPECT_EQ(languageFilePath(home.path()), home.path() + "/lectrn.lng");
    here.write("lectrn.lng", "y");
    EXPECT_EQ(std::filesystem::canonical(languageFilePath(home.path())),
              std::filesystem::canonical(here.file("lectrn.lng")));
}

TEST(Language, SaveColoursWritesTheTableBackIntoTheHeader) {
    ScratchDir dir;
    std::string path = dir.write("lectrn.lng", builtBytes());
    Loaded first = load(path);
    ASSERT_EQ(first.status, LanguageStatus::Ok);
    ColourTable changed = first.colours;
    changed.set(93, 0x1F);
    changed.set(128, 0x4A);
    ASSERT_TRUE(saveColours(path, changed));

    // The next run starts with the saved colours; the texts and checksum still hold.
    Loaded second = load(path);
    ASSERT_EQ(second.status, LanguageStatus::Ok);
    EXPECT_EQ(second.colours[93], 0x1F);
    EXPECT_EQ(second.colours[128], 0x4A);
    EXPECT_EQ(second.colours[2], first.colours[2]);
    EXPECT_STREQ(second.texts.text(23), first.texts.text(23));

    EXPECT_FALSE(saveColours(dir.file("none.lng"), changed));
    dir.write("short.lng", "tiny");
    EXPECT_FALSE(saveColours(dir.file("short.lng"), changed));
    EXPECT_EQ(dir.read("short.lng"), "tiny");
}

TEST(Language, ReportsUseTheTextsOrNameTheNumber) {
    ScratchDir dir;
    std::string path = dir.write("lectrn.lng", buildLanguageFile({"", "Area %s has %d messages\n"}, {}, 0));
    Loaded l = load(path);
    std::string outPath = dir.file("out.txt");
    FILE* out = std::fopen(outPath.c_str(), "w");
    StreamReporter reporter(&l.texts, out);
    reporter.report(1, "FIDO", 12);
    reporter.report(7, "x", 3);
    reporter.report(0);
    std::fclose(out);
    EXPECT_EQ(dir.read("out.txt"), "Area FIDO has 12 messages\n[text 7] x 3\n[text 0]\n");
    EXPECT_EQ(reporter.count(), 3);
}

}  // namespace
