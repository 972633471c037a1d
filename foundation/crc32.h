#pragma once
// CRC-32 with the reflected polynomial EDB88320 (IEEE 802.3), as used by the
// language file and by JAM name hashes. The caller chooses start value and
// final inversion, since the two users differ.

#include <cstddef>
#include <cstdint>
#include <string_view>

uint32_t crc32Update(uint32_t crc, const void* data, size_t length);
inline uint32_t crc32Update(uint32_t crc, std::string_view text) {
    return crc32Update(crc, text.data(), text.size());
}
