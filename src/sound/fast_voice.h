// Voices at about double speed and the same pitch: every other stretch between
// two steep falling zero crossings is dropped.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrel {

// Input and output are little-endian 16-bit mono samples; fewer than 512
// samples give nothing.
std::vector<uint8_t> fast_voice_compress(const std::vector<uint8_t>& bytes);

} // namespace tovrel
