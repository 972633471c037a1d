// The editor's body files: EDITwritebody and EDITwriterealbody write the text
// being edited, EDITreadbody and EDITreadrealbody replace it, keeping the
// cursor's line where the new text reaches it.

#include <filesystem>
#include <fstream>
#include <sstream>

#include "messages/editor/edit_commands.h"
#include "messages/print/print_view.h"
#include "tests/messages_editor/editor_screen_support.h"

namespace {

using editor_test::linesOf;
using editor_test::textsOf;

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class EditorExport : public editor_test::EditorScreenTest {
protected:
    void SetUp() override {
        EditorScreenTest::SetUp();
        installPrintServices(session, printing);
    }
    void name(const std::string& file) {
        terminal.typeText(file);
        terminal.typeKey(keys::Enter);
    }
    PrintSession printing;
};

TEST_F(EditorExport, RealBodyOutAndBackKeepsTearLineOriginAndTheCursorLine) {
    EditLines lines = linesOf({"Hello,\n", "a soft ", "paragraph\n", "--- Lectern\n", " * Origin: Here (2:5020/1)\n"});
    prepareForEditing(lines, 78);
    EditorView view(TRect(0, 0, 79, 23), program, session, lines, base.get(), "New message");
    const std::string file = dir.path() + "/body.txt";
    name(file);
    view.dispatch(Cmd::EDITwriterealbody);
    EXPECT_EQ(readFile(file), "Hello,\na soft paragraph\n");

    std::ofstream(file, std::ios::app) << "more\n";
    view.buffer.gotoLine(3);
    name(file);
    view.dispatch(Cmd::EDITreadrealbody);
    EXPECT_EQ(textsOf(view.buffer.lines()), (std::vector<std::string>{"Hello,\n", "a soft paragraph\n", "more\n",
                                                                      "--- Lectern\n", " * Origin: Here (2:5020/1)\n"}));
    EXPECT_EQ(view.buffer.lineIndex(), 2u);

    // A plain read takes the file as it is; a text shorter than the cursor's
    // line puts the cursor on the first line.
    std::ofstream(file) << "only\n";
    view.buffer.gotoLine(5);
    name(file);
    view.dispatch(Cmd::EDITreadbody);
    EXPECT_EQ(textsOf(view.buffer.lines()), std::vector<std::string>{"only\n"});
    EXPECT_EQ(view.buffer.lineIndex(), 0u);

    // The body as it is, control lines left out.
    view.buffer.replaceText(linesOf({"\x01MSGID: 2:5020/1 1\n", "text\n", "--- x\n"}));
    name(file);
    terminal.typeText("o");  // the file exists: overwrite
    view.dispatch(Cmd::EDITwritebody);
    EXPECT_EQ(readFile(file), "text\n--- x\n");
}

}  // namespace
