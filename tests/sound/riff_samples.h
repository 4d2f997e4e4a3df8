// RIFF files put together chunk by chunk, for files of any shape.
#pragma once

#include "base/le.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

namespace tovrel::test {

// Appends a chunk: a 4-byte id, the size in little-endian order, then the body. claimed_size lets
// a test write a size that does not fit the body; the default 0xFFFFFFFF stands for the true size,
// so that value itself is written only for a body of that length.
inline void add_chunk(std::vector<uint8_t>& file, const char* id, const std::vector<uint8_t>& body,
                      uint32_t claimed_size = 0xFFFFFFFF) {
    uint8_t h[8];
    std::copy_n(id, 4, h);
    store_u32le(h + 4,
                claimed_size == 0xFFFFFFFF ? static_cast<uint32_t>(body.size()) : claimed_size);
    file.insert(file.end(), h, h + 8);
    file.insert(file.end(), body.begin(), body.end());
    // RIFF chunks start at even offsets. The pad byte is not counted in the size: a body of 3
    // bytes takes 8 + 3 + 1 = 12.
    if (body.size() % 2 == 1) {
        file.push_back(0);
    }
}

inline std::vector<uint8_t> riff_header() {
    // The RIFF size stays 0, so these files suit only a reader that goes by the chunks.
    std::vector<uint8_t> f = {'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'E'};
    return f;
}

inline std::vector<uint8_t> fmt_body(uint16_t tag, uint16_t channels, uint32_t rate,
                                     uint16_t block_align, uint16_t bits) {
    std::vector<uint8_t> b(16);
    store_u16le(&b[0], tag);
    store_u16le(&b[2], channels);
    store_u32le(&b[4], rate);
    // Bytes per second: 44100 * 4 = 176400 for 16-bit stereo.
    store_u32le(&b[8], rate * block_align);
    store_u16le(&b[12], block_align);
    store_u16le(&b[14], bits);
    return b;
}

inline std::vector<uint8_t> le16(const std::vector<int16_t>& s) {
    std::vector<uint8_t> b(s.size() * 2);
    for (size_t i = 0; i < s.size(); ++i) {
        store_u16le(&b[2 * i], static_cast<uint16_t>(s[i]));
    }
    return b;
}

// Inverse of le16; an odd last byte is dropped.
inline std::vector<int16_t> samples_of(const std::vector<uint8_t>& b) {
    std::vector<int16_t> s(b.size() / 2);
    for (size_t i = 0; i < s.size(); ++i) {
        s[i] = static_cast<int16_t>(load_u16le(&b[2 * i]));
    }
    return s;
}

} // namespace tovrel::test
