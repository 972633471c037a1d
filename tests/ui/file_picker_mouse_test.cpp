// The file picker with the mouse: a click on the selected row opens it as
// Enter does, a directory as well as a file.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "tests/support/scratch_dir.h"
#include "ui/file_picker.h"
#include "ui_fixture.h"

namespace {

using FilePickerMouseTest = UiTest;

// A click of the left button at a cell (counted from 0), press and release.
std::string click(int x, int y) {
    const std::string at = std::to_string(x + 1) + ";" + std::to_string(y + 1);
    return "\x1b[<0;" + at + "M\x1b[<0;" + at + "m";
}

}  // namespace

TEST_F(FilePickerMouseTest, ClicksEnterADirectoryAndChooseAFile) {
    test_support::ScratchDir dir;
    ASSERT_FALSE(dir.path().empty());
    ASSERT_EQ(::mkdir((dir.path() + "/sub").c_str(), 0700), 0);
    dir.write("a.txt", "a");
    dir.write("sub/b.txt", "b");
    // The rows from screen row 2: "../", "sub/", "a.txt"; in sub: "../", "b.txt".
    terminal.typeBytes(click(10, 3) + click(10, 3));  // select sub/, open it
    terminal.typeBytes(click(10, 3) + click(10, 3));  // select b.txt, choose it
    std::string name = dir.path() + "/*.*";
    ASSERT_TRUE(pickFile(name));
    EXPECT_EQ(name, dir.path() + "/sub/b.txt");
}
