// lectrn in a real terminal prints the message on screen to LPT1: the
// printout, with the port's control strings and a form feed, goes to the lpr
// first on PATH with the port's queue.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "msgbase/base_settings.h"
#include "msgbase/open_area_base.h"
#include "tmux_session.h"

namespace {

const std::string kBin = LECTERN_BIN_DIR;

// A file that does not exist reads as an empty string, so a printout that never reached lpr fails
// the comparisons below instead of throwing.
std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(PrintEndToEnd, TheMessageOnScreenGoesToLprWithThePortsStringsAndQueue) {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    // mkdtemp writes the generated name over the X characters, so the pattern must be a writable
    // array.
    char pattern[] = "/tmp/lectrn-print-e2e-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    // A failing ASSERT returns from the test at once, so the removal hangs on a destructor. It is
    // declared before the tmux session and therefore runs after that one is destroyed.
    struct Cleanup {
        std::string path;
        ~Cleanup() { std::filesystem::remove_all(path); }
    } cleanup{dir};

    AreaDef area;
    area.tag = "LINUX.GER";
    area.path = dir + "/linux";
    area.setType(FormatFido, KindEcho);
    std::filesystem::create_directories(area.path);
    {
        // The base is written and closed in its own block before lectrn starts and opens the same
        // directory.
        auto base = openAreaBase(area, MsgBaseConfig{});
        ASSERT_TRUE(base && base->open());
        MsgHeader& h = base->header;
        h.from = "Far Sysop";
        h.to = "All";
        h.subject = "Printed on paper";
        h.orig = FtnAddress{2, 5020, 99, 0, ""};
        h.written = DateTime{0, 30, 12, 15, 5, 125};
        h.bodyLines = {TextLine{"A line for the printer.\n"}};
        ASSERT_EQ(base->write(0), 1);
        base->close();
    }
    const std::string bin = dir + "/bin";
    std::filesystem::create_directories(bin);
    std::ofstream(bin + "/lpr") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << dir << "/lpr.args'\ncat > '" << dir
                                << "/lpr.input'\n";
    std::filesystem::permissions(bin + "/lpr", std::filesystem::perms::owner_all);
    std::filesystem::copy_file(kBin + "/lectrn.lng", dir + "/lectrn.lng");
    // In the PRINTINIT line a number after a backslash is a decimal character code and a quoted
    // part is literal: \27"init"\69 gives ESC, init, E.
    std::ofstream(dir + "/lectrn.cfg") << "ADDRESS 2:5020/1\n"
                                          "USERNAME Joe Sysop\n"
                                          "RORIREVAVA " << dir << "\n"
                                          "PRINTRESET LPT1 \"reset\"\n"
                                          "PRINTINIT LPT1 \\27\"init\"\\69\n"
                                          "PRINTQUEUE LPT1 office\n"
                                          "AREADEF LINUX.GER \"Linux\" A Echo Fido " << area.path << " .\n";

    TmuxSession tmux;
    ASSERT_TRUE(tmux.start({"/bin/sh", "-c",
                            "cd '" + dir + "' && PATH='" + bin + "':$PATH exec '" + kBin + "/lectrn' -c lectrn.cfg"}))
        << tmux.lastError();
    ASSERT_TRUE(tmux.waitForText("LINUX.GER")) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"Right"}));  // the reader
    ASSERT_TRUE(tmux.waitForText("Printed on paper")) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"w"}));  // READwritemsg
    ASSERT_TRUE(tmux.waitForText("lectrn.out")) << tmux.capture();  // the target offered
    ASSERT_TRUE(tmux.sendText("LPT1"));
    ASSERT_TRUE(tmux.sendKeys({"Enter"}));
    // lpr has ended when the reader is back without the prompt.
    ASSERT_TRUE(tmux.waitForNoText("lectrn.out")) << tmux.capture();
    ASSERT_TRUE(tmux.waitForText("A line for the printer.")) << tmux.capture();
    ASSERT_TRUE(tmux.sendKeys({"C-q"}));
    EXPECT_EQ(tmux.waitForExit(10000), 0) << tmux.capture();

    EXPECT_EQ(readFile(dir + "/lpr.args"), "-P\noffice\n");
    const std::string input = readFile(dir + "/lpr.input");
    EXPECT_EQ(input.rfind("reset\x1b" "initE", 0), 0u) << input;
    EXPECT_NE(input.find(" Subj: Printed on paper"), std::string::npos) << input;
    // The form feed comes directly after the newline of the last body line.
    EXPECT_NE(input.find("\nA line for the printer.\n\f"), std::string::npos) << input;
    EXPECT_FALSE(std::filesystem::exists(dir + "/lectrn.prn"));
}

}  // namespace
