// The file-list windows on a memory terminal: the request window and its
// entry dialog, the attach window with its picker, Ctrl+A of the header
// dialog, and READfilerequest from the message to a saved netmail, which a
// real tosser then exports as a file request.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "config/language.h"
#include "messages/filereq/file_list_windows.h"
#include "messages/filereq/request_candidates.h"
#include "messages/filereq/request_from_message.h"
#include "messages/text/message_body.h"
#include "tests/interop/support/crashmail_harness.h"
#include "tests/messages_reader/reader_screen_support.h"
#include "tests/messages_save/save_world.h"

namespace {

using reader_test::ScriptedEvents;
using save_test::SaveWorld;

// The composing screens, answered from a script: the header dialog accepts
// what composing worked out.
class AcceptingCompose : public ComposeInteraction {
public:
    bool headerDialog(Composition& composition, bool) override {
        seen = composition;
        return true;
    }
    bool confirm(int) override { return false; }
    int runEditor(Composition&, const MsgHeader&, EditLines&, size_t&, bool, bool) override {
        ++editorRuns;
        return EditResultSaved;
    }
    Composition seen;
    int editorRuns = 0;
};

class FileListScreen : public ::testing::Test {
protected:
    void SetUp() override {
        terminal.setStarvationLimit(1000);
        terminal.open();
        const std::string lng = std::string(LECTERN_BIN_DIR) + "/lectrn.lng";
        ASSERT_EQ(readLanguageFile(lng, texts, colours), LanguageStatus::Ok) << lng;
        ui.emplace(terminal, nullptr, colours.slots.data(), nullptr);
        events.install(terminal);
    }
    void TearDown() override { ui.reset(); }

    void type(const std::string& text) { events.text(text); }
    void key(int code) { events.key(code); }

    MemoryTerminal terminal{80, 25};
    std::optional<UiSession> ui;
    LanguageTexts texts;
    ColourTable colours;
    ScriptedEvents events;
    SaveWorld world;
    ProgramContext program{world.config, texts};
};

TEST_F(FileListScreen, CandidatesMoveToTheRequestsAndADeletedRequestGoesBackWithoutItsPassword) {
    std::vector<std::string> candidates{"README.TXT", "utils.zip", "FILES"};
    std::vector<FileEntry> requests;
    key(keys::Enter);  // README.TXT to the requests; utils.zip comes under the selection
    key(keys::Enter);  // utils.zip too
    key(keys::Tab);
    key(keys::Enter);  // edit README.TXT: a password
    key(keys::Tab);
    type("secret");
    key(keys::Enter);
    key(keys::Del);  // README.TXT back to the candidates, without "secret"
    key(keys::Ins);  // a name typed in
    type("NEWFILE.ZIP");
    key(keys::Tab);
    type("pw");
    key(keys::Enter);
    key(keys::F10);
    EXPECT_EQ(editRequestList(program, candidates, requests), CommandAccept);
    EXPECT_EQ(candidates, (std::vector<std::string>{"FILES", "README.TXT"}));
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[0].name, "utils.zip");
    EXPECT_EQ(requests[0].password, "");
    EXPECT_EQ(requests[1].name, "NEWFILE.ZIP");
    EXPECT_EQ(requests[1].password, "pw");
    EXPECT_TRUE(events.sawText("README.TXT        !secret")) << "the password from column 20";
    EXPECT_TRUE(events.sawText(program.text(TextCandidatesHelp)));
    EXPECT_TRUE(events.sawText(program.text(TextRequestsHelp)));
}

// The window fills the screen above the status row at every size, its right
// list reaching to four columns from the right edge; what the lists hold and
// where their selections are stays.
TEST_F(FileListScreen, AResizedWindowTakesTheNewScreen) {
    std::vector<std::string> candidates{"README.TXT", "utils.zip", "FILES"};
    std::vector<FileEntry> requests;
    // The screen is recorded before each step: after Down, after each resize.
    key(keys::Down);
    events.resize(100, 30);
    events.resize(80, 25);
    key(keys::Enter);  // on the left list's selection, which is still utils.zip
    key(keys::F10);
    EXPECT_EQ(editRequestList(program, candidates, requests), CommandAccept);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, "utils.zip");

    ASSERT_GE(events.snapshots.size(), 4u);
    const std::vector<std::string>& small = events.snapshots[1];
    const std::vector<std::string>& large = events.snapshots[2];
    ASSERT_EQ(small.size(), 25u);
    ASSERT_EQ(large.size(), 30u);
    // The window's frame: corners at the new edges, the bottom on the row above the status row.
    EXPECT_EQ(large[28].substr(0, 1), small[23].substr(0, 1));
    EXPECT_EQ(large[28].substr(99, 1), small[23].substr(79, 1));
    EXPECT_EQ(large[0].substr(99, 1), small[0].substr(79, 1));
    // The right list's frame column and its bottom row moved with the screen.
    EXPECT_EQ(large[10].substr(96, 1), small[10].substr(76, 1));
    EXPECT_EQ(large[25].substr(40, 1), small[20].substr(40, 1));
    EXPECT_EQ(events.snapshots[3], small);
}

TEST_F(FileListScreen, EscapeKeepsTheChangesAndTheEntryDialogCutsItsFields) {
    std::vector<std::string> candidates{std::string(40, 'n') + ".zip", "FILES"};
    std::vector<FileEntry> requests;
    key(keys::Enter);  // a candidate longer than a request name may be
    key(keys::Tab);
    key(keys::Ins);
    type("dropped");
    key(keys::Esc);  // the dialog cancelled: nothing added
    key(keys::Esc);
    EXPECT_EQ(editRequestList(program, candidates, requests), CommandReject);
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].name, std::string(31, 'n'));
    EXPECT_EQ(candidates, std::vector<std::string>{"FILES"});
    // Without candidates the requests have the focus at once.
    std::vector<std::string> none;
    key(keys::Del);
    key(keys::F10);
    EXPECT_EQ(editRequestList(program, none, requests), CommandAccept);
    EXPECT_TRUE(requests.empty());
    EXPECT_EQ(none, std::vector<std::string>{std::string(31, 'n')});
}

TEST_F(FileListScreen, ThePickerAddsAFileOnceTypedNamesAsOftenAsTyped) {
    const std::filesystem::path old = std::filesystem::current_path();
    const std::string here = world.dir.path() + "/files";
    std::filesystem::create_directories(here);
    for (const char* name : {"a.txt", "b.txt"}) std::ofstream(here + "/" + name) << name;
    std::filesystem::current_path(here);
    std::vector<FileEntry> files;
    key(keys::Down);   // from "../" to a.txt
    key(keys::Enter);  // added; the selection moves on to b.txt
    key(keys::Up);
    key(keys::Enter);  // a.txt again: already there
    key(keys::Tab);
    for (int i = 0; i < 2; ++i) {
        key(keys::Ins);
        type("typed.zip");
        key(keys::Enter);
    }
    const std::string longName = "/far/away/" + std::string(60, 'x') + "/end.zip";
    key(keys::Ins);
    type(longName);
    key(keys::Enter);
    key(keys::End);  // the long one selected: its end is shown
    key(keys::F10);
    const int code = editAttachList(program, files);
    std::filesystem::current_path(old);
    EXPECT_EQ(code, CommandAccept);
    std::vector<std::string> names;
    for (const FileEntry& f : files) names.push_back(f.name);
    const std::string picked = std::filesystem::canonical(here).string() + "/a.txt";
    EXPECT_EQ(names, (std::vector<std::string>{picked, "typed.zip", "typed.zip", longName}));
    const size_t listWidth = 80 - 4 - 34 + 1;
    EXPECT_TRUE(events.sawText("..." + longName.substr(longName.size() - (listWidth - 7))));
}

TEST_F(FileListScreen, CtrlAAsksTheKindAndKeepsARequestListWhenTheUserSaysNo) {
    Composition c;
    c.fileKind = FileListRequest;
    c.files = {FileEntry{"ONE.ZIP", ""}, FileEntry{"TWO.ZIP", "pw"}};
    key(ctrlCodeOf('A'));  // the menu: attach
    key('n');              // do not replace the requests
    EXPECT_EQ(editFileList(program, 0, c), FileListNone);
    EXPECT_EQ(c.files.size(), 2u);
    EXPECT_EQ(c.fileKind, FileListRequest);
    EXPECT_TRUE(events.sawText(program.text(TextReplaceRequests)));

    // The attach box wins over the request box; yes empties the list, and an
    // attach window left empty leaves no kind.
    key('y');
    key(keys::Esc);
    EXPECT_EQ(editFileList(program, AttrFileAttach | AttrFileRequest, c), FileListAttach);
    EXPECT_TRUE(c.files.empty());
    EXPECT_EQ(c.fileKind, FileListNone);

    // The request box: the request window on an empty list, no question.
    key(keys::Ins);
    type("NEW.ARJ");
    key(keys::Enter);
    key(keys::F10);
    EXPECT_EQ(editFileList(program, AttrFileRequest, c), FileListRequest);
    ASSERT_EQ(c.files.size(), 1u);
    EXPECT_EQ(c.files[0].name, "NEW.ARJ");
    EXPECT_EQ(c.fileKind, FileListRequest);
    // Cancelling the menu backs out before any window.
    key(keys::Esc);
    EXPECT_EQ(editFileList(program, 0, c), FileListNone);
    EXPECT_EQ(c.files.size(), 1u);
}

#define REQUIRE_CRASHMAIL(cm)                                                              \
    if (!(cm).ready()) GTEST_SKIP() << "crashmail and crashwrite are not on PATH (Debian " \
                                       "package crashmail); skipping the export"

TEST_F(FileListScreen, ARequestFromAMessageIsSavedAsNetmailAndExportedAsAFileRequest) {
    CrashmailHarness cm("2:200/1", "2:200/2");
    const int echo = world.addArea("LINUX", FormatFido, KindEcho, {2, 200, 1, 0, ""});
    const int net = world.addArea("NETMAIL", FormatFido, KindNet, {2, 200, 1, 0, ""});
    if (cm.ready()) world.area(net).path = cm.dir("netmail");
    {
        SaveMessage m = world.message(echo);
        m.header.from = "Far Sysop";
        m.header.orig = FtnAddress{2, 200, 2, 0, ""};
        m.header.subject = "New files";
        ASSERT_EQ(world.save(m, save_test::lines({"Get FILE1.ZIP, FILE2.ZIP and FILE3.TXT\n",
                                                  "also NODELIST.ARJ or c:\\files\\LAST.LZH\n"})).written,
                  1);
    }
    AreaVisit visit(program, size_t(echo));
    visit.base = world.open(echo);
    ASSERT_TRUE(visit.base && visit.base->select(1) && visit.base->read(ReadText));
    MsgHeader shown = visit.base->header;
    visit.base->closeMessage();
    std::string shownArea;
    prepareBody(shown, BodyContext{world.config.settings, world.config.settings.defaultSettings, KindEcho}, shownArea);

    for (int i = 0; i < 5; ++i) key(keys::Enter);
    key(keys::Tab);
    key(keys::Home);
    key(keys::Enter);
    key(keys::Tab);
    type("secret");
    key(keys::Enter);
    key(keys::F10);
    AcceptingCompose screen;
    std::mt19937 random{7};
    ComposeEnvironment env{world.context, screen, random, 946782245};
    ASSERT_EQ(requestFromMessage(visit, shown, env), ComposeOutcome::Saved);
    EXPECT_EQ(screen.seen.targetArea, net) << "AREAFREQTO";
    EXPECT_EQ(screen.editorRuns, 0) << "FRQNOMSGTEXT: no text to edit";

    std::vector<save_test::Stored> stored = world.readAll(net);
    ASSERT_EQ(stored.size(), 1u);
    const MsgHeader& h = stored[0].header;
    EXPECT_TRUE(hasAttribute(h, AttrFileRequest));
    EXPECT_EQ(h.to, "Far Sysop");
    EXPECT_EQ(h.dest.net, 200);  // the zone is in the INTL line
    EXPECT_EQ(h.dest.node, 2);
    const std::string expected = "FILE1.ZIP !secret FILE2.ZIP FILE3.TXT NODELIST.ARJ LAST.LZH";
    EXPECT_EQ(h.subject.substr(0, expected.size()), expected);
    EXPECT_LE(h.subject.size(), 71u);

    REQUIRE_CRASHMAIL(cm);
    CrashmailRun run = cm.scan();
    ASSERT_TRUE(run.ok()) << run.program.output;
    const PacketMessage* out = nullptr;
    const std::vector<Packet> packets = cm.outboundPackets();
    for (const Packet& p : packets)
        for (const PacketMessage& m : p.messages)
            if (m.subject.rfind("FILE1.ZIP", 0) == 0) out = &m;
    ASSERT_NE(out, nullptr) << run.log;
    EXPECT_EQ(out->subject.substr(0, expected.size()), expected);
    // crashmail clears the file-request bit of the packet's attribute word
    // (the mailer acts on the stored message); the request travels in the
    // FLAGS line written with it.
    const std::vector<std::string> lines = out->lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(), "\x01" "FLAGS FRQ "), lines.end()) << out->text;
    EXPECT_EQ(out->destNode, 2);
}

TEST_F(FileListScreen, CancellingOrRequestingNothingComposesNothing) {
    const int echo = world.addArea("LINUX", FormatFido, KindEcho, {2, 200, 1, 0, ""});
    world.addArea("NETMAIL", FormatFido, KindNet, {2, 200, 1, 0, ""});
    MsgHeader shown;
    shown.bodyLines.push_back(TextLine{"get ALL.ZIP\n"});
    AreaVisit visit(program, size_t(echo));
    visit.base = world.open(echo);
    AcceptingCompose screen;
    std::mt19937 random{7};
    ComposeEnvironment env{world.context, screen, random, 946782245};
    key(keys::Enter);
    key(keys::Esc);  // cancelled with a request chosen
    EXPECT_EQ(requestFromMessage(visit, shown, env), ComposeOutcome::Cancelled);
    key(keys::F10);  // accepted with nothing chosen
    EXPECT_EQ(requestFromMessage(visit, shown, env), ComposeOutcome::Cancelled);
    EXPECT_TRUE(world.readAll(world.config.areas.findByTag("NETMAIL")).empty());
}

}  // namespace
