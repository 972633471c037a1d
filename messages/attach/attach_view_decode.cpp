/*
 * Finds uuencoded files and base64 MIME parts in a message body and writes those the user accepts.
 * decodeFiles walks the lines and hands each start line to uudecodeFrom or base64From, which read
 * ahead on their own copy of the iterator and return the bytes in memory. The disk is written only
 * after the name has passed its check and the user has agreed.
 */
#include "messages/attach/attach_view_decode.h"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "messages/attach/attachment_codec.h"
#include "ui/dialogs.h"

namespace {

struct FoundFile {
    std::string name;
    std::vector<uint8_t> bytes;
    // Set when the closing mark was seen: the "end" line, or the empty line after base64 data.
    bool complete = false;
};

using LineIt = TextLines::const_iterator;

// What follows a "begin " line up to its "end" line.
FoundFile uudecodeFrom(LineIt line, LineIt end) {
    // If the body runs out first, the bytes so far are returned with complete still false.
    FoundFile file;
    for (++line; line != end; ++line) {
        if (isUuEndLine(line->text)) {
            file.complete = true;
            break;
        }
        uudecodeLine(line->text, file.bytes);
    }
    return file;
}

// A line holding just spaces or a line end counts as empty.
bool isBlank(const std::string& text) { return text.find_first_not_of(" \t\r\n") == std::string::npos; }

// The header lines of a MIME part up to its empty line, then the data up to
// the next empty line. Not a base64 part: nothing.
std::optional<FoundFile> base64From(LineIt line, LineIt end) {
    bool base64 = false;
    for (++line; line != end && !isBlank(line->text); ++line) base64 = base64 || isBase64EncodingLine(line->text);
    // Headers that run to the end of the body leave no data to decode.
    if (!base64 || line == end) return std::nullopt;
    // Lines are joined before decoding, since a base64 group of four characters may span two
    // lines.
    std::string data;
    for (++line; line != end && !isBlank(line->text); ++line) data += line->text;
    std::optional<std::vector<uint8_t>> bytes = base64Decode(data);
    if (!bytes) return std::nullopt;
    FoundFile file;
    file.bytes = std::move(*bytes);
    file.complete = line != end;
    return file;
}

// The word a "begin " line names, as written, for the refusal message.
std::string beginWord(const std::string& text) {
    // In "begin 644 a.txt" the mode starts at 6, the gap at 9 and the name at 10. A missing piece
    // passes npos on and gives an empty word.
    const size_t mode = text.find_first_not_of(' ', 6);
    const size_t gap = mode == std::string::npos ? mode : text.find_first_of(" \t", mode);
    const size_t name = gap == std::string::npos ? gap : text.find_first_not_of(" \t", gap);
    if (name == std::string::npos) return "";
    std::string word = text.substr(name, text.find_first_of(" \t\r\n", name) - name);
    // Control characters from the message must not reach the screen.
    for (char& c : word)
        if ((unsigned char)c < 32 || c == 127) c = '?';
    return word;
}

// Never through a link planted under the name, and never over a file the
// user did not agree to replace.
bool writeDecoded(const std::string& path, const std::vector<uint8_t>& bytes) {
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // write may take fewer bytes than offered, so the loop goes on from where it stopped.
        const ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) break;
        done += size_t(n);
    }
    // close runs first, so the descriptor is released even after a short write.
    return close(fd) == 0 && done == bytes.size();
}

}  // namespace

int decodeFiles(ProgramContext& program, const TextLines& body, const std::string& directory) {
    int found = 0, written = 0;
    for (LineIt line = body.begin(); line != body.end(); ++line) {
        const bool uu = line->text.compare(0, 6, "begin ") == 0;
        // A "begin " line without a usable name still goes on, to be reported as refused; a line
        // naming no MIME part is skipped.
        std::optional<std::string> name = uu ? uuBeginName(line->text) : mimePartName(line->text);
        if (!uu && !name) continue;
        std::optional<FoundFile> file;
        if (uu) file = uudecodeFrom(line, body.end());
        else if (!(file = base64From(line, body.end()))) continue;
        // Counts refused and declined files too, so the "nothing" message appears only when no
        // file was found.
        ++found;
        // The name comes from the message, so it is checked before it becomes part of a path.
        if (!name || !isSafeFileName(*name)) {
            showMessage(program.format(TextDecodeBadName, uu ? beginWord(line->text) : std::string("?")));
            continue;
        }
        if (!askYesNo(program.format(TextDecodeAsk, *name).c_str())) continue;
        const std::string path = directory + "/" + *name;
        if (access(path.c_str(), F_OK) == 0 && !askYesNo(program.text(TextDecodeOverwrite))) continue;
        if (!writeDecoded(path, file->bytes)) {
            showMessage(program.format(TextCannotWrite, *name));
            continue;
        }
        ++written;
        // A file cut short is kept and counted; the user is only told.
        if (!file->complete) showMessage(program.format(TextDecodeCutShort, *name));
    }
    if (found == 0) showMessage(program.text(TextDecodeNothing));
    return written;
}
