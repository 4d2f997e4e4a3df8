// NameHash: the CRC-32 that names functions, variables, system calls, script
// objects and archive entries. Its values are stored in compiled scripts and
// archives, so the function is fixed.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tovrel {

namespace detail {
constexpr std::array<uint32_t, 256> make_crc_table() {
    std::array<uint32_t, 256> table{};
    for (uint32_t i = 0; i < 256; ++i) {
        uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit) {
            r = (r & 1) ? (r >> 1) ^ 0xEDB88320u : r >> 1;
        }
        table[i] = r;
    }
    return table;
}
} // namespace detail

inline constexpr std::array<uint32_t, 256> kCrcTable = detail::make_crc_table();

// The bytes as they stand, without case folding; the empty name hashes to 0.
constexpr uint32_t name_hash(std::string_view name) {
    uint32_t r = 0xFFFFFFFFu;
    for (char c : name) {
        r = kCrcTable[(r ^ static_cast<unsigned char>(c)) & 0xFF] ^ (r >> 8);
    }
    return r ^ 0xFFFFFFFFu;
}

// The key of a resource: the hash of its Shift-JIS base name, single-byte
// letters lower-cased.
uint32_t resource_key(std::string_view name);

} // namespace tovrel
