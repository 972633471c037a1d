/*
 * Takes a Type 2 mail packet apart by fixed offsets: first the packet header, then message after
 * message until the zero word that ends the packet. Each message is a fixed part followed by four
 * NUL-terminated strings, read through one shared position that moves past whatever was consumed.
 * The text is kept raw, and its lines and area are worked out again at each call.
 */
#include "tests/interop/support/packet_reader.h"

#include "foundation/little_endian.h"
#include "tests/interop/support/temp_dir.h"

namespace {

constexpr size_t kPacketHeaderSize = 58;
constexpr size_t kMessageHeaderSize = 34;  // type .. 20-byte date

// A NUL-terminated field of at most limit bytes; false when no NUL comes.
bool takeString(const std::string& bytes, size_t& pos, size_t limit, std::string& out) {
    size_t end = bytes.find('\0', pos);
    // The limit does not count the NUL: with 36, a name of 36 bytes passes and one of 37 fails. On
    // failure pos and out stay as they were.
    if (end == std::string::npos || end - pos > limit) return false;
    out = bytes.substr(pos, end - pos);
    pos = end + 1;
    return true;
}

}  // namespace

// CR ends a line and LF is dropped, so "a\r\nb" gives "a" and "b". Empty lines between CRs are
// kept, and a last line without CR is added only if it has text.
std::vector<std::string> PacketMessage::lines() const {
    std::vector<std::string> out;
    std::string current;
    for (char c : text) {
        if (c == '\r') {
            out.push_back(current);
            current.clear();
        } else if (c != '\n') {
            current.push_back(c);
        }
    }
    if (!current.empty()) out.push_back(current);
    return out;
}

std::string PacketMessage::area() const {
    std::vector<std::string> all = lines();
    // Only the first line counts; an AREA: further down is ordinary text, and the result is then
    // empty as for netmail.
    if (!all.empty() && all[0].rfind("AREA:", 0) == 0) return all[0].substr(5);
    return {};
}

std::string PacketMessage::lineStartingWith(const std::string& prefix) const {
    for (const std::string& line : lines())
        if (line.rfind(prefix, 0) == 0) return line;
    return {};
}

bool parsePacket(const std::string& bytes, Packet& packet) {
    packet = Packet{};
    if (bytes.size() < kPacketHeaderSize) return false;
    const auto* p = reinterpret_cast<const uint8_t*>(bytes.data());
    if (le::get16(p + 18) != 2) return false;
    packet.orig.node = le::get16(p + 0);
    packet.dest.node = le::get16(p + 2);
    packet.orig.net = le::get16(p + 20);
    packet.dest.net = le::get16(p + 22);
    packet.password = le::getText(p + 26, 8);
    packet.orig.zone = le::get16(p + 34);
    packet.dest.zone = le::get16(p + 36);
    // Type 2+: the capability word and its byte-swapped copy agree.
    uint16_t capability = le::get16(p + 44);
    uint16_t validation = le::get16(p + 40);
    // With capability 0x0001 the copy must be 0x0100. The shift to the left is done in int and
    // gives 0x10000, so the cast back to 16 bits is needed for the comparison to match.
    if ((capability & 1) && uint16_t((validation >> 8) | (validation << 8)) == capability) {
        // A zero zone here does not replace the one already read from offset 34 or 36.
        if (le::get16(p + 46)) packet.orig.zone = le::get16(p + 46);
        if (le::get16(p + 48)) packet.dest.zone = le::get16(p + 48);
        packet.orig.point = le::get16(p + 50);
        packet.dest.point = le::get16(p + 52);
        // A point's packet may carry net -1 and the boss net at offset 38.
        if (packet.orig.point && le::getS16(p + 20) == -1) packet.orig.net = le::get16(p + 38);
    }
    size_t pos = kPacketHeaderSize;
    while (pos + 2 <= bytes.size()) {
        uint16_t type = le::get16(p + pos);
        if (type == 0) {
            packet.complete = true;
            return true;
        }
        // Checked before the fixed fields are read, as the reads below go through a raw pointer
        // without bounds.
        if (type != 2 || pos + kMessageHeaderSize > bytes.size()) return false;
        PacketMessage m;
        m.origNode = le::get16(p + pos + 2);
        m.destNode = le::get16(p + pos + 4);
        m.origNet = le::get16(p + pos + 6);
        m.destNet = le::get16(p + pos + 8);
        m.attributes = le::get16(p + pos + 10);
        m.date = le::getText(p + pos + 14, 20);
        pos += kMessageHeaderSize;
        // The order of the calls is the order of the fields in the packet, recipient before
        // sender, since each call moves pos to the next field.
        if (!takeString(bytes, pos, 36, m.to) || !takeString(bytes, pos, 36, m.from) ||
            !takeString(bytes, pos, 72, m.subject) || !takeString(bytes, pos, bytes.size(), m.text))
            return false;
        packet.messages.push_back(std::move(m));
    }
    // The bytes ended without the closing zero word. Messages read so far remain in packet, but
    // complete is not set.
    return false;
}

bool readPacket(const std::string& path, Packet& packet) { return parsePacket(readFile(path), packet); }
