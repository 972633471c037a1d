#include "nodelist/nodelist_parser.h"

#include <algorithm>
#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "foundation/ftn_address.h"
#include "foundation/text_utils.h"

namespace {

constexpr size_t kFieldsWanted = 5;  // keyword, number, system, location, sysop

struct Field {
    std::string_view text;
    size_t offset;
};

// Bit k set: p[k] is a comma, for the first `length` (at most 64) bytes.
uint64_t commaBits(const char* p, size_t length) {
    uint64_t mask = 0;
    size_t k = 0;
#if defined(__SSE2__)
    const __m128i commas = _mm_set1_epi8(',');
    for (; k + 16 <= length; k += 16) {
        __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
        mask |= uint64_t(unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, commas)))) << k;
    }
#endif
    for (; k < length; ++k) mask |= uint64_t(p[k] == ',') << k;
    return mask;
}

// The bits above bit k.
inline uint64_t bitsAbove(unsigned k) { return k >= 63 ? 0 : ~uint64_t(0) << (k + 1); }

// Comma-separated fields from `start` on; runs of commas count as one separator,
// so empty fields never appear. Only the first `wanted` are taken. The commas
// of 64 bytes at a time are found at once and the fields read off their bits
// (a field longer than what is left of the window is ended with memchr).
// The usual line: every field wanted ends within 64 bytes of `start` and no two
// commas meet there. SIZE_MAX when the line is not of that kind.
size_t quickFields(std::string_view line, size_t start, Field* fields, size_t wanted) {
    constexpr size_t kNotQuick = size_t(-1);
    const size_t rest = line.size() - start;
    if (rest < 16) return kNotQuick;  // too short for the bit table to pay
    const size_t length = std::min<size_t>(64, rest);
    uint64_t commas = commaBits(line.data() + start, length);
    size_t at = 0;  // where the next field starts, from start
    if (commas & 1) {
        if (commas & 2) return kNotQuick;
        commas &= commas - 1;
        at = 1;
    }
    size_t count = 0;
    while (count < wanted) {
        if (commas == 0) {
            // The last field runs to the end of the window: the end of the line?
            if (length != rest || at >= length) return kNotQuick;
            fields[count++] = Field{std::string_view(line.data() + start + at, length - at), start + at};
            break;
        }
        const size_t comma = size_t(std::countr_zero(commas));
        if (comma == at) return kNotQuick;  // a run of commas
        fields[count++] = Field{std::string_view(line.data() + start + at, comma - at), start + at};
        commas &= commas - 1;
        at = comma + 1;
        if (at >= length) {
            if (length != rest) return kNotQuick;
            break;  // a comma ends the line
        }
    }
    return count;
}

size_t splitFields(std::string_view line, size_t start, Field* fields, size_t wanted) {
    if (size_t quick = quickFields(line, start, fields, wanted); quick != size_t(-1)) return quick;
    const char* p = line.data();
    const size_t n = line.size();
    size_t count = 0;
    size_t i = start;
    while (count < wanted && i < n) {
        const size_t length = std::min<size_t>(64, n - i);
        const uint64_t valid = length == 64 ? ~uint64_t(0) : (uint64_t(1) << length) - 1;
        const uint64_t commas = commaBits(p + i, length);
        uint64_t others = ~commas & valid;
        size_t next = i + length;  // where the next window starts
        while (count < wanted && others != 0) {
            const unsigned first = unsigned(std::countr_zero(others));
            const uint64_t ends = commas & bitsAbove(first);
            size_t end;
            if (ends != 0) {
                end = i + size_t(std::countr_zero(ends));
                others &= bitsAbove(unsigned(end - i));
            } else {
                // The field runs to the end of the window and maybe past it.
                const size_t from = i + length;
                const char* comma = from < n ? static_cast<const char*>(std::memchr(p + from, ',', n - from)) : nullptr;
                end = comma ? size_t(comma - p) : n;
                others = 0;
                next = end;
            }
            fields[count].text = std::string_view(p + i + first, end - i - first);
            fields[count].offset = i + first;
            ++count;
        }
        i = next;
    }
    return count;
}

// A keyword without regard to case; `lower` is written in lower case.
template <size_t N>
bool isKeyword(std::string_view word, const char (&lower)[N]) {
    if (word.size() != N - 1) return false;
    for (size_t i = 0; i + 1 < N; ++i)
        if (lowerAscii(word[i]) != lower[i]) return false;
    return true;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A nodelist number: leading digits, at most 65535. Anything else would give a
// wrong address, so it does not count as a number at all (-1).
int32_t number(std::string_view text) {
    if (text.empty() || !isDigit(text[0])) return -1;
    uint32_t value = 0;
    for (size_t i = 0; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + uint32_t(text[i] - '0');
        if (value > 0xFFFF) return -1;
    }
    return int32_t(value);
}

// A boss address "zone:net/node" (point and domain allowed): digits and
// separators only, every number within 16 bits.
bool isAddressText(std::string_view text) {
    text = text.substr(0, text.find('@'));
    if (text.find('/') == std::string_view::npos) return false;
    uint32_t value = 0;
    bool digits = false;
    for (char c : text) {
        if (isDigit(c)) {
            value = value * 10 + uint32_t(c - '0');
            if (value > 0xFFFF) return false;
            digits = true;
        } else if (c == ':' || c == '/' || c == '.') {
            value = 0;
        } else {
            return false;
        }
    }
    return digits;
}

}  // namespace

NodelistParser::NodelistParser(int layout, uint16_t defaultZone)
    : layout_(layout), defaultZone_(defaultZone), zone_(defaultZone) {}

void NodelistParser::lose(int level) {
    if (unknownFrom_ == 0 || level < unknownFrom_) unknownFrom_ = level;
}

void NodelistParser::regain(int level) {
    if (unknownFrom_ >= level) unknownFrom_ = 0;
}

bool NodelistParser::takeBossAddress(std::string_view text) {
    if (!isAddressText(text)) {
        lose(1);
        return false;
    }
    FtnAddress reference;
    reference.zone = int16_t(defaultZone_);
    FtnAddress a = parseAddress(text.substr(0, text.find('@')), reference);
    zone_ = uint16_t(a.zone);
    net_ = uint16_t(a.net);
    node_ = uint16_t(a.node);
    regain(1);
    return true;
}

bool NodelistParser::parseLine(std::string_view line, ParsedNode& out) {
    size_t start = 0;
    while (start < line.size() && isBlank(line[start])) ++start;
    if (start >= line.size() || line[start] == ';') return false;
    // A node line of the standard layout needs its number and three names; a
    // keyword line one field more. The other layouts look at four at most.
    const bool keywordLine = layout_ == kLayoutStandard && line[start] != ',';
    Field fields[kFieldsWanted];
    const size_t count = splitFields(line, start, fields, keywordLine ? kFieldsWanted : kFieldsWanted - 1);
    if (count == 0) return false;

    size_t names = 0;  // index of the system-name field
    if (layout_ == kLayoutStandard) {
        if (line[start] == ',') {
            const int32_t n = number(fields[0].text);
            if (n < 0) {
                lose(3);
                return false;
            }
            node_ = uint16_t(n);
            point_ = 0;
            regain(3);
            names = 1;
        } else {
            std::string_view keyword = fields[0].text;
            const int32_t n = count > 1 ? number(fields[1].text) : -1;
            int level = isKeyword(keyword, "zone")                                      ? 1
                        : (isKeyword(keyword, "region") || isKeyword(keyword, "host")) ? 2
                        : isKeyword(keyword, "point")                                  ? 4
                                                                                       : 3;
            if (n < 0) {
                if (level < 4) lose(level);
                return false;
            }
            if (level == 1) {
                zone_ = net_ = uint16_t(n);
                node_ = point_ = 0;
            } else if (level == 2) {
                net_ = uint16_t(n);
                node_ = point_ = 0;
            } else if (level == 3) {
                node_ = uint16_t(n);
                point_ = 0;
            } else {
                point_ = uint16_t(n);
            }
            if (level < 4) regain(level);
            names = 2;
        }
    } else {
        std::string_view first = fields[0].text;
        if (layout_ == kLayoutPoints24 && isKeyword(first, "region")) return false;
        if (layout_ == kLayoutPoints24 && isKeyword(first, "host")) {
            if (count > 2) takeBossAddress(fields[2].text);
            else lose(1);
            return false;
        }
        if (layout_ == kLayoutBoss && isKeyword(first, "boss")) {
            if (count > 1) takeBossAddress(fields[1].text);
            else lose(1);
            return false;
        }
        const int32_t n = number(first);
        if (n < 0) return false;
        point_ = uint16_t(n);
        names = 1;
    }

    if (count < names + 3 || zone_ == 0 || unknownFrom_ != 0) return false;
    out.zone = zone_;
    out.net = net_;
    out.node = node_;
    out.point = point_;
    out.systemOffset = fields[names].offset;
    out.sysopName = fields[names + 2].text;
    return true;
}
