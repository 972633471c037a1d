// The libraries include each other in one direction only: a file's project
// includes must name its own folder or one of the folders below it. Above all
// the text rules, the editor model and composing never reach the screen
// (ui/, screens/): they are built and tested without one.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace fs = std::filesystem;

namespace {

// One row of the layering table. Files whose names start with an entry of viewFiles may use
// viewMayInclude in addition to mayInclude; the other files of the folder get mayInclude alone.
struct FolderRule {
    std::string_view folder;                    // relative to the source root
    std::vector<std::string_view> mayInclude;   // folders (the own one included)
    std::vector<std::string_view> viewFiles = {};  // file names starting so may also include
    std::vector<std::string_view> viewMayInclude = {};
};

// The table is built on the first call and then shared. A row's position matters:
// includeViolations counts files in a vector with the same indexes, and the first test reads the
// counts back by them. A folder missing from the table is not checked, even if other rows name it
// as an allowed target, as they do messages/reader.
const std::vector<FolderRule>& rules() {
    static const std::vector<FolderRule> table = {
        {"foundation", {"foundation"}},
        {"platform", {"platform", "foundation"}},
        {"config", {"config", "foundation"}},
        {"msgbase", {"msgbase", "config", "foundation"}},
        {"tosser", {"tosser", "msgbase", "config", "foundation"}},
        {"nodelist", {"nodelist", "foundation"}},
        {"ui", {"ui", "platform", "config", "foundation"}},
        {"screens", {"screens", "ui", "nodelist", "msgbase", "config", "platform", "foundation"}},
        {"messages/text", {"messages/text", "msgbase", "config", "platform", "foundation"}},
        {"messages/compose", {"messages/compose", "messages/text", "msgbase", "config", "foundation"}},
        {"messages/compose_view",
         {"messages/compose_view", "messages/compose", "messages/editor", "messages/filereq", "messages/reader",
          "messages/text", "screens", "ui", "nodelist", "msgbase", "config", "platform", "foundation"}},
        {"messages/editor",
         {"messages/editor", "messages/text", "msgbase", "config", "platform", "foundation"},
         {"editor_view", "edit_driver"},
         {"ui", "screens", "messages/compose"}},
        {"messages/attach",
         {"messages/attach", "messages/text", "msgbase", "config", "foundation"},
         {"attach_view"},
         {"messages/editor", "messages/reader", "ui", "screens", "platform"}},
        {"messages/print",
         {"messages/print", "messages/compose", "messages/editor", "messages/text", "msgbase", "config", "foundation"},
         {"print_view"},
         {"messages/attach", "messages/reader", "ui", "screens", "platform"}},
        {"messages/filereq",
         {"messages/filereq", "msgbase", "config", "foundation"},
         {"file_list_windows", "request_from_message"},
         {"messages/compose", "messages/compose_view", "screens", "ui", "platform"}},
    };
    return table;
}

// The character after the folder name must be a slash, so "messages/compose_view/a.h" is not under
// "messages/compose". The size test comes first and keeps path[folder.size()] inside the view; the
// folder's bare name is not under itself.
bool under(std::string_view path, std::string_view folder) {
    return path.size() > folder.size() && path.substr(0, folder.size()) == folder && path[folder.size()] == '/';
}

bool allowed(std::string_view included, const std::vector<std::string_view>& folders) {
    for (std::string_view folder : folders)
        if (under(included, folder)) return true;
    return false;
}

// The project headers a source file includes ("folder/name.h"; system and
// same-folder includes without a folder are not the layering's business).
std::vector<std::string> projectIncludes(const fs::path& file) {
    std::vector<std::string> found;
    std::ifstream in(file);
    std::string line;
    while (std::getline(in, line)) {
        const size_t start = line.find_first_not_of(" \t");
        // Leading blanks are accepted, but "#include" must be written without a space after the
        // hash to be seen.
        if (start == std::string::npos || line.compare(start, 8, "#include") != 0) continue;
        const size_t open = line.find('"', start);
        // An include in angle brackets has no quote: open is npos, close takes the same value, and
        // the next line skips it.
        const size_t close = open == std::string::npos ? open : line.find('"', open + 1);
        if (close == std::string::npos) continue;
        std::string name = line.substr(open + 1, close - open - 1);
        if (name.find('/') != std::string::npos) found.push_back(name);
    }
    return found;
}

// Every include of root's sources that breaks a rule, as "file: included";
// `scanned` counts the files checked under each rule.
std::vector<std::string> includeViolations(const fs::path& root, std::vector<int>* scanned = nullptr) {
    std::vector<std::string> violations;
    if (scanned) scanned->assign(rules().size(), 0);
    for (size_t r = 0; r < rules().size(); ++r) {
        const FolderRule& rule = rules()[r];
        const fs::path folder = root / rule.folder;
        // A folder that does not exist is passed over, which lets the made-up tree of the second
        // test hold only a few of the folders.
        if (!fs::is_directory(folder)) continue;
        for (const auto& entry : fs::recursive_directory_iterator(folder)) {
            const fs::path& file = entry.path();
            if (!entry.is_regular_file() || (file.extension() != ".h" && file.extension() != ".cpp")) continue;
            const std::string relative = fs::relative(file, root).generic_string();
            // A deeper folder with a rule of its own is checked by that rule.
            bool ownRule = false;
            // The longer-name test keeps a rule from yielding to itself. If a row "msgbase/jam"
            // were added, msgbase/jam/jam_base.cpp would be left to it and no longer be measured
            // against "msgbase". No row lies inside another at present.
            for (const FolderRule& other : rules())
                if (other.folder.size() > rule.folder.size() && under(relative, other.folder)) ownRule = true;
            if (ownRule) continue;
            // Counted only after the filters, so the number says how many files this rule itself
            // judged.
            if (scanned) ++(*scanned)[r];
            const std::string name = file.filename().string();
            // The prefix is matched against the bare file name, so "editor_view" covers both
            // editor_view.cpp and editor_view.h. With an empty viewFiles this is false.
            const bool viewFile = std::any_of(rule.viewFiles.begin(), rule.viewFiles.end(),
                                              [&](std::string_view prefix) { return name.starts_with(prefix); });
            for (const std::string& included : projectIncludes(file)) {
                if (allowed(included, rule.mayInclude)) continue;
                if (viewFile && allowed(included, rule.viewMayInclude)) continue;
                violations.push_back(relative + ": " + included);
            }
        }
    }
    return violations;
}

// The parent folders are created first, because writing a file does not make them.
void writeSource(const fs::path& path, const std::string& text) {
    fs::create_directories(path.parent_path());
    test_support::writeFile(path.string(), text);
}

}  // namespace

TEST(IncludeDirections, EveryLibraryIncludesOnlyWhatLiesBelowIt) {
    const fs::path root = LECTERN_SOURCE_DIR;
    std::vector<int> scanned;
    const std::vector<std::string> violations = includeViolations(root, &scanned);
    EXPECT_TRUE(violations.empty()) << ::testing::PrintToString(violations);
    // A rule whose folder exists checked its files (a moved tree fails here
    // instead of passing with nothing looked at).
    for (size_t r = 0; r < rules().size(); ++r) {
        if (!fs::is_directory(root / rules()[r].folder)) continue;
        EXPECT_GT(scanned[r], 0) << rules()[r].folder;
    }
    // Rules for missing folders are skipped, so a wrong root would leave nothing to check and
    // pass. Requiring one known folder makes that case fail.
    EXPECT_TRUE(fs::is_directory(root / "messages/text")) << root;
}

TEST(IncludeDirections, TheScreenIsOutOfReachOfTextEditorModelAndComposing) {
    test_support::ScratchDir tree("lectern-layering");
    ASSERT_TRUE(tree.valid());
    const fs::path root = tree.path();
    // Only the third include breaks the rule: the own folder and msgbase are allowed. Its
    // indentation checks that leading blanks do not hide an include.
    writeSource(root / "messages/compose/save.cpp",
                "#include \"messages/compose/save.h\"\n#include \"msgbase/msg_base.h\"\n  #include \"ui/dialogs.h\"\n");
    // Headers are judged like sources, and <string> must not be reported.
    writeSource(root / "messages/compose/save.h", "#pragma once\n#include <string>\n#include \"screens/header_box.h\"\n");
    writeSource(root / "messages/text/wrap.cpp", "#include \"messages/reader/reader_view.h\"\n");
    // This name matches no view prefix, so ui/ is refused here although editor_view.cpp may use
    // it; messages/text is allowed for the whole folder.
    writeSource(root / "messages/editor/edit_buffer.cpp", "#include \"ui/screen.h\"\n#include \"messages/text/reflow.h\"\n");
    // Both includes come from the view list, so this file must not show up among the violations.
    writeSource(root / "messages/editor/editor_view.cpp", "#include \"ui/screen.h\"\n#include \"screens/key_bindings.h\"\n");
    // Being a view file opens only the listed folders: messages/reader is in neither list of the
    // messages/editor row.
    writeSource(root / "messages/editor/editor_view.h", "#include \"messages/reader/reader_view.h\"\n");
    // The file lies one folder deeper than its rule, so it is found only because the scan is
    // recursive.
    writeSource(root / "msgbase/jam/jam_base.cpp", "#include \"config/area_def.h\"\n#include \"tosser/area_file.h\"\n");
    const std::vector<std::string> expected = {
        "msgbase/jam/jam_base.cpp: tosser/area_file.h",
        "messages/compose/save.cpp: ui/dialogs.h",
        "messages/compose/save.h: screens/header_box.h",
        "messages/editor/edit_buffer.cpp: ui/screen.h",
        "messages/editor/editor_view.h: messages/reader/reader_view.h",
        "messages/text/wrap.cpp: messages/reader/reader_view.h",
    };
    std::vector<std::string> found = includeViolations(root);
    // Directory iteration has no fixed order, so both lists are sorted before they are compared.
    // Comparing whole lists also proves that the allowed includes were not reported.
    std::sort(found.begin(), found.end());
    std::vector<std::string> sorted = expected;
    std::sort(sorted.begin(), sorted.end());
    EXPECT_EQ(found, sorted);
}
