// mklng source.txt output.lng
//
// Turns the text source of the language file into lectrn.lng: every text by
// number (gaps become empty texts) and the initial colour table. The source
// format is described at the top of data/lectrn.lng.txt.

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "config/language.h"

namespace {

// Highest text number accepted; it also bounds the size of the text table, which grows to the
// highest number used.
constexpr int kTextLimit = 9999;

// The first two vectors are indexed by text number and always resized together. The flags tell a
// text given as empty from a gap in the numbering.
struct Source {
    std::vector<std::string> texts;
    std::vector<bool> defined;
    ColourTable colours;
};

// Ends the program with status 1, so the first error stops the run and callers need no error path
// after it.
[[noreturn]] void fail(const std::string& where, const std::string& what) {
    std::cerr << where << ": " << what << "\n";
    std::exit(1);
}

// Returns -1 for a character that is not a hex digit, which the caller uses to reject the escape.
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Replaces backslash escapes with the bytes they stand for; an unknown or cut-off escape is fatal.
// For example "\x41" becomes 4 * 16 + 1 = 65, the letter A.
std::string unescape(const std::string& text, const std::string& where) {
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '\\') {
            out.push_back(text[i]);
            continue;
        }
        if (++i >= text.size()) fail(where, "backslash at the end of the text");
        switch (text[i]) {
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'b': out.push_back('\b'); break;
        case '\\': out.push_back('\\'); break;
        case '"': out.push_back('"'); break;
        case 'x': {
            // The bounds tests make digits missing at the end of the text count as -1, the same as
            // bad ones.
            int hi = i + 1 < text.size() ? hexValue(text[i + 1]) : -1;
            int lo = i + 2 < text.size() ? hexValue(text[i + 2]) : -1;
            if (hi < 0 || lo < 0) fail(where, "\\x needs two hex digits");
            if (hi == 0 && lo == 0) fail(where, "a text cannot hold a NUL");
            out.push_back(char(hi * 16 + lo));
            // Steps over the two digits; the loop's own increment then passes the second one.
            i += 2;
            break;
        }
        default: fail(where, std::string("unknown escape \\") + text[i]);
        }
    }
    return out;
}

// The whole string must be a number: an empty one or trailing characters are fatal. Base 0 also
// takes "0x1F" and reads a leading 0 as octal. A value too large for long is clamped by strtol, so
// the callers' range checks still reject it.
long number(const std::string& text, const std::string& where, int base) {
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, base);
    if (text.empty() || *end) fail(where, "not a number: " + text);
    return v;
}

void parse(std::istream& in, const std::string& name, Source& src) {
    // Colour entries that the source does not set keep this value.
    for (int slot = 1; slot < kColourSlotCount; ++slot) src.colours.set(slot, 0x07);
    std::string line;
    for (int lineNo = 1; std::getline(in, line); ++lineNo) {
        std::string where = name + ":" + std::to_string(lineNo);
        while (!line.empty() && (line.back() == '\r' || line.back() == '\n')) line.pop_back();
        if (line.empty() || line[0] == '#') continue;
        if (line.rfind("colour ", 0) == 0) {
            std::istringstream words(line.substr(7));
            // A missing word stays empty and is refused by the number check; a third word lands in
            // extra and is refused below.
            std::string slotText, valueText, extra;
            words >> slotText >> valueText >> extra;
            long slot = number(slotText, where, 10);
            long value = number(valueText, where, 0);
            if (slot < 1 || slot >= kColourSlotCount) fail(where, "colour entry out of range 1 to 128");
            if (value < 0 || value > 255 || !extra.empty()) fail(where, "colour value must be one byte");
            src.colours.set(int(slot), uint8_t(value));
            continue;
        }
        // Yields npos when the line is nothing but digits, which defines an empty text.
        size_t digits = line.find_first_not_of("0123456789");
        if (digits == 0) fail(where, "a line must start with a text number, \"colour\" or \"#\"");
        long n = number(line.substr(0, digits), where, 10);
        if (n > kTextLimit) fail(where, "text number too large");
        if (digits != std::string::npos && line[digits] != ' ') fail(where, "a blank must follow the number");
        // Only the one blank after the number is skipped; further blanks belong to the text.
        std::string text = digits == std::string::npos ? std::string() : unescape(line.substr(digits + 1), where);
        // The limit applies to the unescaped bytes, so "\x41" counts as one.
        if (text.size() > 255) fail(where, "text longer than 255 bytes");
        // Numbers may come in any order. If 5 comes first, the table grows to 6 entries, and 0 to
        // 4 stay empty and undefined until a line gives them.
        if (size_t(n) >= src.texts.size()) {
            src.texts.resize(size_t(n) + 1);
            src.defined.resize(size_t(n) + 1);
        }
        if (src.defined[size_t(n)]) fail(where, "text " + std::to_string(n) + " defined twice");
        src.defined[size_t(n)] = true;
        src.texts[size_t(n)] = std::move(text);
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: mklng source.txt output.lng\n";
        return 2;
    }
    std::ifstream in(argv[1], std::ios::binary);
    if (!in) fail(argv[1], "cannot open");
    Source src;
    parse(in, argv[1], src);

    std::string bytes = buildLanguageFile(src.texts, src.colours, uint32_t(src.texts.size()));
    // The output goes to a temporary name beside the target and is renamed at the end, so an error
    // before that leaves an existing language file alone. The inner block closes the stream before
    // the rename.
    std::string temp = std::string(argv[2]) + ".tmp";
    {
        std::ofstream out(temp, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) fail(temp, "cannot write");
    }
    if (std::rename(temp.c_str(), argv[2]) != 0) fail(argv[2], "cannot replace");
    return 0;
}
