// lectrn on real data in a real terminal: the area list over a Squish and a
// JAM base made by other software and over *.msg and JAM areas that crashmail
// tossed from a packet; a scan at start-up, the counts on screen equal to the
// bases' own counts, and the Squish area's message list scrolled to its end.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <sstream>
#include <string>
#include <vector>

#include "config/area_def.h"
#include "msgbase/open_area_base.h"
#include "tests/interop/support/crashmail_harness.h"
#include "screen_driver.h"
#include "tmux_session.h"

namespace {

const std::string kBin = LECTERN_BIN_DIR;
const std::string kFixtures = LECTERN_FIXTURES;

// The message count shown in the row of an area: the word before the tag
// (the personal-mail marker removed).
std::string shownCount(const std::string& screen, const std::string& tag) {
    for (const std::string& row : screenRows(screen)) {
        const size_t at = row.find(" " + tag + " ");
        if (at == std::string::npos) continue;
        std::string before = row.substr(0, at);
        while (!before.empty() && (before.back() == ' ' || before.back() == '*')) before.pop_back();
        const size_t start = before.find_last_of(' ');
        return before.substr(start == std::string::npos ? 0 : start + 1);
    }
    return "(no row)";
}

bool copyFixture(const std::string& from, const std::string& to) {
    if (!writeFile(to, readFile(from))) return false;
    return ::chmod(to.c_str(), 0644) == 0;
}

int countOf(int format, const std::string& path) {
    AreaDef area;
    area.tag = "COUNT";
    area.setType(format, KindEcho);
    area.path = path;
    std::unique_ptr<MsgBase> base = openAreaBase(area, MsgBaseConfig{});
    if (!base || base->open() != 1) return -1;
    const int n = base->count();
    base->close();
    return n;
}

}  // namespace

TEST(AreaListEndToEnd, RealBasesAreScannedCountedAndTheSquishListScrollsToItsEnd) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    CrashmailHarness cm("2:5020/100", "2:5020/200");
    if (!cm.ready()) GTEST_SKIP() << "crashmail and crashwrite are not on PATH (Debian package crashmail)";
    const std::string squishFixture = kFixtures + "/squish/ru.linux.chainik";
    const std::string jamFixture = kFixtures + "/jam/BLOG-MTW";
    if (readFile(squishFixture + ".sqd").empty() || readFile(jamFixture + ".jhr").empty())
        GTEST_SKIP() << "the Squish and JAM fixtures are not in " << kFixtures;

    // Areas the tosser fills from a packet.
    const std::string msgDir = cm.dir("msgarea");
    const std::string jamBase = cm.dir("jamarea") + "/e2ejam";
    cm.addArea("E2E.MSG", AreaStore::Msg, msgDir);
    cm.addArea("E2E.JAM", AreaStore::Jam, jamBase);
    for (int i = 1; i <= 3; ++i) {
        CrashwriteMessage m;
        m.fromAddr = "2:5020/200";
        m.area = "E2E.MSG";
        m.subject = "Fido number " + std::to_string(i);
        m.text = "Hello from the packet.\n";
        m.origin = "e2e test (2:5020/200)";
        ASSERT_TRUE(cm.writeMessage(m));
    }
    for (int i = 1; i <= 4; ++i) {
        CrashwriteMessage m;
        m.fromAddr = "2:5020/200";
        m.toName = "Joe Sysop";
        m.area = "E2E.JAM";
        m.subject = "JAM number " + std::to_string(i);
        m.text = "Hello in JAM.\n";
        m.origin = "e2e test (2:5020/200)";
        ASSERT_TRUE(cm.writeMessage(m));
    }
    CrashmailRun run = cm.toss();
    ASSERT_TRUE(run.ok()) << run.program.output;

    // The bases made by other software, copied so that they may be written.
    const std::string home = cm.dir("lectrn");
    ASSERT_TRUE(copyFixture(squishFixture + ".sqd", home + "/chainik.sqd"));
    ASSERT_TRUE(copyFixture(squishFixture + ".sqi", home + "/chainik.sqi"));
    ASSERT_TRUE(copyFixture(squishFixture + ".sql", home + "/chainik.sql"));
    for (const char* ext : {".jhr", ".jdx", ".jlr"})
        ASSERT_TRUE(copyFixture(jamFixture + ext, home + "/blog" + ext));
    ASSERT_TRUE(writeFile(home + "/blog.jdt", ""));  // the fixture comes without its text file

    const struct {
        const char* tag;
        int format;
        std::string path;
    } areas[] = {
        {"RU.LINUX.CHAINIK", FormatSquish, home + "/chainik"},
        {"BLOG-MTW", FormatJam, home + "/blog"},
        {"E2E.MSG", FormatFido, msgDir},
        {"E2E.JAM", FormatJam, jamBase},
    };
    std::string config = "ADDRESS 2:5020/1\nUSERNAME Joe Sysop\nRORIREVAVA " + home + "\nAREASCAN *\n";
    for (const auto& a : areas)
        config += std::string("AREADEF ") + a.tag + " \"Test area\" A Echo " +
                  (a.format == FormatSquish ? "Squish" : a.format == FormatJam ? "JAM" : "Fido") + " " + a.path +
                  " .\n";
    ASSERT_TRUE(writeFile(home + "/lectrn.cfg", config));
    std::vector<int> counts;
    for (const auto& a : areas) counts.push_back(countOf(a.format, a.path));
    ASSERT_EQ(counts[0], 1834);
    ASSERT_EQ(counts[2], 3);
    ASSERT_EQ(counts[3], 4);

    TmuxSession tmux;
    ASSERT_TRUE(tmux.start({"/bin/sh", "-c", "cd '" + home + "' && exec '" + kBin + "/lectrn' -c lectrn.cfg"}, 80,
                           25))
        << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("Search:", 10000)) << tmux.capture();
    // The start-up scan has run: every area shows its base's count.
    ASSERT_TRUE(tmux.waitForText(" 1834  RU.LINUX.CHAINIK", 10000)) << tmux.capture();
    std::string screen = tmux.capture();
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(shownCount(screen, areas[i].tag), std::to_string(counts[i])) << areas[i].tag << "\n" << screen;

    // Quick search for the Squish area, open its message list, go to the end.
    ASSERT_TRUE(tmux.sendText("CHAINIK"));
    ASSERT_TRUE(tmux.waitForText("RU.LINUX.CHAINIK: last read", 5000)) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.waitForText("RU.LINUX.CHAINIK  2:5020/1", 5000)) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"End"}));
    ASSERT_TRUE(tmux.waitForText("1834/1834", 5000)) << tmux.capture();
    std::vector<std::string> rows = screenRows(tmux.capture());
    ASSERT_GE(rows.size(), 24u);
    EXPECT_NE(rows[22].find("  1834 "), std::string::npos) << tmux.capture();
    EXPECT_NE(rows[21].find("  1833 "), std::string::npos) << tmux.capture();
    // Scrolling back up one row at a time keeps the list in order.
    ASSERT_TRUE(tmux.sendKeys({"PageUp", "Up"}));
    ASSERT_TRUE(tmux.waitForText("1813/1834", 5000)) << tmux.capture();
    rows = screenRows(tmux.capture());
    EXPECT_NE(rows[2].find("  1813 "), std::string::npos) << tmux.capture();

    // Back to the area list on the same area, and quit.
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(tmux.waitForText("Search:", 5000)) << tmux.capture();
    EXPECT_TRUE(tmux.waitForText("RU.LINUX.CHAINIK: last read", 5000)) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"C-q"}));
    EXPECT_EQ(tmux.waitForExit(10000), 0) << tmux.capture();
    // Quitting wrote the last-read store.
    EXPECT_FALSE(readFile(home + "/lectlast.dat").empty());
}

// AREAFILE CRASHMAIL on the prefs crashmail itself tosses with: the area list
// holds exactly its areas (netmail first, no BAD) with the counts it tossed.
TEST(AreaListEndToEnd, AreasImportedFromCrashmailPrefsShowWhatItTossed) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    CrashmailHarness cm("2:5020/100", "2:5020/200");
    if (!cm.ready()) GTEST_SKIP() << "crashmail and crashwrite are not on PATH (Debian package crashmail)";
    cm.setNetmail(AreaStore::Msg, cm.dir("netmail"));
    cm.addArea("LINUX.MSG", AreaStore::Msg, cm.dir("msgarea"));
    cm.addArea("LINUX.JAM", AreaStore::Jam, cm.dir("jamarea") + "/linuxjam");
    const struct {
        const char* area;
        int messages;
    } tossed[] = {{"LINUX.MSG", 2}, {"LINUX.JAM", 5}};
    for (const auto& t : tossed)
        for (int i = 1; i <= t.messages; ++i) {
            CrashwriteMessage m;
            m.fromAddr = "2:5020/200";
            m.area = t.area;
            m.subject = "Number " + std::to_string(i);
            m.text = "Tossed by crashmail.\n";
            m.origin = "e2e test (2:5020/200)";
            ASSERT_TRUE(cm.writeMessage(m));
        }
    ASSERT_TRUE(cm.toss().ok());

    const std::string home = cm.dir("lectrn");
    ASSERT_TRUE(writeFile(home + "/lectrn.cfg", "USERNAME Joe Sysop\nRORIREVAVA " + home + "\nAREASCAN *\n" +
                                                     "AREAFILE CRASHMAIL " + cm.prefsPath() + "\n"));
    TmuxSession tmux;
    ASSERT_TRUE(tmux.start({"/bin/sh", "-c", "cd '" + home + "' && exec '" + kBin + "/lectrn' -c lectrn.cfg"}, 80,
                           25))
        << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("LINUX.JAM", 10000)) << tmux.capture();
    ASSERT_TRUE(tmux.waitForText("Search:", 10000)) << tmux.capture();
    // Without descriptions the tag fills the description column too, so the
    // count is the number in front of the tag's last appearance in its row.
    auto messagesShown = [](const std::string& screen, const std::string& tag) -> std::string {
        for (const std::string& row : screenRows(screen)) {
            const size_t at = row.rfind(" " + tag + " ");
            if (at == std::string::npos) continue;
            std::string before = row.substr(0, at);
            while (!before.empty() && before.back() == ' ') before.pop_back();
            return before.substr(before.find_last_of(' ') + 1);
        }
        return "(no row)";
    };
    const std::string screen = tmux.capture();
    EXPECT_EQ(messagesShown(screen, "NETMAIL"), "0") << screen;
    EXPECT_EQ(messagesShown(screen, "LINUX.MSG"), "2") << screen;
    EXPECT_EQ(messagesShown(screen, "LINUX.JAM"), "5") << screen;
    EXPECT_EQ(messagesShown(screen, "BAD"), "(no row)") << screen;
    ASSERT_TRUE(tmux.sendKeys({"C-q"}));
    EXPECT_EQ(tmux.waitForExit(10000), 0) << tmux.capture();
}
