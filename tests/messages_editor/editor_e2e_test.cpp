// The internal editor on a real terminal (tmux): a typed paragraph that
// wraps, a quoted line split with Enter, a cut and a paste, then saving; the
// body handed back is checked line by line with its soft and hard ends.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"
#include "tmux_session.h"

namespace {

const std::string kHarness = std::string(LECTERN_BIN_DIR) + "/editor_harness";
const std::string kLanguage = std::string(LECTERN_BIN_DIR) + "/lectrn.lng";

TEST(EditorEndToEnd, TypingSplittingCuttingAndPastingThenSaving) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    test_support::ScratchDir dir("lectrn-editor-e2e");
    const std::string body =
        dir.write("body.txt", "JD> this is the quoted line that gets split\n\nRegards\n");
    const std::string result = dir.file("result.txt");
    TmuxSession tmux;
    ASSERT_TRUE(tmux.start({kHarness, kLanguage, body, result})) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("1:1 Insert")) << tmux.capture();

    // 300 characters at the empty second line: 29 words of 9 letters, then "finalword.".
    std::string paragraph;
    char word[16];
    for (int i = 0; i < 29; ++i) {
        std::snprintf(word, sizeof word, "word%05d ", i);
        paragraph += word;
    }
    paragraph += "finalword.";
    ASSERT_EQ(paragraph.size(), 300u);
    ASSERT_TRUE(tmux.sendKeys({"Down"}));
    ASSERT_TRUE(tmux.waitForText("2:1 Insert")) << tmux.capture();
    ASSERT_TRUE(tmux.sendText(paragraph));
    ASSERT_TRUE(tmux.waitForText("6:21 Insert", 10000)) << tmux.capture();

    // Split the quote before "that": the second half keeps the prefix.
    ASSERT_TRUE(tmux.sendKeys({"C-Home"}));
    ASSERT_TRUE(tmux.waitForText("1:1 Insert")) << tmux.capture();
    for (int i = 0; i < 28; ++i) ASSERT_TRUE(tmux.sendKeys({"Right"}));
    ASSERT_TRUE(tmux.waitForText("1:29 Insert")) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.waitForText("2:5 Insert")) << tmux.capture();
    EXPECT_NE(tmux.capture().find("JD> that gets split"), std::string::npos) << tmux.capture();

    // Mark it, cut it, paste it in front of the last line.
    ASSERT_TRUE(tmux.sendKeys({"M-a"}));
    ASSERT_TRUE(tmux.sendKeys({"M-c"}));
    ASSERT_TRUE(tmux.waitForNoText("JD> that gets split")) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"C-End"}));
    ASSERT_TRUE(tmux.waitForText("7:1 Insert")) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"M-p"}));
    ASSERT_TRUE(tmux.waitForText("8:1 Insert")) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"F2"}));
    ASSERT_EQ(tmux.waitForExit(), 0) << tmux.capture();

    EXPECT_EQ(test_support::readLines(result), (std::vector<std::string>{
                                                           "saved",
                                                           "H:JD> this is the quoted line ",
                                                           "S:" + paragraph.substr(0, 70),
                                                           "S:" + paragraph.substr(70, 70),
                                                           "S:" + paragraph.substr(140, 70),
                                                           "S:" + paragraph.substr(210, 70),
                                                           "H:" + paragraph.substr(280),
                                                           "H:JD> that gets split",
                                                           "H:Regards",
                                                       }));
}

}  // namespace

namespace {

TEST(EditorEndToEnd, AResizedTerminalGetsTheEditorAtItsNewSize) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    test_support::ScratchDir dir("lectrn-editor-e2e");
    const std::string body = dir.write("body.txt", "first line\n");
    const std::string result = dir.file("result.txt");
    TmuxSession tmux;
    ASSERT_TRUE(tmux.start({kHarness, kLanguage, body, result})) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("1:1 Insert")) << tmux.capture();
    std::string rule;
    for (int i = 0; i < 70; ++i) rule += "\u2500";
    // 80 columns: the title row ends in a rule of 52 after the status.
    ASSERT_EQ(tmux.capture().find(rule), std::string::npos) << tmux.capture();
    ASSERT_TRUE(tmux.resize(100, 30)) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("Insert" + rule)) << tmux.capture();
    ASSERT_TRUE(tmux.sendText("x"));
    ASSERT_TRUE(tmux.waitForText("1:2 Insert")) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"F2"}));
    ASSERT_EQ(tmux.waitForExit(), 0) << tmux.capture();
    EXPECT_EQ(test_support::readFile(result), "saved\nH:xfirst line\n");
}

}  // namespace
