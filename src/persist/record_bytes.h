// Little-endian reads and writes of fields at fixed offsets of a byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>

namespace persist {

// Shifts build the value, so neither the host's byte order nor the alignment of p matters: bytes
// 34 12 give 0x1234.
inline uint16_t ReadU16(const uint8_t* p) {
    return uint16_t(p[0] | (p[1] << 8));
}
inline int16_t ReadI16(const uint8_t* p) {
    // Bytes FF FF read as 65535 and become -1.
    return int16_t(ReadU16(p));
}
inline uint32_t ReadU32(const uint8_t* p) {
    // Each byte is widened before its shift; as a plain int, a top byte of 0x80 or more would
    // reach the sign bit.
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}
inline int32_t ReadI32(const uint8_t* p) {
    return int32_t(ReadU32(p));
}

inline void WriteU16(uint8_t* p, uint16_t v) {
    p[0] = uint8_t(v);
    p[1] = uint8_t(v >> 8);
}
inline void WriteI16(uint8_t* p, int16_t v) {
    WriteU16(p, uint16_t(v));
}
inline void WriteU32(uint8_t* p, uint32_t v) {
    for (int i = 0; i < 4; ++i) p[i] = uint8_t(v >> (8 * i));
}
inline void WriteI32(uint8_t* p, int32_t v) {
    WriteU32(p, uint32_t(v));
}

}  // namespace persist
