/*
 * Checks where the program finds its data, its configuration and the user's own files, and that a
 * colour change can be saved as a separate language file. Scratch directories play the build tree,
 * the installed prefix and the home directory, and the environment values are passed as arguments,
 * so the real environment plays no part in the lookups. The last test writes a language file,
 * copies it with other colours and reads both back.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "apps/lectrn/program_files.h"
#include "apps/lectrn/startup_state.h"
#include "config/colour_table.h"
#include "config/language.h"
#include "tests/config/config_test_support.h"

using test_support::ScratchDir;

namespace {

// A prefix as `cmake --install` lays it out: bin/ and share/lectern/lectrn.lng.
struct InstalledPrefix {
    // Must stay the first member: the initialisers of bin and data below already call dir.path().
    ScratchDir dir{"lectrn-prefix"};
    std::string bin = dir.path() + "/usr/bin";
    std::string data = dir.path() + "/usr/share/lectern";
    // Parents come first, since mkdir makes one level at a time.
    InstalledPrefix() {
        ::mkdir((dir.path() + "/usr").c_str(), 0755);
        ::mkdir(bin.c_str(), 0755);
        ::mkdir((dir.path() + "/usr/share").c_str(), 0755);
        ::mkdir(data.c_str(), 0755);
        test_support::writeFile(data + "/lectrn.lng", "x");
    }
};

}  // namespace

TEST(ProgramFiles, BuildTreeKeepsEverythingBesideTheProgram) {
    ScratchDir build;
    ASSERT_TRUE(test_support::writeFile(build.file("lectrn.lng"), "x"));
    // Usable xdg and home values are passed, so the empty user directory is due to the build tree
    // and not to missing values.
    ProgramFiles files = locateProgramFiles(build.path(), "/xdg", "/home/u");
    EXPECT_EQ(files.dataDirectory, build.path());
    EXPECT_EQ(files.userDirectory, "");  // a writable build tree needs none
}

TEST(ProgramFiles, InstalledDataInShareAndUserFilesInTheConfigHome) {
    InstalledPrefix prefix;
    struct Case {
        // Null stands for an unset variable; an empty or relative value must lead to the same
        // fallback under home.
        const char* xdg;
        const char* home;
        std::string user;
    } cases[] = {
        {"/xdg", "/home/u", "/xdg/lectern"},
        {nullptr, "/home/u", "/home/u/.config/lectern"},
        {"", "/home/u", "/home/u/.config/lectern"},
        {"relative", "/home/u", "/home/u/.config/lectern"},  // not absolute: ignored
    };
    for (const Case& c : cases) {
        ProgramFiles files = locateProgramFiles(prefix.bin, c.xdg, c.home);
        EXPECT_EQ(files.dataDirectory, prefix.data);
        EXPECT_EQ(files.userDirectory, c.user) << (c.xdg ? c.xdg : "(unset)");
    }
}

TEST(ProgramFiles, UserDirectoryIsMadePrivateWithItsParents) {
    ScratchDir home;
    // The scratch home has no .config yet, so two levels have to be made.
    const std::string user = home.path() + "/.config/lectern";
    ASSERT_TRUE(makeUserDirectory(user));
    struct stat st {};
    ASSERT_EQ(::stat(user.c_str(), &st), 0);
    // The mask drops the file type bits that st_mode also holds; 0700 leaves access to the owner
    // alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(makeUserDirectory(user));  // already there
    ASSERT_TRUE(test_support::writeFile(home.file("plain"), "x"));
    // The parent is a plain file, so creation fails whatever rights the test runs with.
    EXPECT_FALSE(makeUserDirectory(home.path() + "/plain/lectern"));
}

TEST(ProgramFiles, ConfigurationBesideTheProgramElseInTheUserDirectory) {
    ScratchDir data, user, elsewhere;
    ScopedCwd cwd(elsewhere.path());  // no lectrn.cfg here
    // No lectrn.cfg exists anywhere yet: the user directory is named as the place for one, and the
    // data directory when there is no user directory. Once the data directory holds the file, it
    // comes first.
    EXPECT_EQ(defaultConfigPath(data.path(), user.path()), user.file("lectrn.cfg"));
    EXPECT_EQ(defaultConfigPath(data.path(), ""), data.file("lectrn.cfg"));
    ASSERT_TRUE(test_support::writeFile(data.file("lectrn.cfg"), "USERNAME x\n"));
    EXPECT_EQ(defaultConfigPath(data.path(), user.path()), data.file("lectrn.cfg"));
}

TEST(LanguageColours, CopyHoldsTheColoursAndTheTextsOfItsSource) {
    ScratchDir dir;
    ColourTable colours;
    colours.set(21, 0x1E);
    ASSERT_TRUE(test_support::writeFile(dir.file("lectrn.lng"), buildLanguageFile({"zero", "one"}, colours, 7)));
    // Source and copy get different values for the same entry, so a mix-up of the two files would
    // show.
    colours.set(21, 0x4E);
    ASSERT_TRUE(saveColoursCopy(dir.file("lectrn.lng"), dir.file("own.lng"), colours));

    LanguageTexts texts;
    ColourTable read;
    ASSERT_EQ(readLanguageFile(dir.file("own.lng"), texts, read), LanguageStatus::Ok);
    EXPECT_EQ(read[21], 0x4E);
    EXPECT_STREQ(texts.text(1), "one");
    ASSERT_EQ(readLanguageFile(dir.file("lectrn.lng"), texts, read), LanguageStatus::Ok);
    EXPECT_EQ(read[21], 0x1E);  // the source is left alone

    // Two ways to fail: a source that does not exist, and a target whose directory does not exist.
    EXPECT_FALSE(saveColoursCopy(dir.file("missing.lng"), dir.file("own.lng"), colours));
    EXPECT_FALSE(saveColoursCopy(dir.file("lectrn.lng"), dir.file("no/such/dir.lng"), colours));
}
