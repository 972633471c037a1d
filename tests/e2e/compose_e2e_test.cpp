// Writing with lectrn on the demo setup in a real terminal: a quoted reply in
// the JAM echo area read back with its kludges and reply link, a new netmail
// to a point written from the area list that crashmail exports, a netmail
// addressed through the nodelist lookup (and a lookup cancelled), a forward
// into an area picked from the list, and a subject changed through the header
// dialog.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "config/colour_table.h"
#include "config/config_reader.h"
#include "config/configuration.h"
#include "config/reporter.h"
#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "tests/interop/support/crashmail_harness.h"
#include "fresh_demo.h"
#include "screen_driver.h"
#include "tmux_session.h"

namespace {

struct Stored {
    MsgHeader header;
    std::vector<std::string> lines;

    bool has(const std::string& text) const {
        for (const std::string& l : lines)
            if (l.find(text) != std::string::npos) return true;
        return false;
    }
    std::string startingWith(const std::string& start) const {
        for (const std::string& l : lines)
            if (l.starts_with(start)) return l;
        return {};
    }
};

// A fresh demo setup and lectrn running on it in tmux; each step waits for the
// screen it leads to before the next key goes out.
class ComposeE2E : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_NO_FATAL_FAILURE(fresh.make());
        demo = fresh.path;
    }

    void start() {
        ASSERT_TRUE(tmux.start(fresh.lectrnCommand(), 80, 25)) << tmux.lastError();
        ASSERT_TRUE(d.shows("NETMAIL: last read 3, 7 messages"));
    }

    // From the area list into the reader on the area's last-read message.
    void openReader(const std::string& tag, const std::string& listed, const std::string& reading) {
        ASSERT_TRUE(d.type(tag, "Search: " + tag));
        ASSERT_TRUE(d.shows(tag + ": last read"));
        ASSERT_TRUE(d.keys({"Enter"}, listed));
        ASSERT_TRUE(d.keys({"Enter"}, reading));
    }

    // The header dialog accepted and the internal editor chosen in EDITMENU.
    void acceptHeaderAndEdit(const std::string& editorShows) {
        ASSERT_TRUE(d.keys({"F10"}, "Internal editor"));
        ASSERT_TRUE(d.keys({"i"}, editorShows));
    }

    // A new message in NETMAIL from the area list; the header dialog waits in
    // the recipient's name.
    void newNetmail() {
        ASSERT_TRUE(d.type("NETMAIL", "Search: NETMAIL"));
        ASSERT_TRUE(d.keys({"M-e"}, "Msg 8/8 NETMAIL"));
    }

    // F2 in the editor, then F2 (save) in the save menu.
    void save(const std::string& afterwards) {
        ASSERT_TRUE(d.keys({"F2"}, "Save"));
        ASSERT_TRUE(d.keys({"F2"}, afterwards));
    }

    void quit() {
        ASSERT_TRUE(d.keys({"C-q"}, ""));
        EXPECT_GE(tmux.waitForExit(15000), 0);
    }

    // Every message of an area as the program's configuration finds it.
    std::vector<Stored> readArea(const std::string& tag) {
        std::vector<Stored> out;
        const std::filesystem::path old = std::filesystem::current_path();
        std::filesystem::current_path(demo);
        {
            Configuration config(demo, 80);
            ColourTable colours;
            NullReporter reporter;
            ConfigReader reader(config, colours, reporter);
            reader.readConfigFile("lectrn.cfg");
            reader.finish();
            checkConfiguration(config, reporter);
            arrangeAreas(config, reporter);
            const int i = config.areas.findByTag(tag);
            if (i >= 0) {
                const AreaDef& area = config.areas[size_t(i)];
                auto base = openAreaBase(area, msgBaseConfigFor(area, config.settings));
                if (base && base->open() == 1) {
                    for (int rel = 1; rel <= base->count(); ++rel) {
                        if (base->select(rel) != 1 || base->read(ReadText | ReadReplyChain) != 1) continue;
                        Stored s{base->header, {}};
                        for (const TextLine& l : base->header.bodyLines) s.lines.push_back(l.text);
                        out.push_back(s);
                        base->closeMessage();
                    }
                    base->close();
                }
            }
        }
        std::filesystem::current_path(old);
        return out;
    }

    FreshDemo fresh;
    std::string demo;
    TmuxSession tmux;
    ScreenDriver d{tmux};
};

TEST_F(ComposeE2E, QuotedReplyInJamEchoIsStoredWithQuoteTemplateKludgesAndReplyLink) {
    const std::vector<Stored> before = readArea("LINUX.GER");
    ASSERT_EQ(before.size(), 10u);
    const std::string answeredId = before[2].startingWith("\x01MSGID: ").substr(8);
    ASSERT_FALSE(answeredId.empty());

    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openReader("LINUX.GER", "Formatierung in Mai", "Msg   3 of 10"));
    ASSERT_TRUE(d.keys({"F4"}, "Msg 11/11 LINUX.GER"));
    ASSERT_NO_FATAL_FAILURE(acceptHeaderAndEdit("Hello J"));
    ASSERT_TRUE(d.type("Das Modem ist ein USR Courier.", "USR Courier"));
    ASSERT_NO_FATAL_FAILURE(save("Msg   3 of 11"));

    // The answered message names the reply among its links; the links lead
    // from one to the other.
    {
        const std::string top = tmux.capture().substr(0, tmux.capture().find('\n'));
        const size_t links = top.find("(#3)");
        ASSERT_NE(links, std::string::npos) << top;
        EXPECT_NE(top.find("11", links), std::string::npos) << top;
    }
    ASSERT_TRUE(d.keys({">"}, "11 of 11 (#11) -3"));
    ASSERT_TRUE(d.shows("Das Modem ist ein USR Courier."));
    ASSERT_TRUE(d.keys({"-"}, "Msg   3 of 11"));
    ASSERT_NO_FATAL_FAILURE(quit());

    const std::vector<Stored> after = readArea("LINUX.GER");
    ASSERT_EQ(after.size(), 11u);
    const Stored& reply = after[10];
    EXPECT_EQ(reply.header.from, "Kai Lindner");
    EXPECT_EQ(reply.header.subject, "Kernel 6.8 und alte ISDN-Karten") << "without EDITREPLYRE the bare subject";
    EXPECT_TRUE(reply.has("Hello J")) << "the template's greeting";
    EXPECT_TRUE(reply.has("Das Modem ist ein USR Courier."));
    EXPECT_TRUE(reply.has(" JW> Na toll.")) << "the quote with the sender's initials";
    EXPECT_TRUE(reply.has("TB>>  JW> seit dem Update")) << "a quote quoted again";
    EXPECT_TRUE(reply.startingWith("--- ").starts_with("--- Lectern")) << reply.startingWith("--- ");
    EXPECT_NE(reply.startingWith(" * Origin: ").find("(2:9999/42)"), std::string::npos)
        << reply.startingWith(" * Origin: ");
    EXPECT_FALSE(reply.has(" * Origin: Wei")) << "the answered origin is neutralised";
    EXPECT_TRUE(reply.startingWith("\x01MSGID: 2:9999/42 ").size() > 0);
    EXPECT_EQ(reply.startingWith("\x01REPLY: "), "\x01REPLY: " + answeredId);
    EXPECT_EQ(reply.header.replyTo, after[2].header.number);
}

TEST_F(ComposeE2E, NewNetmailToAPointIsSavedAndExportedByCrashmail) {
    CrashmailHarness cm("2:9999/42", "2:9999/77");
    if (!cm.ready()) GTEST_SKIP() << "crashmail is not on PATH (Debian package crashmail)";
    cm.setNetmail(AreaStore::Msg, demo + "/netmail");

    ASSERT_NO_FATAL_FAILURE(start());
    // From the area list: the reader's new-message key writes into the selected area.
    ASSERT_NO_FATAL_FAILURE(newNetmail());
    // The address book fills the point's name and address.
    ASSERT_TRUE(d.type("jim", "jim"));
    ASSERT_TRUE(d.keys({"Enter"}, "2:9999/77.3"));
    ASSERT_TRUE(d.keys({"Tab"}, "Jim Point"));
    ASSERT_TRUE(d.type("Your point setup", "Your point setup"));
    ASSERT_NO_FATAL_FAILURE(acceptHeaderAndEdit("Hello Jim"));
    ASSERT_TRUE(d.type("Your point number is ready.", "number is ready"));
    ASSERT_NO_FATAL_FAILURE(save("Search:"));
    EXPECT_TRUE(d.shows("    5     8* NETMAIL")) << "the area list counts the new message";
    ASSERT_NO_FATAL_FAILURE(quit());

    const std::vector<Stored> stored = readArea("NETMAIL");
    ASSERT_EQ(stored.size(), 8u);
    const Stored& netmail = stored[7];
    EXPECT_EQ(netmail.header.to, "Jim Point");
    EXPECT_EQ(netmail.header.subject, "Your point setup");
    EXPECT_EQ(netmail.startingWith("\x01TOPT "), "\x01TOPT 3\n");

    CrashmailRun run = cm.scan();
    ASSERT_TRUE(run.ok()) << run.program.output;
    const PacketMessage* out = nullptr;
    const std::vector<Packet> packets = cm.outboundPackets();
    for (const Packet& p : packets)
        for (const PacketMessage& m : p.messages)
            if (m.subject == "Your point setup") out = &m;
    ASSERT_NE(out, nullptr) << run.log;
    EXPECT_EQ(out->to, "Jim Point");
    EXPECT_EQ(out->destNet, 9999);
    EXPECT_EQ(out->destNode, 77);
    EXPECT_FALSE(out->lineStartingWith("\x01TOPT 3").empty());
    EXPECT_FALSE(out->lineStartingWith("Your point number is ready.").empty());
}

TEST_F(ComposeE2E, NetmailAddressedThroughTheNodelistLookupCarriesThePickedNode) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(newNetmail());
    // Enter in the name while the address is empty: the lookup opens on the
    // first Hoffmann of the demo's compiled nodelist, its details on top.
    ASSERT_TRUE(d.type("Hoffmann", "Hoffmann"));
    ASSERT_TRUE(d.keys({"Enter"}, "Anna Hoffmann, Annas Attic"));
    ASSERT_TRUE(d.keys({"Down"}, "Frank Hoffmann, Hoffmann Hof"));
    EXPECT_TRUE(d.shows("49-6151-5550023"));
    ASSERT_TRUE(d.keys({"Enter"}, "Msg 8/8 NETMAIL"));
    ASSERT_TRUE(tmux.waitForNoText("Hoffmann Hof", 15000)) << tmux.capture();
    {
        const std::string screen = tmux.capture();
        EXPECT_NE(screen.find("Frank Hoffmann"), std::string::npos) << screen;
        EXPECT_NE(screen.find("2:9999/23"), std::string::npos) << screen;
    }
    ASSERT_TRUE(d.keys({"Tab"}, "Subj"));
    ASSERT_TRUE(d.type("Your nodelist entry", "Your nodelist entry"));
    ASSERT_NO_FATAL_FAILURE(acceptHeaderAndEdit("Hello Frank"));
    ASSERT_TRUE(d.type("Found you in the nodelist.", "in the nodelist."));
    ASSERT_NO_FATAL_FAILURE(save("Search:"));
    ASSERT_NO_FATAL_FAILURE(quit());

    const std::vector<Stored> stored = readArea("NETMAIL");
    ASSERT_EQ(stored.size(), 8u);
    const Stored& netmail = stored[7];
    EXPECT_EQ(netmail.header.subject, "Your nodelist entry");
    EXPECT_EQ(netmail.header.to, "Frank Hoffmann");
    // The *.msg header holds net and node; the zone travels in INTL.
    EXPECT_EQ(netmail.header.dest.net, 9999);
    EXPECT_EQ(netmail.header.dest.node, 23);
    EXPECT_EQ(netmail.startingWith("\x01INTL "), "\x01INTL 2:9999/23 2:9999/42\n");
    EXPECT_TRUE(netmail.startingWith("\x01TOPT ").empty());
    EXPECT_TRUE(netmail.has("Found you in the nodelist."));
}

TEST_F(ComposeE2E, NodelistBrowserCancelledLeavesTheRecipientAsItWas) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(newNetmail());
    ASSERT_TRUE(d.type("petra", "petra"));
    ASSERT_TRUE(d.keys({"Enter"}, "2:9999/1"));
    // Shift+F10 browses from the name in the field; the list moves, then Esc.
    ASSERT_TRUE(d.keys({"S-F10"}, "Petra Vogel, Demo Zone Europe"));
    ASSERT_TRUE(d.keys({"Down", "Down", "Down"}, "Juergen Weiss, Weiss Box"));
    ASSERT_TRUE(d.keys({"Escape"}, "Msg 8/8 NETMAIL"));
    ASSERT_TRUE(tmux.waitForNoText("Demo Zone Europe", 15000)) << tmux.capture();
    ASSERT_TRUE(d.keys({"Tab"}, "Subj"));
    ASSERT_TRUE(d.type("Still to Petra", "Still to Petra"));
    ASSERT_NO_FATAL_FAILURE(acceptHeaderAndEdit("Hello Petra"));
    ASSERT_NO_FATAL_FAILURE(save("Search:"));
    ASSERT_NO_FATAL_FAILURE(quit());

    const std::vector<Stored> stored = readArea("NETMAIL");
    ASSERT_EQ(stored.size(), 8u);
    EXPECT_EQ(stored[7].header.to, "Petra Vogel");
    EXPECT_EQ(stored[7].header.dest.node, 1);
    EXPECT_EQ(stored[7].startingWith("\x01INTL "), "\x01INTL 2:9999/1 2:9999/42\n");
}

TEST_F(ComposeE2E, ForwardGoesIntoTheAreaPickedFromTheList) {
    const size_t notesBefore = readArea("LOCAL.NOTES").size();
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openReader("LINUX.GER", "Formatierung in Mai", "Msg   3 of 10"));
    ASSERT_TRUE(d.keys({"m"}, "Forward"));
    ASSERT_TRUE(d.keys({"f"}, "LOCAL.NOTES"));
    ASSERT_TRUE(d.type("LOCAL.N", "Search: LOCAL.N"));
    ASSERT_TRUE(d.keys({"Enter"}, "LOCAL.NOTES "));
    ASSERT_TRUE(d.type("Kai Lindner", "Kai Lindner"));
    ASSERT_NO_FATAL_FAILURE(acceptHeaderAndEdit("Original to: Thomas Brandt"));
    ASSERT_NO_FATAL_FAILURE(save("Msg   3 of 10"));
    ASSERT_NO_FATAL_FAILURE(quit());

    const std::vector<Stored> notes = readArea("LOCAL.NOTES");
    ASSERT_EQ(notes.size(), notesBefore + 1);
    const Stored& forward = notes.back();
    EXPECT_EQ(forward.header.to, "Kai Lindner");
    EXPECT_EQ(forward.header.subject, "Re: Kernel 6.8 und alte ISDN-Karten");
    EXPECT_TRUE(forward.has("* Forwarded from LINUX.GER by Kai Lindner"));
    EXPECT_TRUE(forward.has("Na toll. Dann bleibt mir wohl"));
    EXPECT_TRUE(forward.has("-+- SqEd 2.1")) << "the forwarded tear line is neutralised";
    EXPECT_EQ(readArea("LINUX.GER").size(), 10u);
}

TEST_F(ComposeE2E, HeaderChangeGivesTheMessageANewSubject) {
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(openReader("LOCAL.NOTES", "To do", "Msg   1 of 2"));
    ASSERT_TRUE(d.keys({"S-F2"}, "Msg 1/2 LOCAL.NOTES"));
    ASSERT_TRUE(d.keys({"Tab", "Tab"}, "Subj"));
    ASSERT_TRUE(d.type("Done at last", "Done at last"));
    ASSERT_TRUE(d.keys({"Enter"}, "Done at last"));
    ASSERT_NO_FATAL_FAILURE(quit());

    const std::vector<Stored> notes = readArea("LOCAL.NOTES");
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(notes[0].header.subject, "Done at last");
    EXPECT_FALSE(notes[0].startingWith("\x01MSGID: ").empty());
}

}  // namespace
