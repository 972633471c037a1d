// The terminal layer in a real terminal: tmux with TERM=xterm-256color.

#include <gtest/gtest.h>

#include <string>

#include "tmux_session.h"

namespace {

const std::string kDemo = std::string(LECTERN_BIN_DIR) + "/e2e_frame_demo";

// The frame of a 40 x 7 area centred on 80 x 25: rows 9 to 15.
const std::string kTop = "\u2554" + [] {
    std::string s;
    for (int i = 0; i < 38; ++i) s += "\u2550";
    return s;
}() + "\u2557";

}  // namespace

TEST(FrameEndToEnd, DoubleFrameIsDrawnKeysArriveAndEscClosesIt) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    TmuxSession tmux;
    ASSERT_TRUE(tmux.start({kDemo})) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("Lectern frame test")) << tmux.capture();

    std::string screen = tmux.capture();
    EXPECT_NE(screen.find(kTop), std::string::npos) << screen;
    EXPECT_NE(screen.find("\u255a"), std::string::npos);  // bottom-left
    EXPECT_NE(screen.find("\u255d"), std::string::npos);  // bottom-right
    EXPECT_NE(screen.find("\u2551 Lectern frame test"), std::string::npos) << screen;
    // Bytes 1B, 07 and 0E of a cell are glyphs on the screen, not controls.
    EXPECT_NE(screen.find("ctl:\u2190\u2022\u266b"), std::string::npos) << screen;
    // Standard error is held back while the screen is up.
    EXPECT_EQ(screen.find("held message"), std::string::npos);

    const struct {
        const char* key;
        const char* code;
    } keys[] = {{"C-q", "1011"}, {"C-y", "2C19"}, {"M-a", "1E00"}, {"C-Up", "8D00"},
                {"F10", "4400"}, {"BTab", "0F00"}, {"Home", "4700"}, {"C-j", "1C0A"}};
    for (const auto& k : keys) {
        ASSERT_TRUE(tmux.sendKeys({k.key}));
        EXPECT_TRUE(tmux.waitForText(std::string("key ") + k.code, 3000)) << k.key << "\n" << tmux.capture();
    }

    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.capture();
    screen = tmux.capture();
    EXPECT_EQ(screen.find("\u2554"), std::string::npos) << screen;
    screen = tmux.captureWithHistory();  // the first line after the screen may scroll away
    EXPECT_NE(screen.find("held message"), std::string::npos) << screen;
    EXPECT_NE(screen.find("frame closed"), std::string::npos) << screen;
}

TEST(FrameEndToEnd, ScreenOpensOnTheTerminalWhenStandardInputIsNot) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    TmuxSession tmux;
    ASSERT_TRUE(tmux.start({"/bin/sh", "-c", "exec '" + kDemo + "' </dev/null"})) << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("Lectern frame test")) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"C-s"}));
    EXPECT_TRUE(tmux.waitForText("key 1F13", 3000)) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    EXPECT_EQ(tmux.waitForExit(), 0) << tmux.capture();
    EXPECT_NE(tmux.captureWithHistory().find("frame closed"), std::string::npos);
}
