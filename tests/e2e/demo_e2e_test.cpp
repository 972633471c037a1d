// lectrn on the demo setup in a real terminal, the whole reading path: start,
// scan (after a tosser delivered mail), open every area, read, follow reply
// links, kludges on and off, quick search, a tag set, quit; then the state
// the program left in the base files, and a second run that shows it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/colour_table.h"
#include "config/config_reader.h"
#include "config/configuration.h"
#include "config/reporter.h"
#include "foundation/little_endian.h"
#include "foundation/shared_file.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "screen_driver.h"
#include "tmux_session.h"
#include "tools/mkdemo/demo_setup.h"

namespace {

namespace fs = std::filesystem;

const std::string kBin = LECTERN_BIN_DIR;

class Folder {
public:
    Folder() {
        std::string pattern = (fs::temp_directory_path() / "lectrn-demo-e2e-XXXXXX").string();
        if (mkdtemp(pattern.data())) path_ = pattern;
    }
    ~Folder() {
        std::error_code ec;
        if (!path_.empty()) fs::remove_all(path_, ec);
    }
    const std::string& path() const { return path_; }

private:
    std::string path_;
};

class QuietReporter : public Reporter {
public:
    void reportArgs(int textNumber, std::span<const TextArg> args) override {
        text += reportText(nullptr, textNumber, args) + "\n";
    }
    std::string text;
};

// The demo's configuration as the program reads it, for looking into the bases
// before and after the run (with the demo as the current directory).
class DemoBases {
public:
    explicit DemoBases(const std::string& dir) : dir_(dir), old_(fs::current_path()) {
        fs::current_path(dir_);
        config_ = std::make_unique<Configuration>(dir_, 80);
        ColourTable colours;
        ConfigReader reader(*config_, colours, reporter_);
        reader.readConfigFile("lectrn.cfg");
        reader.finish();
        checkConfiguration(*config_, reporter_);
        arrangeAreas(*config_, reporter_);
    }
    ~DemoBases() {
        std::error_code ec;
        fs::current_path(old_, ec);
    }
    std::unique_ptr<MsgBase> open(const std::string& tag) {
        int i = config_->areas.findByTag(tag);
        if (i < 0) return nullptr;
        const AreaDef& area = config_->areas[size_t(i)];
        auto base = openAreaBase(area, msgBaseConfigFor(area, config_->settings));
        if (base && !base->open()) base.reset();
        return base;
    }
    const std::string& reports() const { return reporter_.text; }

private:
    std::string dir_;
    fs::path old_;
    std::unique_ptr<Configuration> config_;
    QuietReporter reporter_;
};

struct MessageState {
    uint16_t timesRead = 0;
    uint32_t attributes = 0;
};

MessageState stateOf(MsgBase& base, int rel) {
    MessageState s;
    if (base.select(rel) && base.read(ReadHeader)) {
        s.timesRead = base.header.timesRead;
        s.attributes = base.header.attributes;
    }
    base.closeMessage();
    return s;
}

// The area list again, after leaving a message list with Esc.
const char* const kAreaListMark = "Search:";

struct AreaVisitCase {
    const char* tag;
    const char* subject;  // one subject in its message list (ASCII, cut to the 80-column width)
};
const AreaVisitCase kVisits[] = {
    {"NETMAIL", "AreaFix report"},
    {"FIDOTECH", "Test, please ignore"},
    {"LINUX.GER", "Formatierung in Mai"},
    {"BBS.CHAT", "Your BBS opening"},
    {"BBS.NEWS", "House rules"},
    {"LOCAL.NOTES", "To do"},
    {"EMAIL", "Re: FidoNet from e"},
};

void runDemoSession(int columns, int lines) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    DemoOptions options;
    options.sourceDirectory = std::string(LECTERN_SOURCE_DIR) + "/data/demo";
    options.outDirectory = folder.path() + "/demo";
    options.mapsDirectory = kBin;
    std::string error;
    ASSERT_EQ(makeDemo(options, error), DemoResult::Generated) << error;
    const std::string demo = options.outDirectory;
    const std::vector<std::string> command = {"/bin/sh", "-c", "cd '" + demo + "' && exec '" + kBin + "/lectrn'"};

    MessageState fidoBefore5, fidoBefore6, linuxBefore4;
    {
        DemoBases bases(demo);
        ASSERT_EQ(bases.reports(), "");
        auto fido = bases.open("FIDOTECH");
        auto ger = bases.open("LINUX.GER");
        ASSERT_TRUE(fido && ger);
        fidoBefore5 = stateOf(*fido, 5);
        fidoBefore6 = stateOf(*fido, 6);
        linuxBefore4 = stateOf(*ger, 4);
        ASSERT_EQ(fidoBefore6.timesRead, 0);
        ASSERT_EQ(fidoBefore6.attributes & AttrReceived, 0u);
        fido->close();
        ger->close();
    }

    TmuxSession tmux;
    ASSERT_TRUE(tmux.start(command, columns, lines)) << tmux.lastError();
    ScreenDriver d(tmux);

    // Start: the start-up scan has counted every area (unread, total, personal).
    ASSERT_TRUE(d.shows("NETMAIL: last read 3, 7 messages"));
    std::string screen = d.screen();
    EXPECT_EQ(screenRows(screen).size(), size_t(lines));
    for (const AreaVisitCase& v : kVisits) EXPECT_NE(rowWith(screen, v.tag), "") << v.tag << "\n" << screen;
    EXPECT_NE(rowWith(screen, "NETMAIL").find("    4     7* NETMAIL"), std::string::npos) << screen;
    EXPECT_NE(rowWith(screen, "BBS.NEWS").find("    0     3  BBS.NEWS"), std::string::npos) << screen;
    EXPECT_NE(rowWith(screen, "LOCAL.NOTES").find("    1     2* LOCAL.NOTES"), std::string::npos) << screen;
    EXPECT_EQ(columnsOf(rowWith(screen, "NETMAIL")), size_t(columns)) << screen;

    // A tosser drops one more note into LOCAL.NOTES while the list is up; a scan shows it.
    {
        DemoBases bases(demo);
        auto notes = bases.open("LOCAL.NOTES");
        ASSERT_TRUE(notes);
        clearHeader(notes->header);
        notes->header.from = "Kai Lindner";
        notes->header.to = "Kai Lindner";
        notes->header.subject = "Delivered while reading";
        notes->header.written = DateTime{0, 30, 12, 6, 2, 124};
        notes->header.attributes = AttrLocal;
        notes->header.bodyLines.push_back(TextLine{"Written by another program.\n"});
        ASSERT_EQ(notes->write(0), 1);
        notes->close();
    }
    ASSERT_TRUE(d.keys({"M-s"}, "    2     3* LOCAL.NOTES"));

    // Every area opens in its message list and comes back to the area list.
    for (const AreaVisitCase& v : kVisits) {
        SCOPED_TRACE(v.tag);
        ASSERT_TRUE(d.type(v.tag, std::string(v.tag) + ": last read"));
        ASSERT_TRUE(d.keys({"Enter"}, v.subject));
        ASSERT_TRUE(d.keys({"Escape"}, kAreaListMark));
    }

    // Reading: LINUX.GER opens on its last-read message, the LATIN-1 names
    // and text shown as the umlauts they are.
    ASSERT_TRUE(d.type("LINUX", "LINUX.GER: last read 3"));
    ASSERT_TRUE(d.keys({"Enter"}, "Formatierung in Mai"));
    ASSERT_TRUE(d.keys({"Enter"}, "Msg   3 of 10"));
    screen = d.screen();
    EXPECT_NE(rowWith(screen, "From  J\u00fcrgen Wei\u00df").find("2:9999/17"), std::string::npos) << screen;
    EXPECT_NE(screen.find("Echounterdr\u00fcckung"), std::string::npos) << screen;
    // On a wide screen a wrapped line keeps every word past column 131.
    if (columns >= 160) {
        EXPECT_NE(screen.find("zurecht? Bei meinen Versuchen"), std::string::npos) << screen;
    }
    // Quotes two levels deep and the origin line are there as written.
    EXPECT_NE(screen.find(" TB>  JW> seit dem Update"), std::string::npos) << screen;
    EXPECT_NE(screen.find(" * Origin: Wei\u00df-Box"), std::string::npos) << screen;
    // Its reply links: answering message 2, answered by 4 and 5.
    EXPECT_NE(rowWith(screen, "Msg   3 of 10").find("-2 +4 *5"), std::string::npos) << screen;

    // Next message, then up the thread and back down by the links.
    ASSERT_TRUE(d.keys({"Right"}, "Msg   4 of 10"));
    EXPECT_NE(d.screen().find("USR Courier"), std::string::npos);
    ASSERT_TRUE(d.keys({"-"}, "Msg   3 of 10"));
    // Two answers: the reader offers both, the next in the thread marked.
    ASSERT_TRUE(d.keys({"+"}, "00005 *"));
    EXPECT_NE(d.screen().find("00004 +   Markus Ebner"), std::string::npos) << d.screen();
    ASSERT_TRUE(d.keys({"Enter"}, "Msg   4 of 10"));

    // Kludges: F8 (the demo's key file) shows them, k hides them again.
    EXPECT_EQ(d.screen().find("MSGID:"), std::string::npos);
    ASSERT_TRUE(d.keys({"F8"}, "MSGID: 2:9999/17.3"));
    screen = d.screen();
    EXPECT_NE(screen.find("[K ]"), std::string::npos) << screen;
    EXPECT_NE(screen.find("CHRS: LATIN-1 2"), std::string::npos) << screen;
    EXPECT_NE(screen.find("PATH: 9999/17 9999/1"), std::string::npos) << screen;
    // SEEN-BY is a hidden line of its own, with a toggle of its own.
    EXPECT_EQ(screen.find("SEEN-BY:"), std::string::npos) << screen;
    ASSERT_TRUE(d.keys({"h"}, "SEEN-BY: 9999/1 17 42"));
    EXPECT_NE(d.screen().find("[KH]"), std::string::npos) << d.screen();
    ASSERT_TRUE(d.keys({"h"}, "[K ]"));
    ASSERT_TRUE(d.keys({"k"}, "[  ]"));
    EXPECT_EQ(d.screen().find("MSGID:"), std::string::npos);

    // Style codes: the markers are hidden, the words stay.
    ASSERT_TRUE(d.keys({">"}, "Msg   10 of 10"));
    screen = d.screen();
    EXPECT_NE(screen.find("Sternen ist fett,"), std::string::npos) << screen;
    EXPECT_EQ(screen.find("*fett*"), std::string::npos) << screen;
    EXPECT_NE(screen.find("einzelnes * Sternchen"), std::string::npos) << screen;
    // Back to message 4 by its number.
    ASSERT_TRUE(d.keys({"4"}, "4"));
    ASSERT_TRUE(d.keys({"Enter"}, "Msg   4 of 10"));
    ASSERT_TRUE(d.keys({"Escape"}, "Formatierung in Mai"));  // the list
    ASSERT_TRUE(d.keys({"Escape"}, "LINUX.GER: last read 4"));

    // FIDOTECH: the reader from its last-read message, on to a reply to the
    // user, then five links up the thread to its first message.
    ASSERT_TRUE(d.type("FIDOTECH", "FIDOTECH: last read 4"));
    ASSERT_TRUE(d.keys({"Enter"}, "Test, please ignore"));
    ASSERT_TRUE(d.keys({"Enter"}, "Msg   4 of 9"));
    ASSERT_TRUE(d.keys({"Right"}, "Msg   5 of 9"));
    ASSERT_TRUE(d.keys({"Right"}, "Msg   6 of 9"));
    EXPECT_NE(d.screen().find("Welcome to the club!"), std::string::npos);
    for (int rel = 5; rel >= 1; --rel)
        ASSERT_TRUE(d.keys({"-"}, "Msg   " + std::to_string(rel) + " of 9"));
    EXPECT_NE(d.screen().find("my provider finally gave me a native IPv6 prefix"), std::string::npos);
    // A long paragraph wraps at the screen's width.
    screen = d.screen();
    std::string wrapped = rowWith(screen, "my provider finally gave me");
    EXPECT_GT(columnsOf(wrapped), size_t(columns * 3 / 4)) << screen;
    EXPECT_LT(columnsOf(wrapped), size_t(columns)) << screen;
    ASSERT_TRUE(d.keys({"Escape"}, "Test, please ignore"));
    ASSERT_TRUE(d.keys({"Escape"}, "FIDOTECH: last read 1"));

    // The message list is as wide as the screen: at 80 columns the subject
    // column cuts long subjects, at 160 it does not.
    ASSERT_TRUE(d.type("NETMAIL", "NETMAIL: last read 3"));
    ASSERT_TRUE(d.keys({"Enter"}, "AreaFix report"));
    screen = d.screen();
    EXPECT_EQ(screen.find("Re: Welcome to net 9999") != std::string::npos, columns >= 100) << screen;
    // A LATIN-1 subject in a *.msg area shows its umlaut, as in the reader.
    EXPECT_NE(screen.find("Treffen in W\u00fcrzburg"), std::string::npos) << screen;
    ASSERT_TRUE(d.keys({"Escape"}, kAreaListMark));

    // Quick search: part of a tag, and an area number.
    ASSERT_TRUE(d.type("TECH", "FIDOTECH: last read 1"));
    EXPECT_NE(rowWith(d.screen(), "Search:").find("TECH"), std::string::npos);
    ASSERT_TRUE(d.keys({"BSpace", "BSpace", "BSpace", "BSpace"}, "Search:"));
    ASSERT_TRUE(d.type("4", "BBS.CHAT: last read"));

    // A tag set: tag FIDOTECH, write set 1, untag, read set 1 back.
    ASSERT_TRUE(d.keys({"BSpace"}, kAreaListMark));
    ASSERT_TRUE(d.type("FIDOTECH", "FIDOTECH: last read 1"));
    ASSERT_TRUE(d.keys({"Space"}, "\u25a0"));
    EXPECT_EQ(rowWith(d.screen(), "FIDOTECH").rfind("\u2551\u25a0", 0), 0u) << d.screen();
    ASSERT_TRUE(d.keys({"M-w"}, "1, "));
    ASSERT_TRUE(d.keys({"1"}, "Description"));
    ASSERT_TRUE(d.type("Tech echoes", "Tech echoes"));
    ASSERT_TRUE(d.keys({"Enter"}, kAreaListMark));
    ASSERT_TRUE(d.type("FIDOTECH", "FIDOTECH: last read 1"));
    ASSERT_TRUE(d.keys({"Space"}, "Search:"));
    ASSERT_TRUE(tmux.waitForNoText("\u25a0")) << d.screen();
    ASSERT_TRUE(d.keys({"M-r"}, "1, Tech echoes"));
    ASSERT_TRUE(d.keys({"1"}, "\u25a0"));
    EXPECT_EQ(rowWith(d.screen(), "FIDOTECH").rfind("\u2551\u25a0", 0), 0u) << d.screen();

    // Quit, answering the question.
    ASSERT_TRUE(d.keys({"Escape"}, "Leave Lectern?"));
    ASSERT_TRUE(tmux.sendKeys({"y"}));
    EXPECT_EQ(tmux.waitForExit(10000), 0) << tmux.capture();

    // What the run left in the base files.
    {
        DemoBases bases(demo);
        auto ger = bases.open("LINUX.GER");
        auto fido = bases.open("FIDOTECH");
        auto notes = bases.open("LOCAL.NOTES");
        ASSERT_TRUE(ger && fido && notes);
        EXPECT_EQ(ger->getLastRead(), 4);
        EXPECT_EQ(fido->getLastRead(), 1);
        EXPECT_EQ(notes->count(), 3);
        // Messages shown count as read (JAM counts each showing, Squish keeps a flag).
        EXPECT_GT(stateOf(*ger, 4).timesRead, linuxBefore4.timesRead);
        EXPECT_GT(stateOf(*fido, 5).timesRead, fidoBefore5.timesRead);
        // The reply to the user is marked received once read.
        MessageState personal = stateOf(*fido, 6);
        EXPECT_EQ(personal.timesRead, 1);
        EXPECT_NE(personal.attributes & AttrReceived, 0u);
        ger->close();
        fido->close();
        notes->close();
    }
    // The same, byte for byte: the JAM last-read record and the Squish pointer.
    std::string jlr, sql;
    ASSERT_TRUE(readWholeFile(demo + "/jam/linuxger.jlr", jlr));
    ASSERT_EQ(jlr.size(), 16u);
    EXPECT_EQ(le::get32(reinterpret_cast<const uint8_t*>(jlr.data()) + 8), 4u);  // JAM numbers from 1
    ASSERT_TRUE(readWholeFile(demo + "/squish/fidotech.sql", sql));
    ASSERT_EQ(sql.size(), 4u);
    EXPECT_EQ(le::get32(reinterpret_cast<const uint8_t*>(sql.data())), 1u);  // UMSGIDs from 1
    std::string tagSet;
    ASSERT_TRUE(readWholeFile(demo + "/lectrn1.tag", tagSet));
    EXPECT_EQ(tagSet, "; Tech echoes\nFIDOTECH\n");
    EXPECT_TRUE(fs::is_regular_file(demo + "/lectlast.dat"));

    // A second run starts where the first one ended.
    TmuxSession again;
    ASSERT_TRUE(again.start(command, columns, lines)) << again.lastError();
    ScreenDriver d2(again);
    ASSERT_TRUE(d2.shows("NETMAIL: last read 3, 7 messages"));
    ASSERT_TRUE(d2.type("LINUX", "LINUX.GER: last read 4, 10 messages"));
    EXPECT_EQ(rowWith(d2.screen(), "FIDOTECH").rfind("\u2551\u25a0", 0), 0u) << d2.screen();
    ASSERT_TRUE(again.sendKeys({"C-q"}));
    EXPECT_EQ(again.waitForExit(10000), 0) << again.capture();
}

TEST(DemoEndToEnd, ReadingPathAt80x25) { runDemoSession(80, 25); }

// The 866 setup: CP866 text shows as Cyrillic, and the real Squish area of the
// fixtures is one of its areas when the fixtures are there.
TEST(DemoEndToEnd, CodePage866SetupShowsCyrillicText) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    Folder folder;
    ASSERT_FALSE(folder.path().empty());
    DemoOptions options;
    options.sourceDirectory = std::string(LECTERN_SOURCE_DIR) + "/data/demo";
    options.outDirectory = folder.path() + "/demo-866";
    options.codePage = 866;
    options.mapsDirectory = kBin + "/charmaps/866";
    options.squishFixture = std::string(LECTERN_FIXTURES) + "/squish/ru.linux.chainik";
    const bool withFixture = fs::exists(options.squishFixture + ".sqd");
    std::string error;
    ASSERT_EQ(makeDemo(options, error), DemoResult::Generated) << error;

    TmuxSession tmux;
    ASSERT_TRUE(tmux.start({"/bin/sh", "-c", "cd '" + options.outDirectory + "' && exec '" + kBin + "/lectrn'"}))
        << tmux.lastError();
    ScreenDriver d(tmux);
    ASSERT_TRUE(d.shows("NETMAIL: last read 3, 7 messages"));
    if (withFixture) {
        EXPECT_NE(rowWith(d.screen(), "RU.LINUX.CHAINIK").find(" 1834  RU.LINUX.CHAINIK"), std::string::npos)
            << d.screen();
    }
    ASSERT_TRUE(d.type("FIDOTECH", "FIDOTECH: last read 4"));
    ASSERT_TRUE(d.keys({"Enter"}, "Test, please ignore"));
    ASSERT_TRUE(d.keys({"End", "Up", "Up"}, "Re: binkp over IPv6 - experiences?"));
    ASSERT_TRUE(d.keys({"Enter"}, "Msg   7 of 9"));
    std::string screen = d.screen();
    EXPECT_NE(screen.find("\u0421 \u0443\u0432\u0430\u0436\u0435\u043d\u0438\u0435\u043c, "
                          "\u0414\u043c\u0438\u0442\u0440\u0438\u0439"),
              std::string::npos)
        << screen;
    EXPECT_NE(rowWith(screen, "From  Dmitri Sokolov").find("02 Mar 24 22:10"), std::string::npos) << screen;
    ASSERT_TRUE(tmux.sendKeys({"C-q"}));
    EXPECT_EQ(tmux.waitForExit(10000), 0) << tmux.capture();
}

TEST(DemoEndToEnd, ReadingPathAt160x50) { runDemoSession(160, 50); }

}  // namespace
