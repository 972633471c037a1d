// Writing messages must work without the screen: the library's sources may
// include no screen code.

#include <gtest/gtest.h>

#include <filesystem>

#include "tests/support/scratch_dir.h"

namespace {

// Reads the .h and .cpp files in messages/compose as text and fails for each include of a screen,
// editor, reader or platform folder. Subfolders are not entered, and only includes in this exact
// quoted spelling are found.
TEST(ComposeLibrary, IncludesNoScreenCode) {
    const std::filesystem::path folder = LECTERN_SOURCE_DIR "/messages/compose";
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const std::string name = entry.path().filename().string();
        if (!name.ends_with(".h") && !name.ends_with(".cpp")) continue;
        ++files;
        const std::string text = test_support::readFile(entry.path().string());
        for (const char* layer : {"#include \"ui/", "#include \"screens/", "#include \"messages/editor/",
                                  "#include \"messages/reader/", "#include \"platform/"}) {
            EXPECT_EQ(text.find(layer), std::string::npos) << name << " includes " << layer;
        }
    }
    // Without this, a folder with no matching files would pass unchecked.
    EXPECT_GT(files, 0);
}

}  // namespace
