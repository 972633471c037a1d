// Parameters of the current message, import framing and export of marked lines.

#include <gtest/gtest.h>

#include "messages/attach/message_parameters.h"
#include "messages/attach/text_transfer.h"

namespace {

// Checks token replacement in a text, the frame line around an imported file, and the joining of
// edit lines on export. message() fills the plain values and leaves the askParameter and
// writeBodyFile hooks unset; a test that needs them sets them on its own record before calling
// expandParameters.
MessageParameters message() {
    MessageParameters v;
    v.fromName = "Kai Lindner";
    v.toName = "All";
    v.fromAddress = "2:9999/42.1@fidonet";
    v.toAddress = "2:9999/1";
    v.subject = "Re: binkp";
    v.areaTag = "FIDOTECH";
    v.areaPath = "squish/fidotech";
    return v;
}

TEST(MessageParameters, EveryTokenWithoutCaseAndEveryOccurrence) {
    MessageParameters v = message();
    int asked = 0;
    v.askParameter = [&]() -> std::optional<std::string> {
        ++asked;
        return std::string("typed");
    };
    v.writeBodyFile = [] { return std::optional<std::string>("/tmp/body.txt"); };
    EXPECT_EQ(expandParameters("[AREATAG] [areadir] [oName]/[dname] [oaddr] [daddr] '[subj]' [param] [PARAM] [file]", v),
              "FIDOTECH squish/fidotech Kai Lindner/All 2:9999/42.1@fidonet 2:9999/1 'Re: binkp' typed typed /tmp/body.txt");
    // [param] occurs twice in the text, in different case, yet both get the one answer.
    EXPECT_EQ(asked, 1);  // asked once per text
    // Nothing is asked or written for a text without those tokens.
    EXPECT_EQ(expandParameters("plain [areatag]", v), "plain FIDOTECH");
    EXPECT_EQ(asked, 1);
}

TEST(MessageParameters, ACancelledQuestionLeavesItsToken) {
    MessageParameters v = message();
    v.askParameter = [] { return std::optional<std::string>(); };
    // An empty answer keeps [param] as written and does not stop the replacement of later tokens.
    EXPECT_EQ(expandParameters("run [param] in [areatag]", v), "run [param] in FIDOTECH");
}

TEST(TextTransfer, ImportFrames) {
    // @filename gives the name without directories and @file the whole path. Since @file is also
    // the start of @filename, the longer token has to win, or the path followed by "name" would
    // come out.
    EXPECT_EQ(importFrameLine("--- begin @filename (@file) ---", "/home/kai/notes.txt"),
              "--- begin notes.txt (/home/kai/notes.txt) ---\n");
}

TEST(TextTransfer, ASoftParagraphIsExportedAsOneLine) {
    EditLines lines;
    for (const char* text : {"A paragraph that ", "goes on here ", "and ends.\n", "KL> a quote without end", "Last\ntail"})
        lines.push_back(makeEditLine(text));
    // A line without a newline runs on into the next one, but a quote line is ended even without
    // its own. Of "Last\ntail" only the part up to the newline is exported.
    EXPECT_EQ(exportedText(lines), "A paragraph that goes on here and ends.\nKL> a quote without end\nLast\n");
}

}  // namespace
