// lectrn in a real terminal on the real Squish area of the fixtures, with
// CODEPAGE 866: the reader shows the Cyrillic text, and quitting leaves the
// message marked read in the base (read counter and last-read pointer).

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "config/settings.h"
#include "foundation/code_pages.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "tmux_session.h"

namespace {

// Runs the built program in tmux on a copy of a Squish area and compares the base before and
// after. The test reads the last-read pointer and the message it leads to, starts the program,
// waits for that subject on screen, quits with a key and only then reads the base again. The test
// is skipped if tmux or the fixture is absent.
const std::string kBin = LECTERN_BIN_DIR;
const std::string kFixtures = LECTERN_FIXTURES;

// Looking at single bytes is enough: ASCII lies below 0x80 and continuation bytes end at 0xBF, so
// neither falls in this range.
bool hasCyrillic(const std::string& text) {
    // UTF-8 of U+0400..U+04FF starts with 0xD0..0xD3.
    for (unsigned char c : text)
        if (c >= 0xD0 && c <= 0xD3) return true;
    return false;
}

// The defaults are also the result when the base cannot be opened, so the caller checks the
// subject for being empty.
struct Stored {
    int lastRead = 0;
    uint16_t timesRead = 0;
    std::string subject;
};

// Number 0 asks for the last-read pointer only. The base is closed again before returning, so no
// handle is open while the program runs.
Stored storedState(const AreaDef& area, const Settings& settings, int number) {
    Stored s;
    auto base = openAreaBase(area, msgBaseConfigFor(area, settings));
    if (!base || !base->open()) return s;
    s.lastRead = base->getLastRead();
    if (number > 0 && base->select(number) && base->read(ReadHeader)) {
        s.timesRead = base->header.timesRead;
        s.subject = base->header.subject;
    }
    base->close();
    return s;
}

TEST(ReaderEndToEnd, CyrillicSquishAreaIsShownAndMarkedReadAfterQuitting) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    const std::string source = kFixtures + "/squish/ru.linux.chainik";
    if (!std::filesystem::exists(source + ".sqd")) GTEST_SKIP() << "fixture " << source << " is absent";

    // mkdtemp writes the final name into this buffer, so it must be a writable array.
    char pattern[] = "/tmp/lectrn-reader-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // Runs on a failed ASSERT too, as that returns from the function. It is declared before tmux
    // and so destroyed after it.
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{dir};
    // Works on copies, because reading changes the counter and the pointer in the base.
    for (const char* ext : {".sqd", ".sqi", ".sql"})
        std::filesystem::copy_file(source + ext, dir + "/ru.linux.chainik" + ext);
    std::filesystem::copy_file(kBin + "/lectrn.lng", dir + "/lectrn.lng");
    std::ofstream(dir + "/lectrn.cfg") << "ADDRESS 2:5020/1\n"
                                          "USERNAME Joe Sysop\n"
                                          "CODEPAGE 866\n"
                                          "RORIREVAVA " << dir << "\n"
                                          "AREADEF RU.LINUX.CHAINIK \"Linux for beginners\" A Echo Squish "
                                       << dir << "/ru.linux.chainik .\n";

    AreaDef area;
    area.tag = "RU.LINUX.CHAINIK";
    area.path = dir + "/ru.linux.chainik";
    area.setType(FormatSquish, KindEcho);
    const Settings settings = Settings::defaults(dir, 80);
    const Stored before = storedState(area, settings, 0);
    // The reader opens on the last-read message; with a pointer of 0, meaning nothing read yet, it
    // starts on 1.
    const int shown = std::max(before.lastRead, 1);
    const Stored message = storedState(area, settings, shown);
    ASSERT_FALSE(message.subject.empty());
    // Cut before converting: code page 866 has one byte per character, while a cut in UTF-8 could
    // split one.
    const std::string subject = codePageToUtf8(message.subject.substr(0, 30), 866);
    ASSERT_TRUE(hasCyrillic(subject)) << subject;

    TmuxSession tmux;
    // The cd makes the relative configuration name resolve, and exec puts the program in the
    // shell's place, so the exit code is its own.
    ASSERT_TRUE(tmux.start({"/bin/sh", "-c", "cd '" + dir + "' && exec '" + kBin + "/lectrn' -c lectrn.cfg"}))
        << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("RU.LINUX.CHAINIK")) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"Right"}));  // AREAreader
    ASSERT_TRUE(tmux.waitForText(subject)) << tmux.capture();
    const std::string screen = tmux.capture();
    if (std::getenv("SHOW_SCREEN")) std::printf("%s\n", screen.c_str());
    // The header box, the indicator row and Cyrillic text in the pane below it.
    EXPECT_NE(screen.find(" Subj  " + subject), std::string::npos) << screen;
    // Rows 5 to 23 are counted, which leaves out the header above and the bottom row, where
    // Cyrillic text would not prove that the body is shown.
    std::istringstream rows(screen);
    std::string row;
    int y = 0, cyrillicRows = 0;
    for (; std::getline(rows, row); ++y)
        if (y >= 5 && y < 24 && hasCyrillic(row)) ++cyrillicRows;
    EXPECT_GT(cyrillicRows, 0) << screen;

    ASSERT_TRUE(tmux.sendKeys({"C-q"}));  // READquitnow
    EXPECT_EQ(tmux.waitForExit(10000), 0) << tmux.capture();

    const Stored after = storedState(area, settings, shown);
    // Exactly one more than before, so a message displayed once must not be counted twice on the
    // way out.
    EXPECT_EQ(after.timesRead, message.timesRead + 1);
    EXPECT_EQ(after.lastRead, shown);
}

}  // namespace
