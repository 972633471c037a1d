// Attachments on the screen: importing into the editor, exporting the marked
// block, decoding a message's files, and running programs with the message's
// values, on a memory terminal with real files and a real program.

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <random>

#include "messages/attach/attach_view.h"
#include "messages/attach/attach_view_decode.h"
#include "messages/attach/attach_view_editor.h"
#include "messages/editor/edit_commands.h"
#include "tests/messages_editor/editor_screen_support.h"

namespace {

using editor_test::linesOf;
using editor_test::textsOf;
namespace fs = std::filesystem;

// Adds test data, directory listings and a recording script to the editor screen fixture. The
// tests queue their keys on the memory terminal before the call that will read them, so the order
// of the typed keys must match the order of the questions. Where waitKey(0) is expected to be
// false, it proves that every queued key was used.
class AttachView : public editor_test::EditorScreenTest {
protected:
    std::vector<uint8_t> randomBytes(size_t size) {
        std::vector<uint8_t> bytes(size);
        for (uint8_t& b : bytes) b = uint8_t(random());
        return bytes;
    }
    TextLines bodyOf(const std::vector<std::string>& texts) { return toTextLines(linesOf(texts)); }
    // Sorted because directory iteration has no fixed order and the tests compare whole lists.
    std::vector<std::string> namesIn(const std::string& directory) {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(directory)) names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    // A program that records its arguments (one per line, each between < and >)
    // and its PROMPT into a file.
    std::string recorder() {
        const std::string script = dir.path() + "/record.sh";
        // The output goes beside the script, under its own name plus ".out". It is emptied at the
        // start of each run, so a test sees the latest run only.
        test_support::writeFile(script, "#!/bin/sh\nout=\"$0.out\"\n: > \"$out\"\nfor a in \"$@\"; do printf '<%s>\\n' "
                                        "\"$a\" >> \"$out\"; done\nprintf 'PROMPT=%s\\n' \"$PROMPT\" >> \"$out\"\n");
        chmod(script.c_str(), 0755);
        return script;
    }
    // A fixed seed in a fixture member: each test starts the same sequence anew, and successive
    // calls within a test get different bytes.
    std::mt19937 random{20261220};
};

TEST_F(AttachView, ImportedFilesDecodeToTheSameBytesInBothEncodings) {
    const std::string out = dir.path() + "/out";
    fs::create_directories(out);
    // 1, 2 and 3 cover partial and full groups of three bytes, the unit of both encodings; 44, 45
    // and 46 lie around the 45 bytes that fill a uuencoded line. Size 0 must still give a file
    // that decodes to nothing.
    for (size_t size : {0u, 1u, 2u, 3u, 44u, 45u, 46u, 1000u, 10000u}) {
        for (int kind : {ImportUuencoded, ImportBase64}) {
            SCOPED_TRACE("size " + std::to_string(size) + (kind == ImportUuencoded ? " uu" : " base64"));
            const std::vector<uint8_t> bytes = randomBytes(size);
            const std::string file = dir.path() + "/in/data.bin";
            fs::create_directories(dir.path() + "/in");
            ASSERT_TRUE(test_support::writeFile(file, std::string(bytes.begin(), bytes.end())));
            EditLines lines = linesOf({"Hello,\n", "bye\n"});
            prepareForEditing(lines, 78);
            EditorView view(TRect(0, 0, 79, 23), program, session, lines, base.get(), "New message");
            ASSERT_TRUE(importFile(view, file, kind, false));
            // Inserted after the cursor line, before the rest.
            EXPECT_EQ(lines.front().text, "Hello,\n");
            EXPECT_EQ(lines.back().text, "bye\n");
            EXPECT_EQ(std::next(lines.begin())->text,
                      kind == ImportUuencoded ? "begin 644 data.bin\n"
                                              : "Content-Type: application/octet-stream; name=\"data.bin\"\n");
            // The same width that was given to prepareForEditing: encoded lines must fit without
            // being wrapped, or they would no longer decode.
            for (const EditLine& line : lines) EXPECT_LE(contentLength(line), 78u) << line.text;
            // The previous round left this file behind. With it gone there is no overwrite
            // question, and the single "y" below is enough.
            fs::remove(out + "/data.bin");
            terminal.typeText("y");
            EXPECT_EQ(decodeFiles(program, toTextLines(lines), out), 1);
            EXPECT_EQ(test_support::readBytes(out + "/data.bin"), bytes);
        }
    }
}

TEST_F(AttachView, ImportMenuFramesTextAndQuotes) {
    installAttachmentServices(session);
    const std::string file = dir.path() + "/notes.txt";
    // One line ends in CR LF and the last has no line end at all; both must arrive in the editor
    // ending in a plain line feed.
    test_support::writeFile(file, "first\r\nsecond");
    // "@file" is also the beginning of "@filename", so the expected lines show that the longer
    // name is recognised: it gives notes.txt, while "@file" gives the path as typed.
    config.settings.defaultSettings.importBegin = "--- @filename ---\n";
    config.settings.defaultSettings.importEnd = "--- end @file ---\n";
    struct Case {
        const char* key;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"t", {"top\n", "--- notes.txt ---\n", "first\n", "second\n", "--- end " + file + " ---\n", "\n"}},
        {"q", {"top\n", "--- notes.txt ---\n", " > first\n", " > second\n", "--- end " + file + " ---\n", "\n"}},
    };
    for (const Case& c : cases) {
        EditLines lines = linesOf({"top\n", "\n"});
        prepareForEditing(lines, 78);
        EditorView view(TRect(0, 0, 79, 23), program, session, lines, base.get(), "New message");
        // The menu letter, the file name and Enter are queued first, because dispatch returns only
        // after the whole import dialogue is over.
        terminal.typeText(c.key);
        terminal.typeText(file);
        terminal.typeKey(keys::Enter);
        view.dispatch(Cmd::EDITimport);
        EXPECT_EQ(textsOf(lines), c.expected) << c.key;
    }
    // A missing file says so and inserts nothing.
    EditLines lines = linesOf({"top\n"});
    prepareForEditing(lines, 78);
    EditorView view(TRect(0, 0, 79, 23), program, session, lines, base.get(), "New message");
    // Closes the box that reports the missing file.
    terminal.typeKey(keys::Esc);
    EXPECT_FALSE(importFile(view, dir.path() + "/missing", ImportText, true));
    EXPECT_EQ(textsOf(lines), std::vector<std::string>{"top\n"});
}

TEST_F(AttachView, ExportWritesAParagraphAsOneLineAndAsksHowToWriteAnExistingFile) {
    installAttachmentServices(session);
    // The first two entries are one paragraph: "one soft " has no line feed and runs on into the
    // next. The quote has none either, yet the export must end it as a line of its own.
    EditLines lines = linesOf({"one soft ", "paragraph\n", "JD> quote", "not marked\n"});
    EditorView view(TRect(0, 0, 79, 23), program, session, lines, base.get(), "New message");
    // Marks all lines but the last, which must then be absent from the exported file.
    for (auto it = lines.begin(); it != std::prev(lines.end()); ++it) it->marked = true;
    const std::string file = dir.path() + "/export.txt";
    terminal.typeText(file);
    terminal.typeKey(keys::Enter);
    view.dispatch(Cmd::EDITexport);
    EXPECT_EQ(test_support::readFile(file), "one soft paragraph\nJD> quote\n");
    // The file exists now: append, overwrite, cancel.
    terminal.typeText("a");
    EXPECT_TRUE(exportBlock(view, file));
    EXPECT_EQ(test_support::readFile(file), "one soft paragraph\nJD> quote\none soft paragraph\nJD> quote\n");
    terminal.typeText("o");
    EXPECT_TRUE(exportBlock(view, file));
    EXPECT_EQ(test_support::readFile(file), "one soft paragraph\nJD> quote\n");
    // Cancelling returns false and leaves the contents from the overwrite as they were.
    terminal.typeKey(keys::Esc);
    EXPECT_FALSE(exportBlock(view, file));
    EXPECT_EQ(test_support::readFile(file), "one soft paragraph\nJD> quote\n");
}

TEST_F(AttachView, HostileDecodeNamesWriteNothingOutsideTheDirectory) {
    const std::string out = dir.path() + "/inbox";
    fs::create_directories(out);
    // Taken after the inbox is made, so the listing already holds it. The comparison at the end
    // then fails on any new name beside the inbox.
    const std::vector<std::string> outside = namesIn(dir.path());
    // Five small files with the same data, differing only in their names. The first two are
    // reduced to their last part, x and passwd; the option-like name, the one with an escape
    // sequence and ".." are refused.
    const TextLines body = bodyOf({"begin 644 ../x\n", "#86)C\n", "`\n", "end\n",            //
                                   "begin 644 /etc/passwd\n", "#86)C\n", "`\n", "end\n",     //
                                   "begin 644 -rf\n", "#86)C\n", "`\n", "end\n",             //
                                   "begin 644 a\x1b[2Jb\n", "#86)C\n", "`\n", "end\n",       //
                                   "begin 644 ..\n", "#86)C\n", "`\n", "end\n"});
    terminal.typeText("yy");  // decode x? decode passwd?
    for (int refused = 0; refused < 3; ++refused) terminal.typeKey(keys::Enter);
    // The result counts the files written, so the three refused names do not add to it.
    EXPECT_EQ(decodeFiles(program, body, out), 2);
    EXPECT_EQ(namesIn(out), (std::vector<std::string>{"passwd", "x"}));
    EXPECT_EQ(test_support::readFile(out + "/x"), "abc");
    EXPECT_EQ(namesIn(dir.path()), outside);
    EXPECT_FALSE(terminal.waitKey(0));  // one box for each refused name
}

TEST_F(AttachView, DecodingAsksBeforeOverwritingAndKeepsAFileCutShort) {
    const std::string out = dir.path() + "/inbox";
    fs::create_directories(out);
    test_support::writeFile(out + "/old.txt", "keep me");
    // A link planted under the name is not followed.
    symlink((dir.path() + "/target").c_str(), (out + "/link.txt").c_str());
    // Three outcomes in one message: old.txt is kept because overwriting is declined, link.txt
    // cannot be written, and short.txt has no end line but keeps what was decoded. Only the last
    // counts, hence the result 1.
    const TextLines body = bodyOf({"begin 644 old.txt\n", "#86)C\n", "end\n",  //
                                   "begin 644 link.txt\n", "#86)C\n", "end\n",  //
                                   "text\n", "begin 644 short.txt\n", "#86)C\n"});
    terminal.typeText("y");  // decode old.txt?
    terminal.typeText("n");  // overwrite it? no
    terminal.typeText("y");  // decode link.txt?
    terminal.typeText("y");  // overwrite it?
    terminal.typeKey(keys::Enter);  // cannot write
    terminal.typeText("y");  // decode short.txt?
    terminal.typeKey(keys::Enter);  // cut short
    EXPECT_EQ(decodeFiles(program, body, out), 1);
    EXPECT_EQ(test_support::readFile(out + "/old.txt"), "keep me");
    // The link pointed at this path, which did not exist; a write through the link would have
    // created it.
    EXPECT_FALSE(fs::exists(dir.path() + "/target"));
    EXPECT_EQ(test_support::readFile(out + "/short.txt"), "abc");
    EXPECT_FALSE(terminal.waitKey(0));

    // Base64 parts from other programs decode too; a message without files says so.
    const TextLines mime = bodyOf({"Content-Type: text/plain; name=\"../../b64.txt\"\n",
                                   "Content-Transfer-Encoding: BASE64\n", "\n", "aGVs\n", "bG8=\n", "\n"});
    terminal.typeText("y");
    EXPECT_EQ(decodeFiles(program, mime, out), 1);
    // The name "../../b64.txt" lost its folders, the upper-case encoding name was accepted, and
    // the two data lines were joined into one file.
    EXPECT_EQ(test_support::readFile(out + "/b64.txt"), "hello");
    terminal.typeKey(keys::Enter);
    EXPECT_EQ(decodeFiles(program, bodyOf({"just text\n"}), out), 0);
    EXPECT_FALSE(terminal.waitKey(0));  // the box that says so took the key
}

TEST_F(AttachView, AMessageValueIsOneArgumentByteForByte) {
    const std::string script = recorder();
    // Spaces, quotes, a semicolon, backquotes and $( ) would all be acted on if a shell read the
    // command line. The recorder must show the subject as one argument, unchanged.
    header.subject = "x; rm -rf ~ $(id) `id` \"q\" 'a b'";
    area.tag = "LINUX.GER";
    setShellPrompt("PROMPT=[inside]");
    const MessageParameters values = messageParameters(program, &area, &header);
    // The leading -NOPAUSE is taken as a flag: the recorder lists three arguments and it is not
    // among them. "tag=[areatag]" shows that a value can also be put in the middle of an argument.
    EXPECT_TRUE(runCommand(program, "-NOPAUSE " + script + " [subj] tag=[areatag] [oname]", values));
    EXPECT_EQ(test_support::readFile(script + ".out"), "<" + header.subject + ">\n<tag=LINUX.GER>\n<Joe Sysop>\n"
                                                       "PROMPT=[inside]\n");
    setShellPrompt("");
    // "[param]" is asked once for the whole line.
    terminal.typeText("one two");
    terminal.typeKey(keys::Enter);
    EXPECT_TRUE(runCommand(program, script + " [param] [PARAM]", values));
    // Each "<one two>" line is 10 characters with its line feed, so 20 cover both arguments and
    // leave out the PROMPT line. The two spellings show that case does not matter in the name.
    EXPECT_EQ(test_support::readFile(script + ".out").substr(0, 20), "<one two>\n<one two>\n");
    // "[file]": the body without control lines in EDITFILENAME.
    config.settings.editFileName = dir.path() + "/body.txt";
    header.bodyLines = bodyOf({"\x01MSGID: 1\n", "body text\n"});
    const MessageParameters withBody = messageParameters(program, &area, &header);
    EXPECT_TRUE(runCommand(program, script + " [file]", withBody));
    // The 3 added characters are the two brackets and the line feed around the file name.
    EXPECT_EQ(test_support::readFile(script + ".out").substr(0, config.settings.editFileName.size() + 3),
              "<" + config.settings.editFileName + ">\n");
    EXPECT_EQ(test_support::readFile(config.settings.editFileName), "body text\n");
}

TEST_F(AttachView, RunFlagsPauseAndClearAndTheScreenComesBack) {
    const std::string script = recorder();
    // Puts a known text on the screen. It appears on row 1, leaving row 0 for the pause prompt, so
    // both can be read at the same time.
    fillCells(0, 80, ' ', 7);
    putText(0, "reader screen", 7);
    flushRows(0, 1, 80, 1);
    updateScreen();
    // While the program's pause waits: what the screen shows then, and the key.
    std::vector<std::string> whilePausing;
    // runProgram does not return while it waits for a key, so the screen is looked at from the
    // idle hook. It acts once, when the prompt is visible and nothing has been recorded yet, and
    // then types the key that ends the pause. It refers to the local whilePausing, so it must be
    // unset before the test ends.
    setIdleHook([&] {
        if (terminal.rowText(0).find("press any key") == std::string::npos || !whilePausing.empty()) return;
        whilePausing = {terminal.rowText(0, 0, 29), terminal.rowText(1, 0, 13)};
        terminal.typeText("k");
    });
    // Keys typed before the pause are discarded, not taken as the answer.
    terminal.typeText("x");
    EXPECT_TRUE(runProgram({script}, RunPause));
    EXPECT_EQ(whilePausing, (std::vector<std::string>{"press any key to continue....", "reader screen"}));
    EXPECT_FALSE(terminal.waitKey(0));
    EXPECT_EQ(terminal.rowText(1, 0, 13), "reader screen");
    // Emptying the record arms the hook again for the next run.
    whilePausing.clear();
    EXPECT_TRUE(runProgram({script}, RunClearScreen | RunPause));
    // With RunClearScreen the old text is gone during the pause, and the next check shows that it
    // returns afterwards.
    EXPECT_EQ(whilePausing[1], std::string(13, ' '));
    EXPECT_EQ(terminal.rowText(1, 0, 13), "reader screen");
    EXPECT_EQ(terminal.suspendCount(), 2);
    // Without PAUSE no key is taken.
    terminal.typeText("k");
    EXPECT_TRUE(runProgram({script}, RunClearScreen));
    // The key is still waiting, so the run did not take it. It is read here to keep it from
    // answering a later prompt.
    EXPECT_TRUE(terminal.waitKey(0));
    readKey();
    // A program that cannot start: the reason and a key with PAUSEONERROR.
    whilePausing.clear();
    // A different text marks this pause, since the prompt follows the error message on row 0; the
    // former hook would never answer it.
    setIdleHook([&] {
        if (terminal.rowText(0).find("spawnlp: No such file") == std::string::npos || !whilePausing.empty()) return;
        whilePausing = {terminal.rowText(0)};
        terminal.typeText("k");
    });
    EXPECT_FALSE(runProgram({dir.path() + "/no-such-program"}, kDefaultRunFlags));
    // Stops the test when the hook recorded nothing, because the next line reads element 0.
    ASSERT_EQ(whilePausing.size(), 1u);
    // The sum is 62, the position on the row, counted from 0, where the prompt must begin.
    EXPECT_EQ(whilePausing[0].find("press any key..."), 9 + 52 + 1u);
    setIdleHook(nullptr);
    // Deleting files: the names asked, expanded, removed without a question.
    test_support::writeFile(dir.path() + "/LINUX.GER.tmp", "x");
    terminal.typeText(dir.path() + "/[areatag].tmp");
    terminal.typeKey(keys::Enter);
    // The header is null here, so only the area can supply values; "[areatag]" must become
    // LINUX.GER for the file to be found. No key is queued for a confirmation.
    deleteFiles(program, messageParameters(program, &area, nullptr));
    EXPECT_FALSE(fs::exists(dir.path() + "/LINUX.GER.tmp"));
}

}  // namespace
