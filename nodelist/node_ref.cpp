/*
 * Turns the stored bytes of a node reference back into a NodeRecord.
 */
#include "nodelist/node_ref.h"

#include <utility>

#include "foundation/little_endian.h"

namespace {

void swapUnits(uint8_t* bytes) {
    for (size_t i = 0; i < kNodeRefSize; i += 2) std::swap(bytes[i], bytes[i + 1]);
}

}  // namespace

NodeRecord fromNodeRef(const uint8_t* bytes) {
    uint8_t native[kNodeRefSize];
    for (size_t i = 0; i < kNodeRefSize; ++i) native[i] = bytes[i];
    // Zone 2 is stored as 00 02 and becomes 02 00, which get16 reads as 2; the offset's low half
    // already comes first.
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
