// The area file written by "lectrn -w" from every tosser source reads back
// without a message, and written again from what was read it is the same file.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <functional>
#include <sstream>

#include "tosser_fixtures.h"

namespace {

struct RunResult {
    // Stays -1 when the shell did not exit normally, so such a run cannot pass for exit code 0.
    int exitCode = -1;
    std::string errors;  // standard error: configuration messages, one a line
};

RunResult writeAreaFileWith(const ScratchDir& dir, const std::string& config) {
    // The cd makes the relative configuration name resolve in dir. Messages go to a file named
    // after the configuration, so the two runs of a test do not overwrite each other's.
    const std::string command = "cd '" + dir.path() + "' && " + LECTERN_BIN_DIR + "/lectrn -w -c " + config +
                                " </dev/null >/dev/null 2>" + config + ".err";
    RunResult r;
    const int status = std::system(command.c_str());
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    r.errors = dir.read(config + ".err");
    return r;
}

// Areas that cannot be opened go into the file as comments; they are all
// that reading the file back leaves out.
std::string withoutCommentedAreas(const std::string& text) {
    // Every kept line gets a line feed again, so the result equals the input only if the input
    // ended in one.
    std::istringstream in(text);
    std::string out, line;
    while (std::getline(in, line))
        if (line.rfind("; AREADEF ", 0) != 0) out += line + "\n";
    return out;
}

// Only a match at the very start of a line counts, so "AREADEF " does not also count the lines
// that begin with "; AREADEF ".
size_t countLines(const std::string& text, const std::string& start) {
    std::istringstream in(text);
    size_t n = 0;
    std::string line;
    while (std::getline(in, line)) n += line.rfind(start, 0) == 0;
    return n;
}

// One row of the test table: how to lay out a tosser's files, the configuration lines that import
// them, and how many live and commented areas the written file must then hold.
struct Source {
    const char* name;
    std::function<void(const ScratchDir&)> make;  // writes the tosser's files
    std::vector<std::string> areaFileLines;       // "{dir}" stands for the directory
    size_t areas;                                 // AREADEF lines read back
    size_t commented;                             // areas that cannot be opened
};

// Works on its own copy, so the table keeps the {dir} mark.
std::string expand(std::string line, const std::string& dir) {
    replaceAll(line, "{dir}", dir);
    return line;
}

// Both runs start with these same settings, so a difference between the two written files can only
// come from reading the areas back. The MAPPATH line covers the DOS paths that some of the sources
// below carry.
const char* const kSettings =
    "USERNAME Test User\n"
    "ADDRESS 2:5020/1\n"
    "ADDRESS 2:5020/1.7\n"
    "HUDSONPATH /fido/hudson\n"
    "MAPPATH C:\\FIDO /fido\n";

// The functions in the table run only when the test calls make, since the directory they write to
// does not exist before that.
std::vector<Source> sources() {
    return {
        {"FastEcho",
         [](const ScratchDir& d) {
             // Group numbers past the letters give characters; 36 is a semicolon.
             d.write("fastecho.cfg", fastEchoConfig(6, {fastEchoArea("HUDS", 0, 0, 0, 0), fastEchoArea("NET", 1, 1, 26, 1),
                                                       fastEchoArea("SEMI", 2, 2, 36, 0),
                                                       fastEchoArea("ODD", 5, 0, 0, 0)}));
         },
         {"AREAFILE FASTECHO {dir}/fastecho.cfg"}, 4, 1},
        {"FMail",
         [](const ScratchDir& d) {
             // The descriptions below hold a semicolon, quotes and a final backslash, characters
             // that could end a quoted text too early or turn the rest of a line into a comment
             // when the file is read back.
             d.write("fmail.cfg", fmailConfig());
             RecordBuilder ar(50);
             ar.append(fmailArea("HUD", 12, "", 0x04, 0, "Hudson; board 12"))
                 .append(fmailArea("NOGROUP", 0, "C:\\FIDO\\JAM\\NOGROUP", 0, 0, "Say \"hi\""))
                 .append(fmailArea("LOCAL", 0, "C:\\FIDO\\JAM\\LOCAL", 0, 1, "Ends in a backslash\\"));
             d.write("fmail.ar", ar.bytes);
         },
         {"AREAFILE FMAIL {dir}"}, 4, 0},
        {"FrontDoor",
         [](const ScratchDir& d) {
             d.write("setup.fd", frontDoorSetup(d.path()));
             RecordBuilder folders(0);
             folders.append(folder("ECHO", 0x10000000 | 0x80000000))
                 .append(folder("-- Local --", 0x00000200))
                 .append(folder("JAMNET", 0x01000000 | 0x08000000));
             d.write("folder.fd", folders.bytes);
         },
         {"AREAFILE FRONTDOOR {dir}"}, 3, 0},
        {"GEcho",
         [](const ScratchDir& d) {
             d.write("setup.ge", gechoSetup(5605, 2));
             d.write("areafile.ge", gechoAreaFile({{"HUD", 0, 0, 1, 1}, {"JAM", 0, 0, 3, 0}, {"MSG", 0, 9, 2, 0}}, 0));
         },
         {"AREAFILE GECHO {dir}"}, 4, 0},
        {"IMail",
         [](const ScratchDir& d) {
             d.write("imail.cf", imailConfig());
             RecordBuilder ar(0);
             ar.append(imailArea("HUD", 0x83, 0)).append(imailArea("JAMNET", 0xA4, 0)).append(imailArea("LOC", 0x92, 0));
             d.write("imail.ar", ar.bytes);
         },
         {"AREAFILE IMAIL {dir}"}, 4, 0},
        {"WaterGate",
         [](const ScratchDir& d) {
             d.write("wtrcfg.tdb", waterGateConfig("WtrGate Config 22", d.path()));
             RecordBuilder base(26);
             base.pascal(0, "WtrGate AreaBase 07");
             base.append(waterGateArea("SQ", 0, 0, 2, 9, 1, 1)).append(waterGateArea("NEWS", 0, 3, 3, 0, 2, 0));
             d.write("areabase.tdb", base.bytes);
         },
         {"AREAFILE WATERGATE {dir}"}, 3, 0},
        {"AREAS.BBS",
         [](const ScratchDir& d) {
             // The title line names no area, which leaves three: a path after an exclamation mark,
             // a quoted path with a blank in it, and a bare number in place of a path.
             d.write("areas.bbs",
                     "The Test BBS ! Test Sysop\n"
                     "!/fido/jam/ger FIDO.GER 1:1/1\n"
                     "\"$/fido/sq/my area/\" MY.AREA\n"
                     "12 HUD.ECHO\n");
         },
         {"AREAFILE AREASBBS {dir}/areas.bbs"}, 3, 0},
        {"Squish",
         [](const ScratchDir& d) {
             // Each of the four lines gives an area, the DupeArea line included.
             d.write("squish.cfg",
                     "NetArea NETMAIL /fido/net\n"
                     "EchoArea LINUX /fido/sq/linux -$ -$gB\n"
                     "EchoArea POINT /fido/sq/point -$ -p2:5020/1.9\n"
                     "DupeArea DUPES /fido/dupes/\n");
         },
         {"AREAFILE SQUISH {dir}/squish.cfg"}, 4, 0},
        {"echo list",
         [](const ScratchDir& d) {
             // The areas come from this file alone; echo.lst only adds descriptions, so the count
             // stays 3.
             d.write("areas.bbs", "/fido/a A.ECHO\n/fido/b B.ECHO\n/fido/c C.ECHO\n");
             // The first text has quotes, a semicolon and a tab, and the tab must not reach the
             // written file, where the byte check accepts no control character but the line feed.
             // The second ends in a backslash, and the third is 3000 characters long to show that
             // a long line survives both runs.
             d.write("echo.lst",
                     "A.ECHO The \"best\"; echo\tof all\n"
                     "B.ECHO Trailing backslash\\\n"
                     "C.ECHO " + std::string(3000, 'd') + "\n");
         },
         {"AREAFILE AREASBBS {dir}/areas.bbs", "AREAFILE ECHOLIST {dir}/echo.lst"}, 3, 0},
        {"fidoconfig",
         [](const ScratchDir& d) {
             // The first two lines set an address and defaults; the four after them are the areas.
             // A semicolon stands in a description and at the start of a group name, and one path
             // holds a blank.
             d.write("config",
                     "Address 2:5020/1.7@fidonet\n"
                     "EchoAreaDefaults -b Squish -g Fido\n"
                     "EchoArea FIDO.GER /fido/sq/fidoger -d \"German echo; with \\\"quotes\\\"\" 2:5020/2\n"
                     "EchoArea LINUX.TALK /fido/jam/linux -b Jam -g \";odd\"\n"
                     "LocalArea MY.LOCAL \"/fido/my local\" -b Msg\n"
                     "NetmailArea NETMAIL /fido/netmail -b Jam\n");
         },
         {"AREAFILE FIDOCONFIG {dir}/config"}, 4, 0},
        {"crashmail",
         [](const ScratchDir& d) {
             // Two AREA lines and the NETMAIL line make the three areas; the AKA, DESCRIPTION and
             // GROUP lines add none. The description again carries a semicolon.
             d.write("crashmail.prefs",
                     "AKA 2:200/108.7\n"
                     "AREA \"R20_INTRESSE\" 2:200/108.7 JAM \"/var/spool/ftn/msg/R20_INTRESSE\"\n"
                     "DESCRIPTION \"Intresseklubben; med blanka\"\n"
                     "GROUP B\n"
                     "AREA \"MSG.AREA\" 2:200/207.6 MSG \"/var/spool/ftn/msg/msgarea/\"\n"
                     "NETMAIL \"NETMAIL\" 2:200/108.7 MSG \"/var/spool/ftn/netmail\"\n");
         },
         {"AREAFILE CRASHMAIL {dir}/crashmail.prefs"}, 3, 0},
    };
}

TEST(AreaFileRoundTrip, EveryImporterReadsBackUnchanged) {
    for (const Source& source : sources()) {
        SCOPED_TRACE(source.name);
        // A new directory for each source, because some use the same file names: two of them write
        // an areas.bbs.
        ScratchDir dir("lectrn-roundtrip");
        source.make(dir);
        // Two output directories are needed because the second run still reads the first run's
        // file while it writes its own.
        ASSERT_EQ(::mkdir(dir.file("first").c_str(), 0755), 0);
        ASSERT_EQ(::mkdir(dir.file("second").c_str(), 0755), 0);

        // RORIREVAVA sets the directory that receives areafile.inc, which is why the result is
        // read from first/ below.
        std::string importing = std::string(kSettings) + "RORIREVAVA " + dir.file("first") + "\n";
        for (const std::string& line : source.areaFileLines) importing += expand(line, dir.path()) + "\n";
        dir.write("import.cfg", importing);
        const RunResult first = writeAreaFileWith(dir, "import.cfg");
        EXPECT_EQ(first.exitCode, 0);
        // The whole of standard error is compared, so a single warning about an imported area
        // fails the source.
        EXPECT_EQ(first.errors, "Writing areafile.inc...\n");
        const std::string written = dir.read("first/areafile.inc");

        // Nothing in it that a text tool or the reader would stumble on.
        for (char c : written)
            EXPECT_TRUE(c == '\n' || ((unsigned char)c >= 0x20 && c != 0x7F)) << "byte " << int((unsigned char)c);
        // Live and commented areas are counted apart: FastEcho must give 4 lines of the first kind
        // and 1 of the second.
        EXPECT_EQ(countLines(written, "AREADEF "), source.areas) << written;
        EXPECT_EQ(countLines(written, "; AREADEF "), source.commented) << written;

        // This configuration has no AREAFILE line, so its areas can come only from the included
        // file. That makes the second result a test of what the first one says, not of the
        // importer again.
        dir.write("include.cfg", std::string(kSettings) + "RORIREVAVA " + dir.file("second") + "\nINCLUDE " +
                                     dir.file("first/areafile.inc") + "\n");
        const RunResult second = writeAreaFileWith(dir, "include.cfg");
        EXPECT_EQ(second.exitCode, 0);
        // An area line the reader could not parse would add a message here.
        EXPECT_EQ(second.errors, "Writing areafile.inc...\n");
        // Apart from the commented areas the files must agree byte for byte, so a changed order,
        // group, description or path shows up as well as a lost area.
        EXPECT_EQ(dir.read("second/areafile.inc"), withoutCommentedAreas(written));
    }
}

}  // namespace
