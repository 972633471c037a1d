// The configuration steps of the lectrn program, run as the user runs it:
// -w writes the area file, a damaged language file ends the program, and
// start-up without a usable configuration ends normally.

#include <sys/wait.h>

#include "config/language.h"
#include "tests/config/config_test_support.h"

namespace {

struct RunResult {
    std::string out;
    std::string err;
    int exitCode = -1;
};

// Runs lectrn in dir with its language file copied there (the program looks
// in the current directory first, and may write the colours back).
RunResult runLectrn(const ScratchDir& dir, const std::string& args, const std::string& languageBytes = "") {
    const std::string bin = std::string(LECTERN_BIN_DIR);
    std::string lng = languageBytes;
    if (lng.empty()) lng = readFile(bin + "/lectrn.lng");
    dir.write("lectrn.lng", lng);
    std::string command = "cd '" + dir.path() + "' && '" + bin + "/lectrn' " + args + " </dev/null >stdout.txt 2>stderr.txt";
    int status = std::system(command.c_str());
    RunResult r;
    r.out = dir.read("stdout.txt");
    r.err = dir.read("stderr.txt");
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    return r;
}

TEST(Program, WriteOptionWritesTheAreaFileThatReadsBackAndEnds) {
    ScratchDir dir;
    dir.write("lectrn.cfg", "ADDRESS 2:5020/1\nUSERNAME Joe\nRORIREVAVA " + dir.path() +
                                "\n"
                                "AREADEF \"MY AREA\" \"Say \\\"hi\\\"\" A Echo JAM /msg/my .\n"
                                "AREADEF NETMAIL Netmail N Net Fido /msg/net .\n"
                                "AREALISTSORT 3\n");
    RunResult r = runLectrn(dir, "-w -c lectrn.cfg");
    EXPECT_EQ(r.exitCode, 0) << r.err;
    // The area table is sorted before it is written.
    EXPECT_EQ(dir.read("areafile.inc"),
              "; Areafile created by Lectern 1.50.beta6\n\n"
              "AREADEF MY_AREA   \"Say \\\"hi\\\"\"     A Echo  JAM     /msg/my  2:5020/1 (LOC) \"\"\n"
              "AREADEF NETMAIL   \"Netmail\"        N Net   Opus    /msg/net 2:5020/1 (PVT LOC) \"\"\n");
    EXPECT_NE(r.err.find("Writing areafile.inc"), std::string::npos) << r.err;
    // No session ran, so the last-read store was not written.
    EXPECT_FALSE(std::filesystem::exists(dir.file("lectlast.dat")));

    World back;
    back.read("ADDRESS 2:5020/1\n" + dir.read("areafile.inc"));
    EXPECT_TRUE(back.reporter.reports.empty());
    ASSERT_EQ(back.config.areas.size(), 2u);
    EXPECT_EQ(back.config.areas[0].tag, "MY_AREA");
    EXPECT_EQ(back.config.areas[0].description, "Say \"hi\"");
}

TEST(Program, ConfigurationMessagesAreLinesOnStandardError) {
    ScratchDir dir;
    dir.write("my.cfg", "AREADEF A A A Echo Fido /a .\nfrobnicate now\n");
    RunResult r = runLectrn(dir, "-c my.cfg");
    // Without ADDRESS and USERNAME the program ends after start-up, with the
    // code a script can tell from a normal end.
    EXPECT_EQ(r.exitCode, 32);
    EXPECT_EQ(r.err,
              "my.cfg: unknown keyword frobnicate in line 2.\n"
              "No ADDRESS is defined.\n"
              "No USERNAME is defined.\n");
    EXPECT_NE(r.out.find("Lectern/2 1.50.beta6"), std::string::npos);
}

TEST(Program, AChangedByteInTheLanguageFileEndsTheProgram) {
    ScratchDir dir;
    std::string lng = readFile(std::string(LECTERN_BIN_DIR) + "/lectrn.lng");
    ASSERT_GT(lng.size(), kLanguageHeaderSize + 40);
    lng[kLanguageHeaderSize + 30] ^= 0x01;
    dir.write("lectrn.cfg", "ADDRESS 2:5020/1\n");
    RunResult r = runLectrn(dir, "-c lectrn.cfg", lng);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_EQ(r.out, "CRC-error while reading language file.\n");
}

TEST(Program, ColourLinesBecomeTheLanguageFilesColours) {
    ScratchDir dir;
    dir.write("one.cfg", "COLOR READER WINDOW Yellow On Red\n");
    runLectrn(dir, "-c one.cfg");
    LanguageTexts texts;
    ColourTable colours;
    ASSERT_EQ(readLanguageFile(dir.file("lectrn.lng"), texts, colours), LanguageStatus::Ok);
    EXPECT_EQ(colours[93], 14 + 16 * 4);
}

TEST(Program, TheLastReadStoreIsKeptWhenNoSessionRuns) {
    ScratchDir dir;
    dir.write("lectlast.dat", std::string("\x01\x01\x00\x00", 4) + std::string(12, '\0') + "X");
    dir.write("lectrn.cfg", "RORIREVAVA " + dir.path() + "\n");  // no areas: no session
    runLectrn(dir, "-c lectrn.cfg");
    EXPECT_EQ(dir.read("lectlast.dat").size(), 17u);
}

}  // namespace
