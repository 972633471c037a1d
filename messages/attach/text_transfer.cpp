/*
 * Builds the frame lines around an imported file and the text of an exported block.
 */
#include "messages/attach/text_transfer.h"

#include "foundation/text_utils.h"
#include "messages/attach/attachment_codec.h"

std::string importFrameLine(const std::string& frame, const std::string& file) {
    std::string line = frame;
    // Must come first: "@file" is the start of "@filename" and would otherwise replace part of it,
    // leaving "name" behind.
    replaceAll(line, "@filename", fileNameOnly(file));
    replaceAll(line, "@file", file);
    return line + "\n";
}

std::string exportedText(const EditLines& lines) {
    std::string out;
    for (const EditLine& line : lines) {
        const size_t end = line.text.find('\n');
        out += line.text.substr(0, end);
        if (end != std::string::npos || line.isQuote) out += '\n';
    }
    return out;
}
