#include "messages/compose/editor_command.h"

#include "foundation/text_utils.h"

namespace {

constexpr std::string_view kFile = "[file]";
constexpr std::string_view kLine = "[line]";

bool placeholderAt(std::string_view text, size_t at, std::string_view placeholder) {
    return equalsNoCase(text.substr(at, placeholder.size()), placeholder);
}

}  // namespace

std::string editorCommand(const Settings& settings, std::string_view file, long line) {
    if (settings.editorProgram.empty()) return {};
    std::string pattern = settings.editorProgram;
    if (!settings.editorParameters.empty()) pattern += ' ' + settings.editorParameters;
    // One pass, so that a file name holding "[line]" stays as it is.
    const std::string number = std::to_string(line);
    std::string command;
    for (size_t i = 0; i < pattern.size();) {
        if (placeholderAt(pattern, i, kFile)) {
            command += file;
            i += kFile.size();
        } else if (placeholderAt(pattern, i, kLine)) {
            command += number;
            i += kLine.size();
        } else {
            command += pattern[i++];
        }
    }
    return command;
}
