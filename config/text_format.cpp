/*
 * Expands printf-style texts with a typed argument list, so that a format from the language file
 * can't make the C library read arguments that aren't there. Each directive is parsed, its value
 * is fetched and converted, and a rebuilt directive with exactly one value goes to snprintf.
 * conversionKinds uses the same parser to list what a format expects, so both agree on what counts
 * as a directive.
 */
#include "config/text_format.h"

#include <cstdio>

namespace {

constexpr int kFieldLimit = 1024;  // widths and precisions beyond this are cut

// A directive taken apart: the stars are kept as flags because their values come from the
// arguments later, in formatText.
struct Directive {
    std::string flags;
    int width = -1;      // -1 none
    int precision = -1;  // -1 none
    bool widthStar = false;
    bool precisionStar = false;
    int lengthH = 0;     // number of 'h'
    int lengthL = 0;     // number of 'l'
    char conversion = 0;
    size_t length = 0;   // characters of the directive after '%'
};

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int readNumber(std::string_view s, size_t& i) {
    long value = 0;
    while (i < s.size() && isDigit(s[i])) {
        // Growth stops once the limit is reached, so the value can't overflow, yet all digits are
        // consumed. For "99999" it stops at 9999 and the result is 1024.
        if (value < kFieldLimit) value = value * 10 + (s[i] - '0');
        ++i;
    }
    return int(value > kFieldLimit ? kFieldLimit : value);
}

// Parses the directive that follows a '%' at s[0]; conversion 0 when it is not one.
Directive parseDirective(std::string_view s) {
    Directive directive;
    size_t i = 0;
    // Zero counts as a flag here, so "05d" gives flag "0" and width 5.
    while (i < s.size() && std::string_view("-+ #0").find(s[i]) != std::string_view::npos)
        directive.flags.push_back(s[i++]);
    if (i < s.size() && s[i] == '*') {
        directive.widthStar = true;
        ++i;
    } else if (i < s.size() && isDigit(s[i])) {
        directive.width = readNumber(s, i);
    }
    if (i < s.size() && s[i] == '.') {
        ++i;
        if (i < s.size() && s[i] == '*') {
            directive.precisionStar = true;
            ++i;
        } else {
            // A point without digits gives precision 0, as in printf, which differs from -1 for no
            // precision.
            directive.precision = readNumber(s, i);
        }
    }
    while (i < s.size() && (s[i] == 'h' || s[i] == 'l' || s[i] == 'z' || s[i] == 'j' || s[i] == 't')) {
        if (s[i] == 'h') ++directive.lengthH;
        if (s[i] == 'l') ++directive.lengthL;
        ++i;
    }
    // The length is set together with the conversion and includes its letter: for "-5ld" it is 4.
    // Without a known letter both stay 0.
    if (i < s.size() && std::string_view("diouxXcsn%").find(s[i]) != std::string_view::npos) {
        directive.conversion = s[i];
        directive.length = i + 1;
    }
    return directive;
}

// Arguments arrive as 64-bit values and are cut to the size the directive names, as printf would
// do: "%hd" shows 65537 as 1, and "%hhd" shows 200 as -56.
int64_t narrowSigned(int64_t v, const Directive& directive) {
    if (directive.lengthH >= 2) return int8_t(v);
    if (directive.lengthH == 1) return int16_t(v);
    if (directive.lengthL >= 2) return v;
    return int32_t(v);
}

// Cutting first matters for negative values: -1 under "%x" gives ffffffff rather than sixteen
// digits.
uint64_t narrowUnsigned(int64_t v, const Directive& directive) {
    if (directive.lengthH >= 2) return uint8_t(v);
    if (directive.lengthH == 1) return uint16_t(v);
    if (directive.lengthL >= 2) return uint64_t(v);
    return uint32_t(v);
}

// Rebuilds the directive with the caller's length modifier in place of the written one, because
// the value passed has a fixed type. "%-5hd" becomes "%-5lld".
std::string numberFormat(const Directive& directive, const char* length, char conversion) {
    std::string f = "%" + directive.flags;
    if (directive.width >= 0) f += std::to_string(directive.width);
    if (directive.precision >= 0) f += "." + std::to_string(directive.precision);
    return f + length + conversion;
}

// The value's type must match the conversion in f, which the callers ensure by building f
// themselves.
std::string runFormat(const std::string& f, auto value) {
    char small[64];
    int n = std::snprintf(small, sizeof small, f.c_str(), value);
    if (n < 0) return {};
    // snprintf returns the full length without the NUL, so up to 63 characters fit the small
    // buffer; longer results are formatted again into one of the exact size.
    if (size_t(n) < sizeof small) return std::string(small, size_t(n));
    std::string big(size_t(n) + 1, '\0');
    std::snprintf(big.data(), big.size(), f.c_str(), value);
    big.resize(size_t(n));
    return big;
}

}  // namespace

std::string formatText(std::string_view format, std::span<const TextArg> args) {
    std::string out;
    size_t next = 0;
    // Arguments are used strictly in order; once they run out the result is nullptr and each
    // conversion falls back to its own default.
    auto take = [&]() -> const TextArg* { return next < args.size() ? &args[next++] : nullptr; };
    auto takeNumber = [&]() -> int64_t {
        const TextArg* a = take();
        return a && a->kind == TextArg::Integer ? a->number : 0;
    };

    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') {
            out.push_back(format[i]);
            continue;
        }
        Directive directive = parseDirective(format.substr(i + 1));
        if (directive.conversion == 0) {  // not a conversion: shown as written
            // Just the percent sign is written; the characters after it go through the loop as
            // ordinary text.
            out.push_back('%');
            continue;
        }
        // This lands on the conversion letter, and the loop's own increment steps past it.
        i += directive.length;
        if (directive.conversion == '%') {
            out.push_back('%');
            continue;
        }
        // Stars take their arguments before the value does, width first: "%*.*s" uses three, in
        // the order width, precision, text.
        if (directive.widthStar) {
            int64_t w = takeNumber();
            // A negative width means left alignment, so -8 becomes the flag '-' with width 8.
            if (w < 0) {
                directive.flags += '-';
                w = -w;
            }
            directive.width = int(w > kFieldLimit ? kFieldLimit : w);
        }
        if (directive.precisionStar) {
            int64_t p = takeNumber();
            // A negative precision counts as none given.
            directive.precision = p < 0 ? -1 : int(p > kFieldLimit ? kFieldLimit : p);
        }
        // Taken for 'n' as well, so the directives after it still get their own arguments.
        const TextArg* arg = take();
        switch (directive.conversion) {
        case 'n':
            break;  // never writes through a pointer
        case 's': {
            std::string text;
            // A number given to "%s" is shown in decimal, and a missing argument gives an empty
            // text that is still padded to the width.
            if (arg && arg->kind == TextArg::Text) text = std::string(arg->text);
            else if (arg) text = std::to_string(arg->number);
            out += runFormat(numberFormat(directive, "", 's'), text.c_str());
            break;
        }
        case 'c': {
            // A text argument supplies its first character; an empty or missing one gives a space.
            int c = arg && arg->kind == TextArg::Integer ? int(uint8_t(arg->number))
                    : (arg && !arg->text.empty()) ? int(uint8_t(arg->text[0]))
                                                  : ' ';
            if (c == 0) c = ' ';  // a NUL would end the text early
            out += runFormat(numberFormat(directive, "", 'c'), c);
            break;
        }
        case 'd':
        case 'i': {
            // A text where a number is expected counts as 0 instead of being reinterpreted.
            int64_t v = arg && arg->kind == TextArg::Integer ? arg->number : 0;
            out += runFormat(numberFormat(directive, "ll", 'd'), (long long)narrowSigned(v, directive));
            break;
        }
        default: {  // o u x X
            int64_t v = arg && arg->kind == TextArg::Integer ? arg->number : 0;
            out += runFormat(numberFormat(directive, "ll", directive.conversion),
                             (unsigned long long)narrowUnsigned(v, directive));
            break;
        }
        }
    }
    return out;
}

// Gives one letter per argument that formatText would take, so two formats can be compared for
// compatible arguments. "%*s %lu%%" gives "dsd": the star and the number both count as 'd', and
// "%%" takes nothing.
std::string conversionKinds(std::string_view format) {
    std::string kinds;
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] != '%') continue;
        Directive directive = parseDirective(format.substr(i + 1));
        if (directive.conversion == 0) continue;
        i += directive.length;
        if (directive.conversion == '%') continue;
        if (directive.widthStar) kinds += 'd';
        if (directive.precisionStar) kinds += 'd';
        switch (directive.conversion) {
        case 's': kinds += 's'; break;
        case 'c': kinds += 'c'; break;
        case 'n': kinds += 'n'; break;
        default: kinds += 'd'; break;
        }
    }
    return kinds;
}
