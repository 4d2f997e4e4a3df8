/*
 * Unpacks the little-endian fields of a WAV format chunk and builds matching 16-bit PCM formats.
 */
#include "sound/wave_format.h"

#include "base/le.h"

namespace tovrel {

std::optional<WaveFormat> parse_wave_format(const std::vector<uint8_t>& chunk) {
    if (chunk.size() < 16) {
        return std::nullopt;
    }
    const uint8_t* p = chunk.data();
    WaveFormat f;
    f.tag = load_u16le(p);
    f.channels = load_u16le(p + 2);
    f.rate = load_u32le(p + 4);
    f.bytes_per_second = load_u32le(p + 8);
    f.block_align = load_u16le(p + 12);
    f.bits = load_u16le(p + 14);
    // A 16-byte chunk leaves this empty; one of 50 bytes leaves 34.
    f.extra.assign(chunk.begin() + 16, chunk.end());
    return f;
}

WaveFormat pcm16_format(uint16_t channels, uint32_t rate) {
    WaveFormat f;
    f.tag = kFormatPcm;
    f.channels = channels;
    f.rate = rate;
    f.bits = 16;
    // Stereo at 44100 gives blocks of 4 and 176400 bytes a second.
    f.block_align = static_cast<uint16_t>(2 * channels);
    f.bytes_per_second = f.block_align * rate;
    return f;
}

} // namespace tovrel
