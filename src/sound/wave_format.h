// The format chunk of a WAV file as read, and the PCM format of an output buffer.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tovrel {

inline constexpr uint16_t kFormatPcm = 1;
inline constexpr uint16_t kFormatMsAdpcm = 2;

struct WaveFormat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t rate = 0;
    uint32_t bytes_per_second = 0;
    uint16_t block_align = 0;
    uint16_t bits = 0;
    // The extension after the 16 fixed bytes (for ADPCM: its coefficients).
    std::vector<uint8_t> extra;
};

// The fixed fields of a format chunk; nothing when it is shorter than 16 bytes.
std::optional<WaveFormat> parse_wave_format(const std::vector<uint8_t>& chunk);

// 16-bit PCM at the channel count and rate.
WaveFormat pcm16_format(uint16_t channels, uint32_t rate);

} // namespace tovrel
