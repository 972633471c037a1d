#include "messages/compose/editor_command.h"

#include "foundation/text_utils.h"

std::string editorCommand(const Settings& settings, std::string_view file, long line) {
    if (settings.editorProgram.empty()) return {};
    std::string command = settings.editorProgram;
    if (!settings.editorParameters.empty()) command += ' ' + settings.editorParameters;
    replaceAll(command, "[file]", file);
    replaceAll(command, "[line]", std::to_string(line));
    return command;
}
