// Printing and exporting from the reader on a memory terminal: printers go
// to a stand-in lpr first on PATH, files get the write-mode question, a
// refused printout is kept, and a real body goes out and comes back with its
// tear line and origin.

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "messages/print/print_view.h"
#include "tests/messages_save/save_world.h"
#include "tests/messages_reader/reader_screen_support.h"

using namespace reader_test;

namespace {

// A missing file gives an empty string, not an error.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Counts occurrences that do not overlap, since the search goes on behind each match. The part
// must not be empty: the position would then never advance and the loop would not end.
size_t countOf(const std::string& text, const std::string& part) {
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + part.size())) ++n;
    return n;
}

// Runs the reader with the print services installed and a scratch directory as the working
// directory. PATH and the working directory belong to the whole process, so both are saved before
// a test changes them and put back afterwards.
class PrintView : public ReaderScreenTest {
protected:
    void SetUp() override {
        ReaderScreenTest::SetUp();
        installPrintServices(session.services, printing);
        oldPath = std::getenv("PATH") ? std::getenv("PATH") : "";
        oldCwd = std::filesystem::current_path();
        work = dir.path() + "/work";
        std::filesystem::create_directories(work);
        // Relative names and a kept printout end up in the working directory, so it is moved to
        // where the tests can look for them.
        std::filesystem::current_path(work);
    }
    void TearDown() override {
        setenv("PATH", oldPath.c_str(), 1);
        // Leaves the scratch directory before the base class does its own teardown.
        std::filesystem::current_path(oldCwd);
        ReaderScreenTest::TearDown();
    }
    // An lpr that records its arguments (one per line) and its input.
    void fakeLpr() {
        const std::string bin = dir.path() + "/bin";
        std::filesystem::create_directories(bin);
        std::ofstream(bin + "/lpr") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"" << dir.path()
                                    << "/lpr.args\"\ncat > \"" << dir.path() << "/lpr.input\"\n";
        std::filesystem::permissions(bin + "/lpr", std::filesystem::perms::owner_all);
        // Prepended rather than replaced, because the script itself needs cat from the old PATH.
        setenv("PATH", (bin + ":" + oldPath).c_str(), 1);
    }
    // Queues the reply to a file name prompt. It has to be called before the dispatch that opens
    // the prompt, and the replies are used in the order they were queued.
    void answer(const std::string& text) {
        events.text(text);
        events.key(keys::Enter);
    }
    // Returns the area's index. The first message has a PID control line, which lets a test see
    // whether kludges are printed.
    size_t twoMessages() {
        const size_t a = addArea("LINUX");
        Message first;
        first.subject = "First";
        first.body = {"\x01PID: tester 1\n", "Hello first\n"};
        addMessage(a, first);
        Message second;
        second.subject = "Second";
        second.body = {"Hello second\n"};
        addMessage(a, second);
        return a;
    }

    PrintSession printing;
    std::string oldPath;
    std::filesystem::path oldCwd;
    std::string work;
};

// Both messages are tagged and printed as one job: the reset string opens it once, while the init
// string comes before each message and a form feed after each.
TEST_F(PrintView, TaggedMessagesGoToLprWithTheSecondPortsStringsAndAFormFeedEach) {
    fakeLpr();
    Settings& s = config.settings;
    // Index 1 is LPT2 and index 0 is LPT1. The raw strings keep the backslashes for the program to
    // interpret: \13 becomes a carriage return, \27 ESC and \69 the letter E.
    s.printReset[1] = R"("reset"\13)";
    s.printInit[1] = R"(\27"init"\69)";
    s.printInit[0] = R"("first port")";
    s.printQueue[1] = "laser";
    const size_t a = twoMessages();
    openReader(a);
    // Tags are kept by UID, so the relative numbers 1 and 2 are converted first.
    for (int rel : {1, 2}) program.tagsOf(a).add(visit->base->relToUid(rel));
    // Lower case shows that the port name is recognised whatever its case.
    answer("lpt2");
    view->dispatch(Cmd::READwritemsg);

    EXPECT_EQ(readFile(dir.path() + "/lpr.args"), "-P\nlaser\n");
    const std::string input = readFile(dir.path() + "/lpr.input");
    // Character 196 is the horizontal line of code page 437; the header is framed by rules of 79
    // of them.
    const std::string rule = std::string(79, char(196)) + "\n";
    EXPECT_EQ(input.rfind("reset\r\x1b" "initE" + rule + " Area: LINUX (LINUX area)\n", 0), 0u) << input;
    EXPECT_EQ(countOf(input, "reset"), 1u);
    EXPECT_EQ(countOf(input, "\x1b" "initE"), 2u);
    EXPECT_EQ(countOf(input, "first port"), 0u);
    EXPECT_EQ(countOf(input, "\f"), 2u);
    const size_t first = input.find(" Subj: First"), second = input.find(" Subj: Second");
    ASSERT_NE(first, std::string::npos);
    ASSERT_NE(second, std::string::npos);
    EXPECT_LT(first, second);
    EXPECT_NE(input.find("Hello first\n"), std::string::npos);
    // The last 14 characters are the 13 of "Hello second" with its newline, plus the form feed.
    EXPECT_EQ(input.substr(input.size() - 14), "Hello second\n\f");
}

TEST_F(PrintView, AFileGetsTheReadersLinesAndAnExistingOneTheWriteModeQuestion) {
    const size_t a = twoMessages();
    openReader(a);
    const std::string out = work + "/print.txt";
    // Kludges are printed exactly when the reader shows them.
    for (bool viewKludge : {false, true}) {
        // The file of the previous round would bring up the write-mode question, for which no key
        // is queued here.
        std::filesystem::remove(out);
        config.settings.defaultSettings.viewKludge = viewKludge;
        answer(out);
        view->dispatch(Cmd::READwritemsg);
        const std::string text = readFile(out);
        EXPECT_NE(text.find(" Subj: First"), std::string::npos) << text;
        EXPECT_EQ(text.find("Second"), std::string::npos) << "untagged: the message on screen only";
        EXPECT_EQ(text.find("PID: tester 1") != std::string::npos, viewKludge) << text;
        EXPECT_EQ(text.find('\f'), std::string::npos) << "no form feed into a file";
    }
    // Now it exists: Esc in the question leaves it alone, Append adds.
    const std::string before = readFile(out);
    answer(out);
    events.key(keys::Esc);
    view->dispatch(Cmd::READwritemsg);
    EXPECT_EQ(readFile(out), before);
    EXPECT_TRUE(events.sawText("Append"));
    answer(out);
    events.key('a');
    view->dispatch(Cmd::READwritemsg);
    // viewKludge is still true from the last round, so the appended printout is identical to the
    // one already there.
    EXPECT_EQ(readFile(out), before + before);
}

TEST_F(PrintView, WithoutLprThePrintoutIsKeptAndTheUserTold) {
    std::filesystem::create_directories(dir.path() + "/nothing");
    // PATH is replaced outright by an empty directory, so that no installed lpr can be found
    // either.
    setenv("PATH", (dir.path() + "/nothing").c_str(), 1);
    openReader(twoMessages());
    answer("LPT1");
    events.key(keys::Enter);  // the message box
    view->dispatch(Cmd::READwritemsg);
    const std::string kept = readFile(work + "/" + kKeptPrintoutName);
    EXPECT_NE(kept.find(" Subj: First"), std::string::npos);
    EXPECT_TRUE(events.sawText("lpr could not print")) << "the user is told";
    EXPECT_TRUE(events.sawText(kKeptPrintoutName));
}

// Takes one body out to a file, adds a line there and reads it back into the view. The tear line
// and origin are absent from the file, so they must come from the message on screen and end up
// behind the added line.
TEST_F(PrintView, RealBodyGoesOutWithoutTearAndOriginAndComesBackWithThem) {
    const size_t a = addArea("LINUX");
    Message m;
    m.body = {"Hello,\n", "some text\n", "--- Lectern\n", " * Origin: Home (2:5020/99)\n"};
    addMessage(a, m);
    openReader(a);
    const std::string file = work + "/body.txt";
    answer(file);
    view->dispatch(Cmd::READwriterealbody);
    EXPECT_EQ(readFile(file), "Hello,\nsome text\n");
    std::ofstream(file, std::ios::app) << "added outside\n";
    answer(file);
    view->dispatch(Cmd::READmemreadrealbody);
    std::vector<std::string> shown;
    for (const TextLine& line : view->model.current()->bodyLines) shown.push_back(line.text);
    EXPECT_EQ(shown, (std::vector<std::string>{"Hello,\n", "some text\n", "added outside\n", "--- Lectern\n",
                                               " * Origin: Home (2:5020/99)\n"}));
    EXPECT_EQ(view->model.topLine, 0);
    // The three lines above the tear line take rows 5, 6 and 7.
    EXPECT_EQ(row(7), "added outside");  // drawn: the body starts on row 5
    // Only shown: the stored message keeps its text.
    MsgHeader stored = this->stored(a, 1);
    EXPECT_EQ(stored.subject, "Subject");
    // The header: its lines between the rules, and the rule below.
    answer(work + "/header.txt");
    view->dispatch(Cmd::READwriteheader);
    const std::string header = readFile(work + "/header.txt");
    EXPECT_EQ(header.rfind(" Area: LINUX (LINUX area)\n Msgs: 1 von 1", 0), 0u) << header;
    // The last 80 characters are 79 rule characters and the newline. The count of 1 below shows
    // that the rule above the header is not written.
    EXPECT_EQ(header.substr(header.size() - 80), std::string(79, char(196)) + "\n");
    EXPECT_EQ(countOf(header, std::string(79, char(196))), 1u);
    // A plain body write keeps every line.
    answer(work + "/plain.txt");
    view->dispatch(Cmd::READwritebody);
    EXPECT_EQ(readFile(work + "/plain.txt"), "Hello,\nsome text\nadded outside\n--- Lectern\n * Origin: Home (2:5020/99)\n");
    // A file that cannot be read says so and leaves the body.
    answer(work + "/missing.txt");
    events.key(keys::Enter);
    view->dispatch(Cmd::READmemreadbody);
    EXPECT_TRUE(events.sawText("missing.txt"));
    // Five lines are what the earlier read left: three of text, the tear line and the origin.
    EXPECT_EQ(view->model.current()->bodyLines.size(), 5u);
}

// The counterpart of the in-memory read: READreadrealbody also stores the result. The file holds
// the text alone, and the message's own tear line and origin are put back behind it.
TEST_F(PrintView, ReadingARealBodySavesItOverTheMessageWithTheKeptEnding) {
    save_test::RecordingReporter reporter;
    save_test::ScriptedInteraction menus;
    SaveContext saving(config.settings, config.areas, reporter, menus);
    MsgIdSerial serial{0x2000};
    saving.nextSerial = [&] { return serial.next(); };
    // The command gets its SaveContext through this hook. The lambda refers to locals of this
    // test, so it may be called only while the test body runs.
    printing.withSaving = [&](const std::function<bool(SaveContext&)>& save) { return save(saving); };
    const size_t a = addArea("LINUX");
    config.areas[a].address = FtnAddress{2, 5020, 99, 0, ""};  // saving writes it into the origin
    Message m;
    m.body = {"old text\n", "--- Lectern\n", " * Origin: Home (2:5020/99)\n"};
    addMessage(a, m);
    openReader(a);
    const std::string file = work + "/body.txt";
    answer(file);
    view->dispatch(Cmd::READwriterealbody);
    // Opened without append, so the exported text is overwritten.
    std::ofstream(file) << "new text\n";
    answer(file);
    view->dispatch(Cmd::READreadrealbody);

    // Opens the area again through its own base, so the check reads what was stored and not what
    // the view holds.
    auto base = openBase(config.areas[a], config.settings);
    ASSERT_TRUE(base && base->select(1) && base->read(ReadText));
    std::vector<std::string> text;
    for (const TextLine& line : base->header.bodyLines)
        if (line.text[0] != '\x01') text.push_back(line.text);
    EXPECT_EQ(text, (std::vector<std::string>{"new text\n", "--- Lectern\n", " * Origin: Home (2:5020/99)\n"}));
    // The count is unchanged: the message was overwritten, not added a second time.
    EXPECT_EQ(base->count(), 1);
    EXPECT_TRUE(reporter.reports.empty());
    // The reader shows the saved message.
    EXPECT_EQ(row(5), "new text");
}

TEST_F(PrintView, WithExportUtf8FilesAreUtf8AndPrintersKeepTheCodePage) {
    fakeLpr();
    config.settings.exportUtf8 = true;
    const size_t a = addArea("LINUX");
    Message m;
    // The literal is split because e is a hex digit and would be taken into \xe1.
    m.subject = "Gr\x81\xe1" "e";  // CP437: "Grüße"
    m.body = {"K\x84se\n"};      // "Käse"
    addMessage(a, m);
    openReader(a);
    answer(work + "/utf8.txt");
    view->dispatch(Cmd::READwritemsg);
    const std::string text = readFile(work + "/utf8.txt");
    // Each byte 196 of the rule has become U+2500, three bytes in UTF-8.
    EXPECT_EQ(text.rfind("\u2500\u2500\u2500", 0), 0u) << "the rule";
    EXPECT_NE(text.find(" Subj: Gr\u00fc\u00dfe"), std::string::npos) << text;
    EXPECT_NE(text.find("\nK\u00e4se\n"), std::string::npos) << text;
    answer("LPT1");
    view->dispatch(Cmd::READwritemsg);
    // The same message with exportUtf8 still on: the printer gets byte \x84 where the file got the
    // two bytes of U+00E4.
    const std::string printed = readFile(dir.path() + "/lpr.input");
    EXPECT_EQ(printed.rfind(std::string(79, char(196)), 0), 0u);
    EXPECT_NE(printed.find("\nK\x84se\n"), std::string::npos);
    // Read back: UTF-8 into the code page.
    std::ofstream(work + "/in.txt") << "f\u00fcr dich\n";
    answer(work + "/in.txt");
    view->dispatch(Cmd::READmemreadbody);
    EXPECT_EQ(view->model.current()->bodyLines.front().text, "f\x81r dich\n");
}

// The template [subj] turns into the subject "../escape.txt", which leads from the working
// directory to its parent. The full path is shown for a second confirmation, where Esc writes
// nothing and Enter writes the file.
TEST_F(PrintView, ANameTheMessageFillsInIsShownInFullBeforeWriting) {
    const size_t a = addArea("LINUX");
    Message m;
    m.subject = "../escape.txt";
    addMessage(a, m);
    openReader(a);
    answer("[subj]");
    events.key(keys::Esc);  // the user sees where it would go and declines
    view->dispatch(Cmd::READwritebody);
    EXPECT_FALSE(std::filesystem::exists(dir.path() + "/escape.txt"));
    EXPECT_TRUE(events.sawText(dir.path() + "/escape.txt"));
    answer("[subj]");
    events.key(keys::Enter);
    view->dispatch(Cmd::READwritebody);
    EXPECT_EQ(readFile(dir.path() + "/escape.txt"), "Hello\n");
}

}  // namespace
