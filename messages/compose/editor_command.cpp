#include "messages/compose/editor_command.h"

#include "foundation/text_utils.h"

namespace {

constexpr std::string_view kFile = "[file]";
constexpr std::string_view kLine = "[line]";

// Arguments beyond these are dropped, as the command line of a program
// started without a shell has room for no more.
constexpr size_t kArgumentLimit = 128;

bool placeholderAt(std::string_view text, size_t at, std::string_view placeholder) {
    return equalsNoCase(text.substr(at, placeholder.size()), placeholder);
}

// One pass, so that a file name holding "[line]" stays as it is.
std::string substituted(std::string_view word, std::string_view file, const std::string& number) {
    std::string out;
    for (size_t i = 0; i < word.size();) {
        if (placeholderAt(word, i, kFile)) {
            out += file;
            i += kFile.size();
        } else if (placeholderAt(word, i, kLine)) {
            out += number;
            i += kLine.size();
        } else {
            out += word[i++];
        }
    }
    return out;
}

}  // namespace

std::vector<std::string> editorCommand(const Settings& settings, std::string_view file, long line) {
    if (settings.editorProgram.empty()) return {};
    std::string pattern = settings.editorProgram;
    if (!settings.editorParameters.empty()) pattern += ' ' + settings.editorParameters;
    // Split before the file goes in, so that its blanks never split it.
    std::vector<std::string> argv = splitArguments(pattern, kArgumentLimit);
    const std::string number = std::to_string(line);
    for (std::string& word : argv) word = substituted(word, file, number);
    return argv;
}
