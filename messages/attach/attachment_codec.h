#pragma once
// Files carried as message text: uuencoding and base64 MIME parts to put a
// file into a body, and uudecoding to take one out again.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The lines (each ending in '\n') of a uuencoded file: "begin 644 name", data
// lines of up to 45 bytes, the "`" line and "end".
std::vector<std::string> uuencodeLines(std::string_view fileName, const std::vector<uint8_t>& bytes);

// The lines of a base64 MIME part: its two header lines and an empty line,
// the data in lines of 60 characters, and an empty line.
std::vector<std::string> base64Lines(std::string_view fileName, const std::vector<uint8_t>& bytes);

// The file name of a "begin " line (case as written; the line is looked at up
// to 79 characters), without any directory part, so that a name from a
// message can only ever make a file in the directory it is decoded into.
// Nothing for a line that is not a begin line or names no usable file.
std::optional<std::string> uuBeginName(std::string_view line);

// True for the line that ends a uuencoded file.
bool isUuEndLine(std::string_view line);

// Appends the bytes of one data line; empty lines and lines starting with a
// grave accent or a blank carry none.
void uudecodeLine(std::string_view line, std::vector<uint8_t>& out);

// The name of a file without its directory.
std::string fileNameOnly(std::string_view path);

// The bytes of base64 text (RFC 2045 alphabet; line ends and blanks between
// the characters ignored, the data ends at the first '='). Nothing when a
// character outside the alphabet appears.
std::optional<std::vector<uint8_t>> base64Decode(std::string_view text);

// The name= of a "Content-Type:" line (any case, quotes removed), without any
// directory part; nothing for another line or no usable name.
std::optional<std::string> mimePartName(std::string_view line);

// True for a "Content-Transfer-Encoding: base64" line (any case).
bool isBase64EncodingLine(std::string_view line);

// False for a name no decoded file may get: empty, "." or "..", starting
// with '-' (an option to whatever reads the directory), or holding a
// control byte.
bool isSafeFileName(std::string_view name);
