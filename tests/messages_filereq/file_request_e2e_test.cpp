// lectrn in a real terminal: a file request from the names a message offers,
// composed through the request window, the area pick and the header dialog,
// is saved as a netmail with the file-request attribute and the names in its
// subject, and crashmail exports it as a request.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "msgbase/base_settings.h"
#include "msgbase/control_lines.h"
#include "msgbase/open_area_base.h"
#include "tests/interop/support/crashmail_harness.h"
#include "tests/support/scratch_dir.h"
#include "screen_driver.h"
#include "tmux_session.h"

namespace {

const std::string kBin = LECTERN_BIN_DIR;

AreaDef fidoArea(const std::string& tag, const std::string& path, int kind) {
    AreaDef area;
    area.tag = tag;
    area.path = path;
    area.setType(FormatFido, kind);
    std::filesystem::create_directories(path);
    return area;
}

class FileRequestE2E : public ::testing::Test {
protected:

    test_support::ScratchDir scratch{"lectrn-freq-e2e"};
    TmuxSession tmux;
    ScreenDriver d{tmux};
};

TEST_F(FileRequestE2E, NamesFromAMessageBecomeANetmailRequestThatCrashmailExports) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    CrashmailHarness cm("2:200/1", "2:200/2");
    if (!cm.ready()) GTEST_SKIP() << "crashmail is not on PATH (Debian package crashmail)";
    const std::string dir = scratch.path();
    const AreaDef echo = fidoArea("LINUX", dir + "/linux", KindEcho);
    const AreaDef net = fidoArea("NETMAIL", cm.dir("netmail"), KindNet);
    {
        auto base = openAreaBase(echo, MsgBaseConfig{});
        ASSERT_TRUE(base && base->open());
        MsgHeader& h = base->header;
        h.from = "Far Sysop";
        h.to = "All";
        h.subject = "New files";
        h.orig = FtnAddress{2, 200, 2, 0, ""};
        h.written = DateTime{0, 30, 12, 15, 5, 125};
        h.bodyLines = {TextLine{"\x01MSGID: 2:200/2 12345678\n"}, TextLine{"Get FILE1.ZIP, FILE2.ZIP and FILE3.TXT\n"},
                       TextLine{"also NODELIST.ARJ or c:\\files\\LAST.LZH\n"}, TextLine{"--- far\n"},
                       TextLine{" * Origin: Far away (2:200/2)\n"}};
        ASSERT_EQ(base->write(0), 1);
        base->close();
    }
    std::filesystem::copy_file(kBin + "/lectrn.lng", dir + "/lectrn.lng");
    std::ofstream(dir + "/lectrn.cfg") << "ADDRESS 2:200/1\n"
                                          "USERNAME Joe Sysop\n"
                                          "RORIREVAVA " << dir << "\n"
                                          "AREADEF NETMAIL \"Netmail\" N Net Fido " << net.path << " .\n"
                                          "AREADEF LINUX \"Linux\" E Echo Fido " << echo.path << " .\n";

    ASSERT_TRUE(tmux.start({"/bin/sh", "-c", "cd '" + dir + "' && exec '" + kBin + "/lectrn' -c lectrn.cfg"}))
        << tmux.lastError();
    ASSERT_TRUE(d.shows("NETMAIL"));
    ASSERT_TRUE(d.type("LINUX", "Search: LINUX"));
    ASSERT_TRUE(d.keys({"Enter"}, "New files"));   // the message list
    ASSERT_TRUE(d.keys({"Enter"}, "Msg   1 of 1"));  // the reader
    ASSERT_TRUE(d.keys({"C-f"}, "NODELIST.ARJ"));  // READfilerequest: the request window
    ASSERT_TRUE(d.shows("LAST.LZH"));
    for (int i = 0; i < 5; ++i) ASSERT_TRUE(d.keys({"Enter"}, "Requested files"));
    ASSERT_TRUE(d.keys({"Tab", "Home", "Enter"}, "Password"));
    ASSERT_TRUE(d.keys({"Tab"}, "Password"));
    ASSERT_TRUE(d.type("secret", "secret"));
    ASSERT_TRUE(d.keys({"Enter"}, "!secret"));
    // The AREAFREQTO area preselected in the pick list, then the header dialog.
    ASSERT_TRUE(d.keys({"F10"}, "NETMAIL"));
    ASSERT_TRUE(d.keys({"Enter"}, "Msg 1/1 NETMAIL"));
    ASSERT_TRUE(d.shows("Far Sysop"));
    ASSERT_TRUE(d.keys({"F10"}, "Msg   1 of 1"));  // saved without a text (FRQNOMSGTEXT): back in the reader
    ASSERT_TRUE(d.keys({"C-q"}, ""));
    EXPECT_GE(tmux.waitForExit(15000), 0);

    auto base = openAreaBase(net, MsgBaseConfig{});
    ASSERT_TRUE(base && base->open());
    ASSERT_EQ(base->count(), 1);
    ASSERT_TRUE(base->select(1) && base->read(ReadText));
    const MsgHeader stored = base->header;
    base->close();
    const std::string names = "FILE1.ZIP !secret FILE2.ZIP FILE3.TXT NODELIST.ARJ LAST.LZH";
    EXPECT_EQ(stored.subject.substr(0, names.size()), names);
    EXPECT_LE(stored.subject.size(), 71u);
    EXPECT_TRUE(hasAttribute(stored, AttrFileRequest));
    EXPECT_EQ(stored.to, "Far Sysop");
    EXPECT_EQ(stored.dest.node, 2);

    CrashmailRun run = cm.scan();
    ASSERT_TRUE(run.ok()) << run.program.output;
    const PacketMessage* out = nullptr;
    const std::vector<Packet> packets = cm.outboundPackets();
    for (const Packet& p : packets)
        for (const PacketMessage& m : p.messages)
            if (m.subject.rfind("FILE1.ZIP", 0) == 0) out = &m;
    ASSERT_NE(out, nullptr) << run.log;
    EXPECT_EQ(out->to, "Far Sysop");
    EXPECT_EQ(out->destNode, 2);
    // crashmail clears the request bit of the packet's attribute word; the
    // request travels in the FLAGS line written with the message.
    EXPECT_FALSE(out->lineStartingWith("\x01" "FLAGS FRQ").empty()) << out->text;
}

}  // namespace
