#pragma once
// Writing a prepared message: one copy per area, recipient and group of files,
// each with its control lines, its sender address and, in echomail, its
// origin line; then the reply link, the tosser's notes and the counts.

#include <string>
#include <vector>

#include "messages/compose/save_context.h"

struct SaveResult {
    int written = 0;     // copies written
    int failed = 0;      // copies or areas that could not be written
    bool stopped = false;  // a key press ended writing between copies
    std::string keptIn;  // the file the text was kept in after a failure
};

// Subjects of the messages a file list is spread over: entries in order, each
// followed by a blank (a request as name, " !" and its password), as long as
// the subject stays within 71 characters. An attach entry too long for an
// empty subject is left out and named in leftOut.
std::vector<std::string> packFileSubjects(const std::vector<FileEntry>& files, int kind,
                                          std::vector<std::string>& leftOut);

// Writes every copy of message (prepared by prepareForSaving) with text.
// base is the open base of the current area: copies into other areas open
// their own. With isRewrite the first copy replaces the current message of
// base. Failures are reported with the area tag; after one the text is
// offered to be kept in a file of the context's keepDirectory.
SaveResult writeMessage(SaveContext& context, SaveMessage& message, const TextLines& text, MsgBase& base,
                        const DateTime& written, bool isRewrite);

// Echomail: the last line becomes an origin line with the sender's address.
void applyOriginAddress(TextLines& text, const std::string& origin, const FtnAddress& sender);

// The base's error text with the area tag (TextAreaError).
void reportBaseError(SaveContext& context, const AreaDef& area, int32_t error);

// The local date and time of a clock value.
DateTime localDateTime(time_t when);

inline constexpr const char* kKeptTextName = "lectrn.unsaved";
