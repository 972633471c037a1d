/*
 * Turns a text number and its arguments into a message and prints it as one line. A missing
 * language table or text still gives a readable line, so problems can be reported before the
 * language file is loaded.
 */
#include "config/reporter.h"

#include "config/language.h"

std::string reportText(const LanguageTexts* texts, int textNumber, std::span<const TextArg> args) {
    const char* format = texts ? texts->text(textNumber) : nullptr;
    if (format) return formatText(format, args);
    std::string line = "[text " + std::to_string(textNumber) + "]";
    // Arguments follow in order, so text 12 with "abc" and 3 gives "[text 12] abc 3".
    for (const TextArg& a : args)
        line += " " + (a.kind == TextArg::Text ? std::string(a.text) : std::to_string(a.number));
    return line;
}

void StreamReporter::reportArgs(int textNumber, std::span<const TextArg> args) {
    ++count_;
    std::string line = reportText(texts_, textNumber, args);
    // A text may end with its own line break; the report is exactly one line.
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    // Line breaks left inside the text, including any brought in by arguments, become spaces.
    for (char& c : line)
        if (c == '\n' || c == '\r') c = ' ';
    std::fprintf(stream_, "%s\n", line.c_str());
    std::fflush(stream_);
}
