// The external editor pass with real programs: the body goes out as a plain
// file, comes back only when the program changed it, and the file lies in a
// private place when the current directory is shared.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "editor_screen_support.h"
#include "messages/editor/body_file.h"

using namespace editor_test;

namespace {

class ExternalEditor : public EditorScreenTest {
protected:
    int runExternal(EditLines& lines, size_t line = 1) {
        EditorRun run = editorRun();
        return runEditor(run, lines, line, true, false);
    }
    void useEditor(const std::string& program, const std::string& parameters) {
        config.settings.editorProgram = program;
        config.settings.editorParameters = parameters;
        config.settings.editSaveMenu = false;
    }
};

const std::vector<std::string> kBody = {"\x01MSGID: 2:5020/1 1\n", "old text on a ", "soft line\n"};

TEST_F(ExternalEditor, AnEditedFileIsReadBack) {
    useEditor("sed", "-i s/old/new/ [FILE]");
    config.settings.editFileName = dir.file("work.msg");
    EditLines lines = linesOf(kBody);
    EXPECT_EQ(runExternal(lines), EditSaved);
    // The paragraph was one line of the file; the control line stayed out of it.
    EXPECT_EQ(dir.read("work.msg"), "new text on a soft line\n");
    EXPECT_EQ(textsOf(lines), (std::vector<std::string>{"\x01MSGID: 2:5020/1 1\n", "new text on a soft line\n"}));
    EXPECT_EQ(terminal.suspendCount(), 1);
}

TEST_F(ExternalEditor, AnUnchangedFileLeavesTheBodyAlone) {
    useEditor("true", "[file]");
    config.settings.editFileName = dir.file("work.msg");
    EditLines lines = linesOf(kBody);
    EXPECT_EQ(runExternal(lines), EditSaved);
    EXPECT_EQ(textsOf(lines), kBody);
}

TEST_F(ExternalEditor, AnEditorThatCannotStartChangesNothingAndSaysWhy) {
    useEditor("lectern-no-such-editor", "[file]");
    config.settings.editFileName = dir.file("work.msg");
    std::string said;
    // The message box waits for a key: the screen is read while it does.
    setEventSource([&](UiEvent& event, char) {
        for (int y = 0; y < terminal.rows(); ++y) said += row(y) + "\n";
        event.setKey(keys::Esc);
    });
    EditLines lines = linesOf(kBody);
    EXPECT_EQ(runExternal(lines), EditAbandoned);
    EXPECT_EQ(textsOf(lines), kBody);
    EXPECT_NE(said.find("spawnlp: No such file or directory"), std::string::npos) << said;
}

TEST_F(ExternalEditor, ASharedDirectoryGetsAPrivateFile) {
    // The editor notes where the file is, its mode and the line it got.
    const std::string script = dir.write("editor.sh",
                                         "#!/bin/sh\n"
                                         "stat -c %a \"$1\" > \"$0.mode\"\n"
                                         "printf '%s\\n' \"$1\" > \"$0.path\"\n"
                                         "printf '%s\\n' \"$2\" > \"$0.line\"\n"
                                         "echo edited > \"$1\"\n");
    ASSERT_EQ(::chmod(script.c_str(), 0755), 0);
    useEditor(script, "[file] +[line]");
    config.settings.editFileName = "lectrn.msg";
    const std::string shared = dir.file("shared");
    ASSERT_EQ(::mkdir(shared.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(shared.c_str(), 01777), 0);
    char here[4096];
    ASSERT_TRUE(::getcwd(here, sizeof here));
    ASSERT_EQ(::chdir(shared.c_str()), 0);
    EditLines lines = linesOf(kBody);
    const int result = runExternal(lines, 3);
    ASSERT_EQ(::chdir(here), 0);

    EXPECT_EQ(result, EditSaved);
    EXPECT_EQ(textsOf(lines), (std::vector<std::string>{"\x01MSGID: 2:5020/1 1\n", "edited\n"}));
    EXPECT_EQ(dir.read("editor.sh.mode"), "600\n");
    EXPECT_EQ(dir.read("editor.sh.line"), "+3\n");
    std::string path = dir.read("editor.sh.path");
    ASSERT_FALSE(path.empty());
    path.pop_back();
    EXPECT_EQ(path.rfind(shared, 0), std::string::npos) << path;
    EXPECT_NE(path.find("/lectrn-"), std::string::npos) << path;
    EXPECT_EQ(path.substr(path.size() - 11), "/lectrn.msg");
    // Nothing is left behind: not the file, not its directory, nothing in the shared one.
    struct stat st {};
    EXPECT_NE(::stat(path.substr(0, path.size() - 11).c_str(), &st), 0);
    EXPECT_NE(::stat((shared + "/lectrn.msg").c_str(), &st), 0);
}

TEST(BodyFile, WritesParagraphsAndReadsLines) {
    test_support::ScratchDir dir("lectrn-body-file");
    const std::string path = dir.file("body.txt");
    // A link put where the file goes is replaced, not followed.
    ASSERT_EQ(::symlink(dir.file("elsewhere").c_str(), path.c_str()), 0);
    ASSERT_TRUE(writeBodyFile(linesOf({"\x01PID: x\n", "a soft ", "paragraph\n", "\n", "last"}), path));
    EXPECT_EQ(dir.read("body.txt"), "a soft paragraph\n\nlast");
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_NE(::stat(dir.file("elsewhere").c_str(), &st), 0);

    dir.write("dos.txt", "one\r\ntwo\r\n\r\nthree");
    EXPECT_EQ(textsOf(*readBodyFile(dir.file("dos.txt"))),
              (std::vector<std::string>{"one\n", "two\n", "\n", "three\n"}));
    dir.write("empty.txt", "");
    EXPECT_EQ(textsOf(*readBodyFile(dir.file("empty.txt"))), std::vector<std::string>{"\n"});
    EXPECT_FALSE(readBodyFile(dir.file("missing.txt")).has_value());
}

}  // namespace
