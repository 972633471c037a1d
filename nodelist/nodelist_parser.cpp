#include "nodelist/nodelist_parser.h"

#include <optional>

#include "foundation/ftn_address.h"
#include "foundation/text_utils.h"

namespace {

constexpr size_t kFieldsWanted = 5;  // keyword, number, system, location, sysop

struct Field {
    std::string_view text;
    size_t offset = 0;
};

// Comma-separated fields from `start` on; runs of commas count as one separator,
// so empty fields never appear. Only the first kFieldsWanted are taken.
size_t splitFields(std::string_view line, size_t start, Field (&fields)[kFieldsWanted]) {
    size_t count = 0;
    size_t i = start;
    while (count < kFieldsWanted) {
        while (i < line.size() && line[i] == ',') ++i;
        if (i >= line.size()) break;
        size_t end = line.find(',', i);
        if (end == std::string_view::npos) end = line.size();
        fields[count++] = Field{line.substr(i, end - i), i};
        i = end;
    }
    return count;
}

bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// A nodelist number: leading digits, at most 65535. Anything else would give a
// wrong address, so it does not count as a number at all.
std::optional<uint16_t> number(std::string_view text) {
    if (text.empty() || !isDigit(text[0])) return std::nullopt;
    uint32_t value = 0;
    for (size_t i = 0; i < text.size() && isDigit(text[i]); ++i) {
        value = value * 10 + uint32_t(text[i] - '0');
        if (value > 0xFFFF) return std::nullopt;
    }
    return uint16_t(value);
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
    Field fields[kFieldsWanted];
    const size_t count = splitFields(line, start, fields);
    if (count == 0) return false;

    size_t names = 0;  // index of the system-name field
    if (layout_ == kLayoutStandard) {
        if (line[start] == ',') {
            std::optional<uint16_t> n = number(fields[0].text);
            if (!n) {
                lose(3);
                return false;
            }
            node_ = *n;
            point_ = 0;
            regain(3);
            names = 1;
        } else {
            std::string_view keyword = fields[0].text;
            std::optional<uint16_t> n = count > 1 ? number(fields[1].text) : std::nullopt;
            int level = equalsNoCase(keyword, "Zone")                                          ? 1
                        : (equalsNoCase(keyword, "Region") || equalsNoCase(keyword, "Host")) ? 2
                        : equalsNoCase(keyword, "Point")                                     ? 4
                                                                                             : 3;
            if (!n) {
                if (level < 4) lose(level);
                return false;
            }
            if (level == 1) {
                zone_ = net_ = *n;
                node_ = point_ = 0;
            } else if (level == 2) {
                net_ = *n;
                node_ = point_ = 0;
            } else if (level == 3) {
                node_ = *n;
                point_ = 0;
            } else {
                point_ = *n;
            }
            if (level < 4) regain(level);
            names = 2;
        }
    } else {
        std::string_view first = fields[0].text;
        if (layout_ == kLayoutPoints24 && equalsNoCase(first, "Region")) return false;
        if (layout_ == kLayoutPoints24 && equalsNoCase(first, "Host")) {
            if (count > 2) takeBossAddress(fields[2].text);
            else lose(1);
            return false;
        }
        if (layout_ == kLayoutBoss && equalsNoCase(first, "Boss")) {
            if (count > 1) takeBossAddress(fields[1].text);
            else lose(1);
            return false;
        }
        std::optional<uint16_t> n = number(first);
        if (!n) return false;
        point_ = *n;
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
