// The key file in the start-up of the lectrn program, run as the user runs it.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <string>

#include "bindings_test_support.h"

namespace {

struct RunResult {
    // Holds the text of stderr.txt, which the tests compare whole, so one extra message makes them
    // fail.
    std::string err;
    // Stays -1 when the shell did not exit normally, a value no exit status can have.
    int exitCode = -1;
};

// Runs lectrn in dir (its current directory) with the language file beside it.
RunResult runLectrn(const TempDir& dir, const std::string& config) {
    const std::string bin = LECTERN_BIN_DIR;
    dir.write("lectrn.cfg", config);
    // The chain stops at the first failing step, whose status then becomes the exit code. The
    // redirections belong to the last command alone and put both output files into dir, because
    // the cd comes before it.
    std::string command = "cp '" + bin + "/lectrn.lng' '" + dir.path() + "/' && cd '" + dir.path() + "' && '" +
                          bin + "/lectrn' -c lectrn.cfg </dev/null >stdout.txt 2>stderr.txt";
    int status = std::system(command.c_str());
    RunResult r;
    r.err = dir.read("stderr.txt");
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    return r;
}

const std::string kUsableConfig = "ADDRESS 2:5020/1\nUSERNAME Joe\nAREADEF A A A Echo Fido /a .\n";

}  // namespace

TEST(ProgramKeys, WithoutAnyBindingTheProgramEndsAfterStartUp) {
    TempDir dir;
    RunResult r = runLectrn(dir, kUsableConfig + "KEYBDEFAULTS NO\nLECTRNKEYS " + dir.file("none.cfg") + "\n");
    EXPECT_EQ(r.exitCode, 32);
    EXPECT_EQ(r.err, dir.file("none.cfg") + " defines no key binding.\n");
}

TEST(ProgramKeys, TheKeyFileInTheCurrentDirectoryIsReadAndItsErrorsShown) {
    TempDir dir;
    dir.write("lectkeys.cfg", "; my keys\nEsc AREAquitnow\nF5 AREAfrobnicate\n");
    RunResult r = runLectrn(dir, kUsableConfig + "KEYBDEFAULTS NO\nLECTRNKEYS " + dir.file("none.cfg") + "\n");
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.err, "lectkeys.cfg, line 3: unknown command AREAfrobnicate.\n");
}
