#pragma once
// NodeRef: the 14-byte node reference shared by both compiled indexes. Every
// 16-bit unit is stored high byte first, so that comparing the first 8 bytes as
// unsigned bytes orders by zone, net, node and point numerically.

#include <cstddef>
#include <cstdint>

constexpr size_t kNodeRefSize = 14;
constexpr size_t kNodeRefAddressBytes = 8;  // zone, net, node, point

// The native form: the address, the 0-based number of the raw nodelist in the
// compiler's configuration, and the byte offset of the node's system-name field.
struct NodeRecord {
    uint16_t zone = 0;
    uint16_t net = 0;
    uint16_t node = 0;
    uint16_t point = 0;
    uint16_t list = 0;
    uint32_t offset = 0;

    bool operator==(const NodeRecord&) const = default;
};

struct NodeRef {
    uint8_t bytes[kNodeRefSize] = {};
};

// The record laid out little-endian (the offset as one 32-bit unit, low half
// first), then the two bytes of each of the seven 16-bit units swapped: each
// unit high byte first, written straight to `out` (kNodeRefSize bytes).
inline void putNodeRef(const NodeRecord& record, uint8_t* out) {
    auto unit = [](uint8_t* at, uint16_t value) {
        at[0] = uint8_t(value >> 8);
        at[1] = uint8_t(value);
    };
    unit(out + 0, record.zone);
    unit(out + 2, record.net);
    unit(out + 4, record.node);
    unit(out + 6, record.point);
    unit(out + 8, record.list);
    unit(out + 10, uint16_t(record.offset));
    unit(out + 12, uint16_t(record.offset >> 16));
}
inline NodeRef toNodeRef(const NodeRecord& record) {
    NodeRef ref;
    putNodeRef(record, ref.bytes);
    return ref;
}
// The same swap back; reads exactly kNodeRefSize bytes.
NodeRecord fromNodeRef(const uint8_t* bytes);
