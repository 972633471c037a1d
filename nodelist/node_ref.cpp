#include "nodelist/node_ref.h"

#include <utility>

#include "foundation/little_endian.h"

namespace {

void swapUnits(uint8_t* bytes) {
    for (size_t i = 0; i < kNodeRefSize; i += 2) std::swap(bytes[i], bytes[i + 1]);
}

}  // namespace

NodeRef toNodeRef(const NodeRecord& record) {
    NodeRef ref;
    le::put16(ref.bytes + 0, record.zone);
    le::put16(ref.bytes + 2, record.net);
    le::put16(ref.bytes + 4, record.node);
    le::put16(ref.bytes + 6, record.point);
    le::put16(ref.bytes + 8, record.list);
    le::put32(ref.bytes + 10, record.offset);
    swapUnits(ref.bytes);
    return ref;
}

NodeRecord fromNodeRef(const uint8_t* bytes) {
    uint8_t native[kNodeRefSize];
    for (size_t i = 0; i < kNodeRefSize; ++i) native[i] = bytes[i];
    swapUnits(native);
    NodeRecord record;
    record.zone = le::get16(native + 0);
    record.net = le::get16(native + 2);
    record.node = le::get16(native + 4);
    record.point = le::get16(native + 6);
    record.list = le::get16(native + 8);
    record.offset = le::get32(native + 10);
    return record;
}
