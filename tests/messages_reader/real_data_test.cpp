// The reader on mail written by other software: a packet from jNode tossed by
// crashmail into a *.msg area, and the real Squish area of the fixtures.

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "foundation/code_pages.h"
#include "reader_screen_support.h"
#include "tests/interop/support/crashmail_harness.h"

namespace {

const std::string kFixtures = LECTERN_FIXTURES;

std::string formatPacketAddress(const PacketAddress& a) {
    return std::to_string(a.zone) + ":" + std::to_string(a.net) + "/" + std::to_string(a.node);
}

// What the reader shows of a packet message with VIEWKLUDGE and VIEWHIDDEN
// off: the text without the AREA line, control lines and SEEN-BY lines.
std::vector<std::string> shownLines(const PacketMessage& m) {
    std::vector<std::string> out;
    for (const std::string& line : m.lines()) {
        if (line.rfind("AREA:", 0) == 0 || line.rfind("\x01", 0) == 0 || line.rfind("SEEN-BY", 0) == 0) continue;
        out.push_back(line + "\n");
    }
    while (!out.empty() && out.back() == "\n") out.pop_back();
    return out;
}

class ReaderRealData : public reader_test::ReaderScreenTest {
protected:
    size_t addAreaAt(const std::string& tag, int format, const std::string& path) {
        AreaDef area;
        area.tag = tag;
        area.description = tag;
        area.path = path;
        area.setType(format, KindEcho);
        area.settings = &config.settings.defaultSettings;
        config.areas.entries().push_back(area);
        config.areas.rebuildIndex();
        return config.areas.size() - 1;
    }
};

TEST_F(ReaderRealData, MessageTossedByCrashmailShowsItsTextWithKludgesHidden) {
    const std::string pkt = kFixtures + "/pkt/jnode-echomail-cp866.pkt";
    if (!std::filesystem::exists(pkt)) GTEST_SKIP() << "fixture " << pkt << " is absent";
    Packet packet;
    ASSERT_TRUE(readPacket(pkt, packet));
    ASSERT_FALSE(packet.messages.empty());
    CrashmailHarness cm(formatPacketAddress(packet.dest), formatPacketAddress(packet.orig));
    if (!cm.ready()) GTEST_SKIP() << "crashmail and crashwrite are not on PATH (Debian package crashmail)";
    std::set<std::string> tags;
    for (const PacketMessage& m : packet.messages) tags.insert(m.area());
    for (const std::string& tag : tags) cm.addArea(tag, AreaStore::Msg, cm.dir("echo-" + tag));
    std::filesystem::copy_file(pkt, cm.dir("in") + "/00000001.pkt");
    CrashmailRun run = cm.toss(cm.dir("in"));
    ASSERT_TRUE(run.ok()) << run.program.output;

    const PacketMessage& first = packet.messages.front();
    config.settings.codePage = 866;
    config.settings.styleCodeDisp = StyleShow;  // every character on screen as it came
    const size_t a = addAreaAt(first.area(), FormatFido, cm.dir("echo-" + first.area()));
    openReader(a, 1);
    ASSERT_NE(view->model.current(), nullptr) << run.log << "\n" << run.program.output << "\n" << cm.root();
    const MsgHeader& h = *view->model.current();
    EXPECT_EQ(h.from, first.from);
    EXPECT_EQ(h.subject, first.subject);
    EXPECT_FALSE(h.derived.msgId.empty());  // captured from the hidden MSGID line
    EXPECT_EQ(formatAddress(h.orig).substr(0, 2), "2:");

    const std::vector<std::string> expected = shownLines(first);
    ASSERT_FALSE(expected.empty());
    std::vector<std::string> body = reader_test::texts(h.bodyLines);
    while (!body.empty() && body.back() == "\n") body.pop_back();
    EXPECT_EQ(body, expected);
    // On screen: the first line, byte for byte in the code page, right under the header.
    const std::string line = expected.front().substr(0, expected.front().size() - 1);
    if (line.size() < 79) {
        std::string screen = terminal.rowText(5);
        screen.erase(screen.find_last_not_of(' ') + 1);
        EXPECT_EQ(screen, line);
    }
    for (int y = 5; y < 24; ++y) {
        EXPECT_EQ(terminal.rowText(y).rfind("SEEN-BY", 0), std::string::npos) << y;
        EXPECT_NE(terminal.charAt(0, y), 0x01) << y;
    }
}

TEST_F(ReaderRealData, SquishAreaReadsAndMarksTheStoredMessage) {
    const std::string source = kFixtures + "/squish/ru.linux.chainik";
    if (!std::filesystem::exists(source + ".sqd")) GTEST_SKIP() << "fixture " << source << " is absent";
    for (const char* ext : {".sqd", ".sqi", ".sql"})
        std::filesystem::copy_file(source + ext, dir.path() + "/ru.linux.chainik" + ext);
    config.settings.codePage = 866;
    const size_t a = addAreaAt("RU.LINUX.CHAINIK", FormatSquish, dir.path() + "/ru.linux.chainik");
    int lastRead = 0;
    uint16_t before = 0;
    {
        auto base = reader_test::openBase(config.areas[a], config.settings);
        ASSERT_TRUE(base);
        ASSERT_EQ(base->count(), 1834);
        lastRead = std::max(base->getLastRead(), 1);
        ASSERT_TRUE(base->select(lastRead) && base->read(ReadHeader));
        before = base->header.timesRead;
    }
    openReader(a, lastRead);
    ASSERT_NE(view->model.current(), nullptr);
    EXPECT_EQ(view->model.current()->derived.charset, "CP866 2");
    EXPECT_FALSE(view->model.displayLines().empty());
    EXPECT_EQ(stored(a, lastRead).timesRead, before + 1);
    // Every message of the real area loads; the walk to the end stays inside it.
    view->dispatch(Cmd::READgotolastmsg);
    EXPECT_EQ(view->model.currentNumber(), 1834);
    EXPECT_GT(view->model.displayLines().size(), 0u);
}

// CODEPAGE 866: the first message of the real Squish area (CHRS CP866) shows
// its Cyrillic subject and text on the screen as the right characters.
TEST_F(ReaderRealData, CyrillicOfTheSquishAreaShowsUnder866) {
    const std::string source = kFixtures + "/squish/ru.linux.chainik";
    if (!std::filesystem::exists(source + ".sqd")) GTEST_SKIP() << "fixture " << source << " is absent";
    for (const char* ext : {".sqd", ".sqi", ".sql"})
        std::filesystem::copy_file(source + ext, dir.path() + "/ru.linux.chainik" + ext);
    config.settings.codePage = 866;
    const size_t a = addAreaAt("RU.LINUX.CHAINIK", FormatSquish, dir.path() + "/ru.linux.chainik");
    openReader(a, 1);
    ASSERT_NE(view->model.current(), nullptr);
    EXPECT_EQ(view->model.current()->derived.charset, "CP866 2");
    std::string screen;
    for (int y = 0; y < terminal.rows(); ++y) screen += codePageToUtf8(terminal.rowText(y), 866) + "\n";
    EXPECT_NE(screen.find("Видео о Линуксе"),
              std::string::npos)
        << screen;  // "Видео о Линуксе"
    EXPECT_NE(screen.find("Кстати да, хотело"
                          "сь бы заслушать"),
              std::string::npos)
        << screen;  // "Кстати да, хотелось бы заслушать"
    EXPECT_NE(screen.find("Denis Chernayev"), std::string::npos) << screen;
}

}  // namespace
