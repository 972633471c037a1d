/*
 * Cuts, splits, expands and compares text that the caller passes in; no state is kept between
 * calls. Two small engines carry most of the work: a recursive wildcard matcher behind both
 * wildcardMatch forms, and a one-pass argument splitter behind both splitting functions.
 * Environment expansion is built on replaceAll, which in turn searches with findNoCase. Case is
 * folded for ASCII letters only. Functions that return a string_view point into the caller's text,
 * so that text must outlive the result.
 */
#include "foundation/text_utils.h"

#include <cstdlib>

namespace {

// One pattern element after a '*': a literal, '?', or a bracket set (unclosed runs
// to the end of the pattern). Returns its length in the pattern.
size_t elementLength(std::string_view p) {
    if (p.empty()) return 0;
    if (p[0] != '[') return 1;
    // The search starts right after '[', so "[]" is an empty set, which matches no character.
    size_t close = p.find(']', 1);
    return close == std::string_view::npos ? p.size() : close + 1;
}

bool sameChar(char a, char b, bool noCase) {
    return noCase ? upperAscii(a) == upperAscii(b) : a == b;
}

// The element must not be empty. A set lists its characters one by one: '-' stands for itself, so
// "[a-c]" accepts 'a', '-' and 'c' but not 'b'. A NUL in the text matches no element.
bool elementMatches(std::string_view element, char c, bool noCase) {
    if (element[0] == '?') return c != '\0';
    if (element[0] == '[') {
        std::string_view set = element.substr(1);
        if (!set.empty() && set.back() == ']') set.remove_suffix(1);
        if (c == '\0') return false;
        for (char s : set)
            if (sameChar(s, c, noCase)) return true;
        return false;
    }
    return c != '\0' && sameChar(element[0], c, noCase);
}

// The pattern must cover the whole text, not just a part of it. Each step consumes one element and
// one character, then recurses on what remains.
bool match(std::string_view t, std::string_view p, bool noCase) {
    if (p.empty()) return t.empty();
    if (p[0] == '*') {
        if (p.size() == 1) return true;
        std::string_view rest = p.substr(1);
        size_t len = elementLength(rest);
        std::string_view element = rest.substr(0, len);
        std::string_view after = rest.substr(len);
        // Tries each place where the element after the star could sit, and goes on to the next
        // when the remainder fails. For "abcb" against "*b", the 'b' at 1 leaves "cb" unmatched,
        // so the one at 3 decides.
        for (size_t i = 0; i < t.size(); ++i) {
            if (elementMatches(element, t[i], noCase) && match(t.substr(i + 1), after, noCase))
                return true;
        }
        return false;
    }
    if (t.empty()) return false;
    size_t len = elementLength(p);
    if (!elementMatches(p.substr(0, len), t[0], noCase)) return false;
    return match(t.substr(1), p.substr(len), noCase);
}

}  // namespace

// Without a blank, find gives npos and substr takes the whole name; a leading blank gives an empty
// word.
std::string firstWord(std::string_view name) {
    size_t blank = name.find(' ');
    return cutTo(name.substr(0, blank), kWordLimit);
}

// A name that ends in a blank yields an empty string, which differs from the nothing returned when
// there is no blank.
std::optional<std::string> lastWord(std::string_view name) {
    size_t blank = name.rfind(' ');
    if (blank == std::string_view::npos) return std::nullopt;
    return cutTo(name.substr(blank + 1), kWordLimit);
}

std::string lastNameFirst(std::string_view name) {
    const size_t blank = name.rfind(' ');
    if (blank == std::string_view::npos) return std::string(name);
    // Built in place: one blank becomes ", ", so the result is one character longer.
    const size_t last = name.size() - blank - 1;
    // For "John Q Public" (13 characters, last blank at 6) last is 6: "Public" fills 0-5, the
    // comma goes to 6, the fill character stays as the blank at 7, and "John Q" starts at 8.
    std::string out(name.size() + 1, ' ');
    name.copy(out.data(), last, blank + 1);
    out[last] = ',';
    name.copy(out.data() + last + 2, blank, 0);
    return out;
}

void underscoresToBlanks(std::string& text) {
    for (char& c : text)
        if (c == '_') c = ' ';
}

// Comment marks count only in the first column, so an indented "%" line is kept. The cut at ';'
// takes no account of quotes.
std::optional<std::string> stripComment(std::string_view line) {
    if (!line.empty() && (line[0] == '%' || line[0] == ';')) return std::nullopt;
    if (line.size() >= 2 && line[0] == '/' && line[1] == '/') return std::nullopt;
    return std::string(line.substr(0, line.find(';')));
}

std::string expandEnvironment(std::string_view line) {
    constexpr size_t kNameLimit = 30;
    std::string out = cutTo(line, kExpandedLineLimit);
    size_t i = 0;
    while (i < out.size()) {
        if (out[i] != '%') {
            ++i;
            continue;
        }
        size_t close = out.find('%', i + 1);
        // "%%", an unclosed '%' and names over 30 characters stay as written. Only one character
        // is skipped, so the next '%' may still open a name.
        if (close == std::string::npos || close == i + 1 || close - i - 1 > kNameLimit) {
            ++i;
            continue;
        }
        std::string name = out.substr(i + 1, close - i - 1);
        const char* env = std::getenv(upperCopy(name).c_str());
        // An unset variable expands to nothing, so its token disappears.
        std::string value = env ? env : "";
        std::string token = "%" + name + "%";
        // The tail begins with the token itself, so text already passed is left alone, while later
        // copies of the same token, in either case, are replaced in the same go.
        std::string tail = out.substr(i);
        replaceAll(tail, token, value);
        out = out.substr(0, i) + tail;
        // Steps over the value just inserted, so a '%' inside it does not open another name.
        i += value.size();
    }
    return cutTo(out, kExpandedLineLimit);
}

bool isSeparator(char c) { return c == '\t' || c == '\n' || c == '\r' || c == ' ' || c == ','; }

// A bare argument ended by a comma switches on comma mode, where the next bare one runs to the
// following comma, blanks included: "a,b c,,d" gives "a", "b c", "" and "d". Quoted and
// parenthesised arguments switch it off. Text beyond the maximum is dropped.
std::vector<SplitArgument> splitArgumentsMarked(std::string_view line, size_t maximum) {
    std::vector<SplitArgument> args;
    size_t i = 0;
    const size_t n = line.size();
    bool commaMode = false;
    while (args.size() < maximum) {
        // In comma mode separators are not skipped, or empty fields would be lost and leading
        // blanks cut.
        if (!commaMode)
            while (i < n && isSeparator(line[i])) ++i;
        if (i >= n) break;
        std::string arg;
        const bool quoted = line[i] == '"';
        if (quoted) {
            ++i;
            while (i < n && line[i] != '"') {
                // A backslash is special only before a quote; elsewhere it is kept as an ordinary
                // character.
                if (line[i] == '\\' && i + 1 < n && line[i + 1] == '"') {
                    arg.push_back('"');
                    i += 2;
                } else {
                    arg.push_back(line[i++]);
                }
            }
            if (i < n) ++i;
            commaMode = false;
        } else if (line[i] == '(') {
            ++i;
            while (i < n && line[i] != ')') arg.push_back(line[i++]);
            if (i < n) ++i;
            commaMode = false;
        } else {
            while (i < n && (commaMode ? line[i] != ',' : !isSeparator(line[i])))
                arg.push_back(line[i++]);
            // Must be read before the terminator is stepped over, since it depends on which
            // character ended the argument.
            commaMode = i < n && line[i] == ',';
            if (i < n) ++i;
        }
        args.push_back({std::move(arg), quoted});
    }
    return args;
}

std::vector<std::string> splitArguments(std::string_view line, size_t maximum) {
    std::vector<std::string> args;
    // The loop keeps the returned vector alive, so its strings can be moved out.
    for (SplitArgument& arg : splitArgumentsMarked(line, maximum)) args.push_back(std::move(arg.text));
    return args;
}

std::string_view skipBlanks(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n'))
        ++i;
    return text.substr(i);
}

std::string_view trimRightView(std::string_view text) {
    size_t n = text.size();
    while (n > 0 && (text[n - 1] == ' ' || text[n - 1] == '\t' || text[n - 1] == '\r' || text[n - 1] == '\n'))
        --n;
    return text.substr(0, n);
}

void trimRight(std::string& text) { text.resize(trimRightView(text).size()); }

bool wildcardMatch(std::string_view text, std::string_view pattern) { return match(text, pattern, false); }

bool wildcardMatchNoCase(std::string_view text, std::string_view pattern) {
    return match(text, pattern, true);
}

// An empty part is found at position 0, which replaceAll has to guard against.
size_t findNoCase(std::string_view text, std::string_view part) {
    if (part.size() > text.size()) return std::string_view::npos;
    for (size_t i = 0; i + part.size() <= text.size(); ++i) {
        size_t k = 0;
        while (k < part.size() && upperAscii(text[i + k]) == upperAscii(part[k])) ++k;
        if (k == part.size()) return i;
    }
    return std::string_view::npos;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upperAscii(a[i]) != upperAscii(b[i])) return false;
    return true;
}

void replaceAll(std::string& text, std::string_view oldText, std::string_view newText) {
    // An empty oldText would match at every turn and the loop would never end.
    if (oldText.empty()) return;
    size_t from = 0;
    while (from <= text.size()) {
        size_t at = findNoCase(std::string_view(text).substr(from), oldText);
        if (at == std::string_view::npos) break;
        at += from;
        text.replace(at, oldText.size(), newText);
        // Resuming after the inserted text keeps a newText that contains oldText from being
        // replaced again. Neither view may point into text, which changes underneath them.
        from = at + newText.size();
    }
}

size_t lastOf(std::string_view text, std::string_view set) { return text.find_last_of(set); }

// The first marker decides. If it is the last character, p[1] is the terminator and the result is
// 0.
char hotKeyOf(const char* label) {
    if (!label) return 0;
    for (const char* p = label; *p; ++p)
        if (*p == 8) return upperAscii(p[1]);
    return 0;
}

size_t visibleLength(const char* label) {
    if (!label) return 0;
    size_t n = 0;
    for (const char* p = label; *p; ++p)
        if (*p != 8) ++n;
    return n;
}

std::string upperCopy(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperAscii(c);
    return out;
}

long parseLong(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) negative = text[i++] == '-';
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        // Once the value reaches 100000000000, further digits are consumed but ignored, which
        // keeps a 64-bit long from overflowing: "1234567890123" gives 123456789012.
        if (value < 100000000000L) value = value * 10 + (text[i] - '0');
        ++i;
    }
    return negative ? -value : value;
}
