// The engine's own picture files: RCT (24-bit, optionally scrambled, optionally
// stored as the difference to a base picture) and RC8 (8-bit with a colour
// table). Both hold back-reference compressed pixels.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace tovrel {

constexpr size_t kSignatureSize = 8;
constexpr size_t kRctHeaderSize = 20;
constexpr size_t kRc8HeaderSize = 788;
constexpr size_t kMaxBaseNameLength = 259;
// Ends the scrambled data; a different pair after unscrambling means a wrong key.
constexpr std::array<uint8_t, 2> kRctCheckValue = {0x54, 0x6B};
// Difference pictures mark the pixels that come from the base with pure red.
constexpr std::array<uint8_t, 3> kDifferenceMarker = {0, 0, 255};

// "六丁" in Shift-JIS followed by the variant.
constexpr std::array<uint8_t, 8> kRctPlain = {0x98, 0x5A, 0x92, 0x9A, 'T', 'C', '0', '0'};
constexpr std::array<uint8_t, 8> kRctDifference = {0x98, 0x5A, 0x92, 0x9A, 'T', 'C', '0', '1'};
constexpr std::array<uint8_t, 8> kRctScrambled = {0x98, 0x5A, 0x92, 0x9A, 'T', 'S', '0', '0'};
constexpr std::array<uint8_t, 8> kRctScrambledDifference = {0x98, 0x5A, 0x92, 0x9A,
                                                            'T',  'S',  '0',  '1'};
constexpr std::array<uint8_t, 8> kRc8Signature = {0x98, 0x5A, 0x92, 0x9A, '8', '_', '0', '0'};

struct RctHeader {
    bool scrambled = false;
    bool difference = false;
    int32_t width = 0;
    int32_t height = 0;
    uint32_t data_size = 0;
    std::string base_name; // Shift-JIS with extension; empty unless a difference picture
    size_t data_offset = 0;
};

struct Rc8Header {
    int32_t width = 0;
    int32_t height = 0;
    uint32_t data_size = 0;
    const uint8_t* colours = nullptr; // 256 x blue, green, red inside the parsed bytes
};

// Null for an unknown signature or a header cut short.
std::optional<RctHeader> parse_rct_header(const uint8_t* data, size_t size);
std::optional<Rc8Header> parse_rc8_header(const uint8_t* data, size_t size);

bool is_rct_signature(const uint8_t* data, size_t size);
bool is_rc8_signature(const uint8_t* data, size_t size);

// The back-reference offsets in pixels (bytes for RC8) for a picture width.
std::array<int64_t, 32> rct_offsets(int32_t width);
std::array<int64_t, 16> rc8_offsets(int32_t width);

} // namespace tovrel
