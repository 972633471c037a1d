#pragma once
// Small text routines shared by every parser of configuration-like files.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr size_t kWordLimit = 35;           // characters of firstWord / lastWord
constexpr size_t kExpandedLineLimit = 510;  // characters of an expanded line

// Names and words.
std::string firstWord(std::string_view name);
std::optional<std::string> lastWord(std::string_view name);  // nothing when no blank
std::string lastNameFirst(std::string_view name);            // "John Q Public" -> "Public, John Q"
void underscoresToBlanks(std::string& text);

// Lines and arguments.
// Nothing for a comment line (";", "%" or "//" first); else the line cut at its first ';'.
std::optional<std::string> stripComment(std::string_view line);
// %NAME% replaced by the environment value of NAME upper-cased.
std::string expandEnvironment(std::string_view line);
bool isSeparator(char c);  // tab, LF, CR, blank, comma
// Splits a line into at most `maximum` arguments (quotes, parentheses, comma mode).
std::vector<std::string> splitArguments(std::string_view line, size_t maximum);
// The same split, telling for each argument whether it was written in double
// quotes (the key file reads a quoted word as text, a bare one as a command or key).
struct SplitArgument {
    std::string text;
    bool quoted = false;
};
std::vector<SplitArgument> splitArgumentsMarked(std::string_view line, size_t maximum);
std::string_view skipBlanks(std::string_view text);
void trimRight(std::string& text);
std::string_view trimRightView(std::string_view text);

// Matching and replacing.
bool wildcardMatch(std::string_view text, std::string_view pattern);
bool wildcardMatchNoCase(std::string_view text, std::string_view pattern);
// Position of part in text compared without case, npos when absent.
size_t findNoCase(std::string_view text, std::string_view part);
bool equalsNoCase(std::string_view a, std::string_view b);
// Replaces every occurrence of oldText (found without case) by newText, growing
// the text as needed; the search continues after each inserted text.
void replaceAll(std::string& text, std::string_view oldText, std::string_view newText);
// Last position whose character is in set, npos when none.
size_t lastOf(std::string_view text, std::string_view set);

// Labels with code-8 highlight markers.
char hotKeyOf(const char* label);
size_t visibleLength(const char* label);

// ASCII-only case mapping (message text is not in any locale's character set).
inline char upperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
inline char lowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }
std::string upperCopy(std::string_view text);

// Decimal conversion as C's atoi: blanks, optional sign, digits; 0 when none.
long parseLong(std::string_view text);

// Copies at most limit characters (the fixed buffers of the file formats).
inline std::string cutTo(std::string_view text, size_t limit) {
    return std::string(text.substr(0, limit));
}
