// Little-endian loads and stores on byte buffers of any alignment.
#pragma once

#include <cstdint>
#include <cstring>

namespace tovrel {

// Values are put together and taken apart byte by byte with shifts, so the host's byte order does
// not matter; the caller must provide two or four accessible bytes, as no length is passed.
inline uint16_t load_u16le(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t load_u32le(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

inline int32_t load_i32le(const uint8_t* p) {
    // Bytes FE FF FF FF load as 0xFFFFFFFE and become -2 here.
    return static_cast<int32_t>(load_u32le(p));
}

inline void store_u16le(uint8_t* p, uint16_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

inline void store_u32le(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

} // namespace tovrel
