// Attachments on a real terminal (tmux): a file imported uuencoded into the
// editor decodes to the same bytes, and the shell started from the editor
// gets the terminal and gives back the same screen.

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "messages/attach/attachment_codec.h"
#include "tests/support/scratch_dir.h"
#include "tmux_session.h"

namespace {

const std::string kHarness = std::string(LECTERN_BIN_DIR) + "/attach_harness";
const std::string kLanguage = std::string(LECTERN_BIN_DIR) + "/lectrn.lng";

TEST(AttachEndToEnd, ImportUuencodedThenTheShellThenSave) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    test_support::ScratchDir dir("lectrn-attach-e2e");
    // The fixed seed gives the same 500 bytes on every run, so a failure can be repeated.
    std::mt19937 random(7);
    std::vector<uint8_t> bytes(500);
    for (uint8_t& b : bytes) b = uint8_t(random());
    const std::string file = dir.file("pic.bin");
    ASSERT_TRUE(test_support::writeFile(file, bytes));
    const std::string body = dir.write("body.txt", "Here it is:\n");
    const std::string result = dir.file("result.txt");
    TmuxSession tmux;
    ASSERT_TRUE(tmux.start({kHarness, kLanguage, body, result}, 80, 25, "xterm-256color", {"SHELL=/bin/sh", "COMSPEC="}))
        << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("1:1 Insert")) << tmux.capture();

    ASSERT_TRUE(tmux.sendKeys({"F3"}));
    ASSERT_TRUE(tmux.waitForText("Uuencoded")) << tmux.capture();
    // The letter picks the uuencoded kind in the menu. Each step waits for the text it expects
    // before sending more, since keys sent too early could reach the wrong prompt.
    ASSERT_TRUE(tmux.sendText("u"));
    ASSERT_TRUE(tmux.waitForText("Import file:")) << tmux.capture();
    ASSERT_TRUE(tmux.sendText(file));
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.waitForText("begin 644 pic.bin")) << tmux.capture();

    // The shell: the screen goes, the shell answers, the same screen comes back.
    ASSERT_TRUE(tmux.sendKeys({"M-o"}));
    ASSERT_TRUE(tmux.waitForNoText("begin 644 pic.bin")) << tmux.capture();
    // The exit on the same line ends the shell, which is what lets the editor return without
    // another key.
    ASSERT_TRUE(tmux.sendText("echo shell-$((6*7)); exit\n"));
    ASSERT_TRUE(tmux.waitForText("begin 644 pic.bin")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForText("1:1 Insert")) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"F2"}));
    // The result file is read only after the harness has ended with status 0.
    ASSERT_EQ(tmux.waitForExit(), 0) << tmux.capture();

    std::vector<uint8_t> decoded;
    bool inside = false, ended = false;
    for (const std::string& line : test_support::readLines(result)) {
        // Each saved line carries two characters in front of its text; they are dropped, and a
        // shorter line counts as empty.
        const std::string text = line.size() >= 2 ? line.substr(2) : "";
        if (!inside) {
            // The begin line only switches decoding on and is not decoded itself.
            inside = uuBeginName(text) == std::optional<std::string>("pic.bin");
            continue;
        }
        // Tested before decoding, so that the end line is not taken for data.
        if (isUuEndLine(text)) {
            ended = true;
            break;
        }
        uudecodeLine(text, decoded);
    }
    // Without this check, a result that lost its end line could still pass on equal bytes.
    EXPECT_TRUE(ended);
    EXPECT_EQ(decoded, bytes);
}

}  // namespace
