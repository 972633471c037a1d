/*
 * Replaces the bracketed tokens in a file name or command line with values of the current message.
 */
#include "messages/attach/message_parameters.h"

#include "foundation/text_utils.h"

namespace {

bool contains(const std::string& text, std::string_view token) { return findNoCase(text, token) != std::string::npos; }

}  // namespace

std::string expandParameters(const std::string& text, const MessageParameters& v) {
    std::string out = text;
    // The callbacks ask the user or write a file, so they run only when their token occurs, and
    // once however often it does.
    if (contains(out, "[param]") && v.askParameter)
        if (std::optional<std::string> answer = v.askParameter()) replaceAll(out, "[param]", *answer);
    if (contains(out, "[file]") && v.writeBodyFile)
        if (std::optional<std::string> file = v.writeBodyFile()) replaceAll(out, "[file]", *file);
    const std::pair<const char*, const std::string*> tokens[] = {
        {"[oname]", &v.fromName},  {"[dname]", &v.toName},   {"[oaddr]", &v.fromAddress}, {"[daddr]", &v.toAddress},
        {"[subj]", &v.subject},    {"[areatag]", &v.areaTag}, {"[areadir]", &v.areaPath},
    };
    // These are plain values; an empty one simply removes its token.
    for (const auto& [token, value] : tokens) replaceAll(out, token, *value);
    return out;
}
