#pragma once
// printf-style filling of language texts. The texts come from a file the user
// can edit, so the formatter never trusts them: every conversion takes its
// value from a typed argument list, a missing or mismatched argument prints as
// an empty text or 0, "%n" writes nothing, and widths are bounded.

#include <concepts>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

struct TextArg {
    enum Kind : uint8_t { Integer, Text };
    Kind kind = Integer;
    int64_t number = 0;
    std::string_view text;

    template <std::integral T>
    TextArg(T value) : kind(Integer), number(int64_t(value)) {}
    TextArg(const char* value) : kind(Text), text(value ? value : "") {}
    TextArg(const std::string& value) : kind(Text), text(value) {}
    TextArg(std::string_view value) : kind(Text), text(value) {}
};

// Fills format with args in order. Integer conversions without a length
// modifier or with "l" are 32 bits wide, as the texts were written for a 32-bit
// program; "h" is 16 bits, "hh" 8 bits, "ll" 64 bits.
std::string formatText(std::string_view format, std::span<const TextArg> args);

// The argument kinds a format consumes, one letter per argument: 's' text,
// 'd' integer (d i u o x X, and '*' widths), 'c' character. "%%" consumes none.
std::string conversionKinds(std::string_view format);
