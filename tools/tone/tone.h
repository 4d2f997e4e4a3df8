// Test tones for games and tests: sine sweeps as 16-bit samples, written as
// PCM WAV files or encoded to Ogg Vorbis.
#pragma once

#include <cstdint>
#include <vector>

namespace tovrel {

struct ToneShape {
    int32_t rate = 44100;
    int32_t channels = 2;
    int32_t ms = 1000;
    double from_hz = 440;
    double to_hz = 440;     // the sweep's end (the same: a steady tone)
    double amplitude = 0.5; // of full scale
};

// Interleaved; the right channel a fifth above the left in stereo.
std::vector<int16_t> tone_samples(const ToneShape& shape);

// A RIFF WAVE file of 16-bit PCM.
std::vector<uint8_t> pcm_wav_file(const std::vector<int16_t>& samples, int32_t channels,
                                  int32_t rate);

// An Ogg Vorbis file (quality -0.1..1); empty when the encoder refuses.
std::vector<uint8_t> ogg_vorbis_file(const std::vector<int16_t>& samples, int32_t channels,
                                     int32_t rate, float quality = 0.4f);

} // namespace tovrel
