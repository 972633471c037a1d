/*
 * Takes the signature lines out of a body before it is edited elsewhere and restores them
 * afterwards. The write and the later read must be given the same KeptEnding, since nothing else
 * links them.
 */
#include "messages/print/body_export.h"

#include "foundation/text_utils.h"
#include "messages/editor/body_file.h"

namespace {

std::string_view withoutLineEnd(std::string_view text) {
    const size_t end = text.find_first_of("\r\n");
    return end == std::string_view::npos ? text : text.substr(0, end);
}

std::string withLineEnd(std::string_view text) { return std::string(withoutLineEnd(text)) + "\n"; }

}  // namespace

bool isOriginLine(std::string_view text) { return text.size() >= 10 && equalsNoCase(text.substr(0, 10), " * Origin:"); }

// Cutting the line end first lets "---\r\n" pass the exact test; "----" passes neither.
bool isTearLine(std::string_view text) {
    const std::string_view line = withoutLineEnd(text);
    return line == "---" || line.starts_with("--- ");
}

std::string realBodyText(const EditLines& lines, KeptEnding& kept) {
    EditLines body;
    for (const EditLine& line : lines) {
        if (isOriginLine(line.text)) kept.origin = withLineEnd(line.text);
        else if (isTearLine(line.text)) kept.tearLine = withLineEnd(line.text);
        else body.push_back(line);
    }
    return bodyFileText(body);
}

EditLines withKeptEnding(EditLines lines, KeptEnding& kept) {
    // Tells a file holding signature lines alone from one that was empty from the start, which
    // gets no extra line.
    const bool hadLines = !lines.empty();
    lines.remove_if([](const EditLine& line) { return isOriginLine(line.text) || isTearLine(line.text); });
    if (hadLines && lines.empty()) lines.push_back(makeEditLine("\n"));
    if (kept.tearLine) lines.push_back(makeEditLine(*kept.tearLine));
    if (kept.origin) lines.push_back(makeEditLine(*kept.origin));
    kept = KeptEnding{};
    return lines;
}
