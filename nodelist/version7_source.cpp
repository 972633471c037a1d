// A Version 7 nodelist as a lookup source: the address index and the sysop
// index lead to records of the .dat file, whose names are packed three
// characters to a 16-bit word; a record that names a position in the .dtp
// file gets its fields from the raw nodelist line kept there.

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>

#include "foundation/little_endian.h"
#include "foundation/paths.h"
#include "foundation/text_utils.h"
#include "nodelist/node_source.h"
#include "nodelist/version7_index.h"

namespace {

constexpr size_t kRecordHead = 22;
constexpr uint16_t kPointFlag = 0x1000;  // the hub-node field holds the point number
constexpr size_t kDtpLengthAt = 24;      // in a .dtp record: the raw line's length, then the line
constexpr size_t kDtpLineLimit = 512;
constexpr std::string_view kPackedAlphabet = " EANROSTILCHBDMUGPKYWFVJXZQ-'0123456789";

// Three characters per little-endian word, the most significant first. The
// alphabet has 39 characters; the values it has no character for (only a
// damaged record holds them) come out as blanks.
std::string unpackText(const uint8_t* packed, size_t bytes) {
    std::string text;
    text.reserve(bytes / 2 * 3);
    for (size_t i = 0; i + 1 < bytes; i += 2) {
        unsigned word = le::get16(packed + i);
        char three[3];
        for (int k = 2; k >= 0; --k) {
            const unsigned value = word % 40;
            three[k] = value < kPackedAlphabet.size() ? kPackedAlphabet[value] : ' ';
            word /= 40;
        }
        text.append(three, 3);
    }
    return text;
}

bool isHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); }

uint32_t hexValue(std::string_view digits) {
    uint32_t value = 0;
    for (char c : digits) value = value * 16 + uint32_t(c <= '9' ? c - '0' : c - 'A' + 10);
    return value;
}

int sign(long v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); }

struct Address4 {
    uint16_t zone = 0, net = 0, node = 0, point = 0;
};

// An address key: zone, net, node and (in an 8-byte key) the point, 16 bits
// each; what a short key lacks reads as 0.
Address4 addressOfKey(std::string_view key) {
    uint8_t bytes[8] = {};
    for (size_t i = 0; i < 8 && i < key.size(); ++i) bytes[i] = uint8_t(key[i]);
    return {le::get16(bytes), le::get16(bytes + 2), le::get16(bytes + 4), le::get16(bytes + 6)};
}

int compareAddresses(const Address4& a, const Address4& b) {
    if (a.zone != b.zone) return sign(long(a.zone) - long(b.zone));
    if (a.net != b.net) return sign(long(a.net) - long(b.net));
    if (a.node != b.node) return sign(long(a.node) - long(b.node));
    return sign(long(a.point) - long(b.point));
}

// Case left out, a shorter name before the longer names it begins.
int compareNames(std::string_view key, std::string_view wanted) {
    const size_t n = std::min(key.size(), wanted.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char a = static_cast<unsigned char>(lowerAscii(key[i]));
        unsigned char b = static_cast<unsigned char>(lowerAscii(wanted[i]));
        if (a != b) return a < b ? -1 : 1;
    }
    return key.size() < wanted.size() ? -1 : 0;
}

bool startsWithNoCase(std::string_view text, std::string_view start) {
    return text.size() >= start.size() && equalsNoCase(text.substr(0, start.size()), start);
}

FtnAddress toFtnAddress(const Address4& a) {
    FtnAddress out;
    out.zone = int16_t(a.zone), out.net = int16_t(a.net), out.node = int16_t(a.node), out.point = int16_t(a.point);
    return out;
}

std::string withoutExtension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

class Version7Source : public NodeSource {
public:
    explicit Version7Source(const NodeSourceSettings& settings) : settings_(settings) {}

    bool open() {
        const std::string base = joinPath(settings_.directory, withoutExtension(settings_.dataFile));
        std::string sysop = settings_.sysopIndex;
        if (baseName(sysop).find('.') == std::string::npos) sysop += ".ndx";
        data_.reset(openSharedNoCase(base + ".dat", "rb"));
        struct stat st {};
        if (!data_ || ::fstat(fileno(data_.get()), &st) != 0) return false;
        dataLength_ = uint64_t(st.st_size);
        dtp_.reset(openSharedNoCase(base + ".dtp", "rb"));
        if (dtp_ && ::fstat(fileno(dtp_.get()), &st) == 0) dtpLength_ = uint64_t(st.st_size);
        return addresses_.open(base + ".ndx") && names_.open(joinPath(settings_.directory, sysop));
    }

    int findAddress(const FtnAddress& address, NodeEntry& entry) override {
        order_ = &addresses_;
        const Address4 wanted{uint16_t(address.zone), uint16_t(address.net), uint16_t(address.node),
                              uint16_t(address.point)};
        int r = addresses_.find([&](std::string_view key) { return compareAddresses(addressOfKey(key), wanted); });
        if (r == 1 && compareAddresses(addressOfKey(addresses_.key()), wanted) == 0) return settle(1, entry);
        // Not listed: the entry before the first greater one, the nearest lower.
        if (r == 1) {
            addresses_.previous();  // stays on the first entry when it is the first
            return settle(0, entry);
        }
        return settle(addresses_.last() == 1 ? 0 : -2, entry);
    }

    int findName(std::string_view name, NodeEntry& entry) override {
        order_ = &names_;
        if (names_.find([&](std::string_view key) { return compareNames(key, name); }) == 1)
            return settle(startsWithNoCase(names_.key(), name) ? 1 : 0, entry);
        return settle(names_.last() == 1 ? 0 : -2, entry);
    }

    int first(NodeEntry& entry) override { return settle(order_->first(), entry); }
    int last(NodeEntry& entry) override { return settle(order_->last(), entry); }
    int next(NodeEntry& entry) override { return settle(order_->next(), entry); }
    int previous(NodeEntry& entry) override { return settle(order_->previous(), entry); }

private:
    // The entry under the cursor of the current order, when r says there is one.
    int settle(int r, NodeEntry& entry) {
        if (order_->damaged()) markDamaged();
        if (r == -2 || damaged()) return -2;
        entry = entryAt(order_->data());
        if (order_ == &addresses_) {
            entry.address = toFtnAddress(addressOfKey(addresses_.key()));
        } else if (!entry.hasDetails) {
            entry.sysopName = cutTo(names_.key(), kSysopNameLimit);
        }
        return r;
    }

    NodeEntry entryAt(uint32_t position) const {
        NodeEntry entry;
        entry.systemName = entry.location = entry.phone = entry.speed = "n/a";
        uint8_t head[kRecordHead];
        if (uint64_t(position) + kRecordHead > dataLength_ ||
            readFullyAt(fileno(data_.get()), off_t(position), head, sizeof head) != sizeof head)
            return entry;
        const uint16_t flags = le::get16(head + 12);
        const uint8_t modemType = head[14];
        const size_t phoneLength = head[15], passwordLength = head[16];
        const size_t systemLength = head[17], sysopLength = head[18], cityLength = head[19];
        const size_t packedLength = head[20];
        const unsigned baud = head[21];
        const size_t rest = phoneLength + passwordLength + packedLength;
        uint8_t texts[3 * 255];
        if (uint64_t(position) + kRecordHead + rest > dataLength_ ||
            readFullyAt(fileno(data_.get()), off_t(position + kRecordHead), texts, rest) != rest)
            return entry;

        Address4 address{le::get16(head), le::get16(head + 2), le::get16(head + 4), 0};
        if (flags & kPointFlag) address.point = le::get16(head + 6);
        entry.address = toFtnAddress(address);
        entry.phone = cutTo(std::string_view(reinterpret_cast<const char*>(texts), phoneLength), kPhoneLimit);
        const std::string unpacked = unpackText(texts + phoneLength + passwordLength, packedLength);
        std::string_view names(unpacked);
        auto take = [&](size_t length) {
            std::string_view part = names.substr(0, std::min(length, names.size()));
            names.remove_prefix(part.size());
            return std::string(trimRightView(part));
        };
        entry.systemName = cutTo(take(systemLength), kSystemNameLimit);
        entry.sysopName = cutTo(take(sysopLength), kSysopNameLimit);
        entry.location = cutTo(take(cityLength), kLocationLimit);
        entry.flags = flagNames(modemType, flags);
        entry.speed = cutTo(std::to_string(baud * 300u), kSpeedLimit);
        if (!entry.flags.empty()) entry.speed += ",";
        entry.hasDetails = true;

        if (names.size() >= 8 && std::all_of(names.begin(), names.begin() + 8, isHexDigit))
            readRawLine(hexValue(names.substr(0, 8)), entry);
        return entry;
    }

    std::string flagNames(uint8_t modemType, uint16_t flags) const {
        std::string text;
        auto add = [&](const std::string& name) {
            if (name.empty()) return;
            if (!text.empty()) text += ",";
            text += name;
        };
        for (int bit = 0; bit < 8; ++bit)
            if (modemType & (1u << bit)) add(settings_.typeNames[size_t(bit)]);
        for (int bit = 0; bit < kVersion7FlagBits; ++bit)
            if (flags & (1u << bit)) add(settings_.flagNames[size_t(bit)]);
        return cutTo(text, kFlagsLimit);
    }

    // The raw nodelist line at a .dtp position: its fields from the system
    // name on (the keyword and the node number before it are passed over).
    void readRawLine(uint32_t position, NodeEntry& entry) const {
        if (!dtp_) return;
        uint8_t length[2];
        const uint64_t at = uint64_t(position) + kDtpLengthAt;
        if (at + 2 > dtpLength_ || readFullyAt(fileno(dtp_.get()), off_t(at), length, 2) != 2) return;
        const size_t size = std::min<size_t>(le::get16(length), kDtpLineLimit);
        if (at + 2 + size > dtpLength_) return;
        char line[kDtpLineLimit];
        if (readFullyAt(fileno(dtp_.get()), off_t(at + 2), line, size) != size) return;
        std::string_view text(line, size);
        text = text.substr(0, text.find_first_of(std::string_view("\r\n\0", 3)));
        for (int field = 0; field < 2; ++field) {
            const size_t comma = text.find(',');
            if (comma == std::string_view::npos) return;
            text.remove_prefix(comma + 1);
        }
        const FtnAddress address = entry.address;
        splitNodeLine(text, entry);
        entry.address = address;
    }

    NodeSourceSettings settings_;
    FilePtr data_;
    FilePtr dtp_;
    uint64_t dataLength_ = 0;
    uint64_t dtpLength_ = 0;
    Version7Index addresses_;
    Version7Index names_;
    Version7Index* order_ = &names_;
};

}  // namespace

std::unique_ptr<NodeSource> openVersion7(const NodeSourceSettings& settings) {
    auto source = std::make_unique<Version7Source>(settings);
    if (!source->open()) return nullptr;
    return source;
}
