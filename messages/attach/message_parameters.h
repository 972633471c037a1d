#pragma once
// The values of the current message put into file names and command lines:
// "[param]" (asked once), "[file]" (the body written to a file), "[oname]",
// "[dname]", "[oaddr]", "[daddr]", "[subj]", "[areatag]", "[areadir]",
// compared without regard to case, every occurrence replaced.

#include <functional>
#include <optional>
#include <string>

struct MessageParameters {
    std::string fromName, toName, fromAddress, toAddress, subject, areaTag, areaPath;
    // Asks for "[param]"; nothing when cancelled (the token then stays).
    std::function<std::optional<std::string>()> askParameter;
    // Writes the body without kludges to EDITFILENAME and gives the name;
    // nothing when it could not be written (the token then stays).
    std::function<std::optional<std::string>()> writeBodyFile;
};

std::string expandParameters(const std::string& text, const MessageParameters& values);
