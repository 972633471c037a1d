/*
 * Turns file bytes into message lines and back, as uuencoding or base64, and reads file names from
 * the header lines. The encoders return a complete block with its header and closing lines.
 * Uudecoding goes line by line: a begin line gives the name, data lines append to the caller's
 * buffer, and an end line closes the file. Base64 parts are recognised by their two header lines
 * and decoded in one call. No state is kept between calls, so the caller tracks where it is in a
 * message.
 */
#include "messages/attach/attachment_codec.h"

#include <algorithm>
#include <string>

#include "foundation/text_utils.h"

namespace {

// 45 bytes are 15 groups of three, written as 60 characters after the count character, which is
// 'M' (32 + 45) on a full line.
constexpr size_t kUuBlock = 45;
constexpr size_t kBase64LineLength = 60;
constexpr size_t kBeginLookLimit = 79;

// Zero would be a blank by the plain rule; the grave accent survives where blanks at a line's end
// are stripped.
char uuChar(unsigned value) { return value == 0 ? '`' : char(32 + value); }

// The mask makes a blank zero too, so text from encoders that write blanks is also read.
unsigned uuValue(char c) { return c == '`' ? 0 : unsigned((unsigned char)c - 32) & 0x3F; }

const char kBase64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

}  // namespace

// Both kinds of slash count, whichever system the path comes from: "C:\pics\a.gif" gives "a.gif".
// A path ending in a slash gives an empty name, which callers have to expect.
std::string fileNameOnly(std::string_view path) {
    const size_t slash = path.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

std::vector<std::string> uuencodeLines(std::string_view fileName, const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    lines.push_back("begin 644 " + fileNameOnly(fileName) + "\n");
    for (size_t start = 0; start < bytes.size(); start += kUuBlock) {
        const size_t n = std::min(kUuBlock, bytes.size() - start);
        std::string line(1, char(32 + n));
        for (size_t i = 0; i < n; i += 3) {
            const unsigned a = bytes[start + i];
            // Missing bytes at the end count as zero and the group is still written in full; the
            // count character tells the decoder how many bytes are real. The three bytes of "Cat"
            // become "#0V%T", where '#' is 32 + 3.
            const unsigned b = i + 1 < n ? bytes[start + i + 1] : 0;
            const unsigned c = i + 2 < n ? bytes[start + i + 2] : 0;
            line += uuChar(a >> 2);
            line += uuChar(((a << 4) | (b >> 4)) & 0x3F);
            line += uuChar(((b << 2) | (c >> 6)) & 0x3F);
            line += uuChar(c & 0x3F);
        }
        lines.push_back(line + "\n");
    }
    lines.push_back("`\n");
    lines.push_back("end\n");
    return lines;
}

std::vector<std::string> base64Lines(std::string_view fileName, const std::vector<uint8_t>& bytes) {
    std::vector<std::string> lines;
    lines.push_back("Content-Type: application/octet-stream; name=\"" + fileNameOnly(fileName) + "\"\n");
    lines.push_back("Content-transfer-encoding: base64\n");
    lines.push_back("\n");
    std::string data;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const unsigned n = unsigned(std::min<size_t>(3, bytes.size() - i));
        // Up to three bytes are packed into 24 bits and read out six at a time. The single byte 65
        // gives the values 16 and 16, then two fill characters: "QQ==".
        const unsigned v = unsigned(bytes[i]) << 16 | (n > 1 ? unsigned(bytes[i + 1]) << 8 : 0) | (n > 2 ? bytes[i + 2] : 0);
        data += kBase64Alphabet[(v >> 18) & 0x3F];
        data += kBase64Alphabet[(v >> 12) & 0x3F];
        data += n > 1 ? kBase64Alphabet[(v >> 6) & 0x3F] : '=';
        data += n > 2 ? kBase64Alphabet[v & 0x3F] : '=';
    }
    // 60 is a multiple of four, so a group is never split between lines.
    for (size_t i = 0; i < data.size(); i += kBase64LineLength) lines.push_back(data.substr(i, kBase64LineLength) + "\n");
    lines.push_back("\n");
    return lines;
}

std::optional<std::string> uuBeginName(std::string_view line) {
    if (line.substr(0, 6) != "begin ") return std::nullopt;
    line = line.substr(0, kBeginLookLimit);
    auto isSplit = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    // "begin", the mode, then the name.
    size_t i = 0;
    // Steps over "begin" and the mode, so i stands on the name. "begin 644 dir/a.txt" gives
    // "a.txt"; a name with a blank in it ends at that blank.
    for (int word = 0; word < 2; ++word) {
        while (i < line.size() && !isSplit(line[i])) ++i;
        while (i < line.size() && isSplit(line[i])) ++i;
    }
    size_t end = i;
    while (end < line.size() && !isSplit(line[end])) ++end;
    std::string name = fileNameOnly(line.substr(i, end - i));
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

bool isUuEndLine(std::string_view line) { return line.substr(0, 3) == "end"; }

void uudecodeLine(std::string_view line, std::vector<uint8_t>& out) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
    if (line.empty() || line[0] == '`' || line[0] == ' ' || line[0] == '\n' || line[0] == '\r') return;
    // A count character past 'f' is taken as the 70 bytes some encoders claim.
    size_t count = (unsigned char)line[0] > 'f' ? 70 : size_t((unsigned char)line[0] - 32);
    for (size_t i = 1; count > 0 && i < line.size(); i += 4) {
        // Characters missing from the end of a line are read as zero, as when blanks there were
        // stripped.
        const unsigned a = uuValue(line[i]);
        const unsigned b = i + 1 < line.size() ? uuValue(line[i + 1]) : 0;
        const unsigned c = i + 2 < line.size() ? uuValue(line[i + 2]) : 0;
        const unsigned d = i + 3 < line.size() ? uuValue(line[i + 3]) : 0;
        const uint8_t three[3] = {uint8_t(a << 2 | b >> 4), uint8_t(b << 4 | c >> 2), uint8_t(c << 6 | d)};
        // The count stops the output inside a group, which drops the encoder's fill bytes.
        for (int k = 0; k < 3 && count > 0; ++k, --count) out.push_back(three[k]);
    }
}

std::optional<std::vector<uint8_t>> base64Decode(std::string_view text) {
    std::vector<uint8_t> out;
    uint32_t bits = 0;
    int count = 0;
    for (char c : text) {
        if (c == '=') break;
        if (c == '\n' || c == '\r' || c == ' ' || c == '\t') continue;
        // The length 64 leaves out the array's closing zero byte, so a zero byte in the text is
        // refused and not taken as value 64.
        const char* at = std::char_traits<char>::find(kBase64Alphabet, 64, c);
        if (!at) return std::nullopt;
        bits = bits << 6 | uint32_t(at - kBase64Alphabet);
        if (++count == 4) {
            out.push_back(uint8_t(bits >> 16));
            out.push_back(uint8_t(bits >> 8));
            out.push_back(uint8_t(bits));
            bits = 0;
            count = 0;
        }
    }
    // Two characters left over hold 12 bits, one byte and four fill bits: for "QQ==", 16 * 64 + 16
    // = 1040, and 1040 >> 4 = 65. Three hold 18 bits, two bytes and two fill bits. A single one
    // holds too little for a byte and is dropped.
    if (count == 2) out.push_back(uint8_t(bits >> 4));
    if (count == 3) {
        out.push_back(uint8_t(bits >> 10));
        out.push_back(uint8_t(bits >> 2));
    }
    return out;
}

std::optional<std::string> mimePartName(std::string_view line) {
    if (!equalsNoCase(line.substr(0, 13), "Content-Type:")) return std::nullopt;
    const size_t at = findNoCase(line, "name=");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view value = line.substr(at + 5);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r' || value.back() == ' ')) value.remove_suffix(1);
    if (!value.empty() && value.front() == '"') {
        value.remove_prefix(1);
        // Without a closing quote the rest of the line is the name. Unquoted, it ends at a
        // semicolon or blank.
        value = value.substr(0, value.find('"'));
    } else {
        value = value.substr(0, value.find_first_of("; \t"));
    }
    std::string name = fileNameOnly(value);
    if (name.empty() || name == "." || name == "..") return std::nullopt;
    return name;
}

bool isBase64EncodingLine(std::string_view line) {
    return equalsNoCase(line.substr(0, 26), "Content-Transfer-Encoding:") && findNoCase(line, "base64") != std::string_view::npos;
}

bool isSafeFileName(std::string_view name) {
    if (name.empty() || name == "." || name == ".." || name[0] == '-') return false;
    if (name.find_first_of("/\\") != std::string_view::npos) return false;
    // The cast keeps bytes from 128 up, negative where char is signed, from counting as control
    // bytes.
    return std::none_of(name.begin(), name.end(), [](char c) { return (unsigned char)c < 32 || c == 127; });
}
