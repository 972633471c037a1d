// The file names a message offers for a request: words ending in a request
// extension at some full stop, in the order met, and "FILES" last.

#include <gtest/gtest.h>

#include "config/settings.h"
#include "messages/filereq/request_candidates.h"

namespace {

using Names = std::vector<std::string>;

TEST(RequestCandidates, WordsEndingInARequestExtension) {
    const std::vector<std::string> extensions = Settings::defaults("/nonexistent", 80).frqExtensions;
    const struct {
        std::vector<std::string> lines;
        Names candidates;
    } cases[] = {
        {{"Please send README.TXT and utils.zip, thanks\n"}, {"README.TXT", "utils.zip", "FILES"}},
        // Backslashes and slashes end words: the directories are no part of the name.
        {{"C:\\DIR\\FILE.ZIP\n"}, {"FILE.ZIP", "FILES"}},
        {{"see /pub/nodelist.arj\n"}, {"nodelist.arj", "FILES"}},
        // A word starts at a letter or digit.
        {{"_notes.txt\n"}, {"notes.txt", "FILES"}},
        // Nothing is required after the extension; every full stop is tried.
        {{"NAME.ZIPPED\n"}, {"NAME.ZIP", "FILES"}},
        {{"PACK.ZIP.TXT\n"}, {"PACK.ZIP", "PACK.ZIP.TXT", "FILES"}},
        // Duplicates are kept, in the order met over the lines.
        {{"a.zip (b.lzh)\n", "a.zip\n"}, {"a.zip", "b.lzh", "a.zip", "FILES"}},
        {{"no files here. Really.\n", "\n"}, {"FILES"}},
        {{}, {"FILES"}},
        // The line end ends the last word; a word running into it is cut there.
        {{"last.rar\r\n"}, {"last.rar", "FILES"}},
        {{"x.tx\n"}, {"FILES"}},
    };
    for (const auto& c : cases) {
        TextLines body;
        for (const std::string& line : c.lines) body.push_back(TextLine{line});
        EXPECT_EQ(requestCandidates(body, extensions), c.candidates) << (c.lines.empty() ? "" : c.lines.front());
    }
}

TEST(RequestCandidates, ExtensionsAreTriedInOrderAndTheFirstMatchWins) {
    TextLines body{TextLine{"get data.tar.gz and data.tgz\n"}};
    EXPECT_EQ(requestCandidates(body, {".TGZ", ".TAR", ".TAR.GZ"}), (Names{"data.tar", "data.tgz", "FILES"}));
    EXPECT_EQ(requestCandidates(body, {".TAR.GZ", ".TAR"}), (Names{"data.tar.gz", "FILES"}));
}

}  // namespace
