// Microsoft ADPCM, as published for WAVE files, decoded to 16-bit PCM.
#pragma once

#include "sound/wave_format.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tovrel {

struct AdpcmLayout {
    uint16_t channels = 0;
    uint16_t block_align = 0;
    uint16_t samples_per_block = 0;
    std::vector<int16_t> coefficients; // pairs: coef1, coef2
};

// The layout of a format chunk with tag 2; nothing when its extension is
// short or its numbers cannot describe a block (1 or 2 channels only).
std::optional<AdpcmLayout> adpcm_layout(const WaveFormat& format);

// Whole blocks of the input, as interleaved little-endian 16-bit bytes (at most
// 4 x the input's size). Nothing when a block names a predictor that does not exist.
std::optional<std::vector<uint8_t>> decode_ms_adpcm(const AdpcmLayout& layout, const uint8_t* data,
                                                    size_t size);

} // namespace tovrel
