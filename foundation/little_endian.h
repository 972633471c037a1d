#pragma once
// Little-endian field access for binary records. Every on-disk format goes
// through these helpers, field by field, so struct padding or host byte order
// can never change a file layout.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace le {

inline uint8_t get8(const uint8_t* p) { return p[0]; }
inline uint16_t get16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
inline uint32_t get32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int16_t getS16(const uint8_t* p) { return int16_t(get16(p)); }
inline int32_t getS32(const uint8_t* p) { return int32_t(get32(p)); }

inline void put8(uint8_t* p, uint8_t v) { p[0] = v; }
inline void put16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void put32(uint8_t* p, uint32_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
    p[2] = uint8_t(v >> 16);
    p[3] = uint8_t(v >> 24);
}

// A NUL-terminated text in a fixed field: read up to the first NUL, never past the field.
inline std::string getText(const uint8_t* p, size_t fieldSize) {
    const void* nul = std::memchr(p, 0, fieldSize);
    size_t n = nul ? size_t(static_cast<const uint8_t*>(nul) - p) : fieldSize;
    return std::string(reinterpret_cast<const char*>(p), n);
}

// Writes a text into a fixed field, cut to fieldSize - 1 so a NUL always follows,
// and zero-fills the rest of the field.
inline void putText(uint8_t* p, size_t fieldSize, std::string_view text) {
    if (fieldSize == 0) return;
    size_t n = text.size() < fieldSize - 1 ? text.size() : fieldSize - 1;
    std::memcpy(p, text.data(), n);
    std::memset(p + n, 0, fieldSize - n);
}

// Pascal-style field: a length byte followed by up to fieldSize - 1 characters.
// A length byte larger than the field is cut to the field.
inline std::string getLengthPrefixed(const uint8_t* p, size_t fieldSize) {
    if (fieldSize == 0) return {};
    size_t n = p[0];
    if (n > fieldSize - 1) n = fieldSize - 1;
    return std::string(reinterpret_cast<const char*>(p + 1), n);
}

inline void putLengthPrefixed(uint8_t* p, size_t fieldSize, std::string_view text) {
    if (fieldSize == 0) return;
    size_t n = text.size() < fieldSize - 1 ? text.size() : fieldSize - 1;
    if (n > 255) n = 255;
    p[0] = uint8_t(n);
    std::memcpy(p + 1, text.data(), n);
    std::memset(p + 1 + n, 0, fieldSize - 1 - n);
}

}  // namespace le
