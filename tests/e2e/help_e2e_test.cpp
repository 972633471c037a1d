// Help and the file picker in lectrn on the demo setup, in a real terminal:
// F1 in the area list, a link followed, the contents, back to the list
// unchanged, keys shown as the demo's key file binds them; and a template
// picked through a wildcard, a subdirectory and the picker's list.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "fresh_demo.h"
#include "screen_driver.h"
#include "tmux_session.h"

namespace {

class HelpEndToEnd : public ::testing::Test {
protected:
    void SetUp() override {
        if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
        ASSERT_NO_FATAL_FAILURE(fresh.make());
        demo = fresh.path;
        ASSERT_TRUE(tmux.start(fresh.lectrnCommand(), 80, 25))
            << tmux.lastError();
        ASSERT_TRUE(tmux.waitForText("NETMAIL: last read", 10000)) << tmux.capture();
    }
    void TearDown() override {
        if (!started()) return;
        tmux.sendKeys({"C-q"});
        EXPECT_EQ(tmux.waitForExit(10000), 0) << tmux.capture();
    }
    bool started() const { return !demo.empty(); }

    FreshDemo fresh;
    std::string demo;
    TmuxSession tmux;
};

TEST_F(HelpEndToEnd, F1OpensTheAreaListPageLinksAndContentsAndEscGoesBack) {
    const std::string before = tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"F1"}));
    ASSERT_TRUE(tmux.waitForText("The area list", 5000)) << tmux.capture();
    // The demo's key file adds Alt-N to the built-in bindings of AREAjump.
    const std::string jump = rowWith(tmux.capture(), "jump to the next area with new mail");
    EXPECT_NE(jump.find("@J"), std::string::npos) << jump;
    EXPECT_NE(jump.find("@N"), std::string::npos) << jump;
    // The first link of the page leads to the reader's page.
    ASSERT_TRUE(tmux.sendKeys({"Tab", "Enter"}));
    ASSERT_TRUE(tmux.waitForText("The message reader", 5000)) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"F1"}));
    ASSERT_TRUE(tmux.waitForText("Lectern - help contents", 5000)) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"Escape"}));
    ASSERT_TRUE(tmux.waitForNoText("Lectern - help contents", 5000)) << tmux.capture();
    // The list is back as it was (the clock in the status row may have moved on).
    const std::string after = tmux.capture();
    EXPECT_EQ(after.substr(0, after.rfind('\n', after.size() - 2)), before.substr(0, before.rfind('\n', before.size() - 2)));
}

TEST_F(HelpEndToEnd, AWildcardForATemplateOpensThePickerAndTheChoiceComesBack) {
    std::filesystem::create_directories(demo + "/templates");
    ASSERT_TRUE(test_support::writeFile(demo + "/templates/other.tpl", "@end\n"));
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));  // NETMAIL in the reader
    ASSERT_TRUE(tmux.waitForText("NETMAIL", 5000)) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"C-t"}));
    ASSERT_TRUE(tmux.waitForText("Template", 5000)) << tmux.capture();
    ASSERT_TRUE(tmux.sendText("*.tpl"));
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.waitForText("lectrn.tpl", 5000)) << tmux.capture();
    ASSERT_TRUE(tmux.waitForText("templates/", 5000)) << tmux.capture();
    // Typing jumps to the directory, Enter walks into it.
    ASSERT_TRUE(tmux.sendText("te"));
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.waitForText("other.tpl", 5000)) << tmux.capture();
    ASSERT_TRUE(tmux.sendText("ot"));
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    // Back in the prompt with the whole name, for confirmation.
    ASSERT_TRUE(tmux.waitForText("templates/other.tpl", 5000)) << tmux.capture();
    EXPECT_EQ(tmux.capture().find("../"), std::string::npos) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    ASSERT_TRUE(tmux.waitForNoText("templates/other.tpl", 5000)) << tmux.capture();
}

}  // namespace
